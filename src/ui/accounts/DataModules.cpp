/*
 * Connects the data-safety dialogs to the places they are opened from. RegisterDataModules hands
 * the menu a handler for each item, which runs its dialog modally on the main connection and
 * returns the dialog's result. The backup dialog is also reached from the main window's close
 * query, and compact from the set-up dialog, through hooks set in the same function.
 */
#include "ui/accounts/DataModules.h"

#include "accounts/Backup.h"
#include "base/MessageRoutines.h"
#include "context/AccountOptions.h"
#include "ui/accounts/ZT_BackupForm.h"
#include "ui/accounts/ZT_ClearForm.h"
#include "ui/accounts/ZT_InOutForm.h"
#include "ui/accounts/ZT_JZForm.h"
#include "ui/accounts/ZT_RestoreForm.h"
#include "ui/accounts/ZT_SetupForm.h"
#include "ui/shell/DMForm.h"
#include "ui/shell/MainForm.h"
#include "ui/shell/ModuleRegistry.h"

#include <QApplication>

namespace meddesk {

namespace {

// Shared by the menu item and the close query. Without a TFormDM it returns 0, the value QDialog
// gives for a rejected dialog.
int showBackup(QWidget *owner)
{
    TFormDM *dm = TFormDM::instance();
    if (!dm)
        return 0;
    TFormZT_Backup dlg(dm->MainConnection(), owner);
    return dlg.exec();
}

// Compaction of the current row's database from the set-up dialog.
void compact(QWidget *, Connection &db)
{
    // The kind picks the wording only; CompactDatabase is called the same way for both.
    const bool file = db.kind() == DBKind::File;
    const QString question = file ? QStringLiteral("您确信要压缩修复数据库吗？") : QStringLiteral("您确信客户端已经全部退出了吗?");
    if (ShowMessageBox(question, kPromptCaptionColon, mb::Question) != IdYes)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The error text is kept until the wait cursor is gone, so that no message box shows under it.
    // Left empty, it stands for success.
    QString error;
    try {
        CompactDatabase(db);
    } catch (const DbError &e) {
        error = e.message();
    }
    QApplication::restoreOverrideCursor();
    if (file) {
        if (error.isEmpty())
            ShowMessageBox(QStringLiteral("压缩修复数据库成功！"), kPromptCaptionColon, mb::Information);
        else
            ShowMessageBox(QStringLiteral("压缩修复数据库失败，原因：") + error);
    } else {
        if (error.isEmpty())
            ShowMessageBox(QStringLiteral("清除数据库日志成功！"), kPromptCaptionColon, mb::Information);
        else
            ShowErrorBox(QStringLiteral("清除数据库日志失败！"), error);
    }
}

} // namespace

// Each handler looks TFormDM up when it is called, not when it is registered, and returns 0 if
// there is none.
void RegisterDataModules()
{
    RegisterModule(QStringLiteral("XT_Backup"), [](const MenuCall &call) { return showBackup(call.owner()); });
    RegisterModule(QStringLiteral("XT_Restore"), [](const MenuCall &call) {
        TFormDM *dm = TFormDM::instance();
        if (!dm)
            return 0;
        TFormZT_Restore dlg(dm->MainConnection(), call.owner());
        // Reloading the options depends on restored(), not on this result code.
        const int result = dlg.exec();
        // The restored database's options (and its version guard) take over the session.
        if (dlg.restored())
            LoadAccountOptions();
        return result;
    });
    RegisterModule(QStringLiteral("XT_InOut"), [](const MenuCall &call) {
        TFormDM *dm = TFormDM::instance();
        if (!dm)
            return 0;
        TFormZT_InOut dlg(dm->MainConnection(), call.owner());
        return dlg.exec();
    });
    RegisterModule(QStringLiteral("ZT_Clear"), [](const MenuCall &call) {
        TFormDM *dm = TFormDM::instance();
        if (!dm)
            return 0;
        TFormZT_Clear dlg(dm->MainConnection(), call.owner());
        return dlg.exec();
    });
    // The main window refreshes the captions and the period panel after this item.
    RegisterModule(QStringLiteral("XT_JZ"), [](const MenuCall &call) {
        TFormDM *dm = TFormDM::instance();
        if (!dm)
            return 0;
        TFormZT_JZ dlg(dm->MainConnection(), call.owner());
        return dlg.exec();
    });
    // The close query takes no result, so the one from showBackup is dropped.
    TFormMain::BackupDialog() = [](QWidget *parent) { showBackup(parent); };
    TFormZT_Setup::PublicAction() = compact;
}

} // namespace meddesk
