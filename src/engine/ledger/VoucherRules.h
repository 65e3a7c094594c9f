#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace meddesk {

class Catalogue;
class Connection;

// The posting rules of the voucher generation: one declaration per document kind, read by the one
// generator of VoucherGeneration.h. A rule names its header table by its code, its voucher word,
// the time of day its date bound takes, an extra fixed condition, and its legs in writing order.

// The twenty-one standard accounts, in the order they are looked up.
enum class StandardAccount : int {
    Receivable,          // 应收账款
    Payable,             // 应付账款
    AdvanceReceived,     // 预收账款
    AdvancePaid,         // 预付账款
    OtherPayable,        // 其它应付款
    AssemblyFee,         // 组装费用
    MainRevenue,         // 主营业务收入
    GoodsSalesRevenue,   // 商品销售收入
    TransferRevenue,     // 商品调拨收入
    CostOfSales,         // 主营业务成本
    Stock,               // 库存商品
    PendingLoss,         // 待处理财产损溢
    PendingCurrentLoss,  // 待处理流动资产损溢
    TaxPayable,          // 应交税金
    Vat,                 // 增值税
    InputTax,            // 进项税额
    OutputTax,           // 销项税额
    FinanceExpense,      // 财务费用
    CashDiscount,        // 现金折扣
    RawMaterials,        // 原材料
    ProductionCost,      // 生产成本
};
inline constexpr int kStandardAccountCount = 21;

QString StandardAccountName(StandardAccount account);

// The codes of the standard accounts, looked up by name once (AccountCodeByName); an unmapped
// account has an empty code.
struct StandardAccounts {
    std::array<QString, kStandardAccountCount> codes;
    const QString &code(StandardAccount a) const { return codes[static_cast<size_t>(a)]; }
    static StandardAccounts lookUp(Connection &db);
};

enum class LegSide {
    Debit,
    Credit,
    BySign, // a debit of the amount above 0, else a credit of its negation
    BySignReversed, // a credit of the amount above 0, else a debit of its negation
};

enum class LegForm {
    Standard,          // a one- or two-level standard account
    Partner,           // the partner sub-account of a standard account (DWBM, DWMC)
    Stock,             // the department sub-account of 库存商品
    Tax,               // 应交税金 / 增值税 / the third level, two levels when the third is unmapped
    Settlement,        // one line per row of <code>_JS with JSJE not 0, accounts copied
    HeaderAccount,     // the header's own account columns (after a prefix), copied
    LineAccounts,      // one line per row of <code>_MX, its accounts copied, every row
    LineDepartmentStock, // one stock line per department of <code>_MX, the sum of its JE
};

// One leg of a rule: a line, or a group of lines over a line table.
struct VoucherLeg {
    int voucher = 1; // 2: the cost voucher "-2"
    LegSide side = LegSide::Debit;
    LegForm form = LegForm::Standard;
    StandardAccount first = StandardAccount::Receivable;
    StandardAccount second = StandardAccount::Receivable;
    int levels = 1;                  // Standard: one or two levels
    const char *fullName = nullptr;  // Standard: the printed name when not the levels joined by " - "
    const char *amount = "";         // header column (line column of the line legs)
    const char *minus = nullptr;     // header column subtracted from the amount
    bool whenNotZero = false;        // left out when the amount is 0
    const char *readWhenNotZero = nullptr; // line groups: read only when this header column is not 0
    const char *ifColumn = nullptr;  // the leg is written only when the header column ...
    const char *ifValue = nullptr;   // ... equals this text (or differs from it, ifEquals false)
    bool ifEquals = true;
    const char *deptCode = "BMBM";   // Stock: the department's code and name columns of the header
    const char *deptName = "BMMC";
    const char *lineDept = "BMBM";   // the header column of the line's BMBM
    const char *prefix = "";         // HeaderAccount: "ZR_", "ZC_" or none
    int xh = 0;                      // a fixed line number; 0: the next one

    VoucherLeg dr(const char *column, const char *subtracted = nullptr) const;
    VoucherLeg cr(const char *column, const char *subtracted = nullptr) const;
    VoucherLeg signedDr(const char *column) const;
    VoucherLeg signedCr(const char *column) const;
    VoucherLeg nonZero() const;
    VoucherLeg readWhen(const char *column) const;
    VoucherLeg when(const char *column, const char *value) const;
    VoucherLeg unless(const char *column, const char *value) const;
    VoucherLeg cost() const;
    VoucherLeg fixed(int number) const;
    VoucherLeg department(const char *code, const char *name) const;
    VoucherLeg lineDepartment(const char *column) const;
};

struct VoucherRule {
    const char *code;              // GG_PZ.ShortName, compared exactly
    const char *word;              // PZZ
    bool dayEnd = false;           // the bound is the generation date at 23:59:59, else 00:00:00
    const char *condition = nullptr; // a fixed further condition on the header: "<column> <op> <literal>"
    bool pair = false;             // "-1" revenue and "-2" cost vouchers
    const char *costColumn = nullptr; // the "-2" voucher is written when this column is not 0
    QList<VoucherLeg> legs;

    QString headerTable() const;
    QString settlementTable() const;
    QString linesTable() const;
    bool reads(LegForm form) const;
    // The header columns the rule reads, and the columns of its line table for the leg form
    // (settlement rows or lines); only these names reach SQL.
    QStringList headerColumns() const;
    QStringList lineColumns(LegForm form) const;
};

// The dispatch table, in the order of the kind list.
const QList<VoucherRule> &VoucherRules();
// The rule of a kind code (exact comparison), null for a code without one.
const VoucherRule *FindVoucherRule(const QString &code);
// What is wrong with the rules against a catalogue: missing tables or columns.
QStringList CheckVoucherRules(const Catalogue &catalogue);

} // namespace meddesk
