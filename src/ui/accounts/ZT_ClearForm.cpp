/*
 * Shows the clearable tables as a tick list and empties the ticked ones through
 * ClearAccountTables, provided the account set is not enabled. Group boxes tick or untick all rows
 * of one IsType at once, and the list itself is the only record of what is ticked. A separate
 * button deletes unused devices and ignores the ticks. Both actions check the same right, ask for
 * confirmation and then run under the wait cursor.
 */
#include "ui/accounts/ZT_ClearForm.h"

#include "accounts/Clearing.h"
#include "accounts/TableExchange.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"
#include "ui/accounts/TableTickList.h"
#include "ui/accounts/WaitingWork.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {
const QString kMasterDataWarning = QStringLiteral("建议非特殊情况不要选择[基础数据]项,否则会大大增加您建帐的工作量！");
} // namespace

TFormZT_Clear::TFormZT_Clear(Connection &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("FormZT_Clear"));
    setWindowTitle(QStringLiteral("帐套数据清理"));
    auto *layout = new QVBoxLayout(this);

    layout->addLayout(CreateStartExitTools(this, tbStart, tbExit));

    Label1 = new QLabel(QStringLiteral("    该操作用于清理帐套中现有数据，以便用户重建自己的帐套。为确保数据安全，在清理前您应对现有帐套进行备份，以防万一！！！"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    layout->addWidget(Label1);

    m_groups = AddTableGroupBoxes(this, layout, false, [this](QCheckBox *box) { CheckBoxClick(box); });
    SQL_TB_ZB = CreateTableTickList(this);
    layout->addWidget(SQL_TB_ZB, 1);

    BitBtn1 = new QPushButton(QStringLiteral("删除未启用且未在业务单据中使用的器械资料"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    layout->addWidget(BitBtn1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    layout->addWidget(ProgressBar1);

    connect(tbStart, &QToolButton::clicked, this, [this] { tbStartClick(); });
    connect(tbExit, &QToolButton::clicked, this, &QDialog::reject);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });

    // The list: every clearable catalogue row by IsType and ID, every tick cleared.
    try {
        // If the list cannot be read, the message is shown and the window still opens, with no
        // rows to tick.
        const RowSet rows = ClearingTableList(m_db);
        QList<TickListRow> list;
        for (int r = 0; r < rows.rowCount(); ++r)
            list.append({rows.text(r, u"TableName"), rows.text(r, u"DisplayName"), rows.text(r, u"IsType")});
        FillTableTickList(SQL_TB_ZB, list);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("读取数据表清单失败！"), e.message());
    }
}

TFormZT_Clear::~TFormZT_Clear() = default;

// The warning for IsType 1 only informs: its result is not used, and the group is ticked
// afterwards in any case. Unticking shows no message.
void TFormZT_Clear::CheckBoxClick(QCheckBox *box)
{
    if (box->isChecked() && box->property("isType").toString() == u"1")
        ShowMessageBox(kMasterDataWarning);
    TickTableGroup(SQL_TB_ZB, box);
}

QStringList TFormZT_Clear::tickedTables() const { return TickedTableNames(SQL_TB_ZB); }

// The refusals come in order: enabled account set, missing right, unconfirmed question. The ticks
// are read only after the confirmation.
bool TFormZT_Clear::tbStartClick()
{
    bool enabled = CurrentLogin().ZTEnabled;
    try {
        // When the login already says enabled, the short circuit skips the query; otherwise the
        // database is asked, as the state may differ from what the login holds.
        enabled = enabled || AccountSetEnabled(m_db);
    } catch (const DbError &) {
    }
    if (enabled) {
        ShowMessageBox(kClearEnabledText);
        return false;
    }
    if (IsRightDenied(QStringLiteral("SJQL")))
        return false;
    if (ShowMessageBox(QStringLiteral("您确信要清理吗?"), kPromptCaptionColon, mb::Question) != IdYes)
        return false;
    const QStringList tables = tickedTables();
    // The maximum is at least 1, because a range of 0 to 0 turns QProgressBar into a busy
    // indicator. Twelve tables give 0 to 12, none gives 0 to 1.
    ProgressBar1->setRange(0, static_cast<int>(qMax<qsizetype>(1, tables.size())));
    // RunWaiting returns nothing on success, which value_or turns into the empty string tested
    // below.
    const QString error = RunWaiting<ExchangeError, DbError>([&] {
        ClearAccountTables(m_db, tables, [this](int n) { ProgressBar1->setValue(n); });
    }).value_or(QString());
    ProgressBar1->setValue(0);
    if (!error.isEmpty()) {
        ShowMessageBox(kClearFailedText + error);
        return false;
    }
    ShowMessageBox(kClearDoneText, kPromptCaptionColon, mb::Information);
    return true;
}

void TFormZT_Clear::BitBtn1Click()
{
    if (IsRightDenied(QStringLiteral("SJQL")))
        return;
    if (ShowMessageBox(QStringLiteral("您确信要删除吗?"), kPromptCaptionColon, mb::Question) != IdYes)
        return;
    const QString error = RunWaiting<DbError>([this] {
        Catalogue catalogue;
        // The inner catch covers loading the catalogue only, so a failed load falls back to the
        // built-in one and the deletion still runs. A DbError from the deletion itself reaches
        // RunWaiting and is shown as the failure.
        try {
            catalogue = Catalogue::load(m_db, QStringLiteral("GG_TB_ZB"), QStringLiteral("GG_TB_MX"));
        } catch (const DbError &) {
            catalogue = Catalogue::builtIn();
        }
        DeleteUnusedOldDevices(m_db, catalogue);
    }).value_or(QString());
    if (error.isEmpty())
        ShowMessageBox(QStringLiteral("删除成功！"), kPromptCaptionColon, mb::Information);
    else
        ShowErrorBox(QStringLiteral("删除失败！"), error);
}

} // namespace meddesk
