#pragma once

#include <QString>

namespace meddesk {

// The main-menu commands of the shell: the about box, the tips window, the getting-started
// guide, the manual, the calculator, the regulator data-upload tool, the updater hand-off and
// the screen saver.
void RegisterShellModules();

// The separate programs the menu starts, from Default.ini (section Public) with the program
// folder's defaults: CalculatorPath ("Calc.exe"), UploadToolPath ("UploadData.exe") and
// ManualPath (product title + "操作手册-" + title label + ".doc").
QString CalculatorPath();
QString UploadToolPath();
QString ManualPath();

// Starts a program without a shell and without arguments; a missing program fails silently.
bool StartProgram(const QString &path);
// Opens a document with the desktop's program for it; a missing file fails silently.
bool OpenDocument(const QString &path);

inline const QString kUpdateSoftQuestion = QStringLiteral("升级前必须选关闭软件。\n\n您确信要升级吗？");

} // namespace meddesk
