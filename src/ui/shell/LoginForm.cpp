/*
 * Runs the login dialog, from reading the account sets to handing over a connected and logged-in
 * session. The constructor builds the window, opens the system database and fills the account-set
 * and login-name boxes. A click on the login button connects the chosen set if needed, through
 * ConnectProgress, and then leaves the decision to m_rules. m_connected says whether the main
 * connection belongs to the set now chosen, so a change of set clears it. m_registryRead and
 * m_loginListOpen block the actions that need the system database. Every ending passes through
 * done(), which closes that database.
 */
#include "ui/shell/LoginForm.h"

#include "base/IniFile.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/RememberedPassword.h"
#include "context/SystemLog.h"
#include "ui/shell/DMForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace meddesk {

namespace {
const QString kHelpShown = QStringLiteral("帮助 <<");
const QString kHelpHidden = QStringLiteral("帮助 >>");

void warnBox(const QString &text, const QString &caption)
{
    ShowMessageBox(text, caption, mb::Warning);
}

// Integer division cuts the fraction: 5 of 15 gives 33%, and 15 of 15 gives 100%. The timeout must
// not be 0, which show() ensures.
QString progressText(int elapsed, int timeout)
{
    return QString::number(elapsed * 100 / timeout) + u'%';
}
} // namespace

// Fills the box in the order of the returned list, so a box position is also an index into
// list.sets. Signals are blocked because clearing and refilling would otherwise report changes of
// the account set that the user never made.
AccountSetList ShowAccountSets(QComboBox *combo, Connection &registry)
{
    AccountSetList list = ReadAccountSetList(registry);
    const QSignalBlocker block(combo);
    combo->clear();
    for (const AccountSet &a : list.sets)
        combo->addItem(a.mc);
    combo->setCurrentIndex(list.selected);
    return list;
}

// Borrows the timer and the label. It does not connect the timer itself: the owner has to forward
// each timeout to tick().
ConnectProgress::ConnectProgress(QTimer *timer, QLabel *label, Text text, QObject *parent)
    : QObject(parent), m_timer(timer), m_label(label), m_text(text)
{
}

// Stops counting at the timeout, so a slow connection does not show more than 100%.
void ConnectProgress::tick()
{
    if (m_elapsed < m_timeout)
        ++m_elapsed;
    show();
}

// The return value says whether an attempt was made, not whether it succeeded. With an empty or
// unknown name it returns false and leaves connected as it was; after an attempt it returns true
// and connected holds the outcome.
bool ConnectProgress::connectTo(TFormDM &dm, const AccountSetList &list, const QString &name, bool &connected)
{
    if (name.isEmpty())
        return false;
    const int index = FindAccountSet(list.sets, name);
    if (index < 0)
        return false;
    const AccountSet &set = list.sets[index];
    // The timeout and the zeroed counter must be set before the first show(), or the label would
    // start from the figures of the previous attempt.
    m_timeout = set.effectiveTimeout();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_elapsed = 0;
    m_timer->start();
    show();
    const ConnectResult result = ConnectAccountSet(dm.MainConnection(), set, dm.Secrets(), CurrentLogin());
    complete();
    QApplication::restoreOverrideCursor();
    connected = result.connected();
    if (!connected && !result.message.isEmpty())
        warnBox(result.message, kPromptCaptionColon);
    return true;
}

// Called after success and failure alike, so 100% on the label means that the attempt has ended,
// not that it worked.
void ConnectProgress::complete()
{
    m_timer->stop();
    m_elapsed = m_timeout;
    show();
}

void ConnectProgress::show()
{
    // A timeout of 0, as before the first attempt, is passed on as 1 to keep the text function
    // from dividing by zero.
    m_label->setText(m_text(m_elapsed, m_timeout > 0 ? m_timeout : 1));
}

// Returns a reference so that other code can install the function that opens the set-up dialog. It
// has to be installed before a login dialog is constructed, because the button is enabled or
// disabled there once.
std::function<void(QWidget *)> &TFormLogin::AccountSetupOpener()
{
    static std::function<void(QWidget *)> opener;
    return opener;
}

// Builds the widgets first, then reads branding, logo and database, and installs the event filter
// last so that it reaches all the children made before it.
TFormLogin::TFormLogin(TFormDM &dm, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_rules(dm.ZTConnection(), dm.Secrets())
{
    setObjectName(QStringLiteral("FormLogin"));
    setModal(true);

    Panel_Left = new QFrame(this);
    Panel_Left->setObjectName(QStringLiteral("Panel_Left"));
    Panel_Left->setFrameShape(QFrame::StyledPanel);
    Panel_Left->setMinimumWidth(160);
    Image1 = new QLabel(Panel_Left);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setWordWrap(true);
    auto *leftLayout = new QVBoxLayout(Panel_Left);
    leftLayout->addWidget(Image1);

    auto *labelZT = new QLabel(QStringLiteral("帐套名称(F1)："), this);
    auto *labelName = new QLabel(QStringLiteral("登录名称(F2)："), this);
    auto *labelPassword = new QLabel(QStringLiteral("登录密码(F3)："), this);

    ComboBox_ZT = new QComboBox(this);
    ComboBox_ZT->setObjectName(QStringLiteral("ComboBox_ZT"));
    ComboBox_ZT->setEditable(false);
    ComboBox_ZT->setMinimumWidth(220);

    m_loginModel = new QStandardItemModel(0, 2, this);
    m_loginModel->setHorizontalHeaderLabels({QStringLiteral("登录名称"), QStringLiteral("姓名")});
    DBLookupComboboxEh_LoginName = new QComboBox(this);
    DBLookupComboboxEh_LoginName->setObjectName(QStringLiteral("DBLookupComboboxEh_LoginName"));
    // The box is editable so that a name missing from the list can be typed. NoInsert keeps typed
    // names out of the model, whose rows must match m_logins one to one.
    DBLookupComboboxEh_LoginName->setEditable(true);
    DBLookupComboboxEh_LoginName->setInsertPolicy(QComboBox::NoInsert);
    DBLookupComboboxEh_LoginName->setModel(m_loginModel);
    DBLookupComboboxEh_LoginName->setModelColumn(0);
    DBLookupComboboxEh_LoginName->setMaxVisibleItems(12);
    // A table as the popup shows login name and person side by side, while the box itself takes
    // its text from column 0.
    auto *loginView = new QTableView(DBLookupComboboxEh_LoginName);
    loginView->horizontalHeader()->setVisible(false);
    loginView->verticalHeader()->setVisible(false);
    loginView->setSelectionBehavior(QAbstractItemView::SelectRows);
    loginView->setShowGrid(false);
    loginView->horizontalHeader()->setStretchLastSection(true);
    DBLookupComboboxEh_LoginName->setView(loginView);

    Edit_Password = new QLineEdit(this);
    Edit_Password->setObjectName(QStringLiteral("Edit_Password"));
    Edit_Password->setEchoMode(QLineEdit::Password);
    // Qt cuts longer text to 12 characters, whether typed or set from a remembered password.
    Edit_Password->setMaxLength(12);

    CheckBox_Password = new QCheckBox(QStringLiteral("记住密码"), this);
    CheckBox_Password->setObjectName(QStringLiteral("CheckBox_Password"));

    spClearList = new QPushButton(QStringLiteral("<= 清空列表"), this);
    spClearList->setObjectName(QStringLiteral("spClearList"));
    spClearList->setFlat(true);
    // A speed button: clicked, never focused, so Enter passes it by.
    spClearList->setFocusPolicy(Qt::NoFocus);

    btLogin = new QPushButton(QStringLiteral("登录[&L]"), this);
    btLogin->setObjectName(QStringLiteral("btLogin"));
    btAccount = new QPushButton(QStringLiteral("帐套[&A]"), this);
    btAccount->setObjectName(QStringLiteral("btAccount"));
    btExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    btExit->setObjectName(QStringLiteral("btExit"));
    btHelp = new QPushButton(kHelpShown, this);
    btHelp->setObjectName(QStringLiteral("btHelp"));
    // Without this, QDialog could press a default button on Enter; here eventFilter alone decides
    // what Enter does.
    for (QPushButton *b : {spClearList, btLogin, btAccount, btExit, btHelp}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    lbMsg = new QLabel(this);
    lbMsg->setObjectName(QStringLiteral("lbMsg"));

    auto *fields = new QGridLayout;
    fields->addWidget(labelZT, 0, 0);
    fields->addWidget(ComboBox_ZT, 0, 1);
    fields->addWidget(labelName, 1, 0);
    fields->addWidget(DBLookupComboboxEh_LoginName, 1, 1);
    fields->addWidget(spClearList, 1, 2);
    fields->addWidget(labelPassword, 2, 0);
    fields->addWidget(Edit_Password, 2, 1);
    fields->addWidget(CheckBox_Password, 2, 2);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btLogin);
    buttons->addWidget(btAccount);
    buttons->addWidget(btExit);
    buttons->addWidget(btHelp);

    auto *right = new QVBoxLayout;
    right->addLayout(fields);
    right->addWidget(lbMsg);
    right->addStretch(1);
    right->addLayout(buttons);

    auto *top = new QHBoxLayout;
    top->addWidget(Panel_Left);
    top->addLayout(right, 1);

    Panel_Bottom = new QFrame(this);
    Panel_Bottom->setObjectName(QStringLiteral("Panel_Bottom"));
    Panel_Bottom->setFrameShape(QFrame::StyledPanel);
    Label_HintAdmin = new QLabel(Panel_Bottom);
    Label_HintAdmin->setObjectName(QStringLiteral("Label_HintAdmin"));
    Label_HintName = new QLabel(
        QStringLiteral("登录名称：在软件[基础资料->员工资料]中设置。也可直接使用员工编码(或称工号)。"), Panel_Bottom);
    Label_HintName->setObjectName(QStringLiteral("Label_HintName"));
    Label_HintName->setWordWrap(true);
    auto *hintLayout = new QVBoxLayout(Panel_Bottom);
    hintLayout->addWidget(Label_HintAdmin);
    hintLayout->addWidget(Label_HintName);

    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(Panel_Bottom);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // One timeout per second, so the progress counter advances in seconds.
    Timer1->setInterval(1000);
    m_progress = new ConnectProgress(Timer1, lbMsg, &progressText, this);

    connect(btLogin, &QPushButton::clicked, this, &TFormLogin::btLoginClick);
    connect(btAccount, &QPushButton::clicked, this, &TFormLogin::btAccountClick);
    // The set-up dialog comes with the account-set registry; until it is there the button rests.
    btAccount->setEnabled(static_cast<bool>(AccountSetupOpener()));
    connect(btExit, &QPushButton::clicked, this, &TFormLogin::btExitClick);
    connect(btHelp, &QPushButton::clicked, this, &TFormLogin::btHelpClick);
    connect(spClearList, &QPushButton::clicked, this, &TFormLogin::spClearListClick);
    connect(Timer1, &QTimer::timeout, this, &TFormLogin::Timer1Timer);

    // 1-2. Branding and captions.
    CurrentBranding() = ReadBranding();
    setWindowTitle(CurrentBranding().ApplicationTitle + u' ' + kSoftVersion);
    // 3. This computer.
    ReadHostInfo(CurrentLogin());
    // 4. The logo: logo.bmp in the data folder, else the panel's own caption.
    const QString logo = ProgramPath(QStringLiteral("logo.bmp"));
    QPixmap picture;
    if (QFile::exists(logo))
        picture.load(logo);
    // A missing and an unreadable file both leave the picture null. Scaling keeps the proportions
    // inside 150 by 240: a 300 by 240 logo becomes 150 by 120.
    if (!picture.isNull())
        Image1->setPixmap(picture.scaled(150, 240, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        Image1->setText(QStringLiteral("徽标文件不存在！"));

    // 5-6. The system database and the account-set list.
    try {
        // The registry is read from the database opened just before. The flag comes last, so it is
        // set only when both steps succeeded; otherwise the dialog still opens but btLoginClick
        // does nothing.
        m_dm.OpenSystemDatabase();
        ShowZT();
        m_registryRead = true;
    } catch (const std::exception &e) {
        // DbError carries its own message text; for another exception the what() text is read as
        // UTF-8.
        const auto *db = dynamic_cast<const DbError *>(&e);
        ShowMessageBox(kRegistryUnreadableText + (db ? db->message() : QString::fromUtf8(e.what())), kPromptCaptionColon,
                       mb::Warning);
    }
    // Connected after the first fill of the set box but before the login list is opened, because
    // selecting the last login name below relies on loginNameChosen to fill in its password.
    connect(ComboBox_ZT, &QComboBox::currentIndexChanged, this, &TFormLogin::accountSetChanged);
    connect(DBLookupComboboxEh_LoginName, &QComboBox::currentIndexChanged, this, &TFormLogin::loginNameChosen);

    if (m_registryRead) {
        // 7-8. The remembered login names and the last login name.
        openLoginList();
        const QString last = DefaultIni().readString(QStringLiteral("Public"), QStringLiteral("LoginName"), kAdminLoginName);
        // Looks for the whole name with matching case, so "Admin" does not select "admin".
        const int row = DBLookupComboboxEh_LoginName->findText(last, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (row >= 0)
            DBLookupComboboxEh_LoginName->setCurrentIndex(row);
        // Shows the last name even when it is not among the remembered ones; in that case no row
        // is selected and no password is filled in.
        DBLookupComboboxEh_LoginName->setCurrentText(last);
        // 9. The hint panel starts hidden.
        setHelpVisible(false);
    } else {
        setHelpVisible(true);
    }

    // Enter walks the boxes and then reaches the login button: password, Enter, Enter logs in.
    setTabOrder(ComboBox_ZT, DBLookupComboboxEh_LoginName);
    setTabOrder(DBLookupComboboxEh_LoginName, Edit_Password);
    setTabOrder(Edit_Password, btLogin);
    setTabOrder(btLogin, btAccount);
    setTabOrder(btAccount, btExit);
    setTabOrder(btExit, btHelp);
    setTabOrder(btHelp, CheckBox_Password);

    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    adjustSize();
}

TFormLogin::~TFormLogin() = default;

// Reads the remembered logins into m_logins and the model in the same order, which loginNameChosen
// depends on. The open flag is dropped first, so that selection signals raised by removing rows
// are ignored, and it stays false if reading fails.
void TFormLogin::openLoginList()
{
    m_loginListOpen = false;
    m_loginModel->removeRows(0, m_loginModel->rowCount());
    try {
        m_logins = ReadRememberedLogins(m_dm.ZTConnection());
        m_loginListOpen = true;
    } catch (const DbError &e) {
        warnBox(e.message(), kPromptCaptionColon);
        m_logins.clear();
        return;
    }
    const QSignalBlocker block(DBLookupComboboxEh_LoginName);
    const QString text = DBLookupComboboxEh_LoginName->currentText();
    for (const RememberedLogin &l : m_logins)
        m_loginModel->appendRow({new QStandardItem(l.DLMC), new QStandardItem(l.MC)});
    // Refilling must not leave a row selected that the user did not choose. Setting the index to
    // -1 clears the edit text, so the text is put back afterwards.
    DBLookupComboboxEh_LoginName->setCurrentIndex(-1);
    DBLookupComboboxEh_LoginName->setCurrentText(text);
}

// Rereads the registry and drops the connected state, since the sets may have changed. A DbError
// is passed on to the caller, and both callers catch it.
void TFormLogin::ShowZT()
{
    m_connected = false;
    lbMsg->clear();
    m_list = ShowAccountSets(ComboBox_ZT, m_dm.ZTConnection());
    refreshHint();
}

// An existing connection belongs to the set chosen before. Clearing m_connected makes the next
// login connect to the new one.
void TFormLogin::accountSetChanged()
{
    m_connected = false;
    lbMsg->clear();
    refreshHint();
}

// The row number is used directly as an index into m_logins, hence the range check; -1 arrives
// when no row is selected.
void TFormLogin::loginNameChosen(int index)
{
    if (!m_loginListOpen || index < 0 || index >= m_logins.size())
        return;
    const RememberedLogin &l = m_logins[index];
    // Cleared first, so that the password of the previously chosen login does not remain for one
    // without a remembered password.
    Edit_Password->clear();
    CheckBox_Password->setChecked(l.JZMM);
    if (l.JZMM)
        Edit_Password->setText(ReadRememberedPassword(m_dm.Secrets(), l.MM));
}

// When no attempt was made there is nothing to refresh. After one, the hint is worked out again,
// because a connected set can be asked directly about the administrator's password.
void TFormLogin::ConnectDB()
{
    if (!m_progress->connectTo(m_dm, m_list, ComboBox_ZT->currentText(), m_connected))
        return;
    refreshHint();
}

// Connects if necessary, passes the input to the login rules and acts on the outcome. The dialog
// stays open after a failed connection, a wrong password and the other outcomes of the default
// branch.
void TFormLogin::btLoginClick()
{
    if (!m_registryRead)
        return;
    // After a wrong password the connection is kept, so the next try goes straight to the login
    // rules.
    if (!m_connected)
        ConnectDB();
    if (!m_connected)
        return;
    LoginInput input;
    input.loginName = DBLookupComboboxEh_LoginName->currentText();
    input.password = Edit_Password->text();
    input.rememberPassword = CheckBox_Password->isChecked();
    input.listPosition = ComboBox_ZT->currentIndex();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const LoginResult result = m_rules.logIn(m_dm.MainConnection(), CurrentLogin(), input, DefaultIni());
    QApplication::restoreOverrideCursor();
    switch (result.outcome) {
    case LoginOutcome::LoggedIn:
        accept();
        return;
    case LoginOutcome::TooManyWrongPasswords:
        reject();
        return;
    // The main connection is already open at this point, so it is closed before the dialog is
    // rejected.
    case LoginOutcome::StartStopped:
        m_dm.CloseData();
        reject();
        return;
    default:
        if (!result.message.isEmpty())
            warnBox(result.message, kLoginCaption);
        // Selecting the whole text lets the user type the new password over the wrong one.
        if (result.outcome == LoginOutcome::WrongPassword) {
            Edit_Password->setFocus();
            Edit_Password->selectAll();
        }
        return;
    }
}

void TFormLogin::btAccountClick()
{
    if (!m_loginListOpen)
        return;
    if (AccountSetupOpener())
        AccountSetupOpener()(this);
    // The set-up dialog may have changed the registry, so the box is filled again and the user has
    // to connect anew.
    try {
        ShowZT();
    } catch (const DbError &e) {
        warnBox(kRegistryUnreadableText + e.message(), kPromptCaptionColon);
    }
}

void TFormLogin::btExitClick()
{
    m_dm.CloseData();
    reject();
}

void TFormLogin::btHelpClick()
{
    setHelpVisible(!m_helpVisible);
}

// Shows or hides the hint panel and shifts the window by half the panel's height, so that it grows
// and shrinks about its middle. With a height of 60, showing moves it up by 30 and hiding moves it
// down by 30.
void TFormLogin::setHelpVisible(bool visible)
{
    const int h = Panel_Bottom->sizeHint().height();
    // Compared before the member is overwritten. A call that changes nothing must not move the
    // window, or it would drift with each call.
    const bool changed = visible != m_helpVisible;
    m_helpVisible = visible;
    Panel_Bottom->setVisible(visible);
    btHelp->setText(visible ? kHelpShown : kHelpHidden);
    // Must follow the assignment of m_helpVisible, which refreshHint reads to decide whether the
    // hint may appear.
    refreshHint();
    if (changed)
        move(x(), visible ? y() - h / 2 : y() + h / 2);
    adjustSize();
}

void TFormLogin::spClearListClick()
{
    if (!m_loginListOpen)
        return;
    if (ShowMessageBox(kClearLoginListText, kPromptCaptionColon, mb::Question) == IdNo)
        return;
    try {
        ClearRememberedLogins(m_dm.ZTConnection());
    } catch (const DbError &e) {
        warnBox(e.message(), kPromptCaptionColon);
    }
    // The list and the model are emptied together to keep their rows matched. The name in the box
    // is saved before the rows go and put back, so the user can continue logging in with it.
    const QSignalBlocker block(DBLookupComboboxEh_LoginName);
    const QString text = DBLookupComboboxEh_LoginName->currentText();
    m_logins.clear();
    m_loginModel->removeRows(0, m_loginModel->rowCount());
    DBLookupComboboxEh_LoginName->setCurrentText(text);
}

void TFormLogin::Timer1Timer()
{
    m_progress->tick();
}

// Asks the main connection when it is connected. Otherwise it looks into the chosen set only if
// that is a database file that exists; a set of another kind gives false without an attempt to
// connect.
bool TFormLogin::adminPasswordIsInitial()
{
    if (m_connected)
        return AdminPasswordIsInitial(m_dm.MainConnection());
    const int index = FindAccountSet(m_list.sets, ComboBox_ZT->currentText());
    if (index < 0 || m_list.sets[index].dbType != DBKind::File)
        return false;
    const QString file = ResolveAccountFile(m_list.sets[index].dbName1);
    if (!QFile::exists(file))
        return false;
    try {
        // A separate, short-lived connection leaves MainConnection and m_connected untouched; it
        // is destroyed when the block ends.
        Connection probe(QStringLiteral("LoginProbe"));
        ConnectionParams p;
        p.kind = DBKind::File;
        p.file = file;
        probe.open(p);
        return AdminPasswordIsInitial(probe);
    } catch (...) {
        // The answer only decides whether a hint is shown, so a failed probe hides the hint and
        // does not disturb the user with a message.
        return false;
    }
}

void TFormLogin::refreshHint()
{
    // Returning early while the panel is hidden also avoids opening the account file just to
    // compute a hint nobody would see.
    if (!m_helpVisible) {
        Label_HintAdmin->setVisible(false);
        return;
    }
    const bool initial = m_registryRead && adminPasswordIsInitial();
    Label_HintAdmin->setText(QStringLiteral("初次使用：[登录名称]用[admin]，[登录密码]是[%1]。")
                                 .arg(InitialAdminPassword(DefaultIni())));
    Label_HintAdmin->setVisible(initial);
}

// Runs for accepted and rejected logins alike. The list is marked closed before the system
// database is, so that handlers testing m_loginListOpen no longer use that connection. The main
// connection is left alone here, as an accepted login goes on using it.
void TFormLogin::done(int r)
{
    Timer1->stop();
    m_loginListOpen = false;
    m_dm.ZTConnection().close();
    QDialog::done(r);
}

// Sees the key presses of the child widgets before they do. Returning true consumes the key; other
// keys take their normal way.
bool TFormLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *w = qobject_cast<QWidget *>(watched);
    // An open drop-down list is a window of its own, so its keys are passed on and Enter there
    // still picks the marked entry.
    if (!w || w->window() != this)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_F1:
        ComboBox_ZT->setFocus(Qt::ShortcutFocusReason);
        return true;
    case Qt::Key_F2:
        DBLookupComboboxEh_LoginName->setFocus(Qt::ShortcutFocusReason);
        return true;
    case Qt::Key_F3:
        Edit_Password->setFocus(Qt::ShortcutFocusReason);
        return true;
    // A check box is also a QAbstractButton and is excluded on purpose: Enter moves on from it and
    // does not toggle it.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves on like Tab; on a button it presses the button.
        if (auto *button = qobject_cast<QAbstractButton *>(w); button && !qobject_cast<QCheckBox *>(w)) {
            button->click();
            return true;
        }
        // Follows the tab order set in the constructor, for example from the password box to the
        // login button.
        focusNextChild();
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

} // namespace meddesk
