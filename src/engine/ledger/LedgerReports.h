#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"
#include "reports/ReportDefinition.h"

namespace meddesk {

// The trial balance "科目试算平衡表" (TFormZW_KMSSPHB, menu item ZW_KMSSPHB, print format ZW202) on
// the report frame: its run is TrialBalanceRows of the window's range.
const ReportDefinition &TrialBalanceReport();
// The profit statement "利润表" (TFormZW_LRB, ZW_LRB, print format ZW301): ProfitStatementRows of
// the window's range over the definition GG_LRB.
const ReportDefinition &ProfitStatementReport();
// The general ledger "总账" (TFormZW_ZZ, ZW_ZZ, ZW101) and the detail ledger "明细账" (TFormZW_MXZ,
// ZW_MXZ, ZW102): LedgerRows of the request's account and auxiliary item, in their own order
// (the hidden key XH); the detail ledger's rows open their source document.
const ReportDefinition &GeneralLedgerReport();
const ReportDefinition &DetailLedgerReport();
// The account balance table "科目余额表" (TFormZW_KMYEB, ZW_KMYEB, ZW201): BalanceTableRows.
const ReportDefinition &BalanceTableReport();
// The balance sheet "资产负债表" (TFormZW_ZCFZB, ZW_ZCFZB, ZW302) as of one date: BalanceSheetRows
// over the definition GG_ZCFZB.
const ReportDefinition &BalanceSheetReport();
// The voucher query "凭证查询" (TFormZW_JzpzQuery, ZW_PZCX): the vouchers of the range, of one
// word and audit state when chosen, by RQ and ID, fetched page by page; a row opens its source.
const ReportDefinition &VoucherQueryReport();

// One voucher as its print reads it: the header and its lines by XH (through VoucherPrintRows)
// and the total of the debits.
struct VoucherPrint {
    RowSet header;
    RowSet lines;
    Decimal total;
};
VoucherPrint ReadVoucherForPrint(Connection &db, const QString &id);

} // namespace meddesk
