/*
 * Lists the backup log as a grid and stores the user's ticks in the log table. Choice fills the
 * grid; a tick set by hand goes straight to the database through tickChanged, while 全选 and 全撤
 * write all rows at once. Ticking or double-clicking a row, or browsing, puts a file name into
 * LabeledEdit_FileName, and that box alone decides what BitBtn1Click restores. m_loading marks
 * changes made by the code itself, so that they are not written back as user ticks.
 */
#include "ui/accounts/ZT_RestoreForm.h"

#include "accounts/Backup.h"
#include "accounts/BackupLog.h"
#include "base/DateText.h"
#include "base/IniFile.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "sql/Connection.h"
#include "ui/accounts/WaitingWork.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {
constexpr int kTickColumn = 0;
// Must match the header order: Choice writes its texts from column 1 on, so the second text,
// BF_FILE, lands in column 2.
constexpr int kFileColumn = 2;
} // namespace

TFormZT_Restore::TFormZT_Restore(Connection &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("FormZT_Restore"));
    setWindowTitle(QStringLiteral("数据恢复"));
    auto *layout = new QVBoxLayout(this);
    DBGridEh1 = new QTableWidget(0, 5, this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setHorizontalHeaderLabels({QStringLiteral("选择"), QStringLiteral("备份时间"), QStringLiteral("备份文件"),
                                          QStringLiteral("机器号"), QStringLiteral("操作员")});
    DBGridEh1->setToolTip(QStringLiteral("双击－选择用于恢复的备件文名称"));
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(DBGridEh1, 1);

    auto *listButtons = new QHBoxLayout;
    BitBtn4 = new QPushButton(QStringLiteral("全选"), this);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    BitBtn3 = new QPushButton(QStringLiteral("全撤"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn5 = new QPushButton(QStringLiteral("删除备份日志及文件[&D]"), this);
    BitBtn5->setObjectName(QStringLiteral("BitBtn5"));
    listButtons->addWidget(BitBtn4);
    listButtons->addWidget(BitBtn3);
    listButtons->addWidget(BitBtn5);
    listButtons->addStretch();
    layout->addLayout(listButtons);

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("备件文件："), this));
    LabeledEdit_FileName = new QLineEdit(this);
    LabeledEdit_FileName->setObjectName(QStringLiteral("LabeledEdit_FileName"));
    fileRow->addWidget(LabeledEdit_FileName, 1);
    spBrowse = new QToolButton(this);
    spBrowse->setObjectName(QStringLiteral("spBrowse"));
    spBrowse->setText(QStringLiteral("浏览..."));
    fileRow->addWidget(spBrowse);
    layout->addLayout(fileRow);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn1 = new QPushButton(QStringLiteral("恢复[&H]"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出[&E]"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);

    connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
    connect(spBrowse, &QToolButton::clicked, this, [this] { spBrowseClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGridEh1, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { DBGridEh1DblClick(row); });
    // cellChanged also fires for changes made by code, which is why Choice and setAllTicks raise
    // m_loading around theirs.
    connect(DBGridEh1, &QTableWidget::cellChanged, this, [this](int row, int column) { tickChanged(row, column); });
    Choice();
}

TFormZT_Restore::~TFormZT_Restore() = default;

void TFormZT_Restore::Choice()
{
    m_loading = true;
    DBGridEh1->setRowCount(0);
    try {
        // Ticks left in the log from an earlier use are cleared before reading, so the list comes
        // up unticked and matches the table.
        SetAllBackupTicks(m_db, false);
        const RowSet rows = ReadBackupLog(m_db);
        DBGridEh1->setRowCount(rows.rowCount());
        for (int r = 0; r < rows.rowCount(); ++r) {
            auto *tick = new QTableWidgetItem;
            tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            tick->setCheckState(rows.flag(r, u"XZ") ? Qt::Checked : Qt::Unchecked);
            const QDateTime t = rows.dateTime(r, u"BF_TIME");
            // The full time is kept here because the visible text stops at minutes: a backup of
            // 14:05:37 shows as 14:05, and the seconds would be missing from the key that
            // tickChanged passes on.
            tick->setData(Qt::UserRole, t); // with the file, the row's key in GG_LOG_BF
            DBGridEh1->setItem(r, kTickColumn, tick);
            const QStringList texts = {t.toString(QStringLiteral("yyyy-MM-dd hh:mm")), rows.text(r, u"BF_FILE"),
                                       rows.text(r, u"JQH"), rows.text(r, u"CZY")};
            for (int c = 0; c < texts.size(); ++c) {
                auto *item = new QTableWidgetItem(texts[c]);
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                DBGridEh1->setItem(r, c + 1, item);
            }
        }
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("读取备份日志失败！"), e.message());
    }
    // Reached after a failed read too, since the catch does not return; otherwise later ticks
    // would no longer be stored.
    m_loading = false;
}

// Writes the table first and touches the grid only when that worked, so a failure leaves the shown
// ticks as they were. m_loading keeps the check state changes from sending one SetBackupTick per
// row.
void TFormZT_Restore::setAllTicks(bool on)
{
    try {
        SetAllBackupTicks(m_db, on);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("保存失败！"), e.message());
        return;
    }
    m_loading = true;
    for (int r = 0; r < DBGridEh1->rowCount(); ++r)
        if (QTableWidgetItem *item = DBGridEh1->item(r, kTickColumn))
            item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    m_loading = false;
}

void TFormZT_Restore::BitBtn4Click() { setAllTicks(true); }
void TFormZT_Restore::BitBtn3Click() { setAllTicks(false); }

void TFormZT_Restore::tickChanged(int row, int column)
{
    if (m_loading || column != kTickColumn)
        return;
    const QTableWidgetItem *item = DBGridEh1->item(row, kTickColumn);
    const QTableWidgetItem *file = DBGridEh1->item(row, kFileColumn);
    if (!item || !file)
        return;
    const bool on = item->checkState() == Qt::Checked;
    // The tick is written to the log at once.
    try {
        SetBackupTick(m_db, item->data(Qt::UserRole).toDateTime(), file->text(), on);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("保存失败！"), e.message());
    }
    // Clearing a tick leaves the file name box as it is; ticking several rows one after another
    // leaves the last one's file in the box.
    if (on)
        DBGridEh1DblClick(row);
}

void TFormZT_Restore::DBGridEh1DblClick(int row)
{
    if (const QTableWidgetItem *item = DBGridEh1->item(row, kFileColumn))
        LabeledEdit_FileName->setText(item->text());
}

void TFormZT_Restore::BitBtn5Click()
{
    if (ShowMessageBox(QStringLiteral("您确信要删除吗?"), kPromptCaptionColon, mb::Question) != IdYes)
        return;
    QStringList files;
    for (int r = DBGridEh1->rowCount() - 1; r >= 0; --r) {
        const QTableWidgetItem *tick = DBGridEh1->item(r, kTickColumn);
        if (tick && tick->checkState() == Qt::Checked)
            files << DBGridEh1->item(r, kFileColumn)->text();
    }
    // Both folders are handed over, since a log row may name a file in either: the default one,
    // and BackupPath from the settings when it is filled in. The latter is brought to forward
    // slashes as Qt uses them.
    QStringList folders = {DefaultBackupFolder()};
    const QString configured = DefaultIni().readString(QStringLiteral("Backup"), QStringLiteral("BackupPath"));
    if (!configured.isEmpty())
        folders << QDir::fromNativeSeparators(configured);
    try {
        DeleteBackupLogs(m_db, files, folders);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("删除失败！"), e.message());
    }
    // Read again even after an error, so the grid shows what is really left in the log.
    Choice();
}

void TFormZT_Restore::spBrowseClick()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("选择备份文件"), DefaultBackupFolder(),
                                                      QStringLiteral("备份文件(*.bak)"));
    if (!file.isEmpty())
        LabeledEdit_FileName->setText(QDir::toNativeSeparators(file));
}

bool TFormZT_Restore::BitBtn1Click()
{
    // Browsing shows the path with native separators, so it is turned back here: on Windows
    // D:\bak\a.bak becomes D:/bak/a.bak. Typed paths go the same way.
    const QString file = QDir::fromNativeSeparators(LabeledEdit_FileName->text().trimmed());
    if (file.isEmpty()) {
        ShowMessageBox(QStringLiteral("请选择备件文件！"));
        return false;
    }
    // isFile is false for a missing path and for a folder alike, so both stop here before the
    // question is asked.
    if (!QFileInfo(file).isFile()) {
        ShowMessageBox(QStringLiteral("备件文件[") + LabeledEdit_FileName->text().trimmed() + QStringLiteral("]不存在！"));
        return false;
    }
    const QString question = QStringLiteral("执行恢复后，当前数据库[") + CurrentLogin().ZTDatabase +
                             QStringLiteral("]的数据将被删除！\n\n您确信要恢复吗?");
    if (ShowMessageBox(question, kPromptCaption, mb::Question) != IdYes)
        return false;
    // The log is read through the same connection that is being restored, so the old rows are
    // dropped now and Choice below reads the log as it stands after the restore, or after a failed
    // one.
    DBGridEh1->setRowCount(0);
    const std::optional<QString> error = RunWaiting<BackupError, DbError>([&] { RestoreDatabase(m_db, file); });
    if (error) {
        ShowErrorBox(kRestoreFailedText, *error);
    } else {
        // Stays true even when a later restore in the same dialog fails, because the data has
        // already been replaced once and restored() must report that.
        m_restored = true;
        ShowMessageBox(kRestoreDoneText, kPromptCaptionColon, mb::Information);
    }
    Choice();
    return !error;
}

} // namespace meddesk
