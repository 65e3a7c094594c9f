/*
 * Describes the opening stock document as data for the DocumentWindow frame and adds the rules
 * particular to it. The declaration gives the columns, header fields and totals; the hooks then
 * prefill lines, decide which typed values a line accepts and complete imported lines. Lines
 * depend on the department (BMBM) in the header: it must be set before goods are looked up, and a
 * change of it is passed to m_warehouses, which chooses and assigns the warehouse (CKBM) of a
 * line.
 */
#include "ui/ledger/QC_KCDForm.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "ledger/OpeningDocuments.h"
#include "master/CodeLookups.h"
#include "services/LineArithmetic.h"
#include "services/ListRoutines.h"
#include "ui/kit/DocumentLineEditor.h"

namespace meddesk {

namespace {

// The grid shows only part of a line: the hooks below also read CB, YXQX and MJSL, which have no
// column here. PSID and CKBM are declared with the same flags as SPBM, and their edit buttons are
// answered in the constructor of the window.
DocumentWindowDeclaration OpeningStockDeclaration()
{
    DocumentWindowDeclaration d;
    d.kind = OpeningStockKind();
    d.objectName = QStringLiteral("TFormQC_KCD");
    d.caption = kOpeningStockTitle;
    d.lineKind = LineKind::Stock;
    using F = GridFooterCell;
    d.columns = {
        {QStringLiteral("XH"), QStringLiteral("序号"), 40},
        {QStringLiteral("SPBM"), QStringLiteral("器械编码"), 90, true, true},
        {QStringLiteral("SPMC"), QStringLiteral("器械名称"), 120},
        {QStringLiteral("XHGG"), QStringLiteral("规格型号"), 90},
        {QStringLiteral("CLMC"), QStringLiteral("材料名称"), 70},
        {QStringLiteral("SCCJ"), QStringLiteral("生产企业"), 100},
        {QStringLiteral("ZCZH"), QStringLiteral("注册证号"), 100},
        {QStringLiteral("SCPH"), QStringLiteral("生产批号"), 80, true},
        {QStringLiteral("SCRQ"), QStringLiteral("生产日期"), 80, true},
        {QStringLiteral("YXQZ"), QStringLiteral("有效期至"), 80, true},
        {QStringLiteral("JLDW"), QStringLiteral("单位"), 40},
        {QStringLiteral("SL"), QStringLiteral("数量"), 60, true, false, F::Sum},
        {QStringLiteral("DJ"), QStringLiteral("单价"), 60, true},
        {QStringLiteral("JE"), QStringLiteral("金额"), 70, true, false, F::Sum},
        {QStringLiteral("MJPH"), QStringLiteral("灭菌批号"), 80, true},
        {QStringLiteral("MJRQ"), QStringLiteral("灭菌日期"), 80, true, false, F::None, true},
        {QStringLiteral("MJXQ"), QStringLiteral("灭菌效期"), 80, true, false, F::None, true},
        {QStringLiteral("PSID"), QStringLiteral("产品序列号"), 90, true, true},
        {QStringLiteral("JGBM"), QStringLiteral("电子监管码"), 90, true, false, F::None, true},
        {QStringLiteral("CKBM"), QStringLiteral("仓库编码"), 60, true, true},
        {QStringLiteral("CKMC"), QStringLiteral("仓库名称"), 80},
        {QStringLiteral("JS"), QStringLiteral("整件数"), 50, true, false, F::Sum},
        {QStringLiteral("SS"), QStringLiteral("散装数"), 50, true, false, F::Sum},
    };
    d.headerFields = {
        {QStringLiteral("BMBM"), QStringLiteral("部门："), QStringLiteral("DBLookupComboboxEh_BM"),
         DocumentAction::FocusDepartment, false,
         [](DocumentWindow &w) { return OpenDepartmentList(w.connection(), CurrentLogin(), true, true, false); }},
        {QStringLiteral("BMMC"), QStringLiteral("部门名称："), {}, DocumentAction::None, true},
        {QStringLiteral("ZDR"), QStringLiteral("制单人："), {}, DocumentAction::None, true},
        {QStringLiteral("SHR"), QStringLiteral("审核人："), {}, DocumentAction::None, true},
    };
    // Each entry ties a line column to its total: SL to ZSL and JE to ZJE. ZJE is named again
    // below as the print amount, so the two places must agree.
    d.totals = {{QStringLiteral("SL"), QStringLiteral("ZSL"), QStringLiteral("总数量")},
                {QStringLiteral("JE"), QStringLiteral("ZJE"), QStringLiteral("总金额")}};
    d.footerTextColumn = QStringLiteral("SPBM");
    d.footerText = QStringLiteral("合  计");
    d.barcodeBox = true;
    d.importButton = true;
    d.offerNewGoods = true;
    // Names the same field that beforeGoodsLookup checks; a change of the requirement belongs in
    // both.
    d.goodsPickerNeeds = {{QStringLiteral("BMBM"), QStringLiteral("部门")}};
    d.goodsPriceColumn = QStringLiteral("JJ");
    d.linePriceColumn = QStringLiteral("DJ");
    d.printAmountColumn = QStringLiteral("ZJE");
    d.numberList = true;
    return d;
}

} // namespace

TFormQC_KCD::TFormQC_KCD(QWidget *parent) : DocumentWindow(OpeningStockDeclaration(), parent)
{
    connect(grid(), &DataGrid::editButtonClicked, this, [this](int, int column) {
        const int row = currentLine();
        const QString field = lineModel()->column(column).field;
        if (field == u"PSID") {
            chooseLineSerials();
        } else if (field == u"CKBM" && isEditable() && row >= 0) {
            // CheckRequired returns true when the value is missing, so a line without goods gets
            // no warehouse.
            if (CheckRequired(document().lines.text(row, u"SPBM"), QStringLiteral("器械编码")))
                return;
            QVariant value;
            // The empty text means that nothing was typed. The chosen value is written straight
            // into the line, because going through lineValueAccepted would ask m_warehouses to
            // choose again. When choose returns false the line is left as it was.
            if (m_warehouses.choose(row, QString(), value)) {
                document().lines.setValue(row, u"CKBM", value);
                showLine(row);
            }
        }
    });
    // Called here and not by the base constructor, where virtual hooks such as afterLoad would not
    // yet reach this class. The button handler is connected by then.
    openLatestNumber();
}

void TFormQC_KCD::afterLoad(LoadResult result)
{
    // Comes first so that nothing kept for the previous document is applied to this one, and
    // nothing that applyDepartment sets up is dropped again.
    m_warehouses.forget();
    if (result == LoadResult::New)
        applyDepartment(document().header.text(0, u"BMBM"));
}

void TFormQC_KCD::docStateRefreshed()
{
    m_warehouses.showColumns();
}

// The lines are shown again after m_warehouses has reacted, so the grid picks up whatever it
// changed in them.
void TFormQC_KCD::departmentChanged()
{
    m_warehouses.departmentChanged();
    reloadLines();
}

bool TFormQC_KCD::beforeGoodsLookup(int)
{
    return !CheckRequired(document().header.text(0, u"BMBM"), QStringLiteral("部门"));
}

// Batch number, production date and expiry belong to the goods that stood in the line before, so
// they are set to null. The line then starts as one loose piece, SL 1 and SS 1, and gets its
// warehouse last.
void TFormQC_KCD::afterGoodsFilled(int row, const RowSet &)
{
    DocumentRows &lines = document().lines;
    for (const char *c : {"SCPH", "SCRQ", "YXQZ"})
        lines.setValue(row, QString::fromLatin1(c), QVariant());
    lines.setValue(row, u"SL", QVariant::fromValue(Decimal(1)));
    lines.setValue(row, u"SS", QVariant::fromValue(Decimal(1)));
    m_warehouses.assign(row);
}

// Some columns are open only for certain goods: SCPH needs CB "A", YXQZ a YXQX above 0, and JS a
// nonzero MJSL, so JS is refused on a line whose MJSL is 0. For CKBM the value works both ways:
// choose receives the typed text and puts the resulting warehouse into it.
bool TFormQC_KCD::lineValueAccepted(int row, const QString &field, QVariant &value)
{
    const DocumentRows &lines = document().lines;
    const QString f = field.toUpper();
    if (f == u"SCPH")
        return lines.text(row, u"CB") == u"A";
    if (f == u"YXQZ")
        return lines.integer(row, u"YXQX") > 0;
    if (f == u"JS")
        return !lines.decimal(row, u"MJSL").isZero();
    if (f == u"CKBM")
        return !CheckRequired(lines.text(row, u"SPBM"), QStringLiteral("器械编码"))
               && m_warehouses.choose(row, value.toString().trimmed(), value);
    return true;
}

void TFormQC_KCD::afterImport(int firstNew)
{
    Document &doc = document();
    DocumentRows &lines = doc.lines;
    for (int r = firstNew; r < lines.rowCount(); ++r) {
        const QString code = lines.text(r, u"SPBM");
        if (code.isEmpty())
            continue;
        // Lines without a code or with a code that finds no goods stay exactly as imported.
        const RowSet goods = DeviceRow(connection(), code);
        if (goods.isEmpty())
            continue;
        {
            // Holds back the recalculation while several fields are filled one after another. The
            // block ends before recalcLineField is called below, so the pause does not cover those
            // calls.
            RecalcGuard::Pause recalc(lineGuards().recalc);
            const std::pair<const char *, const char *> fill[] = {
                {"SPMC", "MC"},     {"XHGG", "XHGG"}, {"CLMC", "CLMC"}, {"SCCJ", "SCCJ"}, {"ZCZH", "ZCZH"},
                {"YXQX", "YXQX"}, {"JLDW", "JLDW"}, {"MJSL", "MJSL"}, {"CB", "CB_FLAG"}};
            for (const auto &[line, device] : fill) {
                const QString l = QString::fromLatin1(line);
                // Only empty fields are filled, so values from the import win over those of the
                // goods row; the warehouse is treated the same way.
                if (lines.value(r, l).isNull() || lines.text(r, l).isEmpty())
                    lines.setValue(r, l, goods.value(0, QString::fromLatin1(device)));
            }
            if (lines.text(r, u"CKBM").isEmpty())
                m_warehouses.assign(r);
        }
        const Decimal sl = lines.decimal(r, u"SL");
        const Decimal packages = lines.decimal(r, u"JS") + lines.decimal(r, u"SS");
        // Derives the missing side from the one that was imported. SL 25 with JS and SS both 0
        // recalculates from SL; SL 0 with JS 2 and SS 3 gives 5 packages and pieces, so it
        // recalculates from SS. When both sides are given, neither is touched.
        if (sl.sign() > 0 && packages.isZero())
            recalcLineField(r, QStringLiteral("SL"));
        else if (sl.isZero() && packages.sign() > 0)
            recalcLineField(r, QStringLiteral("SS"));
    }
    // Done once after the loop, since the lines were changed behind the grid and the totals depend
    // on all of them.
    reloadLines();
    refreshTotals();
}

} // namespace meddesk
