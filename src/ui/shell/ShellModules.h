#pragma once

#include <QString>

namespace meddesk {

// The main-menu commands of the shell: the about box, the tips window, the getting-started
// guide, the manual, the calculator, the regulator data-upload tool, the updater hand-off and
// the screen saver.
void RegisterShellModules();

// The separate programs the menu starts, from Default.ini (section Public) with the program
// folder's defaults: UploadToolPath ("UploadData.exe") and ManualPath (product title + "操作手册-"
// + title label + ".doc"). The calculator is CalculatorPath when set, else "Calc.exe" in the program
// folder when there, else the first desktop calculator found on the path; empty when none is.
QString CalculatorPath();
QString UploadToolPath();
QString ManualPath();

// Starts a program without a shell and without arguments; false when it is missing or cannot start.
bool StartProgram(const QString &path);
// Opens a document with the desktop's program for it; false when the file is missing or no
// program took it.
bool OpenDocument(const QString &path);

// What the three commands say when their program or file is not there.
inline const QString kManualMissingText = QStringLiteral("没有找到操作手册文件：\n");
inline const QString kManualNotOpenedText = QStringLiteral("本机没有能打开操作手册的程序：\n");
inline const QString kCalculatorMissingText =
    QStringLiteral("没有找到桌面计算器！\n\n请安装一个计算器程序，或在Default.ini的[Public]中以CalculatorPath指定。");
inline const QString kProgramNotStartedText = QStringLiteral("没有找到%1，或它不能启动：\n%2");

inline const QString kUpdateSoftQuestion = QStringLiteral("升级前必须选关闭软件。\n\n您确信要升级吗？");

} // namespace meddesk
