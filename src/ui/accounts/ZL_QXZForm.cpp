/*
 * Edits the permission groups in a three-column grid and writes the whole grid back in one
 * SaveGroups call. load fills the grid and keeps the codes it read in m_original, which later
 * tells stored codes from newly typed ones. m_loading silences the itemChanged handler while code,
 * not the user, writes cells. m_dirty records unsaved edits, and reject asks about them before the
 * window closes. A successful save loads the grid again, which renews m_original and clears
 * m_dirty.
 */
#include "ui/accounts/ZL_QXZForm.h"

#include "accounts/RightsEditor.h"
#include "base/MessageRoutines.h"
#include "services/ListRoutines.h"
#include "services/PrintLayout.h"
#include "sql/Connection.h"
#include "ui/kit/PrintTable.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace meddesk {

TFormZL_QXZ::TFormZL_QXZ(Connection &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("FormZL_QXZ"));
    setWindowTitle(QStringLiteral("权限组定义"));
    SQL_ZB = new QTableWidget(0, 3, this);
    SQL_ZB->setObjectName(QStringLiteral("SQL_ZB"));
    SQL_ZB->setHorizontalHeaderLabels({QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("启用")});
    SQL_ZB->verticalHeader()->hide();
    btInsert = new QPushButton(QStringLiteral("+"), this);
    btInsert->setObjectName(QStringLiteral("btInsert"));
    btDelete = new QPushButton(QStringLiteral("-"), this);
    btDelete->setObjectName(QStringLiteral("btDelete"));
    tbSave = new QPushButton(QStringLiteral("保存[&S]"), this);
    tbSave->setObjectName(QStringLiteral("tbSave"));
    tbPrint = new QPushButton(QStringLiteral("打印[&P]"), this);
    tbPrint->setObjectName(QStringLiteral("tbPrint"));
    tbExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    tbExit->setObjectName(QStringLiteral("tbExit"));
    auto *tools = new QHBoxLayout;
    for (QPushButton *b : {tbSave, tbPrint, tbExit, btInsert, btDelete})
        tools->addWidget(b);
    tools->addStretch(1);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(tools);
    outer->addWidget(SQL_ZB, 1);

    connect(btInsert, &QPushButton::clicked, this, &TFormZL_QXZ::insertRow);
    connect(btDelete, &QPushButton::clicked, this, &TFormZL_QXZ::deleteRow);
    connect(tbSave, &QPushButton::clicked, this, [this] { tbSaveClick(); });
    connect(tbPrint, &QPushButton::clicked, this, &TFormZL_QXZ::tbPrintClick);
    connect(tbExit, &QPushButton::clicked, this, &TFormZL_QXZ::reject);
    // itemChanged fires for writes made by code as well as for typing and for toggling the check
    // box, so the handler leaves at once while m_loading is set. Changes to the name or the flag
    // only mark the grid dirty; column 0 goes on to the code check.
    connect(SQL_ZB, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_loading)
            return;
        m_dirty = true;
        if (item->column() != 0)
            return;
        // A typed code is taken only when it is free; otherwise the field keeps its value.
        const QString typed = item->text().trimmed();
        // Qt::UserRole holds the last accepted code, the value to fall back to. If a cell holding
        // 03 is changed to 01 while another row has 01, its text returns to 03.
        const QString before = item->data(Qt::UserRole).toString();
        bool taken = false;
        for (int r = 0; r < SQL_ZB->rowCount() && !taken; ++r)
            taken = r != item->row() && codeAt(r) == typed;
        // A code in m_original skips the database query, since it would be found there as its own
        // stored row. This lets a renamed row go back to its old code, as long as no other grid
        // row has taken it.
        if (typed.isEmpty() || taken || (!m_original.contains(typed) && CodeExists(m_db, QStringLiteral("BM_QXZ"), typed))) {
            m_loading = true;
            item->setText(before);
            m_loading = false;
        } else {
            // This write emits itemChanged again with m_loading off. The nested run passes the
            // same checks and stores an equal value, which QTableWidgetItem ignores, so the
            // recursion ends there.
            item->setData(Qt::UserRole, typed);
        }
    });
    load();
}

// A row whose code cell was never created counts as having an empty code. Trimming here makes
// comparisons and saving ignore surrounding blanks that the cell still shows.
QString TFormZL_QXZ::codeAt(int row) const
{
    const QTableWidgetItem *item = SQL_ZB->item(row, 0);
    return item ? item->text().trimmed() : QString();
}

// Fills one row with new items, which the grid then owns. Callers set m_loading first, because
// setItem triggers itemChanged.
static void putRow(QTableWidget *grid, int row, const PermissionGroup &g)
{
    auto *code = new QTableWidgetItem(g.BM);
    code->setData(Qt::UserRole, g.BM);
    grid->setItem(row, 0, code);
    grid->setItem(row, 1, new QTableWidgetItem(g.MC));
    auto *flag = new QTableWidgetItem;
    // Without Qt::ItemIsEditable the flag can be toggled but no text can be typed beside it.
    flag->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    flag->setCheckState(g.inUse ? Qt::Checked : Qt::Unchecked);
    grid->setItem(row, 2, flag);
}

void TFormZL_QXZ::load()
{
    m_loading = true;
    const QList<PermissionGroup> groups = AllGroups(m_db);
    SQL_ZB->setRowCount(static_cast<int>(groups.size()));
    m_original.clear();
    for (int r = 0; r < groups.size(); ++r) {
        putRow(SQL_ZB, r, groups[r]);
        m_original << groups[r].BM;
    }
    m_loading = false;
    m_dirty = false;
}

// Appends a row that is in use and has no name yet, with a code derived from the last row's code,
// or from an empty string when the grid is empty.
void TFormZL_QXZ::insertRow()
{
    const QString last = SQL_ZB->rowCount() > 0 ? codeAt(SQL_ZB->rowCount() - 1) : QString();
    const QString next = NextGroupCode(m_db, last);
    m_loading = true;
    const int row = SQL_ZB->rowCount();
    SQL_ZB->insertRow(row);
    putRow(SQL_ZB, row, {next, QString(), true});
    m_loading = false;
    // Set by hand, because the handler that normally does it was silenced while the row was
    // filled.
    m_dirty = true;
    SQL_ZB->setCurrentCell(row, 1);
}

// Removes the row from the grid only; the database changes at the next save. removeRow emits no
// itemChanged, so m_dirty is set here, and currentRow is -1 when no cell is selected.
void TFormZL_QXZ::deleteRow()
{
    const int row = SQL_ZB->currentRow();
    if (row < 0)
        return;
    SQL_ZB->removeRow(row);
    m_dirty = true;
}

// The list is built in grid order, so the index SaveGroups returns for a row without a code is
// also the grid row to select. A negative result means no such row was found.
bool TFormZL_QXZ::tbSaveClick()
{
    QList<PermissionGroup> groups;
    for (int r = 0; r < SQL_ZB->rowCount(); ++r)
        groups.append({codeAt(r), SQL_ZB->item(r, 1) ? SQL_ZB->item(r, 1)->text() : QString(),
                       SQL_ZB->item(r, 2) && SQL_ZB->item(r, 2)->checkState() == Qt::Checked});
    try {
        const int empty = SaveGroups(m_db, groups, m_original);
        if (empty >= 0) {
            SQL_ZB->setCurrentCell(empty, 0);
            ShowMessageBox(QStringLiteral("当前行[编码]还没有填呢！"), kPromptCaptionColon, mb::Warning);
            return false;
        }
    } catch (const DbError &e) {
        ShowMessageBox(QStringLiteral("保存失败！原因：") + e.message(), kPromptCaptionColon, mb::Warning);
        return false;
    }
    // Reloading makes m_original match what is now stored; with the old list, the next save and
    // the code check would work from outdated codes.
    load();
    ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaptionColon, mb::Information);
    return true;
}

void TFormZL_QXZ::tbPrintClick()
{
    PrintTableSpec spec;
    spec.title = windowTitle();
    PrintTable(this, spec, *SQL_ZB);
}

// The exit button, the Escape key and the window's close button all end up here, so the question
// about unsaved changes needs asking in this one place.
void TFormZL_QXZ::reject()
{
    if (m_dirty && !ConfirmLeaveUnsaved())
        return;
    QDialog::reject();
}

} // namespace meddesk
