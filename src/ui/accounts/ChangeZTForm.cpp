/*
 * Lets the user pick an account set, reconnects the main connection to it and signs the user in
 * again. The constructor reopens the system database and fills the list; a login click then
 * connects if m_connected is not set, and passes name, password and list position to m_rules.
 * Choosing another set or refilling the list clears m_connected, so the next login connects again.
 * The result stays in members that the caller reads after the dialog has closed.
 */
#include "ui/accounts/ChangeZTForm.h"

#include "base/IniFile.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "ui/accounts/AccountWindows.h"
#include "ui/shell/DMForm.h"
#include "ui/shell/LoginForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace meddesk {

namespace {
// Whole percent of the waiting time used: 3 of 15 gives (20%). The factor 100.0 makes the division
// floating point; timeout must not be 0.
QString progressText(int elapsed, int timeout)
{
    return u'(' + QString::number(qRound(elapsed * 100.0 / timeout)) + QStringLiteral("%)");
}
} // namespace

TFormChangeZT::TFormChangeZT(TFormDM &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FormChangeZT"));
    setWindowTitle(QStringLiteral("帐套切换(断网重连)"));
    setModal(true);

    ComboBox_ZT = new QComboBox(this);
    ComboBox_ZT->setObjectName(QStringLiteral("ComboBox_ZT"));
    ComboBox_ZT->setEditable(false);
    ComboBox_ZT->setMinimumWidth(220);
    Edit_LoginName = new QLineEdit(this);
    Edit_LoginName->setObjectName(QStringLiteral("Edit_LoginName"));
    Edit_Password = new QLineEdit(this);
    Edit_Password->setObjectName(QStringLiteral("Edit_Password"));
    Edit_Password->setEchoMode(QLineEdit::Password);
    lbMsg = new QLabel(this);
    lbMsg->setObjectName(QStringLiteral("lbMsg"));
    btLogin = new QPushButton(QStringLiteral("登录[&L]"), this);
    btLogin->setObjectName(QStringLiteral("btLogin"));
    btAccount = new QPushButton(QStringLiteral("帐套[&A]"), this);
    btAccount->setObjectName(QStringLiteral("btAccount"));
    btExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    btExit->setObjectName(QStringLiteral("btExit"));
    // No default button, because eventFilter decides what Enter does for the widget that has the
    // focus.
    for (QPushButton *b : {btLogin, btAccount, btExit}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("帐套名称："), this), 0, 0);
    fields->addWidget(ComboBox_ZT, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("登录名称："), this), 1, 0);
    fields->addWidget(Edit_LoginName, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("登录密码："), this), 2, 0);
    fields->addWidget(Edit_Password, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btLogin);
    buttons->addWidget(btAccount);
    buttons->addWidget(btExit);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(fields);
    outer->addWidget(lbMsg);
    outer->addLayout(buttons);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    m_progress = new ConnectProgress(Timer1, lbMsg, &progressText, this);

    connect(btLogin, &QPushButton::clicked, this, &TFormChangeZT::btLoginClick);
    connect(btAccount, &QPushButton::clicked, this, &TFormChangeZT::btAccountClick);
    connect(btExit, &QPushButton::clicked, this, &TFormChangeZT::btExitClick);
    connect(Timer1, &QTimer::timeout, this, &TFormChangeZT::Timer1Timer);

    // 1. The login name of the session; the password stays empty.
    Edit_LoginName->setText(CurrentLogin().UserLoginName);
    // 2-3. The system database anew, and the list.
    Connection &zt = m_dm.ZTConnection();
    // A registry that cannot be read is only reported: the dialog still opens, and btAccountClick
    // can fill the list later.
    try {
        zt.close();
        OpenSystemDatabase(zt);
        ShowZT();
    } catch (const std::exception &e) {
        const auto *db = dynamic_cast<const DbError *>(&e);
        ShowMessageBox(kRegistryUnreadableText + (db ? db->message() : QString::fromUtf8(e.what())), kPromptCaptionColon,
                       mb::Warning);
    }
    // Connected after the first fill, so the constructor's own filling does not reach the slot.
    connect(ComboBox_ZT, &QComboBox::currentIndexChanged, this, &TFormChangeZT::accountSetChanged);

    // Comes after all the widgets are made, since the filter is put only on the children found
    // now.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    adjustSize();
}

TFormChangeZT::~TFormChangeZT() = default;

// Refills the list and keeps its entries in m_list for ConnectDB. Both callers catch a DbError
// from reading the registry.
void TFormChangeZT::ShowZT()
{
    m_connected = false;
    lbMsg->clear();
    m_list = ShowAccountSets(ComboBox_ZT, m_dm.ZTConnection());
}

// A connection made for the previous choice must not serve a login to the new one.
void TFormChangeZT::accountSetChanged()
{
    m_connected = false;
    lbMsg->clear();
}

void TFormChangeZT::ConnectDB()
{
    m_progress->connectTo(m_dm, m_list, ComboBox_ZT->currentText(), m_connected);
}

void TFormChangeZT::btLoginClick()
{
    // Set before anything is tried: if connecting or logging in fails and the user then exits, the
    // caller gets NotCompleted rather than NothingTried.
    m_outcome = SwitchOutcome::NotCompleted;
    if (!m_connected)
        ConnectDB();
    if (!m_connected)
        return;
    SwitchInput input;
    input.loginName = Edit_LoginName->text();
    input.password = Edit_Password->text();
    input.listPosition = ComboBox_ZT->currentIndex();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const SwitchLoginResult result = m_rules.logIn(m_dm.MainConnection(), CurrentLogin(), input, DefaultIni());
    QApplication::restoreOverrideCursor();
    switch (result.outcome) {
    case SwitchLoginOutcome::Switched:
        m_outcome = SwitchOutcome::Switched;
        accept();
        return;
    case SwitchLoginOutcome::TooManyWrongPasswords:
        m_programEnded = true;
        reject();
        return;
    // The dialog stays open with m_connected still set, so another try on the same set logs in
    // without reconnecting.
    default:
        if (!result.message.isEmpty())
            ShowMessageBox(result.message, kPromptCaptionColon, mb::Warning);
        if (result.outcome == SwitchLoginOutcome::WrongPassword) {
            Edit_Password->setFocus();
            Edit_Password->selectAll();
        }
        return;
    }
}

void TFormChangeZT::btAccountClick()
{
    // The list is read again after the set-up dialog, and ShowZT drops the connected flag, so the
    // next login reconnects.
    OpenAccountSetup(this);
    try {
        ShowZT();
    } catch (const DbError &e) {
        ShowMessageBox(kRegistryUnreadableText + e.message(), kPromptCaptionColon, mb::Warning);
    }
}

void TFormChangeZT::btExitClick()
{
    reject();
}

void TFormChangeZT::Timer1Timer()
{
    m_progress->tick();
}

// accept(), reject() and closing the window all come through here, so the timer stops and the
// system database closes whichever way the dialog ends.
void TFormChangeZT::done(int r)
{
    Timer1->stop();
    m_dm.ZTConnection().close();
    QDialog::done(r);
}

bool TFormChangeZT::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *w = qobject_cast<QWidget *>(watched);
    // Widgets in another top-level window, such as a popup, keep their own Enter.
    if (!w || w->window() != this)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            button->click();
            return true;
        }
        // Enter in a field moves on to the next widget, and returning true keeps the key from the
        // field itself.
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace meddesk
