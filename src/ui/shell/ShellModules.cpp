/*
 * Registers the shell's menu items: three windows of its own, and commands that start outside
 * programs, open the manual or close the program for an update. The path functions choose what to
 * start, preferring a value from [Public] in Default.ini. StartProgram and OpenDocument then check
 * the file and report failure as false, which the openers for the manual, the calculator and the
 * upload tool turn into a warning naming the path.
 */
#include "ui/shell/ShellModules.h"

#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "ui/shell/AboutForm.h"
#include "ui/shell/MainForm.h"
#include "ui/shell/ModuleRegistry.h"
#include "ui/shell/OperationGuideForm.h"
#include "ui/shell/RjylForm.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace meddesk {

namespace {
// The text is trimmed first, so a value of blanks gives `def` just as an empty one does.
QString setting(const QString &key, const QString &def)
{
    const QString value = DefaultIni().readString(QStringLiteral("Public"), key).trimmed();
    return value.isEmpty() ? def : value;
}
} // namespace

QString CalculatorPath()
{
    // A program named in Default.ini, else one beside the program, else a desktop calculator on
    // the path.
    const QString named = setting(QStringLiteral("CalculatorPath"), QString());
    // Returned unchecked: a wrong path ends in the menu item's warning and does not fall back to
    // the places below.
    if (!named.isEmpty())
        return named;
    // The file name is appended directly, so ProgramFolder() has to end with a separator;
    // UploadToolPath() and ManualPath() rely on this too.
    const QString beside = ProgramFolder() + QStringLiteral("Calc.exe");
    if (QFileInfo(beside).isFile())
        return beside;
    // The first name found wins, so the list is in order of preference.
    for (const char *name : {"gnome-calculator", "kcalc", "qalculate-qt", "qalculate-gtk", "galculator", "mate-calc",
                             "speedcrunch", "xcalc"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QString UploadToolPath()
{
    return setting(QStringLiteral("UploadToolPath"), ProgramFolder() + QStringLiteral("UploadData.exe"));
}

QString ManualPath()
{
    const Branding &b = CurrentBranding();
    return setting(QStringLiteral("ManualPath"), ProgramFolder() + b.ProductTitle + QStringLiteral("操作手册-")
                                                     + b.TitleLabel + QStringLiteral(".doc"));
}

// The path is taken whole as one file, with no arguments split off and no search on the path: a
// bare "kcalc" would be looked for in the current folder.
bool StartProgram(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable())
        return false;
    // Detached, so the program can outlive this one; it starts in its own folder. True says only
    // that it was started, not how it ended.
    return QProcess::startDetached(info.absoluteFilePath(), {}, info.absolutePath());
}

bool OpenDocument(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

void RegisterShellModules()
{
    RegisterDialog<TFormAbout>(QStringLiteral("Help_About"));
    RegisterModuleWindow<TFormRjyl>(QStringLiteral("Help_Rjyl"));
    RegisterDeferredDialog(QStringLiteral("Help_OperationGuide"),
                           [](QWidget *owner) -> QDialog * { return new TFormOperationGuide(owner); });

    RegisterModule(QStringLiteral("Help_Help"), [](const MenuCall &) {
        const QString manual = ManualPath();
        // A manual that is not there and one the desktop cannot open get different texts, so the
        // file is tested before OpenDocument tests it again.
        if (!QFileInfo(manual).isFile())
            ShowMessageBox(kManualMissingText + manual, kPromptCaptionColon, mb::Warning);
        else if (!OpenDocument(manual))
            ShowMessageBox(kManualNotOpenedText + manual, kPromptCaptionColon, mb::Warning);
        return 0;
    });
    RegisterModule(QStringLiteral("FZ_JSQ"), [](const MenuCall &) {
        const QString calculator = CalculatorPath();
        if (calculator.isEmpty())
            ShowMessageBox(kCalculatorMissingText, kPromptCaptionColon, mb::Warning);
        else if (!StartProgram(calculator))
            ShowMessageBox(kProgramNotStartedText.arg(QStringLiteral("桌面计算器"), calculator), kPromptCaptionColon,
                           mb::Warning);
        return 0;
    });
    RegisterModule(QStringLiteral("GSP_YJJK"), [](const MenuCall &) {
        const QString tool = UploadToolPath();
        if (!StartProgram(tool))
            ShowMessageBox(kProgramNotStartedText.arg(QStringLiteral("药监局数据上报程序"), tool)
                               + QStringLiteral("\n\n请在Default.ini的[Public]中以UploadToolPath指定上报程序。"),
                           kPromptCaptionColon, mb::Warning);
        return 0;
    });

    // The updater hand-off: the close of the main window starts the updater.
    RegisterModule(QStringLiteral("XT_UpdateSoft"), [](const MenuCall &call) {
        if (ShowMessageBox(kUpdateSoftQuestion, QStringLiteral("提示"), mb::Question) == IdNo)
            return 0;
        // Set before close(), which handles the closing before it returns and would miss a flag
        // set afterwards.
        call.main.setUpdateOnClose(true);
        call.main.close();
        return 0;
    });

    // The screen saver of the desktop session.
    RegisterModule(QStringLiteral("XT_Protect"), [](const MenuCall &) {
        QProcess::startDetached(QStringLiteral("xdg-screensaver"), {QStringLiteral("activate")});
        return 0;
    });
}

} // namespace meddesk
