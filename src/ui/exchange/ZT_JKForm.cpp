/*
 * Moves data between a head office and its branches by file or by direct database connection.
 * buildPage gives each of the four pages a ticked table list, a row of actions and a log, and the
 * constructor then shows the two pages that suit the account's kind. A button handler gathers
 * ticks and choices, runs the exchange under a wait cursor, and puts the log into the page's memo
 * before reporting the outcome. Table ticks are stored as they change, whereas file names, partner
 * choices and the current page wait in m_settings until the window closes.
 */
#include "ui/exchange/ZT_JKForm.h"

#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "base/Secrets.h"
#include "accounts/Backup.h"
#include "context/LoginContext.h"
#include "context/SystemLog.h"
#include "exchange/ExchangeSignature.h"
#include "exchange/ExchangeRows.h"
#include "exchange/ReceiveBranchData.h"
#include "services/FailureReason.h"
#include "services/ServiceError.h"
#include "sql/Catalogue.h"
#include "ui/accounts/TableTickList.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {

// The position is the page number used throughout, also as the index into m_lists and m_logs: 0
// and 1 belong to the head office, 2 and 3 to a branch. The numbers inside the captions start
// again for each side.
const char *const kPageCaptions[] = {"1.总店接收门店业务数据", "2.总店导出基础数据", "1.门店导出业务数据",
                                     "2.门店接收总店基础数据"};

// The tables a page lists: business headers that carry lines (pages 0 and 2) or base data.
QList<TickListRow> PageTables(int page)
{
    QList<TickListRow> rows;
    const bool business = page == 0 || page == 2;
    for (const TableDef &t : Catalogue::builtIn().tables()) {
        // Business pages take type 2 only when its up/down flag is filled; base pages take types 1
        // and 3 whatever the flag says. A type 2 table with an empty flag therefore appears on no
        // page.
        const bool fits = business ? t.isType == u"2" && !t.upDownFlag.isEmpty() : t.isType == u"1" || t.isType == u"3";
        if (fits)
            // The document's own name where it has one, shown only.
            rows.append({t.name, ExchangeCaption(t), t.isType});
    }
    return rows;
}

QPushButton *Button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Inside a dialog Qt makes push buttons auto-default, and Enter in a text box would then press
    // one of them. This keeps Enter from saving the server settings by accident.
    b->setAutoDefault(false);
    return b;
}

// Returns a newly allocated box, so the caller must take ownership; the window's constructor hands
// it to m_secrets, which also lends it to the server dialog.
SecretBox *ProgramSecrets()
{
    return new SecretBox(ProgramPath(QStringLiteral("secret.key")));
}

} // namespace

// ---- The head office's database --------------------------------------------------------------

TFormZT_JK_Database::TFormZT_JK_Database(const SecretBox &secrets, QWidget *parent) : QDialog(parent), m_secrets(secrets)
{
    setObjectName(QStringLiteral("TFormZT_JK_Database"));
    setWindowTitle(QStringLiteral("总店数据库服务器(SQLServer)配置"));
    // Reads the complete exchange settings, although only the four server fields are shown and
    // edited here.
    const ExchangeSettings s = ReadExchangeSettings(DefaultIni(), secrets, DefaultBackupFolder(), CurrentLogin().UserDept);
    auto *form = new QFormLayout;
    auto box = [&](const char *name, const QString &value) {
        auto *e = new QLineEdit(value, this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    m_server = box("Edit_Server", s.server);
    m_server->setToolTip(QStringLiteral("-> 请填服务器名称、IP或IP伺服器帐号"));
    m_user = box("Edit_User", s.user);
    m_password = box("Edit_Password", s.password);
    m_password->setEchoMode(QLineEdit::Password);
    m_dbname = box("Edit_Dbname", s.dbname);
    form->addRow(QStringLiteral("服务器："), m_server);
    form->addRow(QStringLiteral("用户名："), m_user);
    form->addRow(QStringLiteral("密  码："), m_password);
    form->addRow(QStringLiteral("数据库："), m_dbname);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    QPushButton *save = Button(this, "btSave", QStringLiteral("保存[&S]"));
    QPushButton *exit = Button(this, "btExit", QStringLiteral("退出[&E]"));
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(exit);
    layout->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, &TFormZT_JK_Database::save);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormZT_JK_Database::save()
{
    // Starts from an empty settings object and fills just the four server fields. The password is
    // taken exactly as typed, because a blank at either end may belong to it; the other three are
    // trimmed.
    ExchangeSettings s;
    s.server = m_server->text().trimmed();
    s.user = m_user->text().trimmed();
    s.password = m_password->text();
    s.dbname = m_dbname->text().trimmed();
    WriteHeadOfficeSettings(DefaultIni(), m_secrets, s);
    // The dialog stays open after saving. The upload and download buttons read the settings afresh
    // at each click, so the new values count from the next connection on.
    ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaptionColon, mb::Information);
}

// ---- The exchange window ----------------------------------------------------------------------

TFormZT_JK::TFormZT_JK(QWidget *parent, Connection *db)
    : QWidget(parent), m_db(db ? *db : *AccountConnection()), m_secrets(ProgramSecrets())
{
    setObjectName(QStringLiteral("TFormZT_JK"));
    setWindowTitle(QStringLiteral("帐套数据接口"));
    // Both file choosers go through this function object, so the file dialog can be exchanged in
    // one place. An empty result means that the operator cancelled.
    m_chooseFile = [this](const QString &proposed) {
        return QFileDialog::getOpenFileName(this, QStringLiteral("选择文件"), proposed,
                                            QStringLiteral("数据交换文件 (*.db)"));
    };
    // Must come before the pages are built, since buildPage takes file names and partner choices
    // from m_settings.
    m_settings = ReadExchangeSettings(DefaultIni(), *m_secrets, DefaultBackupFolder(), CurrentLogin().UserDept);
    auto *layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // All four pages are built and the unsuitable ones merely hidden below, so the lists, logs and
    // file boxes exist for each page whichever side is logged in.
    for (int p = 0; p < 4; ++p)
        m_pages->addTab(buildPage(p), QString::fromUtf8(kPageCaptions[p]));
    layout->addWidget(m_pages);

    // A head office shows its two pages, a branch its own; a remembered page of the other side
    // falls back to the first page of this one.
    const bool headOffice = CurrentLogin().ZTKind == 0;
    // The test pairs the two halves: with kind 0, pages 0 and 1 are visible; with another kind,
    // pages 2 and 3.
    for (int p = 0; p < 4; ++p)
        m_pages->setTabVisible(p, (p < 2) == headOffice);
    int page = m_settings.activePage;
    // For a branch with page 1 stored, 1 < 2 is true but headOffice is false, so it opens page 2.
    // A stored 7 is out of range and falls back in the same way.
    if (page < 0 || page > 3 || (page < 2) != headOffice)
        page = headOffice ? 0 : 2;
    m_pages->setCurrentIndex(page);
}

TFormZT_JK::~TFormZT_JK() = default;

// Builds one page and records its list and log under the page number. Object names count from 1,
// so page 2 holds TabSheet3, SQL_TB_ZB_3 and Memo3. The switch adds what only that page needs.
QWidget *TFormZT_JK::buildPage(int page)
{
    auto *w = new QWidget(m_pages);
    w->setObjectName(QStringLiteral("TabSheet%1").arg(page + 1));
    auto *layout = new QVBoxLayout(w);
    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("<<") + QString::fromUtf8(kPageCaptions[page]) + QStringLiteral(">>功能相关表："), w));
    auto *all = new QCheckBox(QStringLiteral("选中"), w);
    all->setObjectName(QStringLiteral("CheckBox1_%1").arg(page + 1));
    head->addWidget(all);
    head->addStretch();
    layout->addLayout(head);
    QTableWidget *list = CreateTableTickList(w);
    list->setObjectName(QStringLiteral("SQL_TB_ZB_%1").arg(page + 1));
    FillTableTickList(list, PageTables(page));
    // The ticks stand in GG_TB_ZB and each change is written through.
    const QSet<QString> ticked = TickedExchangeTables(m_db);
    // Column 0 holds the table name and column 2 the tick. The stored ticks are set before the
    // change signal is connected; otherwise restoring them would write each one back to the
    // database.
    for (int r = 0; r < list->rowCount(); ++r)
        if (ticked.contains(list->item(r, 0)->text()))
            list->item(r, 2)->setCheckState(Qt::Checked);
    connect(list, &QTableWidget::itemChanged, this, [this, list](QTableWidgetItem *item) {
        if (item->column() != 2)
            return;
        // A failed write is reported but not passed on, as this runs inside a signal handler. The
        // tick in the list stays as the operator set it.
        try {
            SetExchangeTick(m_db, list->item(item->row(), 0)->text(), item->checkState() == Qt::Checked);
        } catch (const std::exception &e) {
            ShowErrorBox(QStringLiteral("保存选中标志失败！"), FailureReason(e));
        }
    });
    m_lists[page] = list;
    // Ticking a row here raises the same change signal as a click, so each changed row is stored
    // one by one by the handler above. Rows already in the wanted state raise no signal.
    connect(all, &QCheckBox::toggled, list, [list](bool on) {
        for (int r = 0; r < list->rowCount(); ++r)
            if (QTableWidgetItem *tick = list->item(r, 2))
                tick->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    });
    layout->addWidget(list, 2);

    auto *actions = new QHBoxLayout;
    // Adds a label, a text box and a chooser button to the action row and returns the box. The
    // lambda captures by reference because it runs only within this call; the button's handler
    // outlives the call and so copies its values.
    auto fileBox = [&](const char *name, const QString &value) {
        actions->addWidget(new QLabel(page == 3 ? QStringLiteral("接收数据文件：") : QStringLiteral("导出数据文件："), w));
        auto *e = new QLineEdit(value, w);
        e->setObjectName(QString::fromLatin1(name));
        actions->addWidget(e, 1);
        auto *choose = new QToolButton(w);
        choose->setObjectName(QStringLiteral("btFile%1").arg(page + 1));
        choose->setText(QStringLiteral("..."));
        choose->setToolTip(QStringLiteral("选择文件"));
        actions->addWidget(choose);
        // The branch's own code is part of its export name: department 03 gets BusinessData03.db.
        // chooseBranchFile proposes the same name at the head office, so the two sides match.
        const QString proposed = page == 2 ? QStringLiteral("BusinessData") + CurrentLogin().UserDept + QStringLiteral(".db")
                                           : QStringLiteral("BaseData.db");
        connect(choose, &QToolButton::clicked, this, [this, e, proposed] { chooseFile(e, proposed); });
        return e;
    };
    switch (page) {
    case 0: {
        QPushButton *receive = Button(w, "BitBtn11", QStringLiteral("接收[&R]"));
        connect(receive, &QPushButton::clicked, this, [this] { BitBtn11Click(); });
        m_partnersIn = new QCheckBox(QStringLiteral("同时接收新增往来单位(会员)"), w);
        m_partnersIn->setObjectName(QStringLiteral("CheckBox_wldw_import"));
        m_partnersIn->setChecked(m_settings.wldwImport);
        auto *everyBranch = new QCheckBox(QStringLiteral("全选(门店)"), w);
        everyBranch->setObjectName(QStringLiteral("CheckBox_ALL"));
        actions->addWidget(m_partnersIn);
        actions->addWidget(everyBranch);
        QPushButton *dataFile = Button(w, "btDataFile", QStringLiteral("门店上传数据文件..."));
        connect(dataFile, &QPushButton::clicked, this, [this] { chooseBranchFile(); });
        actions->addWidget(dataFile);
        actions->addStretch();
        actions->addWidget(receive);
        // The branches, each with the file it sent; a file ticks its row, none clears it.
        m_branches = new QTableWidget(w);
        m_branches->setObjectName(QStringLiteral("SQL_BM_BM"));
        m_branches->setColumnCount(4);
        m_branches->setHorizontalHeaderLabels({QStringLiteral("选择"), QStringLiteral("编码"), QStringLiteral("门店名称"),
                                               QStringLiteral("门店上传数据文件")});
        const RowSet branches = BranchList(m_db);
        m_branches->setRowCount(branches.rowCount());
        for (int r = 0; r < branches.rowCount(); ++r) {
            // The column order is relied on elsewhere: 0 tick, 1 code, 2 name, 3 file.
            // BitBtn11Click, chooseBranchFile and closeEvent read the cells by these numbers.
            const QStringList texts{QString(), branches.text(r, u"BM"), branches.text(r, u"MC"), branches.text(r, u"DataFile")};
            for (int c = 0; c < 4; ++c) {
                auto *item = new QTableWidgetItem(texts[c]);
                // The first column can only be ticked and the file column can be typed into; code
                // and name can be selected but not changed, as they identify the branch.
                item->setFlags(c == 0 ? Qt::ItemIsUserCheckable | Qt::ItemIsEnabled
                                      : c == 3 ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                                               : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                if (c == 0)
                    item->setCheckState(Qt::Unchecked);
                m_branches->setItem(r, c, item);
            }
        }
        // Connected after the rows are filled, so file names remembered from last time do not tick
        // their branches on opening. Setting the tick raises this signal again for column 0, which
        // the test ignores, so there is no loop.
        connect(m_branches, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
            if (item->column() == 3)
                m_branches->item(item->row(), 0)->setCheckState(item->text().trimmed().isEmpty() ? Qt::Unchecked
                                                                                                 : Qt::Checked);
        });
        // Sets the ticks alone and does not look at the file column, so a branch without a file
        // can be ticked too.
        connect(everyBranch, &QCheckBox::toggled, this, [this](bool on) {
            for (int r = 0; r < m_branches->rowCount(); ++r)
                m_branches->item(r, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        });
        layout->addWidget(m_branches, 1);
        break;
    }
    case 1: {
        m_file2 = fileBox("Edit_File2", m_settings.file2);
        QPushButton *exportData = Button(w, "BitBtn21", QStringLiteral("导出[&O]"));
        actions->addWidget(exportData);
        connect(exportData, &QPushButton::clicked, this, [this] { BitBtn21Click(); });
        break;
    }
    case 2: {
        m_file3 = fileBox("Edit_File3", m_settings.file3);
        QPushButton *exportData = Button(w, "BitBtn31", QStringLiteral("导出[&O]"));
        QPushButton *upload = Button(w, "BitBtn32", QStringLiteral("自动上传[&A]"));
        connect(exportData, &QPushButton::clicked, this, [this] { BitBtn31Click(); });
        connect(upload, &QPushButton::clicked, this, [this] { BitBtn32Click(); });
        auto *range = new QHBoxLayout;
        range->addWidget(new QLabel(QStringLiteral("业务日期范围："), w));
        // Both ends start at the working date, so the range covers that single day until the
        // operator widens it.
        m_from = new QDateEdit(CurrentLogin().WorkingDate, w);
        m_from->setObjectName(QStringLiteral("DateTimePicker_rq21"));
        m_to = new QDateEdit(CurrentLogin().WorkingDate, w);
        m_to->setObjectName(QStringLiteral("DateTimePicker_rq22"));
        for (QDateEdit *d : {m_from, m_to}) {
            d->setCalendarPopup(true);
            d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        }
        range->addWidget(m_from);
        range->addWidget(new QLabel(QStringLiteral("至"), w));
        range->addWidget(m_to);
        m_partnersOut = new QCheckBox(QStringLiteral("同时导出或上传新增往来单位(会员)"), w);
        m_partnersOut->setObjectName(QStringLiteral("CheckBox_wldw_export"));
        m_partnersOut->setChecked(m_settings.wldwExport);
        range->addWidget(m_partnersOut);
        range->addStretch();
        layout->addLayout(range);
        actions->addWidget(exportData);
        actions->addWidget(upload);
        break;
    }
    case 3: {
        m_file4 = fileBox("Edit_File4", m_settings.file4);
        QPushButton *receive = Button(w, "BitBtn41", QStringLiteral("接收[&I]"));
        QPushButton *download = Button(w, "BitBtn42", QStringLiteral("自动下载[&A]"));
        actions->addWidget(receive);
        actions->addWidget(download);
        connect(receive, &QPushButton::clicked, this, [this] { BitBtn41Click(); });
        connect(download, &QPushButton::clicked, this, [this] { BitBtn42Click(); });
        break;
    }
    }
    // Only the branch pages connect to the head office's database directly, so only they offer its
    // settings. The dialog lives on the stack and is gone once exec returns.
    if (page == 2 || page == 3) {
        QPushButton *setup = Button(w, page == 2 ? "btSetup3" : "btSetup4", QStringLiteral("总店数据库配置[&S]"));
        actions->addWidget(setup);
        connect(setup, &QPushButton::clicked, this, [this] {
            TFormZT_JK_Database dialog(*m_secrets, this);
            dialog.exec();
        });
    }
    layout->addLayout(actions);
    auto *log = new QPlainTextEdit(w);
    log->setObjectName(QStringLiteral("Memo%1").arg(page + 1));
    log->setReadOnly(true);
    m_logs[page] = log;
    layout->addWidget(log, 1);
    return w;
}

// The part of the file header that both exports share: account set, its kind and the signing key.
// The branch is left unset here, and the business export adds it.
ExchangeManifest TFormZT_JK::writerManifest() const
{
    ExchangeManifest writer;
    writer.accountSet = CurrentLogin().ZTName;
    writer.accountSetKind = m_db.kind();
    writer.ztKind = CurrentLogin().ZTKind;
    writer.signingKey = ExchangeSigningKey(DefaultIni(), *m_secrets);
    return writer;
}

void TFormZT_JK::chooseFile(QLineEdit *box, const QString &proposedName)
{
    const QString path = m_chooseFile(QDir(DefaultBackupFolder()).filePath(proposedName));
    // An empty path means a cancelled dialog, and the box then keeps its old text.
    if (!path.isEmpty())
        box->setText(path);
}

void TFormZT_JK::chooseBranchFile()
{
    // Works on the current branch row, which is independent of the ticks; without a current row
    // nothing is opened.
    const int row = m_branches->currentRow();
    if (row < 0)
        return;
    const QString path = m_chooseFile(QDir(DefaultBackupFolder())
                                          .filePath(QStringLiteral("BusinessData") + m_branches->item(row, 1)->text()
                                                    + QStringLiteral(".db")));
    // Writing the file cell raises the table's change signal, which ticks this branch. No separate
    // tick is needed.
    if (!path.isEmpty())
        m_branches->item(row, 3)->setText(path);
}

// Checks the target before an export starts: a path must be given and its folder must exist. The
// folder is not created here, so a mistyped path is reported instead.
bool TFormZT_JK::exportFileAllowed(const QString &path)
{
    if (path.isEmpty()) {
        ShowMessageBox(QStringLiteral("[导出数据文件]还没有填写！"), kPromptCaptionColon, mb::Warning);
        return false;
    }
    // A bare file name is resolved against the program's current directory, so it too has a folder
    // to check.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir(folder).exists()) {
        ShowMessageBox(QStringLiteral("导出数据文件位置[") + folder + QStringLiteral("]不存在。请重新设置！"),
                       kPromptCaptionColon, mb::Warning);
        return false;
    }
    return true;
}

// Shared frame of both exports: the caller passes the work as a function and gets true only if it
// did not throw. The work runs before this returns, so callers may capture their local variables
// by reference.
bool TFormZT_JK::runExport(int page, const std::function<void(ExchangeLog &)> &run)
{
    m_logs[page]->clear();
    // Declared outside the try block so that the lines gathered before a failure can still be
    // shown.
    ExchangeLog log;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        run(log);
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        m_logs[page]->setPlainText(log.join(u'\n'));
        // The last three characters of the shared text are cut off to make the heading, and the
        // reason is passed separately.
        ShowErrorBox(kCreateFileFailedText.chopped(3), FailureReason(e));
        return false;
    }
    QApplication::restoreOverrideCursor();
    // The receiving side checks the file under this key.
    log << QStringLiteral("本帐套签名公钥：") + DefaultIni().readString(kExchangeSection, QStringLiteral("SignPublicKey"));
    m_logs[page]->setPlainText(log.join(u'\n'));
    ShowMessageBox(QStringLiteral("导出成功！"), kPromptCaptionColon, mb::Information);
    return true;
}

// Collects the ticked branches with their files and hands them over in one call. A ticked branch
// without a file is passed on with an empty name, leaving the judgement to the receiving routine.
bool TFormZT_JK::BitBtn11Click()
{
    QList<BranchFile> branches;
    for (int r = 0; r < m_branches->rowCount(); ++r)
        if (m_branches->item(r, 0)->checkState() == Qt::Checked)
            branches.append({m_branches->item(r, 1)->text(), m_branches->item(r, 2)->text(),
                             m_branches->item(r, 3)->text().trimmed()});
    BranchReceive terms;
    terms.tables = TickedTableNames(m_lists[0]);
    terms.withPartners = m_partnersIn->isChecked();
    terms.priceDecimals = CurrentLogin().PriceDecimals;
    m_logs[0]->clear();
    ExchangeLog log;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Failure arrives as false with a text in error, not as an exception. The last argument looks
    // up the public key of each branch by its code when the routine asks for it.
    const bool ok = ReceiveBranchFiles(m_db, Catalogue::builtIn(), branches, terms, log, &error,
                                       [](const QString &branch) { return PeerPublicKey(DefaultIni(), branch); });
    QApplication::restoreOverrideCursor();
    // Shown before the result is examined, so the log can be read after a failure as well.
    m_logs[0]->setPlainText(log.join(u'\n'));
    if (!ok) {
        ShowMessageBox(error, kPromptCaptionColon, mb::Warning);
        return false;
    }
    ShowMessageBox(QStringLiteral("接收成功！"), kPromptCaptionColon, mb::Information);
    return true;
}

// Writes the base tables ticked on page 1 to the chosen file. The path is checked first, so a
// refused path leaves the previous log standing.
bool TFormZT_JK::BitBtn21Click()
{
    const QString path = m_file2->text().trimmed();
    if (!exportFileAllowed(path))
        return false;
    ExchangeManifest writer = writerManifest();
    return runExport(1, [&](ExchangeLog &log) {
        ExportBaseData(m_db, Catalogue::builtIn(), path, TickedTableNames(m_lists[1]), writer, log);
    });
}

bool TFormZT_JK::BitBtn31Click()
{
    const QString path = m_file3->text().trimmed();
    if (!exportFileAllowed(path))
        return false;
    ExchangeManifest writer = writerManifest();
    // Names the sending branch in the file; the base data export has no such sender and leaves the
    // field unset.
    writer.branch = CurrentLogin().UserDept;
    BusinessExport what;
    what.tables = TickedTableNames(m_lists[2]);
    // The dates come from the two pickers as they stand now, while the share below is the value
    // read when the window was opened.
    what.from = m_from->date();
    what.to = m_to->date();
    what.share = m_settings.share;
    what.withPartners = m_partnersOut->isChecked();
    return runExport(2, [&](ExchangeLog &log) { ExportBusinessData(m_db, Catalogue::builtIn(), path, what, writer, log); });
}

// Does without a file: the head office's database is opened and the branch's rows go straight into
// it. One wait cursor spans connecting and sending, so each way out restores it exactly once.
bool TFormZT_JK::BitBtn32Click()
{
    std::unique_ptr<Connection> headOffice;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Read again instead of using m_settings, so that server settings changed in the dialog
        // apply without reopening the window.
        headOffice = ConnectHeadOffice(ReadExchangeSettings(DefaultIni(), *m_secrets, DefaultBackupFolder(),
                                                            CurrentLogin().UserDept));
    } catch (const ServiceError &e) {
        QApplication::restoreOverrideCursor();
        ShowMessageBox(e.message(), kPromptCaptionColon, mb::Warning);
        return false;
    }
    // Uses the same structure as receiving files at the head office, but here the branch and the
    // date range are filled in as well, because one known branch sends a chosen period.
    BranchReceive what;
    what.branch = CurrentLogin().UserDept;
    what.tables = TickedTableNames(m_lists[2]);
    what.withPartners = m_partnersOut->isChecked();
    what.priceDecimals = CurrentLogin().PriceDecimals;
    what.from = m_from->date();
    what.to = m_to->date();
    m_logs[2]->clear();
    ExchangeLog log;
    try {
        // Runs before any row is transferred: if it throws, ReceiveBranchData is not reached. In
        // that call the head office comes first as the target and this database second as the
        // source.
        CheckBranchDepartments(m_db, Catalogue::builtIn(), what);
        ReceiveBranchData(*headOffice, m_db, Catalogue::builtIn(), what, log);
    } catch (const ExchangeFileError &e) {
        QApplication::restoreOverrideCursor();
        m_logs[2]->setPlainText(log.join(u'\n'));
        ShowMessageBox(e.message(), kPromptCaptionColon, mb::Warning);
        return false;
    }
    QApplication::restoreOverrideCursor();
    m_logs[2]->setPlainText(log.join(u'\n'));
    ShowMessageBox(QStringLiteral("自动上传成功！"), kPromptCaptionColon, mb::Information);
    return true;
}

// Common end of receiving from a file and downloading: the two differ only in the source
// connection and the closing text. Both callers clear the log beforehand. This time the own
// database is the target, so it is the first argument.
bool TFormZT_JK::receiveFrom(Connection &source, const QString &doneText)
{
    ExchangeLog log;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        ReceiveBaseData(m_db, source, Catalogue::builtIn(), TickedTableNames(m_lists[3]), log);
    } catch (const ExchangeFileError &e) {
        QApplication::restoreOverrideCursor();
        m_logs[3]->setPlainText(log.join(u'\n'));
        ShowMessageBox(e.message(), kPromptCaptionColon, mb::Warning);
        return false;
    }
    QApplication::restoreOverrideCursor();
    m_logs[3]->setPlainText(log.join(u'\n'));
    ShowMessageBox(doneText, kPromptCaptionColon, mb::Information);
    return true;
}

// Receives base data from a file in a fixed order: path, existence, opening, check of the content,
// and only then the transfer. Each failing step ends the run before this database's tables are
// touched.
bool TFormZT_JK::BitBtn41Click()
{
    const QString path = m_file4->text().trimmed();
    if (path.isEmpty()) {
        ShowMessageBox(QStringLiteral("[接收数据文件]还没有填写！"), kPromptCaptionColon, mb::Warning);
        return false;
    }
    // Rejects a folder as well as a missing file, since isFile is true only for an existing file.
    if (!QFileInfo(path).isFile()) {
        ShowMessageBox(QStringLiteral("[接收数据文件]不存在。请重新设置！"), kPromptCaptionColon, mb::Warning);
        return false;
    }
    m_logs[3]->clear();
    std::unique_ptr<Connection> file;
    try {
        file = OpenExchangeFile(path);
        // Only a head office's base data, signed by it where its key is held, checked before
        // anything is deleted.
        CheckBaseDataFile(*file, PeerPublicKey(DefaultIni(), kHeadOfficePeer));
    } catch (const ExchangeFileError &e) {
        // A refused file is also recorded in the system log with its path and the reason, so the
        // refusal can be traced later. Other errors, caught below, are only shown.
        WriteSystemLog(m_db, CurrentLogin(), QStringLiteral("拒收总店基础数据文件[") + path + QStringLiteral("]：") + e.message());
        ShowMessageBox(e.message(), kPromptCaptionColon, mb::Warning);
        return false;
    } catch (const std::exception &e) {
        ShowErrorBox(kConnectFailedText.chopped(3), FailureReason(e));
        return false;
    }
    // The file's connection is owned by this function and therefore stays open until the transfer
    // has returned.
    return receiveFrom(*file, QStringLiteral("接收成功！"));
}

bool TFormZT_JK::BitBtn42Click()
{
    std::unique_ptr<Connection> headOffice;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        headOffice = ConnectHeadOffice(ReadExchangeSettings(DefaultIni(), *m_secrets, DefaultBackupFolder(),
                                                            CurrentLogin().UserDept));
    } catch (const ServiceError &e) {
        QApplication::restoreOverrideCursor();
        ShowMessageBox(e.message(), kPromptCaptionColon, mb::Warning);
        return false;
    }
    // The cursor is given back here because receiveFrom sets and restores its own; two on the
    // stack would need two restores.
    QApplication::restoreOverrideCursor();
    m_logs[3]->clear();
    return receiveFrom(*headOffice, QStringLiteral("自动下载成功！"));
}

// Gathers the choices from the pages into m_settings and writes them in one go at the end. Each
// control is tested for null first, as it belongs to a single page.
void TFormZT_JK::closeEvent(QCloseEvent *event)
{
    if (m_file2)
        m_settings.file2 = m_file2->text().trimmed();
    if (m_file3)
        m_settings.file3 = m_file3->text().trimmed();
    if (m_file4)
        m_settings.file4 = m_file4->text().trimmed();
    // Stored as the plain page number. The constructor checks it again on the next opening,
    // because the account may then be of the other kind.
    m_settings.activePage = m_pages->currentIndex();
    if (m_partnersOut)
        m_settings.wldwExport = m_partnersOut->isChecked();
    if (m_partnersIn)
        m_settings.wldwImport = m_partnersIn->isChecked();
    // Each branch keeps the file it sent.
    for (int r = 0; m_branches && r < m_branches->rowCount(); ++r)
        if (!m_branches->item(r, 3)->text().trimmed().isEmpty())
            SaveBranchDataFile(m_db, m_branches->item(r, 1)->text(), m_branches->item(r, 3)->text().trimmed());
    WriteExchangeChoices(DefaultIni(), m_settings);
    QWidget::closeEvent(event);
}

} // namespace meddesk
