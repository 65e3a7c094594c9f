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

// Keeps at most `bytes` bytes of the GBK code page, never half a character.
QString CutToGbkBytes(const QString &text, int bytes);

} // namespace meddesk
