#pragma once

#include "services/PagedList.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace meddesk {

class Catalogue;
class Connection;
class ResultTable;
struct ReportEnv;
struct ReportRequest;
struct ReportStatement;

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
    bool markBox = false;         // Edit_BJ "器械标记：": devices of one mark (on the goods-mark column)
    bool titleWithGrouping = false;   // print and export titled caption + "-" + the grouping box's text
    // The journals' boxes: "往来单位：" Edit_WLDW, btWLDW (ChoosePartner of `partnerKind`) and stWLDW;
    // "电子监管码：" Edit_JGBM and "产品序列号：" Edit_PSID; CheckBox1 "未结清(未结算>0)" and CheckBox2
    // "已结清(未结算=0)", one unticking the other when `exclusiveSettleBoxes`.
    bool partnerBox = false;
    QString partnerKind;
    bool codeBoxes = false;
    bool settleBoxes = false;
    bool exclusiveSettleBoxes = false;
    QString footerLabel;          // SetGridFooter after a run: the count under this column
    QString footerSums;           // "SL,JE,SE,HJ,ZKJE"
    bool userLayout = false;      // the user's grid layout under the component name
    bool resultConditions = false;    // the condition dialog offers the common items of the result columns
    QString partnerLabel = QStringLiteral("往来单位：");
    QString partnerNotFound = QStringLiteral("无符合条件的往来单位！");
    // "销量：" rb1 "=", rb2 "<", rb3 "<=" (chosen) and Edit_XL "0": the sales threshold.
    bool thresholdBox = false;
    bool methodBox = false;       // DBLookupComboBox_JSFS "结算方式：", "全部" first
    QString partnerRequired;      // the run refuses an empty partner box with this text
    // A check box that shows only the rows whose column is above 0, applied after a run and on
    // every change without a run.
    QString positiveFilterColumn;
    QString positiveFilterCaption;
    // The device list DBGridEh1 on the left with its search ("器械过滤：" ComboBox_FilterItems,
    // Edit_FilterContent); a double click runs; the result grid is then DBGridEh2.
    bool goodsList = false;
    // "生产批号：" ComboBox_SCPH: refilled with the device's sold batches whenever the list moves.
    bool batchBox = false;
    // CheckBox1 "按[器械名称]分析" beside the device list: lines whose device name contains the
    // current device's name instead of its code.
    bool nameMatchBox = false;
    // "经办人：" DBLookupComboBox_JBR, "制单人：" DBLookupComboBox_ZDR and "审核人：" DBLookupComboBox_SHR over
    // the employees in use of the department, "全部" ("%") first; refilled and set to "全部" on every
    // department change. The handler is compared by code, maker and auditor by name.
    bool personBoxes = false;
    // "单据类型：" ComboBox_DJLX: "全部" then these captions; a source with another `kind` is not read.
    QStringList kindItems;
    QString gridHint;             // the result grid's tool tip
    // The print header and the date variables carry the run's times (" 00:00:00", " 23:59:59").
    bool timedPrintDates = false;
    // CheckBox1 "仅汇总已过结算期单据": shown under the first two groupings only, unticked under the others.
    bool overdueBox = false;
    bool outputAfterRun = false;  // print and export do nothing before the first run
    // A button beside the run that does what a double-click on a row does (RowOpens::Custom).
    QString rowButton;            // "BitBtn_FX"
    QString rowButtonCaption;     // "提成分析[&F]"
    // Rows whose figure in this column is not 0 drawn red.
    QString redRowColumn;
    // The quick table print without a print format: the page header with the dates, the title's
    // alignment (0 left, 1 centred), the paper and the footer's date (the computer's, else the
    // working date).
    bool gridPrintHeader = true;
    int gridPrintTitleAlign = 0;
    bool gridPrintLandscape = false;
    bool gridPrintA3 = false;
    bool gridPrintComputerDate = false;
    // The footer's label before its date; empty: no footer but the page number.
    QString gridPrintFooter = QStringLiteral("制表日期：");
    // "起始日期" and "截止日期" from the date pickers as they stand, not from the last run.
    bool pickerPrintDates = false;
    // The partner box's lookup: partners in use only; initials, phone and mobile besides the code.
    bool partnerInUseOnly = false;
    bool partnerByPhone = false;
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

// What a grouping's expressions read, which picks a source's file-kind form: a document's header
// (or what it joins, its partner), the line's device, or the line itself.
enum class GroupingReads { Document, Device, Line };

// One item of the grouping box: the code and name expressions that {GROUP} becomes, and the
// captions they give the code and name columns.
struct ReportGrouping {
    QString item;                 // "部门"
    QString codeExpr;             // "Z.BMBM"; may hold the markers {DAY(x)} and {YM(x)}
    QString nameExpr;             // "Z.BMMC"
    bool dated = false;           // the date groupings: code captioned by the item, name hidden
    QString period;               // a period preset applied when chosen ("上旬"); empty: none
    // The columns the expressions read ("Z.RQ"), which {GROUPCOLUMNS} becomes, so that a statement
    // may sum per their values before grouping by the expressions; empty: the two expressions.
    QString columns = {};
    GroupingReads reads = GroupingReads::Document;
};

// What a grouping adds to the statements: {TABLES} becomes `tables` (",BM_SPLB L") and {JOIN}
// becomes `join` (" and S.LB=L.BM"); with `needsDept` the run refuses "全部" departments with
// "请选择[部门]！". Matched to its grouping by item.
struct ReportGroupingJoin {
    QString item;
    QString tables;
    QString join;
    bool needsDept = false;
};

// How a source's values meet the row its key finds.
enum class SourceMode { Set, Add, Subtract };

// One statement of the run. Its text names tables with aliases ("from DHD_ZB Z,DHD_MX M") and
// holds the markers {GROUP} (the grouping's code and name expressions), {GROUPBY} (the same
// for "group by"), {GROUPCOLUMNS} (the columns they read), {WHERE} (the run's bound conditions, each led by " and "), {DAY(x)} and {YM(x)}
// (the date and year-month text of an expression on the database's kind). Its select columns go
// in order to `targets`: the key columns find or append the row, the others are set, added or
// subtracted.
struct ReportSource {
    QString sql;
    QStringList targets;
    SourceMode mode = SourceMode::Set;
    // Per target, in order, where targets differ (returns set their own columns and subtract their
    // cost from the sales'); empty: `mode` for every target.
    QList<SourceMode> targetModes;
    bool undated = false;         // without the run's date range (the stock rows)
    bool byMethod = false;        // narrowed by the settlement-method box
    QString kind;                 // the caption the kind box chooses it by; empty: always read
    // The file kind's forms of `sql` where its planner wants another shape (the same rows): for a
    // grouping of the documents (and without one), and for a grouping by the devices; empty, and
    // for a grouping by the lines: `sql` on both kinds.
    QString fileSql;
    QString fileDeviceSql;
    // The header table ("XSD_ZB") of `fileSql`: a long read of it is split into ranges of the
    // header key, read side by side (SideReads), each part's sums added to the rows.
    QString fileHeader;
    // `fileSql` without BM_SP on every line, and the line table ("XSD_MX") it reads: the same
    // rows while each line names a device BM_SP holds (the join leaves out the lines of one it
    // lacks, and those without a code), which a run tests first.
    QString fileKnownSql;
    QString fileLines;
};

// One statement of a list joined from several by "union all" (the journals), with {WHERE}. A
// saved condition of the dialog tests a result column; each part rebuilds it on its own column for
// that name (its select list's "X.COL as NAME" or "X.COL", or the definition's `conditionColumns`)
// and binds its values again. A condition on a column some part cannot name is refused.
struct ReportListPart {
    QString sql;
};

// The total row of a summary: `label` in `labelColumn` when that column is shown, else in
// `fallbackColumn`; zeros of the rows show empty unless `keepZeros`, zero sums of the total row
// always.
struct ReportTotals {
    bool enabled = true;
    QString labelColumn = QStringLiteral("MC");
    QString fallbackColumn = QStringLiteral("BM");
    QString label = QStringLiteral("合计");
    bool keepZeros = false;
    QStringList skipColumns;      // decimal columns neither totalled nor blanked ("KCSL")
};

// A column worked out on every row after the sources: the sum of `plus` less the sum of `minus`
// (an empty cell counts as 0); or, with `ratioOf` set, ratioOf / ratioOver × 100 kept to two
// places by adding one half and cutting, empty unless ratioOver is above 0. A ratio is neither
// totalled nor blanked; on the total row it is worked out from the totals.
struct ReportComputed {
    QString field;
    QStringList plus;
    QStringList minus;
    QString ratioOf;
    QString ratioOver;
};

// One item of the ranking box: the rows ranked by `valueColumn`, largest first; an empty value
// column orders the rows by the key without touching the ranks.
struct ReportRanking {
    QString item;                 // "销售金额排行榜"
    QString valueColumn;          // "SXJE"
};

// What a double-click on a result row opens.
// Report: the window of `openReport` with this window's filters and the row's key as its
// settlement method, run at once.
// Custom: the action the window layer registers for the report's form name.
enum class RowOpens { Nothing, Document, GoodsPicture, Report, Custom };

// A report as a declaration: its frame, result columns, groupings, sources and totals; what is
// its own and no declaration can say goes into `runHook`, which runs after the sources and before
// the computed columns and the totals.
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
    QString openReport;                              // Report: the form name ("TFormJS107")
    std::function<void(const ReportEnv &env, const ReportRequest &request, ResultTable &table)> runHook;
    // A direct-query list: the grid fetches the first statement's rows in slices as it scrolls,
    // ordered by a result column with `listKey` breaking ties, instead of a summary held whole.
    bool directList = false;
    QString listKey;
    // Columns worked out after the sources and the run hook, in order.
    QList<ReportComputed> computed;
    // The ranking box (RadioGroup1): applied at the end of every run and again on a change
    // without a run. `sortColumn` holds 1 on the group rows and 0 on the total row, so the total
    // row stands first; the ranks go into `rankColumn`.
    QList<ReportRanking> rankings;
    int defaultRanking = 0;
    QString rankingLabel = QStringLiteral("排行榜类型");
    QString rankColumn = QStringLiteral("IsMC");
    QString sortColumn;
    QList<ReportGroupingJoin> groupingJoins;
    // The journals: the statements of the list, its order before any title click, the column
    // names a condition of every part uses over its select list's own ("BZ" → "M.BZ"), and the
    // columns the journal's boxes test.
    QList<ReportListPart> listParts;
    QStringList listOrder;
    QList<std::pair<QString, QString>> conditionColumns;
    QString partnerColumn = QStringLiteral("Z.DWBM");
    QString supervisionColumn = QStringLiteral("M.JGBM");
    QString serialColumn = QStringLiteral("M.PSID");
    QString openAmountColumn = QStringLiteral("Z.WJS");
    QString methodColumn = QStringLiteral("Z.JSFSBM");
    // The person boxes' columns: the handler's code, the maker's and the auditor's names.
    QString handlerColumn = QStringLiteral("Z.JBRBM");
    QString makerColumn = QStringLiteral("Z.ZDR");
    QString auditorColumn = QStringLiteral("Z.SHR");
    // With the device list: the line column its device is compared with; the batch box's column.
    QString goodsListColumn = QStringLiteral("M.SPBM");
    QString batchColumn = QStringLiteral("M.SCPH");
    QString goodsNameColumn = QStringLiteral("M.SPMC");
    // Without a department box: the user's department scope on `deptColumn` all the same.
    bool scopeWithoutBox = false;
    // Made when a window opens, on its own copy: columns read from the account set, fixed for the
    // window's life.
    std::function<void(Connection &db, ReportDefinition &def)> prepare;
    // Radio buttons standing for the groupings, by object name in grouping order, in place of the
    // grouping box; the label column's caption under each grouping.
    QStringList groupingButtons;
    QStringList groupingCaptions;
    // The grouping a window opens with (given the default) and what it keeps of the one it closes with.
    std::function<int(int defaultGrouping)> openingGrouping;
    std::function<void(int grouping)> closingGrouping;
    // The rows in the end ordered by this column, empty cells first, instead of the key.
    QString resultOrder;
    // A list whose statement no declaration can say: made by the hook from the run's request.
    std::function<ReportStatement(const ReportEnv &env, const ReportRequest &request)> statementHook;
    // The batch box's items for the device list's current device, without a "全部" row; unset:
    // the device's sold batches after "全部".
    std::function<QStringList(Connection &db, const QString &goods)> batchItems;
    // The display formats of result columns ("SL" → "0.00", "YXQZ" → "YYYY/MM/DD").
    QHash<QString, QString> displayFormats;
    // A check before a run (it tells the user why); false leaves the last result on screen.
    std::function<bool(const ReportRequest &request)> runCheck;
    // A print variable worked out from the rows of the last run; an invalid value for any other.
    std::function<QVariant(const RowSet &rows, const QString &name)> resultVariable;

    const ReportColumn *column(QStringView field) const;
    bool deptBox() const { return frame.deptBox; }
    bool hasGroupings() const { return !groupings.isEmpty(); }
    bool hasRankings() const { return !rankings.isEmpty(); }
    const ReportGroupingJoin *groupingJoin(int grouping) const;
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
