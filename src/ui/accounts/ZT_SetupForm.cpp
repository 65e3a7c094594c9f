/*
 * Edits the list of account sets kept in the system database and prepares the database behind each
 * one. m_rows holds the rows as last read; the grid and the page boxes are two views of them.
 * gridChanged and fieldEdited write an edit through writeRow and then reload, so the screen
 * follows the registry. currentChanged carries the selected row into the boxes, and ShowDatabase
 * shows the page for its database kind. Creating, upgrading and maintaining work on m_db, a
 * connection of the dialog's own, with the set taken from currentSet.
 */
#include "ui/accounts/ZT_SetupForm.h"

#include "base/IniFile.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "base/Secrets.h"
#include "context/LoginContext.h"
#include "ui/accounts/ZT_UpdateDBForm.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/shell/DMForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QSysInfo>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {

// Columns of the registry grid.
enum Col { cXH, cMC, cRQ, cAccess, cServer, cTimeOut, cDefault, cHeadOffice, cDetail };

// Used both to show RQ in reload and to parse it in gridChanged, and it has the shape of the input
// mask below; the three must change together.
const QString kDateShown = QStringLiteral("yyyy/MM/dd");

QString tf(bool b)
{
    return b ? QStringLiteral("T") : QStringLiteral("F");
}

// The creation date is typed through the mask "9999/99/99".
class DateMaskDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The mask only demands digits. A date such as 2024/13/01 can be typed, but gridChanged cannot
    // parse it and keeps the previous date.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *edit = new QLineEdit(parent);
        edit->setInputMask(QStringLiteral("9999/99/99;_"));
        return edit;
    }
};

// Qt keeps override cursors on a stack, so each set needs exactly one restore; the destructor
// gives it on every way out of the scope, exceptions included.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QToolButton *navButton(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

} // namespace

// Returns a reference to one shared slot, so a caller installs the action by assigning to the
// result. The constructor enables btPublic by whether the slot is filled, so it has to be set
// before the dialog is created.
std::function<void(QWidget *, Connection &)> &TFormZT_Setup::PublicAction()
{
    static std::function<void(QWidget *, Connection &)> action;
    return action;
}

std::function<void(QWidget *, Connection &)> &TFormZT_Setup::UserManagerOpener()
{
    static std::function<void(QWidget *, Connection &)> opener;
    return opener;
}

TFormZT_Setup::TFormZT_Setup(TFormDM &dm, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_db(QStringLiteral("SetupConnection"))
{
    setObjectName(QStringLiteral("FormZT_Setup"));
    setWindowTitle(QStringLiteral("帐套管理(配置)"));
    setModal(true);

    lbBanner = new QLabel(QStringLiteral("功能：用于新建.修改.删除帐套。"), this);
    lbBanner->setObjectName(QStringLiteral("lbBanner"));

    DBNavigator1 = new QWidget(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    nbFirst = navButton(DBNavigator1, "nbFirst", QStringLiteral("|<"), QStringLiteral("首行"));
    nbPrior = navButton(DBNavigator1, "nbPrior", QStringLiteral("<"), QStringLiteral("上行"));
    nbNext = navButton(DBNavigator1, "nbNext", QStringLiteral(">"), QStringLiteral("下行"));
    nbLast = navButton(DBNavigator1, "nbLast", QStringLiteral(">|"), QStringLiteral("尾行"));
    nbInsert = navButton(DBNavigator1, "nbInsert", QStringLiteral("+"), QStringLiteral("增加"));
    nbDelete = navButton(DBNavigator1, "nbDelete", QStringLiteral("-"), QStringLiteral("删除"));
    auto *navLayout = new QHBoxLayout(DBNavigator1);
    navLayout->setContentsMargins(0, 0, 0, 0);
    for (QToolButton *b : {nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete})
        navLayout->addWidget(b);
    navLayout->addStretch(1);

    m_model = new GridModel(this);
    m_model->setInsertAllowed(false);
    QList<GridColumn> columns;
    auto column = [&](const QString &field, const QString &caption, int width, bool check = false, bool readOnly = false) {
        GridColumn c;
        c.field = field;
        c.caption = caption;
        c.width = width;
        c.checkBox = check;
        c.readOnly = readOnly;
        columns << c;
    };
    // The order of these calls must be the order of enum Col: RQ is third and cRQ is 2, which the
    // date delegate below relies on.
    column(QStringLiteral("XH"), QStringLiteral("序号"), 40, false, true);
    column(QStringLiteral("MC"), QStringLiteral("帐套名称"), 150);
    column(QStringLiteral("RQ"), QStringLiteral("建帐日期"), 80);
    column(QStringLiteral("DBType0"), QStringLiteral("数据库类型|Access"), 75, true);
    column(QStringLiteral("DBType1"), QStringLiteral("数据库类型|SQLServer"), 80, true);
    column(QStringLiteral("TimeOut"), QStringLiteral("链接超时(秒)"), 80);
    column(QStringLiteral("Default"), QStringLiteral("黙认帐套"), 60, true);
    column(QStringLiteral("ZTType"), QStringLiteral("总店帐套"), 60, true);
    column(QStringLiteral("Detail"), QStringLiteral("说明"), 200);
    m_model->setColumns(columns);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setGridModel(m_model);
    DBGridEh1->setFrozenColumns(2);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The view does not take over a column delegate, so the grid is made its parent to have it
    // deleted.
    DBGridEh1->setItemDelegateForColumn(cRQ, new DateMaskDelegate(DBGridEh1));

    Pc = new QTabWidget(this);
    Pc->setObjectName(QStringLiteral("Pc"));

    // The file kind.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    Edit_dbname_a = new QLineEdit(TabSheet1);
    Edit_dbname_a->setObjectName(QStringLiteral("Edit_dbname_a"));
    spBrowse = new QPushButton(QStringLiteral("浏览..."), TabSheet1);
    spBrowse->setObjectName(QStringLiteral("spBrowse"));
    lbMessage = new QLabel(TabSheet1);
    lbMessage->setObjectName(QStringLiteral("lbMessage"));
    lbMessage->setWordWrap(true);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("数据库："), TabSheet1));
    fileRow->addWidget(Edit_dbname_a, 1);
    fileRow->addWidget(spBrowse);
    auto *page1 = new QVBoxLayout(TabSheet1);
    page1->addLayout(fileRow);
    page1->addWidget(lbMessage);
    page1->addStretch(1);

    // The server kind.
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    Edit_server = new QLineEdit(TabSheet2);
    Edit_server->setObjectName(QStringLiteral("Edit_server"));
    Edit_user = new QLineEdit(TabSheet2);
    Edit_user->setObjectName(QStringLiteral("Edit_user"));
    Edit_password = new QLineEdit(TabSheet2);
    Edit_password->setObjectName(QStringLiteral("Edit_password"));
    Edit_password->setEchoMode(QLineEdit::Password);
    Edit_dbname_s = new QLineEdit(TabSheet2);
    Edit_dbname_s->setObjectName(QStringLiteral("Edit_dbname_s"));
    // Filled with the default user name of ServerAdminLogin. This box and the password box below
    // it are left out of the fieldEdited connections, so what is typed there does not go into the
    // registry row; adminLogin reads it when a server call needs it.
    Edit_admin = new QLineEdit(ServerAdminLogin{}.user, TabSheet2);
    Edit_admin->setObjectName(QStringLiteral("Edit_admin"));
    Edit_adminpass = new QLineEdit(TabSheet2);
    Edit_adminpass->setObjectName(QStringLiteral("Edit_adminpass"));
    Edit_adminpass->setEchoMode(QLineEdit::Password);
    btUserManager = new QPushButton(QStringLiteral("SQLServer数据库登录用户维护"), TabSheet2);
    btUserManager->setObjectName(QStringLiteral("btUserManager"));
    auto *serverRow = new QHBoxLayout;
    serverRow->addWidget(Edit_server, 1);
    serverRow->addWidget(new QLabel(QStringLiteral("-> 请填服务器名称、IP或IP伺服器帐号"), TabSheet2));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("服务器："), serverRow);
    form->addRow(QStringLiteral("用户名："), Edit_user);
    form->addRow(QStringLiteral("密码："), Edit_password);
    form->addRow(QStringLiteral("数据库："), Edit_dbname_s);
    form->addRow(QStringLiteral("管理员："), Edit_admin);
    form->addRow(QStringLiteral("管理员密码："), Edit_adminpass);
    auto *page2 = new QVBoxLayout(TabSheet2);
    page2->addLayout(form);
    page2->addWidget(btUserManager, 0, Qt::AlignLeft);
    page2->addStretch(1);

    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    auto *howTo = new QLabel(QStringLiteral(
        "1、增加帐套：点击上方导航条中的[+]按钮；删除帐套：选中后点击[-]按钮。\n"
        "2、填写帐套名称，选择数据库类型，然后填写数据库设置。\n"
        "3、用于正式工作的帐套，请点击[创建正式数据库]；否则点击[创建演示数据库]。\n"
        "4、单机使用请选择Access，网络使用请选择SQLServer。"),
        TabSheet3);
    howTo->setObjectName(QStringLiteral("lbHowTo"));
    howTo->setWordWrap(true);
    auto *page3 = new QVBoxLayout(TabSheet3);
    page3->addWidget(howTo);
    page3->addStretch(1);

    Pc->addTab(TabSheet1, QStringLiteral("Access"));
    Pc->addTab(TabSheet2, QStringLiteral("SQLServer"));
    Pc->addTab(TabSheet3, QStringLiteral("操作方法"));

    Panel_Button = new QWidget(TabSheet1);
    Panel_Button->setObjectName(QStringLiteral("Panel_Button"));
    btCreate = new QPushButton(kCreateFormalCaption, Panel_Button);
    btCreate->setObjectName(QStringLiteral("btCreate"));
    btDemo = new QPushButton(kCreateDemoCaption, Panel_Button);
    btDemo->setObjectName(QStringLiteral("btDemo"));
    btDemo->setProperty("tag", 1);
    btPublic = new QPushButton(Panel_Button);
    btPublic->setObjectName(QStringLiteral("btPublic"));
    btUpdate = new QPushButton(QStringLiteral("升级数据库"), Panel_Button);
    btUpdate->setObjectName(QStringLiteral("btUpdate"));
    auto *buttons = new QHBoxLayout(Panel_Button);
    buttons->setContentsMargins(0, 0, 0, 0);
    for (QPushButton *b : {btCreate, btDemo, btPublic, btUpdate})
        buttons->addWidget(b);
    buttons->addStretch(1);
    page1->insertWidget(page1->count() - 1, Panel_Button);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setMaximumHeight(70);

    BitBtn1 = new QPushButton(QStringLiteral("退出[&E]"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));

    DBEdit_ZTMC = new QLineEdit(this);
    DBEdit_ZTMC->setObjectName(QStringLiteral("DBEdit_ZTMC"));
    DBEdit_ZTMC->setVisible(false);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Memo1, 1);
    bottom->addWidget(BitBtn1, 0, Qt::AlignBottom);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(lbBanner);
    outer->addWidget(DBNavigator1);
    outer->addWidget(DBGridEh1, 1);
    outer->addWidget(Pc);
    outer->addLayout(bottom);

    // Otherwise Enter in a box could press one of these buttons through the dialog's default
    // button handling.
    for (QPushButton *b : {spBrowse, btCreate, btDemo, btPublic, btUpdate, btUserManager, BitBtn1}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    connect(nbFirst, &QToolButton::clicked, this, [this] { setCurrentRow(0); });
    // With no rows currentRow is -1, and setCurrentRow turns away what these buttons compute, as 0
    // and -1 both lie outside an empty list.
    connect(nbPrior, &QToolButton::clicked, this, [this] { setCurrentRow(qMax(0, currentRow() - 1)); });
    connect(nbNext, &QToolButton::clicked, this,
            [this] { setCurrentRow(qMin(static_cast<int>(m_rows.size()) - 1, currentRow() + 1)); });
    connect(nbLast, &QToolButton::clicked, this, [this] { setCurrentRow(static_cast<int>(m_rows.size()) - 1); });
    connect(nbInsert, &QToolButton::clicked, this, &TFormZT_Setup::insertRow);
    connect(nbDelete, &QToolButton::clicked, this, &TFormZT_Setup::deleteRow);
    connect(spBrowse, &QPushButton::clicked, this, &TFormZT_Setup::spBrowseClick);
    connect(btCreate, &QPushButton::clicked, this, [this] { btCreateClick(false); });
    connect(btDemo, &QPushButton::clicked, this, [this] { btCreateClick(true); });
    connect(btPublic, &QPushButton::clicked, this, &TFormZT_Setup::btPublicClick);
    connect(btUpdate, &QPushButton::clicked, this, &TFormZT_Setup::btUpdateClick);
    connect(btUserManager, &QPushButton::clicked, this, &TFormZT_Setup::btUserManagerClick);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBEdit_ZTMC, &QLineEdit::textChanged, this, &TFormZT_Setup::ShowDatabase);
    // Changes raised while reload fills the model are not user edits and must not be written back.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &) {
        if (!m_loading)
            gridChanged(from.row());
    });
    for (QLineEdit *e : {Edit_dbname_a, Edit_server, Edit_user, Edit_password, Edit_dbname_s})
        connect(e, &QLineEdit::editingFinished, this, [this, e] { fieldEdited(e); });
    btPublic->setEnabled(static_cast<bool>(PublicAction()));
    btUserManager->setEnabled(static_cast<bool>(UserManagerOpener()));

    // Opening: the registry, the settings, this computer and the default folder.
    Connection &zt = m_dm.ZTConnection();
    // The registry may already be open for the rest of the program. m_openedZT notes that this
    // dialog opened it, so done closes only a connection the dialog opened itself.
    try {
        if (!zt.isOpen()) {
            OpenSystemDatabase(zt);
            m_openedZT = true;
        }
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("打开系统数据库失败！"), e.message());
    }
    m_cmMax = DefaultIni().readInteger(QStringLiteral("Public"), QStringLiteral("CM_MAX"), 0);
    fillMemo();
    lbMessage->setText(QStringLiteral("系统默认的数据库存放位置是 ") + ProgramFolder() + QStringLiteral("data"));
    reload(0);
    if (m_rows.isEmpty())
        ShowDatabase();

    // Runs last so that it reaches every child made above. A cell editor of the grid is created
    // later and gets no filter, so there Enter still goes to the editor and its delegate.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    resize(760, 560);
}

TFormZT_Setup::~TFormZT_Setup() = default;

void TFormZT_Setup::fillMemo()
{
    QStringList addresses;
    for (const QHostAddress &a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            addresses << a.toString();
    Memo1->setPlainText(QStringLiteral("计算机名：") + QSysInfo::machineHostName().left(15) + u'\n'
                        + QStringLiteral("本  地IP：") + addresses.value(0) + u'\n' + QStringLiteral("互联网IP：")
                        + addresses.value(1));
}

// m_rows and the grid rows are filled together in the same order, so one index serves for both;
// currentRow and gridChanged depend on that.
void TFormZT_Setup::reload(int selectRow)
{
    m_loading = true;
    try {
        m_rows = ListAccountSets(m_dm.ZTConnection());
    } catch (const DbError &e) {
        m_rows.clear();
        ShowErrorBox(QStringLiteral("读取帐套列表失败！"), e.message());
    }
    RowSet rs({{QStringLiteral("XH"), FieldType::Integer},
               {QStringLiteral("MC"), FieldType::Text},
               {QStringLiteral("RQ"), FieldType::Text},
               {QStringLiteral("DBType0"), FieldType::Text},
               {QStringLiteral("DBType1"), FieldType::Text},
               {QStringLiteral("TimeOut"), FieldType::Integer},
               {QStringLiteral("Default"), FieldType::Text},
               {QStringLiteral("ZTType"), FieldType::Text},
               {QStringLiteral("Detail"), FieldType::Text}});
    for (const AccountSet &a : m_rows)
        rs.appendRow({a.xh, a.mc, a.rq.isValid() ? a.rq.date().toString(kDateShown) : QString(),
                      tf(a.dbType == DBKind::File), tf(a.dbType == DBKind::Server), a.timeOut, tf(a.isDefault),
                      tf(a.ztType == 0), a.detail});
    m_model->setRowSet(rs);
    m_model->clearPending();
    m_loading = false;
    if (auto *sel = DBGridEh1->selectionModel()) {
        // reload runs many times; without dropping the old connection each run would add one more,
        // and currentChanged would be called several times for one move.
        disconnect(sel, nullptr, this, nullptr);
        connect(sel, &QItemSelectionModel::currentRowChanged, this, [this] { currentChanged(); });
    }
    // After the last of three rows is deleted selectRow is 2 and two rows remain, so the bound
    // gives 1 and the new last row is selected.
    if (!m_rows.isEmpty())
        setCurrentRow(qBound(0, selectRow, static_cast<int>(m_rows.size()) - 1));
    else
        currentChanged();
}

// Gives -1 only for an empty list. With rows but no valid selection it answers 0, so the callers
// then work on the first row.
int TFormZT_Setup::currentRow() const
{
    const QModelIndex i = DBGridEh1->currentIndex();
    return i.isValid() && i.row() < m_rows.size() ? i.row() : (m_rows.isEmpty() ? -1 : 0);
}

void TFormZT_Setup::setCurrentRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const int column = qMax(DBGridEh1->currentIndex().column(), static_cast<int>(cMC));
    DBGridEh1->setCurrentIndex(m_model->index(row, column));
    // Called directly as well, because Qt reports no row change when the row is already the
    // current one, and the boxes must still be refreshed.
    currentChanged();
}

// Without a row the boxes get the values of a default AccountSet. Moving between two rows of the
// same name raises no textChanged, so ShowDatabase is called directly for that case; the two may
// still differ in database kind.
void TFormZT_Setup::currentChanged()
{
    const int r = currentRow();
    const AccountSet a = r >= 0 ? m_rows[r] : AccountSet{};
    // The old value is put back instead of a plain false: a selection change raised while reload
    // fills the model must not end reload's own guard.
    const bool loading = m_loading;
    m_loading = true;
    Edit_dbname_a->setText(a.dbName1);
    Edit_server->setText(a.serverName);
    Edit_user->setText(a.userId);
    Edit_password->setText(m_dm.Secrets().decrypt(a.userPass));
    Edit_dbname_s->setText(a.dbName2);
    m_loading = loading;
    // The hidden name box follows the current row; its change shows the database page.
    if (DBEdit_ZTMC->text() != a.mc)
        DBEdit_ZTMC->setText(a.mc);
    else
        ShowDatabase();
}

// m_page is set here and then steers the rest of the dialog: currentSet takes the database kind
// from it, and the upgrade and maintenance buttons choose their connection by it.
void TFormZT_Setup::ShowDatabase()
{
    const int r = currentRow();
    const AccountSet a = r >= 0 ? m_rows[r] : AccountSet{};
    const QString caption = QStringLiteral("请配置[") + a.mc + QStringLiteral("]数据库");
    m_page = a.dbType == DBKind::Server ? 1 : 0;
    QWidget *page = m_page == 1 ? TabSheet2 : TabSheet1;
    Pc->setTabVisible(0, m_page == 0);
    Pc->setTabVisible(1, m_page == 1);
    Pc->setTabText(0, m_page == 0 ? caption : QStringLiteral("Access"));
    Pc->setTabText(1, m_page == 1 ? caption : QStringLiteral("SQLServer"));
    btPublic->setText(m_page == 1 ? QStringLiteral("清除数据库日志") : QStringLiteral("压缩修复数据库"));
    btPublic->setProperty("tag", m_page);
    // Both pages share one button panel, so it moves to the page being shown. It leaves the old
    // layout first, goes in before the closing stretch of the new one, and needs show because
    // setParent hides a widget. The cast holds only while both pages have a QVBoxLayout.
    if (Panel_Button->parentWidget() != page) {
        if (QLayout *old = Panel_Button->parentWidget()->layout())
            old->removeWidget(Panel_Button);
        Panel_Button->setParent(page);
        static_cast<QVBoxLayout *>(page->layout())->insertWidget(page->layout()->count() - 1, Panel_Button);
        Panel_Button->show();
    }
    Pc->setCurrentWidget(page);
}

AccountSet TFormZT_Setup::currentSet() const
{
    const int r = currentRow();
    AccountSet a = r >= 0 ? m_rows[r] : AccountSet{};
    // What the page's boxes show is what the database routines work with.
    a.dbName1 = Edit_dbname_a->text();
    a.serverName = Edit_server->text();
    a.userId = Edit_user->text();
    // The stored password is encrypted and the box holds plain text, so the comparison is made on
    // the decrypted value; an untouched password keeps its stored form.
    if (Edit_password->text() != m_dm.Secrets().decrypt(a.userPass))
        a.userPass = m_dm.Secrets().encrypt(Edit_password->text());
    a.dbName2 = Edit_dbname_s->text();
    a.dbType = m_page == 1 ? DBKind::Server : DBKind::File;
    return a;
}

ServerAdminLogin TFormZT_Setup::adminLogin() const
{
    return {Edit_admin->text().trimmed(), Edit_adminpass->text()};
}

// Reports a database failure but does not pass it on. The callers reload either way, so a refused
// change gives way on screen to the stored value.
void TFormZT_Setup::writeRow(const AccountSet &row)
{
    try {
        UpdateRegistryRow(m_dm.ZTConnection(), row, m_dm.Secrets());
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("保存帐套设置失败！"), e.message());
    }
}

// Called when a box is left, after browsing, before creating and on closing. It starts from the
// stored row and replaces the one field the box stands for, so the other columns are written back
// unchanged.
void TFormZT_Setup::fieldEdited(QLineEdit *edit)
{
    if (m_loading)
        return;
    const int r = currentRow();
    if (r < 0)
        return;
    const AccountSet before = m_rows[r];
    AccountSet a = before;
    if (edit == Edit_dbname_a)
        a.dbName1 = edit->text();
    else if (edit == Edit_server)
        a.serverName = edit->text();
    else if (edit == Edit_user)
        a.userId = edit->text();
    else if (edit == Edit_dbname_s)
        a.dbName2 = edit->text();
    else if (edit == Edit_password) {
        if (edit->text() == m_dm.Secrets().decrypt(before.userPass))
            return;
        a.userPass = m_dm.Secrets().encrypt(edit->text());
    }
    // Leaving a box without a change ends here; otherwise every Tab through the page would write
    // the row and rebuild the grid.
    if (a.dbName1 == before.dbName1 && a.serverName == before.serverName && a.userId == before.userId
        && a.dbName2 == before.dbName2 && a.userPass == before.userPass)
        return;
    writeRow(a);
    reload(r);
}

// Takes the edited values over from the grid row into a copy of the stored record. The reload is
// put off to the event loop because this runs inside the model's dataChanged signal, and replacing
// the row set there would pull the rows away under a cell edit that is still finishing.
void TFormZT_Setup::gridChanged(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const RowSet &rs = m_model->rowSet();
    const AccountSet before = m_rows[row];
    AccountSet a = before;
    a.mc = rs.text(row, u"MC");
    const QString date = rs.text(row, u"RQ");
    QDate d = QDate::fromString(date, kDateShown);
    if (!d.isValid())
        d = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    // An unreadable or empty date keeps the previous rq. The grid shows only the day, so the time
    // of day is taken from the old value, or is midnight when there was none.
    if (d.isValid())
        a.rq = QDateTime(d, before.rq.isValid() ? before.rq.time() : QTime(0, 0));
    const bool access = rs.flag(row, u"DBType0");
    const bool server = rs.flag(row, u"DBType1");
    // The two ticks stand for one choice, and the one that differs from before wins. For a file
    // set, ticking DBType1 leaves access true as before, so the second test sees the change and
    // gives Server; clearing DBType0 instead makes the first test give Server.
    if (access != (before.dbType == DBKind::File))
        a.dbType = access ? DBKind::File : DBKind::Server;
    else if (server != (before.dbType == DBKind::Server))
        a.dbType = server ? DBKind::Server : DBKind::File;
    a.timeOut = static_cast<int>(rs.integer(row, u"TimeOut"));
    a.isDefault = rs.flag(row, u"Default");
    // A tick means type 0, the reverse of the usual true and 1; reload shows it by the same rule.
    a.ztType = rs.flag(row, u"ZTType") ? 0 : 1;
    a.detail = rs.text(row, u"Detail");
    writeRow(a);
    // The grid shows the registry again once the edit is finished.
    QTimer::singleShot(0, this, [this, row] { reload(row); });
}

void TFormZT_Setup::insertRow()
{
    try {
        Connection &zt = m_dm.ZTConnection();
        const AccountSet row = NewRegistryRow(static_cast<int>(m_rows.size()), CurrentLogin().WorkingDate);
        const int xh = InsertRegistryRow(zt, row, m_dm.Secrets());
        // The returned number counts from 1 and grid rows from 0, so a number of 4 selects row 3.
        // reload bounds it should it not fit the list.
        reload(xh - 1);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("增加帐套失败！"), e.message());
    }
}

void TFormZT_Setup::deleteRow()
{
    const int r = currentRow();
    if (r < 0)
        return;
    try {
        DeleteRegistryRow(m_dm.ZTConnection(), m_rows[r].xh);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("删除帐套失败！"), e.message());
    }
    reload(r);
}

void TFormZT_Setup::spBrowseClick()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("选择数据库"), ProgramPath(QStringLiteral("data")),
                                                      QStringLiteral("SQLite files (*.db)"));
    if (file.isEmpty())
        return;
    Edit_dbname_a->setText(file);
    // setText raises no editingFinished, so the chosen file must be saved by a direct call.
    fieldEdited(Edit_dbname_a);
}

bool TFormZT_Setup::ConnectAccessDB(bool open)
{
    WaitCursor wait;
    return meddesk::ConnectAccessDB(m_db, currentSet(), open);
}

bool TFormZT_Setup::ConnectSQLServerDB(int mode)
{
    WaitCursor wait;
    return meddesk::ConnectSQLServerDB(m_db, currentSet(), static_cast<ServerConnectMode>(mode), m_dm.Secrets(),
                                       adminLogin());
}

void TFormZT_Setup::btCreateClick(bool demo)
{
    // Text still being typed may not have raised editingFinished yet; boxes that match the stored
    // row return without a write.
    for (QLineEdit *e : {Edit_dbname_a, Edit_server, Edit_user, Edit_password, Edit_dbname_s})
        fieldEdited(e);
    const AccountSet row = currentSet();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The questions of the creation are asked with the normal cursor.
    const PromptHandler previous = setPromptHandler(nullptr);
    // The wrapper lifts the wait cursor for the length of the question and sets it again, which
    // keeps the cursor stack balanced for the restore at the end. With no handler before, it
    // answers with the default button of the flags.
    setPromptHandler([previous](const QString &text, const QString &caption, int flags) {
        QApplication::restoreOverrideCursor();
        const int answer = previous ? previous(text, caption, flags) : mb::defaultButton(flags);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return answer;
    });
    CreateAccountSetDatabase(m_db, m_dm.ZTConnection(), row, demo, m_dm.Secrets(), adminLogin(), m_cmMax);
    setPromptHandler(previous);
    QApplication::restoreOverrideCursor();
}

void TFormZT_Setup::btUpdateClick()
{
    const bool connected = m_page == 1 ? ConnectSQLServerDB(static_cast<int>(ServerConnectMode::Daily)) : ConnectAccessDB(true);
    if (!connected)
        return;
    Connection &zt = m_dm.ZTConnection();
    TFormZT_UpdateDB dlg(m_db, zt.isOpen() ? &zt : nullptr, this);
    dlg.exec();
}

void TFormZT_Setup::btUserManagerClick()
{
    if (!ConnectSQLServerDB(static_cast<int>(ServerConnectMode::Administration)))
        return;
    if (UserManagerOpener())
        UserManagerOpener()(this, m_db);
}

void TFormZT_Setup::btPublicClick()
{
    const bool connected = m_page == 1 ? ConnectSQLServerDB(static_cast<int>(ServerConnectMode::Daily)) : ConnectAccessDB(true);
    if (connected && PublicAction())
        PublicAction()(this, m_db);
}

// The exit button, Esc and the window's close button all arrive here through reject. Last edits
// are saved first because they need the registry connection that may be closed further down; an
// exception from them is dropped so that the closing still goes on.
void TFormZT_Setup::done(int r)
{
    try {
        for (QLineEdit *e : {Edit_dbname_a, Edit_server, Edit_user, Edit_password, Edit_dbname_s})
            fieldEdited(e);
    } catch (...) {
    }
    m_db.close();
    if (m_openedZT)
        m_dm.ZTConnection().close();
    QDialog::done(r);
}

bool TFormZT_Setup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return QDialog::eventFilter(watched, event);
    // Enter moves on like Tab in the boxes; on a button it presses the button.
    if (auto *button = qobject_cast<QAbstractButton *>(watched); button && !qobject_cast<QCheckBox *>(watched)) {
        button->click();
        return true;
    }
    // The key is used up here, so neither the box nor the dialog sees it. Other widgets, such as
    // the grid and the memo, keep their own handling of Enter.
    if (qobject_cast<QLineEdit *>(watched) && static_cast<QWidget *>(watched)->window() == this) {
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace meddesk
