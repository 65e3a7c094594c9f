#pragma once

#include "reports/ReportDefinition.h"

namespace meddesk {

// One kind of document that carries settlement lines (`<KIND>_ZB` with `<KIND>_JS`): a receipt
// or a payment, its caption, its summary column and its order within a date in the analysis.
struct MoneySource {
    const char *kind;       // "XSD"
    bool receipt;
    const char *caption;    // "销售出库单"
    const char *column;     // "SK_XSD"
    int sort;               // the analysis' order of the kind within a date
};
// The eleven kinds in the order the reports read them: five receipts, then six payments.
const QList<MoneySource> &MoneySources();

// The receipts and payments reports: the summary by grouping TFormJS101, the summary by
// settlement method TFormJS102 and the list per document TFormJS107.
QList<ReportDefinition> SettlementReports();

// The unsettled documents TFormJS108 of one partner account (its grouping: 0 receivables,
// 1 payables, 2 advance receipts, 3 prepayments) up to the cut-off date `request.to`, from the
// working year's opening rule: the opening lines standing for their documents, then the
// documents; the total row "合  计" without a date first.
void FillUnsettledDocuments(const ReportEnv &env, const ReportRequest &request, ResultTable &table);

// Keeps at most `bytes` bytes of the GBK code page, never half a character.
QString CutToGbkBytes(const QString &text, int bytes);

} // namespace meddesk
