/*
 * Lets the user enter the work of a period's records in a modal dialog and saves it. loadPeriod()
 * fills the grid; an edit passes the edit filter, then the dataChanged handler hands the new work
 * to SetRecordWork(), and tbSaveClick() writes the rows the model counts as modified. Export and
 * print save silently first and stop if that fails, so their output does not run ahead of the
 * stored rows.
 */
#include "ui/assets/FA_InputWorkForm.h"

#include "assets/Depreciation.h"
#include "assets/FixedAssets.h"
#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "sql/Connection.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/PrintTable.h"
#include "ui/kit/SaveAsExcel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

TFormFA_InputWork::TFormFA_InputWork(QWidget *owner, Connection *db)
    : QDialog(owner), m_db(db ? *db : *AccountConnection())
{
    setObjectName(QStringLiteral("FormFA_InputWork"));
    setWindowTitle(QStringLiteral("月工作量输入"));
    resize(900, 500);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    // The lambda drops the bool that clicked() carries, which would otherwise arrive as the silent
    // argument.
    connect(AddBarButton(bar, QStringLiteral("tbSave"), QStringLiteral("保存[&S]")), &QToolButton::clicked, this,
            [this] { tbSaveClick(); });
    connect(AddBarButton(bar, QStringLiteral("tbDC"), QStringLiteral("导出[&O]")), &QToolButton::clicked, this,
            &TFormFA_InputWork::tbDCClick);
    connect(AddBarButton(bar, QStringLiteral("tbPrint"), QStringLiteral("打印[&P]")), &QToolButton::clicked, this,
            &TFormFA_InputWork::tbPrintClick);
    connect(AddBarButton(bar, QStringLiteral("tbExit"), QStringLiteral("退出[&E]")), &QToolButton::clicked, this,
            &QDialog::reject);

    auto *top = new QHBoxLayout;
    m_list.boxes = AddAssetPeriodBoxes(this, top);
    connect(m_list.boxes.filter, &QLineEdit::textChanged, this, [this] { m_list.applyFilter(); });
    connect(m_list.boxes.year, &QLineEdit::editingFinished, this, &TFormFA_InputWork::loadPeriod);
    connect(m_list.boxes.month, &QSpinBox::editingFinished, this, &TFormFA_InputWork::loadPeriod);

    m_list.grid = new DataGrid(this);
    m_list.grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_list.model = new GridModel(m_list.grid);
    m_list.model->setInsertAllowed(false);
    GridColumn work = AssetColumn("CurWork", QStringLiteral("本期工作量"), 90);
    work.titleColor = Qt::blue;
    work.decimals = 2;
    m_list.model->setColumns({AssetColumn("Period", QStringLiteral("会计期间"), 70, true),
                         AssetColumn("FaCode", QStringLiteral("资产编号"), 90, true),
                         AssetColumn("FaName", QStringLiteral("资产名称"), 150, true),
                         AssetColumn("Specs", QStringLiteral("规格型号"), 100, true),
                         AssetColumn("Factory", QStringLiteral("生产厂家"), 120, true),
                         AssetColumn("WorkUnit", QStringLiteral("工作量单位"), 70, true), work,
                         AssetColumn("UseDept", QStringLiteral("使用部门"), 100),
                         AssetColumn("VoucherNumber", QStringLiteral("凭证号"), 120, true)});
    // The work of an audited record is locked: the audit has moved its amounts onto the card.
    m_list.model->setEditFilter([this](int row, int column, const QVariant &) {
        // The lock concerns the work alone; for other columns this filter raises no objection.
        if (m_list.model->column(column).field != u"CurWork")
            return true;
        if (m_list.model->rowSet().flag(m_list.model->sourceRow(row), u"Audit")) {
            ShowMessageBox(QStringLiteral("当前行固定资产折旧记录已审核，不能修改本期工作量！"));
            return false;
        }
        return true;
    });
    // Recomputes a record after its work changes. Announcing the row can raise dataChanged again,
    // so m_recomputing makes the nested call return at once instead of recursing. The row is
    // announced only when SetRecordWork() returns true.
    connect(m_list.model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &) {
        if (m_recomputing)
            return;
        m_recomputing = true;
        const int source = m_list.model->sourceRow(from.row());
        if (source >= 0 && SetRecordWork(m_list.model->rowSet(), source, m_list.model->rowSet().value(source, u"CurWork")))
            m_list.model->rowChanged(source);
        m_recomputing = false;
    });
    m_list.grid->setGridModel(m_list.model);
    // Lets eventFilter() see Enter before the grid handles it.
    m_list.grid->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addLayout(top);
    layout->addWidget(m_list.grid, 1);
    InstallEnterAsTab(this);
    loadPeriod();
}

QString TFormFA_InputWork::title() const
{
    return AssetPeriodTitle(m_list.period, QStringLiteral("固定资产工作量记录"));
}

void TFormFA_InputWork::loadPeriod()
{
    if (!m_list.takePeriod())
        return;
    try {
        m_list.model->setRowSet(LoadWorkload(m_db, m_list.period, CurrentLogin().WorkingDate));
        // Loading is not an edit: the pending marks are cleared after the rows are replaced, so
        // that a save does not write rows of the former set.
        m_list.model->clearPending();
        m_list.applyFilter();
    } catch (const std::exception &e) {
        ShowMessageBox(AssetErrorText(e));
    }
}

// Returns false when the save failed. The silent flag suppresses the success message only; errors
// are still shown.
bool TFormFA_InputWork::tbSaveClick(bool silent)
{
    if (m_list.grid->isEditing())
        m_list.grid->setCurrentIndex(m_list.grid->currentIndex());
    try {
        SaveWorkload(m_db, m_list.model->rowSet(), m_list.model->modifiedRows());
    } catch (const std::exception &e) {
        ShowErrorBox(QStringLiteral("保存失败！"), AssetErrorText(e));
        return false;
    }
    // Cleared only after a successful save; after an exception the marks remain, so the next try
    // writes the same rows again.
    m_list.model->clearPending();
    if (!silent)
        ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaptionColon, mb::Information);
    return true;
}

void TFormFA_InputWork::tbDCClick()
{
    if (tbSaveClick(true))
        ExportToExcel(m_list.grid, title(), QStringLiteral("黑体"), 18);
}

void TFormFA_InputWork::tbPrintClick()
{
    if (!tbSaveClick(true))
        return;
    PrintAssetGrid(this, m_list.grid, title());
}

bool TFormFA_InputWork::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the grid moves to the next record, from the last back to the first.
    if (watched == m_list.grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // The row count must be above zero, as it is the divisor below. During cell editing Enter
        // is left to the normal handling.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_list.model->rowCount() > 0 && !m_list.grid->isEditing()) {
            const QModelIndex at = m_list.grid->currentIndex();
            // With 3 rows, row 1 leads to (1 + 1) % 3 = 2, and row 2 to (2 + 1) % 3 = 0, the
            // first. Without a current cell the move starts at row 0 in the CurWork column;
            // otherwise the column is kept.
            const int next = at.isValid() ? (at.row() + 1) % m_list.model->rowCount() : 0;
            m_list.grid->setCurrentIndex(m_list.model->index(next, at.isValid() ? at.column() : m_list.model->columnOf(QStringLiteral("CurWork"))));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormFA_InputWork::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        m_list.boxes.filter->setFocus();
        return;
    }
    // Closes the dialog as the exit button does, without saving.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace meddesk
