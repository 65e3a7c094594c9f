/*
 * Holds the posting rules as data: a table says which accounts a document kind debits and credits,
 * from which columns, and small builder functions let a rule read like a voucher. The table is
 * built once and shared by reference, so rules are found by kind code and never copied or changed.
 * From the same legs the code derives the column lists for a kind's header, settlement and lines
 * tables, and a check compares those lists with the catalogue. A new leg is thus covered by the
 * check without a second list to maintain.
 */
#include "ledger/VoucherRules.h"

#include "services/ListRoutines.h"
#include "sql/Catalogue.h"

namespace meddesk {

namespace {

// Indexed by the numeric value of StandardAccount, so the order here must match the enum exactly.
// Swapping two names would still compile but would send postings to the wrong account. An enum
// value added without a name here leaves a null pointer at the end.
const char16_t *const kStandardNames[kStandardAccountCount] = {
    u"应收账款",     u"应付账款", u"预收账款",     u"预付账款",           u"其它应付款", u"组装费用",
    u"主营业务收入", u"商品销售收入", u"商品调拨收入", u"主营业务成本",   u"库存商品",   u"待处理财产损溢",
    u"待处理流动资产损溢", u"应交税金", u"增值税",  u"进项税额",           u"销项税额",   u"财务费用",
    u"现金折扣",     u"原材料",   u"生产成本",
};

using SA = StandardAccount;

// The account defaults are mere fillers. A settlement or line-accounts leg still carries
// Receivable in both fields, so first and second mean something only together with form.
VoucherLeg leg(LegForm f, SA first = SA::Receivable, SA second = SA::Receivable, int levels = 1,
                const char *fullName = nullptr)
{
    VoucherLeg l;
    l.form = f;
    l.first = first;
    l.second = second;
    l.levels = levels;
    l.fullName = fullName;
    return l;
}

VoucherLeg partner(SA account) { return leg(LegForm::Partner, account); }
VoucherLeg stock() { return leg(LegForm::Stock, SA::Stock); }
// Levels stays at 1 for the tax legs although two accounts are named; it is the Tax form, not the
// level count, that marks them as different from a standard two-level leg.
VoucherLeg inputTax() { return leg(LegForm::Tax, SA::TaxPayable, SA::InputTax); }
VoucherLeg outputTax() { return leg(LegForm::Tax, SA::TaxPayable, SA::OutputTax); }
VoucherLeg one(SA account) { return leg(LegForm::Standard, account); }
VoucherLeg two(SA first, SA second, const char *fullName = nullptr)
{
    return leg(LegForm::Standard, first, second, 2, fullName);
}
VoucherLeg cashDiscount() { return two(SA::FinanceExpense, SA::CashDiscount); }
VoucherLeg salesRevenue() { return two(SA::MainRevenue, SA::GoodsSalesRevenue); }
VoucherLeg transferRevenue() { return two(SA::MainRevenue, SA::TransferRevenue); }
VoucherLeg costOfSales() { return one(SA::CostOfSales); }
VoucherLeg lossGain() { return two(SA::PendingLoss, SA::PendingCurrentLoss); }
// The one leg that passes its own full account name; for the others fullName stays null.
VoucherLeg assemblyFee() { return two(SA::OtherPayable, SA::AssemblyFee, "其它应付款－组装费用"); }
VoucherLeg settlement() { return leg(LegForm::Settlement); }
// The prefix is put before the account column names of the header: "ZR_" leads to ZR_KMBM, while
// the empty prefix used by TXD leads to plain KMBM.
VoucherLeg headerAccount(const char *prefix)
{
    VoucherLeg l = leg(LegForm::HeaderAccount);
    l.prefix = prefix;
    return l;
}
VoucherLeg lineAccounts() { return leg(LegForm::LineAccounts); }
VoucherLeg departmentStockLines() { return leg(LegForm::LineDepartmentStock, SA::Stock); }

// The dispatch table: each kind's voucher word, bound, condition and legs in writing order.
QList<VoucherRule> buildRules()
{
    // Used as a pair, YJS less XJS is the part left open on the partner's account, and the
    // settlement rows carry the rest. For an XSD with ZJE 100, ZSE 17, YJS 117, XJS 50 and no
    // discount, the partner is debited 67 and settlement rows totalling 50 complete the 117
    // credited to revenue and tax.
    const char *due = "YJS";
    const char *paid = "XJS";
    // The legs of one voucher must balance by column. DBD does so when ZJE equals ZCB plus ZCE:
    // 120 debited to the receiving department, 100 and 20 credited. Cost legs form a second
    // voucher that balances alone, ZCB against ZCB. In SKD and FKD, BJ "T" selects a single ZJE
    // leg to an advance account, any other value the YSE and YFE legs. HXD repeats the numbers 1
    // and 2 because its LX cases exclude each other; a new case needs its own debit and credit
    // pair.
    return {
        {"DHD", "收", false, nullptr, false, nullptr,
         {partner(SA::AdvancePaid).dr("YJS"), settlement().cr("JSJE")}},
        {"RKD", "记帐", false, nullptr, false, nullptr,
         {stock().dr("ZJE").nonZero(), inputTax().dr("ZSE").nonZero(), partner(SA::Payable).cr(due, paid).nonZero(),
          settlement().cr("JSJE").readWhen(paid), cashDiscount().cr("TJE").nonZero()}},
        {"THD", "记帐", false, nullptr, false, nullptr,
         {partner(SA::Receivable).dr(due, paid).nonZero(), settlement().dr("JSJE").readWhen(paid),
          cashDiscount().dr("TJE").nonZero(), stock().cr("ZJE").nonZero(), inputTax().cr("ZSE").nonZero()}},
        {"XDD", "收", false, nullptr, false, nullptr,
         {settlement().dr("JSJE"), partner(SA::AdvanceReceived).cr("YJS")}},
        {"XSD", "记帐", true, nullptr, true, "ZCB",
         {partner(SA::Receivable).dr(due, paid).nonZero(), settlement().dr("JSJE").readWhen(paid),
          cashDiscount().dr("TJE").nonZero(), salesRevenue().cr("ZJE").nonZero(), outputTax().cr("ZSE").nonZero(),
          costOfSales().dr("ZCB").cost(), stock().cr("ZCB").cost()}},
        {"XTD", "记帐", true, nullptr, true, "ZCB",
         {salesRevenue().dr("ZJE").nonZero(), outputTax().dr("ZSE").nonZero(),
          partner(SA::Payable).cr(due, paid).nonZero(), settlement().cr("JSJE").readWhen(paid),
          cashDiscount().cr("TJE").nonZero(), stock().dr("ZCB").cost(), costOfSales().cr("ZCB").cost()}},
        {"WXD", "记帐", true, nullptr, true, "ZCB",
         {partner(SA::Receivable).dr(due, paid).nonZero(), settlement().dr("JSJE").readWhen(paid),
          cashDiscount().dr("TJE").nonZero(), salesRevenue().cr("ZJE").nonZero(), costOfSales().dr("ZCB").cost(),
          stock().cr("ZCB").cost()}},
        {"DBD", "记帐", false, "QR = 'T'", false, nullptr,
         {stock().department("DRBMBM", "DRBMMC").lineDepartment("DRBMBM").dr("ZJE").nonZero(),
          stock().department("DCBMBM", "DCBMMC").lineDepartment("DCBMBM").cr("ZCB").nonZero(),
          transferRevenue().lineDepartment("DCBMBM").cr("ZCE").nonZero()}},
        {"BSD", "记帐", false, nullptr, false, nullptr, {lossGain().dr("ZJE").fixed(1), stock().cr("ZJE").fixed(2)}},
        {"BYD", "记帐", false, nullptr, false, nullptr, {stock().dr("ZJE").fixed(1), lossGain().cr("ZJE").fixed(2)}},
        {"LLD", "记帐", false, nullptr, false, nullptr,
         {one(SA::ProductionCost).dr("ZJE").fixed(1), one(SA::RawMaterials).cr("ZJE").fixed(2)}},
        {"PDD", "记帐", false, nullptr, false, nullptr,
         {stock().signedDr("ZJE").fixed(1), lossGain().signedCr("ZJE").fixed(2)}},
        {"TZD", "记帐", false, nullptr, false, nullptr, {costOfSales().dr("ZJE").fixed(1), stock().cr("ZJE").fixed(2)}},
        // The stock debit is written first under the number 2.
        {"ASS", "记帐", false, nullptr, false, nullptr, {stock().dr("FY").fixed(2), assemblyFee().cr("FY").fixed(1)}},
        {"SKD", "收", false, nullptr, false, nullptr,
         {settlement().dr("JSJE"), cashDiscount().dr("TJE").nonZero(),
          partner(SA::AdvanceReceived).cr("ZJE").when("BJ", "T"),
          partner(SA::Receivable).cr("YSE").nonZero().unless("BJ", "T"),
          partner(SA::AdvancePaid).cr("YFE").nonZero().unless("BJ", "T")}},
        {"FKD", "付", false, nullptr, false, nullptr,
         {partner(SA::AdvancePaid).dr("ZJE").when("BJ", "T"), partner(SA::Payable).dr("YFE").nonZero().unless("BJ", "T"),
          partner(SA::AdvanceReceived).dr("YSE").nonZero().unless("BJ", "T"), settlement().cr("JSJE"),
          cashDiscount().cr("TJE").nonZero()}},
        {"HXD", "转", false, "LX < '3'", false, nullptr,
         {partner(SA::AdvanceReceived).dr("ZJE").when("LX", "0").fixed(1),
          partner(SA::Receivable).cr("ZJE").when("LX", "0").fixed(2),
          partner(SA::AdvancePaid).cr("ZJE").when("LX", "1").fixed(1),
          partner(SA::Payable).dr("ZJE").when("LX", "1").fixed(2),
          partner(SA::Receivable).cr("ZJE").when("LX", "2").fixed(1),
          partner(SA::Payable).dr("ZJE").when("LX", "2").fixed(2)}},
        {"CZD", "收", false, nullptr, false, nullptr,
         {settlement().dr("JSJE"), cashDiscount().dr("ZS").nonZero(), partner(SA::AdvanceReceived).cr("HJ")}},
        {"SRD", "收", false, nullptr, false, nullptr,
         {partner(SA::Receivable).dr("ZJE", paid).nonZero(), settlement().dr("JSJE").readWhen(paid),
          lineAccounts().cr("JE")}},
        {"ZCD", "付", false, nullptr, false, nullptr,
         {lineAccounts().dr("JE"), partner(SA::Payable).cr("ZJE", paid).nonZero(),
          settlement().cr("JSJE").readWhen(paid)}},
        {"ZZD", "转", false, nullptr, false, nullptr,
         {headerAccount("ZR_").dr("JE").fixed(1), headerAccount("ZC_").cr("JE").fixed(2)}},
        {"FSD", "付", false, nullptr, false, nullptr, {lineAccounts().dr("DTX"), settlement().cr("JSJE")}},
        {"TXD", "记帐", false, nullptr, false, nullptr, {headerAccount("").dr("ZJE"), lineAccounts().cr("XTX")}},
        {"GBD", "收", false, nullptr, false, nullptr,
         {partner(SA::Receivable).dr("ZJE", paid).nonZero(), settlement().dr("JSJE").readWhen(paid),
          departmentStockLines().cr("JE")}},
        {"GFD", "收", false, nullptr, false, nullptr,
         {partner(SA::Receivable).dr("ZJE", paid).nonZero(), settlement().dr("JSJE").readWhen(paid),
          salesRevenue().cr("ZJE")}},
        {"KBD", "付", false, nullptr, false, nullptr,
         {salesRevenue().dr("ZJE"), partner(SA::Receivable).cr("ZJE", paid).nonZero(),
          settlement().cr("JSJE").readWhen(paid)}},
        {"KFD", "付", false, nullptr, false, nullptr,
         {salesRevenue().dr("ZJE"), partner(SA::Receivable).cr("ZJE", paid).nonZero(),
          settlement().cr("JSJE").readWhen(paid)}},
    };
}

// Collects problems instead of stopping at the first, so one pass reports every gap of a kind.
void need(QStringList &problems, const Catalogue &catalogue, const VoucherRule &rule, const QString &table,
          const QStringList &columns)
{
    const TableDef *t = catalogue.table(table);
    if (!t) {
        // A missing table gives a single message and ends here, since there is no definition left
        // to look columns up in.
        problems << QStringLiteral("%1: 缺少数据表 %2").arg(QLatin1String(rule.code), table);
        return;
    }
    for (const QString &c : columns)
        if (!c.isEmpty() && !t->column(c))
            problems << QStringLiteral("%1: %2 缺少字段 %3").arg(QLatin1String(rule.code), table, c);
}

// Null becomes an empty string, which addOnce and need both skip. That lets the optional fields of
// a leg go into the column lists without a null test at each place.
QString text(const char *c) { return c ? QString::fromLatin1(c) : QString(); }

} // namespace

QString StandardAccountName(StandardAccount account)
{
    return QString::fromUtf16(kStandardNames[static_cast<int>(account)]);
}

// Asks the database once per standard account and stores each code at its enum position, the same
// index kStandardNames uses.
StandardAccounts StandardAccounts::lookUp(Connection &db)
{
    StandardAccounts out;
    for (int i = 0; i < kStandardAccountCount; ++i)
        out.codes[static_cast<size_t>(i)] = AccountCodeByName(db, QString::fromUtf16(kStandardNames[i]));
    return out;
}

// Like the other modifiers, this works on a copy and returns it, which is what allows chaining
// from a temporary. It overwrites side, amount and minus together, so a later dr or cr in a chain
// replaces an earlier one; without a second argument minus goes back to null.
VoucherLeg VoucherLeg::dr(const char *column, const char *subtracted) const
{
    VoucherLeg l = *this;
    l.side = LegSide::Debit;
    l.amount = column;
    l.minus = subtracted;
    return l;
}

VoucherLeg VoucherLeg::cr(const char *column, const char *subtracted) const
{
    // Reuses dr for the amounts and then corrects the side, so the order of these two lines
    // matters.
    VoucherLeg l = dr(column, subtracted);
    l.side = LegSide::Credit;
    return l;
}

// Leaves the side to the sign of the amount. PDD pairs it with signedCr on the same ZJE column,
// and the two opposite modes keep its stock and loss legs facing each other whichever sign the
// difference has.
VoucherLeg VoucherLeg::signedDr(const char *column) const
{
    VoucherLeg l = dr(column);
    l.side = LegSide::BySign;
    return l;
}

VoucherLeg VoucherLeg::signedCr(const char *column) const
{
    VoucherLeg l = dr(column);
    l.side = LegSide::BySignReversed;
    return l;
}

VoucherLeg VoucherLeg::nonZero() const
{
    VoucherLeg l = *this;
    l.whenNotZero = true;
    return l;
}

// The column named here belongs to the header, not to the settlement table whose rows it governs;
// headerColumns lists it for that reason.
VoucherLeg VoucherLeg::readWhen(const char *column) const
{
    VoucherLeg l = *this;
    l.readWhenNotZero = column;
    return l;
}

// A leg holds one condition: a second when or unless in the chain replaces the first.
VoucherLeg VoucherLeg::when(const char *column, const char *value) const
{
    VoucherLeg l = *this;
    l.ifColumn = column;
    l.ifValue = value;
    l.ifEquals = true;
    return l;
}

VoucherLeg VoucherLeg::unless(const char *column, const char *value) const
{
    // Takes column and value from when, which sets ifEquals to true, so the flag has to be turned
    // round afterwards.
    VoucherLeg l = when(column, value);
    l.ifEquals = false;
    return l;
}

// Moves the leg to the kind's second voucher, away from the revenue legs.
VoucherLeg VoucherLeg::cost() const
{
    VoucherLeg l = *this;
    l.voucher = 2;
    return l;
}

VoucherLeg VoucherLeg::fixed(int number) const
{
    VoucherLeg l = *this;
    l.xh = number;
    return l;
}

VoucherLeg VoucherLeg::department(const char *code, const char *name) const
{
    VoucherLeg l = *this;
    l.deptCode = code;
    l.deptName = name;
    return l;
}

// Despite its name the column is looked up in the header table, as with DRBMBM and DCBMBM of DBD.
VoucherLeg VoucherLeg::lineDepartment(const char *column) const
{
    VoucherLeg l = *this;
    l.lineDept = column;
    return l;
}

// The three table names follow from the kind code alone: RKD gives RKD_ZB, RKD_JS and RKD_MX.
QString VoucherRule::headerTable() const { return QString::fromLatin1(code) + QStringLiteral("_ZB"); }
QString VoucherRule::settlementTable() const { return QString::fromLatin1(code) + QStringLiteral("_JS"); }
QString VoucherRule::linesTable() const { return QString::fromLatin1(code) + QStringLiteral("_MX"); }

bool VoucherRule::reads(LegForm f) const
{
    for (const VoucherLeg &l : legs)
        if (l.form == f)
            return true;
    return false;
}

// Built on the first call and kept until the program ends, so references to it and the pointers
// from FindVoucherRule stay valid. The text fields point at string literals and need no owner.
const QList<VoucherRule> &VoucherRules()
{
    static const QList<VoucherRule> rules = buildRules();
    return rules;
}

// Matches the code exactly, including case, and returns null for a kind without a rule, which
// callers must test.
const VoucherRule *FindVoucherRule(const QString &code)
{
    for (const VoucherRule &r : VoucherRules())
        if (code == QLatin1String(r.code))
            return &r;
    return nullptr;
}

namespace {

const QStringList kAccountColumns{QStringLiteral("KM1BM"), QStringLiteral("KM2BM"), QStringLiteral("KM3BM"),
                                  QStringLiteral("KMBM"), QStringLiteral("KMQC")};

// Keeps the first occurrence, so the column order is stable and a column shared by several legs
// appears once.
void addOnce(QStringList &list, const QString &column)
{
    if (!column.isEmpty() && !list.contains(column))
        list << column;
}

} // namespace

// For GFD the result is ID, RQ, PZH, SH, ZY, BMBM, XJS, ZJE, DWBM, DWMC: XJS comes from the
// partner leg's minus, and the later uses of XJS and ZJE add nothing.
QStringList VoucherRule::headerColumns() const
{
    QStringList header;
    for (const char *c : {"ID", "RQ", "PZH", "SH", "ZY", "BMBM"})
        addOnce(header, text(c));
    // Takes the text before the first space as the column, so "QR = 'T'" yields QR. A condition
    // must therefore start with a single column name followed by a space; a second column in it
    // would go unchecked.
    addOnce(header, text(condition).section(u' ', 0, 0));
    addOnce(header, text(costColumn));
    for (const VoucherLeg &l : legs) {
        // These fields name header columns whatever the form of the leg, so they are gathered
        // before the switch.
        for (const char *c : {l.minus, l.readWhenNotZero, l.ifColumn, l.lineDept})
            addOnce(header, text(c));
        switch (l.form) {
        case LegForm::HeaderAccount:
            addOnce(header, text(l.amount));
            for (const QString &a : kAccountColumns)
                addOnce(header, QString::fromLatin1(l.prefix) + a);
            break;
        case LegForm::Partner:
            for (const char *c : {l.amount, "DWBM", "DWMC"})
                addOnce(header, text(c));
            break;
        case LegForm::Stock:
            for (const char *c : {l.amount, l.deptCode, l.deptName})
                addOnce(header, text(c));
            break;
        // The amounts of these forms come from the settlement or lines table and are listed by
        // lineColumns; adding them here would demand them of the header too.
        case LegForm::Settlement:
        case LegForm::LineAccounts:
        case LegForm::LineDepartmentStock:
            break;
        // Standard and tax legs find their accounts without the document, so the amount is all
        // they need from it.
        default:
            addOnce(header, text(l.amount));
        }
    }
    return header;
}

// Restricted to one form because settlement and lines are different tables. ID and XH are returned
// even if no leg has the form, so callers ask reads first.
QStringList VoucherRule::lineColumns(LegForm form) const
{
    QStringList out{QStringLiteral("ID"), QStringLiteral("XH")};
    for (const VoucherLeg &l : legs) {
        if (l.form != form)
            continue;
        addOnce(out, text(l.amount));
        // Department stock lines name a department instead of an account: for GBD the list is ID,
        // XH, JE, BMBM, BMMC.
        if (form == LegForm::LineDepartmentStock) {
            addOnce(out, QStringLiteral("BMBM"));
            addOnce(out, QStringLiteral("BMMC"));
        } else {
            for (const QString &a : kAccountColumns)
                addOnce(out, a);
        }
    }
    return out;
}

// An empty result means that every table and column the rules derive is in the catalogue. It
// compares names only, not column types.
QStringList CheckVoucherRules(const Catalogue &catalogue)
{
    QStringList problems;
    for (const VoucherRule &r : VoucherRules()) {
        need(problems, catalogue, r, r.headerTable(), r.headerColumns());
        // A kind without settlement legs, such as BSD, may lack the _JS table altogether, so the
        // table is demanded only where a leg reads it.
        if (r.reads(LegForm::Settlement))
            need(problems, catalogue, r, r.settlementTable(), r.lineColumns(LegForm::Settlement));
        // Both forms read the same _MX table but need different columns, hence a separate check
        // for each.
        for (LegForm f : {LegForm::LineAccounts, LegForm::LineDepartmentStock})
            if (r.reads(f))
                need(problems, catalogue, r, r.linesTable(), r.lineColumns(f));
    }
    return problems;
}

} // namespace meddesk
