/*
 * Shows one accounting period's depreciation records in a read-only grid and runs the period's
 * actions from toolbar buttons. A change first yields a refusal text, which is empty when it may
 * go ahead; the deletions, the audit and its cancel then ask the user. Once a change has been
 * tried, loadPeriod() reads the rows again. The queries, the actions and the title share
 * m_list.period. Audit, cancel and voucher also pass the codes taken from the grid's model, while
 * generation and full deletion go by the period alone.
 */
#include "ui/assets/FA_DepreciationForm.h"

#include "assets/AssetRows.h"
#include "assets/Depreciation.h"
#include "assets/FixedAssets.h"
#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PrintTable.h"
#include "ui/kit/SaveAsExcel.h"
#include "ui/ledger/ZW_JzpzForm.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

// A null db falls back to AccountConnection(). m_db is a reference, so the connection must outlive
// the window.
TFormFA_Depreciation::TFormFA_Depreciation(Connection *db, QWidget *parent)
    : QWidget(parent), m_db(db ? *db : *AccountConnection())
{
    setObjectName(QStringLiteral("FormFA_Depreciation"));
    setWindowTitle(QStringLiteral("固定资产折旧"));
    // Qt deletes the window once it is closed, so it must be created with new, and pointers kept
    // to it go stale on close.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 560);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    auto add = [&](const char *name, const QString &caption, void (TFormFA_Depreciation::*slot)()) {
        connect(AddBarButton(bar, QString::fromLatin1(name), caption), &QToolButton::clicked, this, slot);
    };
    add("tbGenerate", QStringLiteral("生成折旧"), &TFormFA_Depreciation::tbGenerateClick);
    add("tbDelete", QStringLiteral("全部删除"), &TFormFA_Depreciation::tbDeleteClick);
    add("tbAduit", QStringLiteral("审核通过"), &TFormFA_Depreciation::tbAduitClick);
    add("tbNotAudit", QStringLiteral("取消审核"), &TFormFA_Depreciation::tbNotAuditClick);
    add("btCreate", QStringLiteral("生成凭证"), &TFormFA_Depreciation::btCreateClick);
    add("tbExport", QStringLiteral("导出[&D]"), &TFormFA_Depreciation::tbExportClick);
    add("tbPrint", QStringLiteral("打印[&P]"), &TFormFA_Depreciation::tbPrintClick);
    // The column settings use objectName() as their key, as ApplyGridLayout() does further down,
    // so the two calls must keep agreeing on it.
    connect(AddBarButton(bar, QStringLiteral("btColumn"), QStringLiteral("表栏[&B]")), &QToolButton::clicked, this,
            [this] { ShowColumnSettings(m_list.grid, objectName()); });
    connect(AddBarButton(bar, QStringLiteral("tbExit"), QStringLiteral("退出[&E]")), &QToolButton::clicked, this,
            &QWidget::close);

    auto *top = new QHBoxLayout;
    m_list.boxes = AddAssetPeriodBoxes(this, top);
    auto *nav = new QToolBar(this);
    nav->setObjectName(QStringLiteral("DBNavigator1"));
    connect(AddBarButton(nav, QStringLiteral("btDeleteRow"), QStringLiteral("删除")), &QToolButton::clicked, this,
            &TFormFA_Depreciation::deleteCurrentRow);
    top->addWidget(nav);
    // The filter works on each text change over rows already loaded, whereas year and month start
    // a new read only when their editing ends.
    connect(m_list.boxes.filter, &QLineEdit::textChanged, this, [this] { m_list.applyFilter(); });
    connect(m_list.boxes.year, &QLineEdit::editingFinished, this, &TFormFA_Depreciation::loadPeriod);
    connect(m_list.boxes.month, &QSpinBox::editingFinished, this, &TFormFA_Depreciation::loadPeriod);

    m_list.grid = new DataGrid(this);
    m_list.grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_list.model = new GridModel(m_list.grid);
    // Cells are not edited here; records change through the depreciation functions, and the grid
    // then gets a fresh load.
    m_list.model->setReadOnly(true);
    m_list.model->setInsertAllowed(false);
    QList<GridColumn> columns = AssetTableColumns(QStringLiteral("FA_Depreciation"));
    // The columns come from the table's catalogue; this loop adds the tick box for the audit and
    // the button that opens the voucher.
    for (GridColumn &c : columns) {
        if (c.field == u"Audit")
            c.checkBox = true;
        if (c.field == u"VoucherNumber") {
            c.editButton = true;
            c.editButtonAlways = true;
        }
    }
    m_list.model->setColumns(columns);
    m_list.grid->setGridModel(m_list.model);
    m_list.grid->setFrozenColumns(4);
    m_list.grid->setTitleSort(true);
    // The grid reports a displayed row, which sorting or filtering can part from the row set's
    // numbering, hence sourceRow(). A record without a voucher number has nothing to open.
    connect(m_list.grid, &DataGrid::editButtonClicked, this, [this](int row, int) {
        const QString number = m_list.model->rowSet().text(m_list.model->sourceRow(row), u"VoucherNumber");
        if (number.isEmpty())
            return;
        TFormZW_JzpzShow view(this, number, &m_db);
        view.exec();
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addLayout(top);
    layout->addWidget(m_list.grid, 1);
    // The layout is applied once columns and model are in place, and the first load needs the
    // boxes, the grid and the model, so both calls come last.
    ApplyGridLayout(m_list.grid, objectName());
    loadPeriod();
}

QString TFormFA_Depreciation::title() const
{
    return AssetPeriodTitle(m_list.period, QStringLiteral("固定资产折旧记录"));
}

// When takePeriod() returns false nothing is read and the rows on show stay. A failed read leaves
// them too, since the exception skips setRowSet().
void TFormFA_Depreciation::loadPeriod()
{
    if (!m_list.takePeriod())
        return;
    try {
        m_list.model->setRowSet(LoadDepreciation(m_db, m_list.period));
        // New rows need the filter applied again, because textChanged does not fire while the text
        // stays the same.
        m_list.applyFilter();
    } catch (const std::exception &e) {
        ShowMessageBox(AssetErrorText(e));
    }
}

// GenerateDepreciation() both checks and generates: a non-empty result means it refused, and the
// rows on show stay. After an exception the period is still read again, so the grid shows what the
// database holds.
void TFormFA_Depreciation::tbGenerateClick()
{
    try {
        const QString refusal = GenerateDepreciation(m_db, m_list.period, CurrentLogin().WorkingDate);
        if (!refusal.isEmpty()) {
            ShowMessageBox(refusal);
            return;
        }
    } catch (const std::exception &e) {
        ShowMessageBox(AssetErrorText(e));
    }
    loadPeriod();
}

// The refusal is looked up before the question, so the user is not asked to confirm a deletion
// that would be turned down. No codes are passed, so the filter box does not narrow what is
// deleted.
void TFormFA_Depreciation::tbDeleteClick()
{
    try {
        const QString refusal = DeleteAllRefusal(m_db, m_list.period);
        if (!refusal.isEmpty()) {
            ShowMessageBox(refusal);
            return;
        }
        if (ShowMessageBox(QStringLiteral("您确信要删除本期固定资产折旧记录吗?"), kPromptCaptionColon, mb::Question) != IdYes)
            return;
        DeleteAllDepreciation(m_db, m_list.period);
    } catch (const std::exception &e) {
        ShowMessageBox(AssetErrorText(e));
    }
    loadPeriod();
}

void TFormFA_Depreciation::deleteCurrentRow()
{
    // The displayed row is translated to the row set's numbering; a negative result means there is
    // no record to delete.
    const int row = m_list.model->sourceRow(m_list.grid->currentIndex().row());
    if (row < 0)
        return;
    const QString code = m_list.model->rowSet().text(row, u"FaCode");
    try {
        const QString refusal = DeleteRecordRefusal(m_db, m_list.period, code);
        if (!refusal.isEmpty()) {
            ShowMessageBox(refusal);
            return;
        }
        if (ShowMessageBox(QStringLiteral("您确信要删除当前行固定资产折旧记录吗?"), kPromptCaptionColon, mb::Question)
            != IdYes)
            return;
        DeleteDepreciationRecord(m_db, m_list.period, code);
    } catch (const std::exception &e) {
        ShowMessageBox(AssetErrorText(e));
    }
    loadPeriod();
}

// The codes are gathered once, so the check and the audit concern the same records although the
// message box runs an event loop in between.
void TFormFA_Depreciation::tbAduitClick()
{
    const QStringList codes = ShownAssetCodes(m_list.model);
    try {
        const QString refusal = DepreciationRefusal(m_db, m_list.period, codes, DepreciationAction::Audit);
        if (!refusal.isEmpty()) {
            ShowMessageBox(refusal);
            return;
        }
        if (ShowMessageBox(QStringLiteral("您确信要审核通过本期的固定资产折旧记录吗?"), kPromptCaptionColon,
                           mb::Question)
            != IdYes)
            return;
        AuditDepreciation(m_db, CurrentLogin(), m_list.period, codes);
    } catch (const std::exception &e) {
        ShowErrorBox(QStringLiteral("审核失败！"), AssetErrorText(e));
    }
    loadPeriod();
}

// Takes the same steps as tbAduitClick(), but checks for the Cancel action.
void TFormFA_Depreciation::tbNotAuditClick()
{
    const QStringList codes = ShownAssetCodes(m_list.model);
    try {
        const QString refusal = DepreciationRefusal(m_db, m_list.period, codes, DepreciationAction::Cancel);
        if (!refusal.isEmpty()) {
            ShowMessageBox(refusal);
            return;
        }
        if (ShowMessageBox(QStringLiteral("您确信要取消审核本期的固定资产折旧记录吗?"), kPromptCaptionColon,
                           mb::Question)
            != IdYes)
            return;
        CancelDepreciation(m_db, m_list.period, codes);
    } catch (const std::exception &e) {
        ShowErrorBox(QStringLiteral("取消审核失败！"), AssetErrorText(e));
    }
    loadPeriod();
}

// Makes the voucher, shows it, then finishes it. The order matters, as the later steps need the
// number that the first one returns; if making it throws, the method ends there and the grid is
// not reloaded.
void TFormFA_Depreciation::btCreateClick()
{
    const QStringList codes = ShownAssetCodes(m_list.model);
    QString number;
    try {
        const QString refusal = DepreciationRefusal(m_db, m_list.period, codes, DepreciationAction::Voucher);
        if (!refusal.isEmpty()) {
            ShowMessageBox(refusal);
            return;
        }
        number = MakeDepreciationVoucher(m_db, CurrentLogin(), m_list.period, codes);
    } catch (const std::exception &e) {
        ShowErrorBox(QStringLiteral("生成记账凭证失败！"), AssetErrorText(e));
        return;
    }
    {
        // The result of exec() is not looked at, so the voucher is finished however the dialog was
        // closed.
        TFormZW_JzpzShow view(this, number, &m_db);
        view.exec();
    }
    try {
        FinishDepreciationVoucher(m_db, number, m_list.period, codes);
    } catch (const std::exception &e) {
        ShowMessageBox(AssetErrorText(e));
    }
    loadPeriod();
}

void TFormFA_Depreciation::tbExportClick()
{
    ExportToExcel(m_list.grid, title(), QStringLiteral("黑体"), 18);
}

void TFormFA_Depreciation::tbPrintClick()
{
    PrintAssetGrid(this, m_list.grid, title());
}

// F1 arrives here when the focused child leaves it unhandled; it moves the focus to the filter box
// and goes no further.
void TFormFA_Depreciation::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        m_list.boxes.filter->setFocus();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace meddesk
