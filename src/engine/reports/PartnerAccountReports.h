#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"
#include "reports/ReportDefinition.h"

#include <QDate>
#include <QString>

namespace meddesk {

class Connection;
class ResultTable;
struct ReportEnv;
struct ReportRequest;

// The partner-account reports on the report frame: the running account TFormJS106.
QList<ReportDefinition> PartnerAccountReports();

// The running account of one partner (`request.partner`) or of all, from `request.from` to
// `request.to`: every audited document touching a partner account one row with its increase and
// decrease per account, the running balance per account and its unsettled amount; what lies
// before the from date summed into "期初发生额及余额", then "本期发生额" and
// "累计发生额及余额" dated by the computer. With an audited opening document in the to date's
// year the range starts on 1 January of that year and may not cross years
// (ServiceError "日期范围不能跨年度！"); without one all history counts.
void FillPartnerAnalysis(const ReportEnv &env, const ReportRequest &request, ResultTable &table);
// The net balance of a run: receivables − payables − advance receipts + prepayments of its
// "累计发生额及余额" row (0 without one).
Decimal PartnerAnalysisBalance(const RowSet &rows);

// The four open-item windows of one partner.
enum class OpenItemsAccount { Receivables = 0, Payables = 1, AdvanceReceipts = 2, Prepayments = 3 };
// "应收账款分析", "应付账款分析", "预收账款分析", "预付账款分析".
QString OpenItemsCaption(OpenItemsAccount account);
// The open items of a partner account from the working year's opening rule with no upper bound:
// its opening lines, then the window's documents still unsettled; for advance receipts the
// partner's stored-value consumption (sales outbound lines of payment kind 2, returns negative)
// with the balance JYE = WJS + CZE − XFE. The total row "合  计" without a date comes first.
// Columns SORT, RQ ("yyyy-mm-dd"), LX, ID, YJS, EJS, WJS, CZE, XFE, JYE, JBRMC, BZ.
RowSet LoadOpenItems(Connection &db, OpenItemsAccount account, const QString &partner, const QDate &workingDate);

// The partner balance list TFormJS103: one page of BM_WLDW in code order.
struct PartnerBalanceRequest {
    int kind = 0;             // 0 全部, 1 供货商, 2 客户
    int direction = 0;        // 0 全部, 1 我欠对方, 2 对方欠我, 3 互不欠款
    QString filterItem;       // the search field ("全部", "编码", ...)
    QString filterText;
    int pageSize = 0;         // 0: every match
    int page = 1;
    bool totalsOverAll = false;   // the footers over every match, else over the page's rows
};
struct PartnerBalancePage {
    RowSet rows;              // BM, MC, DZ, DH, SJ, YUSYE, YUFYE, YINSYE, YINFYE, HJYE, XYTS, XYJE, WLYE
    int recordCount = 0;
    int pageCount = 0;
    // The footer texts under YUSYE, YUFYE, YINSYE, YINFYE and HJYE (empty for a zero sum).
    QStringList footers;
};
// The page; `recordCount` and `pageCount` start from the previous page's, which a list without
// paging keeps.
PartnerBalancePage LoadPartnerBalancePage(Connection &db, const PartnerBalanceRequest &request, int recordCount = 0,
                                          int pageCount = 0);
// The balance column HJYE of a net balance under a debt direction: under 全部 a negative one in
// brackets; 我欠对方 negated; 对方欠我 as it is; 互不欠款 empty; two places, empty for zero.
QString PartnerBalanceText(const Decimal &net, int direction);

} // namespace meddesk
