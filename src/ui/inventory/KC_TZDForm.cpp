/*
 * Shows a cost adjustment whose lines are not typed but extracted for the warehouse in the header.
 * Changing the department or the warehouse leads to extractLines, which replaces the lines,
 * reloads the grid and renews the totals. m_extractedFor holds the warehouse of the present lines,
 * so that confirming the same one again does not rebuild them.
 */
#include "ui/inventory/KC_TZDForm.h"

#include "context/LoginContext.h"
#include "documents/inventory/CostAdjustment.h"
#include "documents/inventory/InventoryKinds.h"
#include "services/ListRoutines.h"
#include "ui/inventory/StockDocumentWindow.h"
#include "ui/kit/CX_JZPZForm.h"

namespace meddesk {

namespace {

// Declares the grid, header and totals. The last three columns carry the hidden flag. JE is summed
// in the footer and into the header's ZJE, which also serves as the printed amount.
DocumentWindowDeclaration CostAdjustmentDeclaration()
{
    DocumentWindowDeclaration d = InventoryDeclaration(CostAdjustmentKind(), QStringLiteral("TFormKC_TZD"));
    using F = GridFooterCell;
    d.columns = DeviceLineColumns(false, QStringLiteral("生产厂家"));
    d.columns += QList<DocumentColumn>{
        {QStringLiteral("SCPH"), QStringLiteral("生产批号"), 80},
        {QStringLiteral("SCRQ"), QStringLiteral("生产日期"), 80},
        {QStringLiteral("YXQZ"), QStringLiteral("有效期至"), 80},
        {QStringLiteral("JLDW"), QStringLiteral("单位"), 40},
        {QStringLiteral("JE"), QStringLiteral("成本差额"), 70, false, false, F::Sum},
        {QStringLiteral("MJPH"), QStringLiteral("灭菌批号"), 80, false, false, F::None, true},
        {QStringLiteral("PSID"), QStringLiteral("产品序列号"), 90, false, false, F::None, true},
        {QStringLiteral("JGBM"), QStringLiteral("电子监管码"), 90, false, false, F::None, true},
    };
    // The choice lists are functions of the window, so warehouses and keepers are looked up for
    // the department valid when the list is opened.
    d.headerFields = {
        {QStringLiteral("BMBM"), QStringLiteral("部  门："), {}, DocumentAction::FocusDepartment, false,
         [](DocumentWindow &w) { return OpenDepartmentList(w.connection(), CurrentLogin(), false, true, false); }},
        {QStringLiteral("BMMC"), QStringLiteral("部门名称："), {}, DocumentAction::None, true},
        {QStringLiteral("CKBM"), QStringLiteral("仓  库："), QStringLiteral("DBLookupComboboxEh_CK"),
         DocumentAction::None, false, [](DocumentWindow &w) { return OpenWarehouseList(w.connection(), w.stockDept(), false); },
         QStringLiteral("CKMC")},
        {QStringLiteral("CKMC"), QStringLiteral("仓库名称："), {}, DocumentAction::None, true},
        {QStringLiteral("JBRBM"), QStringLiteral("库管员："), {}, DocumentAction::FocusPerson, false,
         [](DocumentWindow &w) {
             return OpenEmployeeList(w.connection(), CurrentLogin(), w.document().header.text(0, u"BMBM"),
                                     QStringLiteral("库管岗"), false);
         },
         QStringLiteral("JBRMC")},
        {QStringLiteral("JBRMC"), QStringLiteral("姓名："), {}, DocumentAction::None, true},
        {QStringLiteral("ZDR"), QStringLiteral("制单人："), {}, DocumentAction::None, true},
        {QStringLiteral("SHR"), QStringLiteral("审核人："), {}, DocumentAction::None, true},
    };
    d.totals = {{QStringLiteral("JE"), QStringLiteral("ZJE"), QStringLiteral("总金额")}};
    d.voucherView = true;
    d.columnSettings = false;
    d.printAmountColumn = QStringLiteral("ZJE");
    d.printTitle = QStringLiteral("库存成本差异调整单");
    // Goes with extractLines: the set of lines is determined by the warehouse and not by the user.
    d.fixedLines = true;
    return d;
}

} // namespace

TFormKC_TZD::TFormKC_TZD(QWidget *parent) : DocumentWindow(CostAdjustmentDeclaration(), parent) {}

// The warehouse is noted before a new document gets its department, since that step may itself
// lead to an extraction and must not be compared with the previous document. The lines of a loaded
// document are left as saved.
void TFormKC_TZD::afterLoad(LoadResult result)
{
    m_extractedFor = document().header.text(0, u"CKBM");
    if (result == LoadResult::New)
        ApplyNewDocumentDepartment(*this);
}

// Does nothing on a document that cannot be edited, and then leaves m_extractedFor alone too. The
// totals come last because they are sums of the new lines.
void TFormKC_TZD::extractLines()
{
    Document &doc = document();
    if (!isEditable())
        return;
    const QString warehouse = doc.header.text(0, u"CKBM");
    m_extractedFor = warehouse;
    ExtractCostDifferences(connection(), doc.lines, doc.number, stockDept(), warehouse);
    reloadLines(0);
    refreshTotals();
}

void TFormKC_TZD::departmentChanged()
{
    // The warehouse belongs to the department: its only one (set by the frame), else none.
    if (OpenWarehouseList(connection(), stockDept(), false).rowCount() != 1) {
        setHeaderValue(QStringLiteral("CKBM"), QVariant());
        setHeaderValue(QStringLiteral("CKMC"), QVariant());
    }
    extractLines();
}

// Column names are compared without regard to case. With lines for warehouse 01, choosing 01 again
// keeps them, while 02 replaces them.
void TFormKC_TZD::headerEdited(const QString &column)
{
    if (column.compare(u"CKBM", Qt::CaseInsensitive) == 0 && document().header.text(0, u"CKBM") != m_extractedFor)
        extractLines();
}

void TFormKC_TZD::showVoucher(const QString &voucherNumber)
{
    TFormCX_JZPZ dialog(this, connection(), voucherNumber);
    dialog.exec();
}

} // namespace meddesk
