#pragma once

#include "reports/ReportDefinition.h"

namespace meddesk {

// The pieces report declarations are made of.
ReportColumn TextColumn(const char *field, const char *caption, int size, int width);
ReportColumn FigureColumn(const char *field, const char *caption, int width = 10, bool cost = false);
ReportColumn IntegerColumn(const char *field, const char *caption, bool hidden = false);
// The device columns of the detail reports: SPBM "器械编码" (text 30) to JLDW "单位" (text 10),
// the five texts between them of `textSize`.
QList<ReportColumn> GoodsColumns(int textSize);
// Their select list "S.BM,S.MC,S.XHGG,S.CLMC,S.SCCJ,S.ZCZH,S.JLDW" and target fields.
QString GoodsSelect();
QStringList GoodsTargets();
QStringList Targets(std::initializer_list<const char *> fields);
ReportGrouping Grouping(const char *item, const char *codeExpr, const char *nameExpr,
                        GroupingReads reads = GroupingReads::Document);
// "日期" and "年月" on the header date; "年月" presets the period "上旬".
ReportGrouping DayGrouping();
ReportGrouping MonthGrouping();
// The columns a net figure is worked out from: `field` = plus − minus.
ReportComputed Difference(const char *field, const char *plus, const char *minus);
ReportComputed Sum(const char *field, const char *a, const char *b);
ReportComputed MarginRate(const char *field, const char *margin, const char *amount);
// The file kind's forms of a summary over the audited documents of `kind` ("XSD") and their lines,
// `sums` the line columns it adds up (its figures, in order after the grouping's code and name):
// `fileSql` by document, `fileDeviceSql` by device. The header joins `partnerTable` (",BM_WLDW W")
// by `partnerJoin` (" and Z.DWBM=W.BM"), as in the source's own statement.
void SetFileSummaryForms(ReportSource &source, const QString &kind, const QString &partnerTable, const QString &partnerJoin,
                         const QStringList &sums);

} // namespace meddesk
