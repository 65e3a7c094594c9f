/*
 * Describes two windows, income and expense, with one set of functions that take the kind code and
 * hand a declaration and terms to MoneyDocumentWindow. The public constructor passes SRD and the
 * twin class passes ZCD through the protected one, so the twins differ only where the code is
 * compared. Totals, account checks and partner handling run in the base class, steered by these
 * terms.
 */
#include "ui/settlement/JS_SRDForm.h"

#include "documents/settlement/MoneyKinds.h"

namespace meddesk {

namespace {

// Here every code but ZCD means income, while Declaration and Terms take every code but SRD as
// expense, so a window is consistent only for these two codes.
const DocumentKind &Kind(const QString &code)
{
    static const DocumentKind income = IncomeKind();
    static const DocumentKind expense = ExpenseKind();
    return code == u"ZCD" ? expense : income;
}

DocumentWindowDeclaration Declaration(const QString &code)
{
    const bool income = code == u"SRD";
    const QString item = income ? QStringLiteral("收入项目|") : QStringLiteral("支出项目|");
    DocumentWindowDeclaration d;
    d.kind = Kind(code);
    d.objectName = income ? QStringLiteral("TFormJS_SRD") : QStringLiteral("TFormJS_ZCD");
    d.lineKind = LineKind::Stock;
    using F = GridFooterCell;
    d.columns = {
        {QStringLiteral("XH"), QStringLiteral("序号"), 40},
        {QStringLiteral("KMBM"), item + QStringLiteral("编码"), 90, true},
        {QStringLiteral("KMQC"), item + QStringLiteral("名称"), 220},
        {QStringLiteral("JE"), QStringLiteral("金额"), 100, true, false, F::Sum},
        {QStringLiteral("BZ"), QStringLiteral("备注"), 200, true},
    };
    d.headerFields = {{QStringLiteral("DWBM"), QStringLiteral("往来单位："), {}, DocumentAction::FocusPartner},
                      {QStringLiteral("DWMC"), QStringLiteral("名称："), {}, DocumentAction::None, true}};
    d.headerFields += SettlementDepartmentPersonFields();
    d.headerFields += SettlementMethodFields();
    // ZJE is filled from the lines by the base class's totals; XJS is the part paid now, and an
    // edit of it makes headerEdited work out the open rest.
    d.headerFields += QList<DocumentHeaderField>{
        {QStringLiteral("ZJE"), income ? QStringLiteral("应收金额：") : QStringLiteral("应付金额："), {},
         DocumentAction::None, true},
        {QStringLiteral("XJS"), income ? QStringLiteral("本次现收：") : QStringLiteral("本次现付："),
         income ? QStringLiteral("DBEdit_XS") : QStringLiteral("DBEdit_XF"),
         income ? DocumentAction::FocusReceivedNow : DocumentAction::FocusPaidNow},
        {QStringLiteral("ZDR"), QStringLiteral("制单人："), {}, DocumentAction::None, true},
        {QStringLiteral("SHR"), QStringLiteral("审核人："), {}, DocumentAction::None, true},
    };
    d.settlementHistory = true;
    d.voucherView = true;
    d.hotKeyActions = {101, 421, 701, 702, 102, 111, 121, 161, 341, 352, 361, 401, 501, 502, 801, income ? 321 : 322};
    d.columnSettings = false;
    d.printAmountColumn = QStringLiteral("ZJE");
    d.lineFocusColumn = QStringLiteral("KMBM");
    d.footerTextColumn = QStringLiteral("KMBM");
    d.footerText = QStringLiteral("合  计");
    return d;
}

MoneyWindowTerms Terms(const QString &code)
{
    MoneyWindowTerms t;
    t.totals = MoneyWindowTerms::Totals::IncomeExpense;
    // The code is captured by value because the function is stored in the window's terms and
    // outlives this parameter.
    t.accounts = [code](Connection &db) { return AccountList(db, AccountStartsByCategory(db, ItemCategories(code))); };
    // Naming the column makes lineValueAccepted refuse a KMBM that is not in the account list.
    t.lineAccountColumn = QStringLiteral("KMBM");
    t.partnerKind = code == u"SRD" ? QStringLiteral("KH") : QStringLiteral("GHS");
    return t;
}

} // namespace

TFormJS_SRD::TFormJS_SRD(QWidget *parent) : TFormJS_SRD(QStringLiteral("SRD"), parent) {}

TFormJS_SRD::TFormJS_SRD(const QString &kind, QWidget *parent)
    : MoneyDocumentWindow(Declaration(kind), Terms(kind), parent)
{
}

TFormJS_ZCD::TFormJS_ZCD(QWidget *parent) : TFormJS_SRD(QStringLiteral("ZCD"), parent) {}

} // namespace meddesk
