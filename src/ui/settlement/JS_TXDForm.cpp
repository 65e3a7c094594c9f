/*
 * Sets up the amortisation window and fills its lines from the department's open deferred expenses
 * instead of letting the user add them. A new document or a change of department runs
 * pickOpenDeferredLines, which swaps the whole line set and then refreshes grid and totals. The
 * base class checks the header account against the list loaded from the terms and writes the total
 * into ZJE.
 */
#include "ui/settlement/JS_TXDForm.h"

#include "documents/settlement/MoneyKinds.h"

namespace meddesk {

namespace {

const DocumentKind &Kind()
{
    static const DocumentKind kind = AmortisationKind();
    return kind;
}

DocumentWindowDeclaration Declaration()
{
    DocumentWindowDeclaration d;
    d.kind = Kind();
    d.objectName = QStringLiteral("TFormJS_TXD");
    d.lineKind = LineKind::Stock;
    using F = GridFooterCell;
    d.columns = {
        {QStringLiteral("XH"), QStringLiteral("序号"), 40},
        {QStringLiteral("DJID"), QStringLiteral("单据编号"), 110},
        {QStringLiteral("DJRQ"), QStringLiteral("开单日期"), 80},
        {QStringLiteral("ZY"), QStringLiteral("摘要"), 160},
        {QStringLiteral("KMBM"), QStringLiteral("费用(科目)编码"), 90},
        {QStringLiteral("KMQC"), QStringLiteral("费用(科目)全称"), 160},
        {QStringLiteral("DTX"), QStringLiteral("待摊销金额"), 90},
        {QStringLiteral("ETX"), QStringLiteral("已摊销金额"), 90},
        {QStringLiteral("WTX"), QStringLiteral("未摊销金额"), 90},
        {QStringLiteral("XTX"), QStringLiteral("本次摊销金额"), 90, true, false, F::Sum},
        {QStringLiteral("JBRMC"), QStringLiteral("经办人"), 60},
        {QStringLiteral("ZDR"), QStringLiteral("制单人"), 60},
        {QStringLiteral("SHR"), QStringLiteral("审核人"), 60},
        {QStringLiteral("BZ"), QStringLiteral("备注"), 150},
    };
    // The account box offers the list that the base constructor loaded. The cast holds because
    // only TFormJS_TXD, a MoneyDocumentWindow, uses this declaration.
    d.headerFields = {
        {QStringLiteral("KMBM"), QStringLiteral("摊销帐户："), QStringLiteral("DBLookupComboboxEh_KM"),
         static_cast<DocumentAction>(141), false,
         [](DocumentWindow &w) { return static_cast<MoneyDocumentWindow &>(w).accountList(); }},
        {QStringLiteral("KMQC"), QStringLiteral("全称："), {}, DocumentAction::None, true},
    };
    d.headerFields += SettlementDepartmentPersonFields();
    d.headerFields += QList<DocumentHeaderField>{
        {QStringLiteral("ZJE"), QStringLiteral("摊销金额："), {}, DocumentAction::None, true},
        {QStringLiteral("ZDR"), QStringLiteral("制单人："), {}, DocumentAction::None, true},
        {QStringLiteral("SHR"), QStringLiteral("审核人："), {}, DocumentAction::None, true},
    };
    d.voucherView = true;
    d.hotKeyActions = {101, 421, 701, 702, 102, 111, 141, 161, 352, 361, 501, 502, 801};
    d.fixedLines = true;
    d.printAmountColumn = QStringLiteral("ZJE");
    d.lineFocusColumn = QStringLiteral("XTX");
    d.footerTextColumn = QStringLiteral("DJID");
    d.footerText = QStringLiteral("合 计");
    return d;
}

MoneyWindowTerms Terms()
{
    MoneyWindowTerms t;
    t.totals = MoneyWindowTerms::Totals::Amortisation;
    t.accounts = [](Connection &db) {
        return AccountList(db, AccountStartsByName(db, {QStringLiteral("营业费用"), QStringLiteral("管理费用"),
                                                        QStringLiteral("财务费用")}));
    };
    // One entry without a prefix makes headerEdited watch the plain KMBM column; with no entry a
    // typed account would not be looked up.
    t.headerAccountPrefixes = {QString()};
    return t;
}

} // namespace

TFormJS_TXD::TFormJS_TXD(QWidget *parent) : MoneyDocumentWindow(Declaration(), Terms(), parent) {}

// Only a new document is filled. A loaded one keeps its stored lines and amounts.
void TFormJS_TXD::afterLoad(LoadResult result)
{
    MoneyDocumentWindow::afterLoad(result);
    if (result == LoadResult::New)
        pickOpenDeferredLines();
}

void TFormJS_TXD::departmentChanged()
{
    pickOpenDeferredLines();
}

// Replaces the lines as a whole, so amounts typed into the old ones are lost. A document that is
// not editable is left untouched.
void TFormJS_TXD::pickOpenDeferredLines()
{
    Document &doc = document();
    if (!isEditable())
        return;
    // Rows go from the end, so no remaining row changes its index.
    while (doc.lines.rowCount() > 0)
        doc.lines.removeRow(doc.lines.rowCount() - 1);
    const RowSet picked = PickOpenDeferredLines(connection(), doc.header.text(0, u"BMBM"));
    for (int r = 0; r < picked.rowCount(); ++r) {
        // The table is empty by now, so the first picked row gets index 0 and XH 1, the third
        // index 2 and XH 3.
        const int o = doc.lines.appendRow();
        doc.lines.setValue(o, u"ID", doc.number);
        doc.lines.setValue(o, u"XH", static_cast<long long>(o + 1));
        // Copied after ID and XH: a picked column with one of these names would replace the value
        // set above.
        for (const RowSetColumn &c : picked.columns())
            doc.lines.setValue(o, c.name, picked.value(r, c.name));
    }
    // The rows were written straight into the document, so the grid and ZJE have to catch up here.
    reloadLines(0);
    refreshTotals();
}

} // namespace meddesk
