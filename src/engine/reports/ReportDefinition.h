#pragma once

#include "services/PagedList.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace meddesk {

class Catalogue;
class ResultTable;
struct ReportEnv;
struct ReportRequest;

// How a report window starts its two dates.
enum class ReportDates { WorkingDay, MonthStart, YearStart, OneDate, None };

// How the run compares the header date: a bare date ("yyyy-mm-dd 00:00:00" both ends, so a
// document timed later on the to date stays out) or whole days (" 00:00:00" to " 23:59:59").
enum class ReportDateMode { BareDate, FullDay };

// The window's settings of the report frame: what its tool bar and condition panel offer.
struct FrameConfig {
    QString formName;             // "TFormCG001": the window's component name and layout key
    QString caption;              // "采购订单汇总表"
    QString menuItem;             // "CG_DD_HZB"
    QString conditionCode;        // "CG_001": condition items; empty: no 条件 button
    QString printCode;            // "CG001": report print format (kind "BB"); empty: grid print only
    ReportDates dates = ReportDates::WorkingDay;
    bool periodBox = true;        // ComboBox_sd
    bool deptBox = true;          // DBLookupComboboxEh_BM
    bool categoryBox = false;     // DBLookupComboboxEh_LB over the device categories
    QString chartColumn;          // the value column tbChart shows first; empty: no chart
    QString chartTitle;           // "采购订货情况"
    QString gridPrintLabel = QStringLiteral("日期范围:");
    bool enterMoves = true;       // Enter in a control moves on as Tab
    bool titleSort = false;       // title clicks sort
    bool columnSettings = false;  // tbBL "表栏"
    QString extraCostColumns;     // "[DHJE][DHSE][DHHJ]": hidden without SEE_CB besides the standard list
};

enum class ReportColumnType { Text, Decimal, Integer, Date, DateTime };

// One column of the result: "group|column" captions make two-line titles.
struct ReportColumn {
    QString field;
    QString caption;
    ReportColumnType type = ReportColumnType::Decimal;
    int size = 0;                 // text length (GBK bytes)
    int width = 10;               // display width in characters
    bool cost = false;            // hidden, left out of print data, variables and chart without SEE_CB
    bool hidden = false;
};

// One item of the grouping box: the code and name expressions that {GROUP} becomes, and the
// captions they give the code and name columns.
struct ReportGrouping {
    QString item;                 // "部门"
    QString codeExpr;             // "Z.BMBM"; may hold the markers {DAY(x)} and {YM(x)}
    QString nameExpr;             // "Z.BMMC"
    bool dated = false;           // the date groupings: code captioned by the item, name hidden
    QString period;               // a period preset applied when chosen ("上旬"); empty: none
};

// How a source's values meet the row its key finds.
enum class SourceMode { Set, Add, Subtract };

// One statement of the run. Its text names tables with aliases ("from DHD_ZB Z,DHD_MX M") and
// holds the markers {GROUP} (the grouping's code and name expressions), {GROUPBY} (the same
// for "group by"), {WHERE} (the run's bound conditions, each led by " and "), {DAY(x)} and {YM(x)}
// (the date and year-month text of an expression on the database's kind). Its select columns go
// in order to `targets`: the key columns find or append the row, the others are set, added or
// subtracted.
struct ReportSource {
    QString sql;
    QStringList targets;
    SourceMode mode = SourceMode::Set;
};

// The total row of a summary: `label` in `labelColumn` when that column is shown, else in
// `fallbackColumn`; zeros show empty unless `keepZeros`.
struct ReportTotals {
    bool enabled = true;
    QString labelColumn = QStringLiteral("MC");
    QString fallbackColumn = QStringLiteral("BM");
    QString label = QStringLiteral("合计");
    bool keepZeros = false;
};

// What a double-click on a result row opens.
enum class RowOpens { Nothing, Document, GoodsPicture };

// A report as a declaration: its frame, result columns, groupings, sources and totals; what is
// its own and no declaration can say goes into `runHook`, which runs after the sources and before
// the totals.
struct ReportDefinition {
    FrameConfig frame;
    QList<ReportColumn> columns;
    QStringList keyColumns = {QStringLiteral("BM")};
    QList<ReportGrouping> groupings;
    int defaultGrouping = 0;
    QString groupingLabel = QStringLiteral("汇总方式：");
    QList<ReportSource> sources;
    ReportTotals totals;
    // The header columns the run's conditions test.
    QString dateColumn = QStringLiteral("Z.RQ");
    ReportDateMode dateMode = ReportDateMode::BareDate;
    QString deptColumn = QStringLiteral("Z.BMBM");
    QString categoryColumn = QStringLiteral("S.LB");   // with the category box
    QString goodsMarkColumn;                            // "S.BJ": devices marked "*" need SEE_ALL_SP
    QStringList printVariables = {QStringLiteral("起始日期"), QStringLiteral("截止日期"), QStringLiteral("部门")};
    RowOpens opens = RowOpens::Nothing;
    // Document: the row's number column and its kind, from a column ("DJLX") or, without one,
    // the fixed kind of every row ("DHD_ZB" or a caption such as "采购订货单").
    QString openKindColumn;
    QString openKind;
    QString openNumberColumn;
    QString goodsColumn = QStringLiteral("SPBM");   // GoodsPicture
    std::function<void(const ReportEnv &env, const ReportRequest &request, ResultTable &table)> runHook;
    // A direct-query list: the grid fetches the first statement's rows in slices as it scrolls,
    // ordered by a result column with `listKey` breaking ties, instead of a summary held whole.
    bool directList = false;
    QString listKey;

    const ReportColumn *column(QStringView field) const;
    bool deptBox() const { return frame.deptBox; }
    bool hasGroupings() const { return !groupings.isEmpty(); }
};

// Adds a report; a second definition of the same form name throws std::logic_error.
void RegisterReport(ReportDefinition definition);
// Every report, the built-in ones first.
const QList<ReportDefinition> &Reports();
const ReportDefinition *FindReport(QStringView formName);

// Each definition against the table catalogue: the tables its statements name, every
// "alias.column" they and its condition columns use, its key and target columns among its result
// columns, its groupings and totals; one text per fault.
QStringList CheckReportDefinition(const ReportDefinition &definition, const Catalogue &catalogue);
QStringList CheckReportDefinitions(const Catalogue &catalogue);

} // namespace meddesk
