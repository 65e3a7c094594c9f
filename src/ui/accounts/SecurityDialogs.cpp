/*
 * Three small modal dialogs around the signed-in user's password: changing it, switching to
 * another user and unlocking the screen. Each one only collects text and passes it, with the
 * current login and the initial administrator password, to a routine that decides; the dialog then
 * turns the result into a message, a close or another try. They differ in how they end: the
 * password change stays open after each attempt, the switch closes on success or after too many
 * wrong passwords, and the lock closes only on a matching password.
 */
#include "ui/accounts/SecurityDialogs.h"
#include "ui/kit/DialogKeys.h"

#include "accounts/Passwords.h"
#include "accounts/ScreenLock.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/Login.h"
#include "context/LoginContext.h"
#include "sql/Connection.h"
#include "ui/kit/PickerOpeners.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace meddesk {

// Looked up again on each call instead of being held; all three dialogs pass it along with what
// the user typed.
QString InitialAdminPasswordSetting()
{
    return InitialAdminPassword(DefaultIni());
}

// TFormChangePass and TFormReLogin call this in their initializer lists to bind a reference, so
// without a connection the throw stops them from being constructed at all.
Connection &SecurityConnection(Connection *db)
{
    if (db)
        return *db;
    if (Connection *c = AccountConnection())
        return *c;
    throw DbError(QStringLiteral("没有打开的帐套"));
}

// A maxLength of 0 means no limit of our own and leaves QLineEdit's default in force; with 12, a
// longer paste is cut to its first 12 characters.
static QLineEdit *passwordEdit(QWidget *parent, const QString &name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setEchoMode(QLineEdit::Password);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// ---- Password change --------------------------------------------------------------------------

TFormChangePass::TFormChangePass(QWidget *parent, Connection *db) : QDialog(parent), m_db(SecurityConnection(db))
{
    setObjectName(QStringLiteral("FormChangePass"));
    setWindowTitle(QStringLiteral("登录密码修改") + QStringLiteral(" - ") + CurrentLogin().UserDisplayName);
    Edit_Old = passwordEdit(this, QStringLiteral("Edit_Old"), 12);
    Edit_New = passwordEdit(this, QStringLiteral("Edit_New"), 12);
    Edit_Verify = passwordEdit(this, QStringLiteral("Edit_Verify"), 12);
    BitBtn1 = new QPushButton(QStringLiteral("确定[&O]"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出[&E]"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("原 密 码："), Edit_Old);
    form->addRow(QStringLiteral("新 密 码："), Edit_New);
    form->addRow(QStringLiteral("验证密码："), Edit_Verify);
    form->addRow(BitBtn1, BitBtn2);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormChangePass::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    InstallEnterAsTab(this);
}

// Makes no checks of its own: ChangeOwnPassword compares the three texts and supplies the message
// for success and failure alike. The dialog is not closed in either case; the user leaves it with
// the exit button.
void TFormChangePass::BitBtn1Click()
{
    const PasswordChangeResult r = ChangeOwnPassword(m_db, CurrentLogin(), Edit_Old->text(), Edit_New->text(),
                                                     Edit_Verify->text(), InitialAdminPasswordSetting());
    ShowMessageBox(r.message, kPromptCaptionColon, r.changed() ? mb::Information : mb::Warning);
}

// ---- User switch --------------------------------------------------------------------------------

TFormReLogin::TFormReLogin(QWidget *parent, Connection *db)
    : QDialog(parent), m_db(SecurityConnection(db)), m_rules(m_db)
{
    // m_rules was built from m_db in the initializer list, which works only while the class
    // declares m_db before m_rules.
    setObjectName(QStringLiteral("FormReLogin"));
    setWindowTitle(QStringLiteral("用户切换(新用户登录)"));
    Edit_DLMC = new QLineEdit(this);
    Edit_DLMC->setObjectName(QStringLiteral("Edit_DLMC"));
    Edit_MM = passwordEdit(this, QStringLiteral("Edit_MM"), 12);
    BitBtn1 = new QPushButton(QStringLiteral("确定[&O]"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出[&E]"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("登录名称："), Edit_DLMC);
    form->addRow(QStringLiteral("登录密码："), Edit_MM);
    form->addRow(BitBtn1, BitBtn2);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormReLogin::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    InstallEnterAsTab(this);
}

// One m_rules object serves each press of the button while the dialog lives, and it decides when
// the wrong passwords have become too many. Other failures show their message and leave the dialog
// open for another try.
void TFormReLogin::BitBtn1Click()
{
    const SwitchUserResult r =
        m_rules.switchUser(CurrentLogin(), Edit_DLMC->text(), Edit_MM->text(), InitialAdminPasswordSetting());
    if (r.switched()) {
        // The Accepted result is what the XT_ReLogin menu handler waits for before it gives the
        // grids the new user.
        accept();
        return;
    }
    if (r.outcome == SwitchUserOutcome::TooManyWrongPasswords) {
        // Ends with Rejected and shows no message here, so the caller sees the same result as
        // after the exit button.
        reject();
        return;
    }
    ShowMessageBox(r.message, kPromptCaption, mb::Warning);
}

// ---- Screen lock --------------------------------------------------------------------------------

TFormLockScreen::TFormLockScreen(QWidget *parent, Connection *db)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_db(db ? db : AccountConnection())
{
    // Unlike the other two dialogs this one accepts a null connection and hands the pointer on to
    // ScreenLockOpens. The window flags drop the default title-bar buttons, leaving a title
    // without a close button.
    setObjectName(QStringLiteral("FormLockScreen"));
    // Enter unlocks (keyPressEvent), it does not move on.
    setProperty(kOwnEnterProperty, true);
    setWindowTitle(QStringLiteral("屏幕锁定"));
    auto *prompt = new QLabel(kScreenLockPrompt, this);
    prompt->setObjectName(QStringLiteral("Label1"));
    Edit_MM = passwordEdit(this, QStringLiteral("Edit_MM"), 0);
    btOK = new QPushButton(QStringLiteral("确定[&O]"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    // A button that is not auto-default passes Enter on to the dialog, so keyPressEvent handles it
    // whether the field or the button has the focus.
    btOK->setAutoDefault(false);
    auto *row = new QHBoxLayout;
    row->addWidget(Edit_MM, 1);
    row->addWidget(btOK);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(prompt);
    outer->addLayout(row);
    connect(btOK, &QPushButton::clicked, this, &TFormLockScreen::btOKClick);
}

void TFormLockScreen::btOKClick()
{
    if (ScreenLockOpens(CurrentLogin(), Edit_MM->text(), m_db, InitialAdminPasswordSetting())) {
        // Set before accept(), because closeEvent lets the window go only once this is true.
        m_unlocked = true;
        accept();
        return;
    }
    ShowMessageBox(kScreenLockWrong, kPromptCaptionColon, mb::Warning);
    Edit_MM->clear();
    Edit_MM->setFocus();
}

void TFormLockScreen::reject()
{
    // Esc and the window's close do not open the lock.
}

// Covers closes that do not come from a title-bar button, such as Alt+F4: they are ignored until
// btOKClick has set m_unlocked.
void TFormLockScreen::closeEvent(QCloseEvent *event)
{
    if (m_unlocked)
        event->accept();
    else
        event->ignore();
}

void TFormLockScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        btOKClick();
        return;
    }
    // Esc goes on to QDialog, which answers it by calling reject(), and that does nothing here.
    QDialog::keyPressEvent(event);
}

} // namespace meddesk
