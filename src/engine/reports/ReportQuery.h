#pragma once

#include "reports/ReportDefinition.h"
#include "reports/ResultTable.h"
#include "services/Conditions.h"
#include "services/PagedList.h"
#include "sql/Dialect.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

namespace meddesk {

class Connection;
struct LoginContext;

// Who runs a report, taken from the login once: the scope and rights a run needs.
struct ReportEnv {
    Connection *db = nullptr;
    QString userCode;
    bool administrator = false;
    QStringList deptScope;        // the departments the user sees (UserQX_BM, parsed)
    bool hideCost = true;         // lacks SEE_CB
    bool maySeeAllGoods = false;  // holds SEE_ALL_SP
    QDate workingDate;
    int priceDecimals = 2;
    int qtyDecimals = 2;
    QString docRights;            // UserQX_DJ
    bool maySeeAllCommission = false;   // holds SEE_ALL_TC
    // The file kind reads a summary by document in a part per this many headers, side by side.
    int fileHeadersPerPart = 20000;
};
ReportEnv ReportEnvFromLogin(Connection *db, const LoginContext &login);

// What the window hands to a run.
struct ReportRequest {
    QDate from;
    QDate to;
    QString dept = QStringLiteral("%");       // "%": 全部
    int grouping = 0;
    QString category = QStringLiteral("%");   // "%": 全部
    SqlCondition condition;                    // from the condition dialog
    int ranking = -1;                          // the ranking box; -1: the definition's default
    QString mark;                              // the mark box; empty: any
    QString partner;                           // the journals' boxes; empty: any
    QString supervision;
    QString serial;
    bool openOnly = false;                     // CheckBox1: an open amount above 0
    bool settledOnly = false;                  // CheckBox2: none (an empty one counts as none)
    // The dialog's items and saved rows, which a list of several parts rebuilds for each part.
    QList<ConditionItem> conditionItems;
    QList<SavedCondition> conditionRows;
    int thresholdMode = 2;                     // the sales threshold: 0 "=", 1 "<", 2 "<="
    QString threshold = QStringLiteral("0");
    QString method;                            // the settlement-method box; empty or "%": any
    QString goods;                             // the device list's current device
    QString goodsName;                         // and its name
    bool byGoodsName = false;                  // lines whose device name contains that name
    QString batch;                             // the batch box; empty or "全部": any
    QString handler;                           // the person boxes: the handler's code, the maker's
    QString maker;                             // and the auditor's names; empty or "%": any
    QString auditor;
    QString kind;                              // the kind box's caption; empty or "全部": every source
    bool overdueOnly = false;                  // the overdue box: documents past their deadline
    // The stock windows: the warehouse box ("%": 全部), the stock-state type, the alarm's radio
    // button (0 the first) and the near-expiry day box.
    QString warehouse = QStringLiteral("%");
    int stockType = 1;
    int alarmMode = 0;
    QString days;
    // The account tree of the ledgers: the selected account's code and the chosen auxiliary item
    // (its kind "DW", "BM" or "YG", code and name); empty when none.
    QString account;
    QString auxKind;
    QString auxCode;
    QString auxName;
    // The voucher query: the voucher word (empty: any) and the audit state (0 全部, 1 已审核, 2 未审核).
    QString voucherWord;
    int auditState = 0;
};
// The distinct non-empty batches of a device's sales lines, audited or not, any date.
QStringList SoldBatches(Connection &db, const QString &goods);
// The distinct non-empty batches of a device's lines in a line table ("XSD_MX").
QStringList LineBatches(Connection &db, const QString &lineTable, const QString &goods);

// Throws std::invalid_argument unless `column` is a plain column name, optionally after an alias.
const QString &RequireColumnRef(const QString &column);

// The date range on a column: bare dates compare both ends at 00:00:00, full days run to 23:59:59.
SqlCondition DateRangeCondition(const QString &column, const QDate &from, const QDate &to, ReportDateMode mode);
// Codes that begin with `prefix`, as a range "col >= ? and col < ?" (the last character raised).
SqlCondition PrefixRangeCondition(const QString &column, const QString &prefix);
// The department filter: a chosen code takes its department and those below it; "%" (全部)
// takes the user's scope as bound codes: nothing for the administrator, "1=2" without departments.
SqlCondition DeptCondition(const QString &column, const QString &dept, const ReportEnv &env);
// Devices marked "*" left out for a user without SEE_ALL_SP (a device without a mark stays).
SqlCondition GoodsMarkCondition(const QString &column, const ReportEnv &env);

// Every condition of a run in the definition's order: condition text, dates, department, category,
// the device mark, the mark box; each a bound value.
SqlCondition ReportWhere(const ReportDefinition &def, const ReportEnv &env, const ReportRequest &request);

// The statement text with its markers replaced for the kind and grouping; {WHERE} becomes
// " and " + the condition (or nothing).
QString ExpandReportSql(const QString &sql, const Dialect &dialect, const ReportGrouping *grouping,
                        const QString &where, const ReportGroupingJoin *join = nullptr);

// The source's statement for the kind and grouping: on the file kind its `fileSql` or, for a
// grouping by the devices, its `fileDeviceSql` when it has one.
const QString &ReportSourceSql(const ReportSource &source, const Dialect &dialect, const ReportGrouping *grouping);

// A column of the result is shown in this run: not hidden, not a cost column for a user without
// SEE_CB, and not the name column of a date grouping.
bool ReportColumnShown(const ReportDefinition &def, const ReportColumn &column, const ReportEnv &env,
                       const ReportRequest &request);

// An empty result table of the definition's columns.
ResultTable MakeResultTable(const ReportDefinition &def);

// The run of a summary: every source read forward-only into the table, the computed columns, the
// run hook, the totals, the key order, then the ranking of `request.ranking`. A grouping out of range throws ServiceError "请选择汇总方式！".
// On the server the sources and the hook run in one transaction with 64 MB of work memory.
void RunReport(const ReportDefinition &def, const ReportEnv &env, const ReportRequest &request, ResultTable &table);

// The definition's computed columns on one row of the table (a ratio on the total row comes
// from the totals, as every other figure does).
void ApplyComputedColumns(const ReportDefinition &def, ResultTable &table, int row);
// Ranking `ranking` of the definition's ranking box on a run's table; out of range: none.
void ApplyReportRanking(const ReportDefinition &def, int ranking, ResultTable &table);

// A list report's statement: its first source expanded with the run's conditions.
struct ReportStatement {
    QString sql;
    QVariantList params;
    QStringList defaultOrder;   // result columns ordered by before a title click
    // A list joined by "union all": its parts and the values each binds, so that a slice is
    // taken from the head of each part in the slice's order and a count adds the parts' counts.
    QStringList parts;
    QList<QVariantList> partParams;
    QStringList columns;        // the union's column names, which a part's order names by position
};
// A saved condition on result columns rebuilt on the columns one part of a list names them by;
// `refused` counts the rows it cannot name.
SqlCondition ListPartCondition(const ReportDefinition &def, const ReportListPart &part, const QList<ConditionItem> &items,
                               const QList<SavedCondition> &rows, int *refused = nullptr);
ReportStatement ListStatement(const ReportDefinition &def, const ReportEnv &env, const ReportRequest &request);
// A slice of a statement's rows in the order of `orderColumn` (one of `allowedColumns`, else the
// key), the key last; and the number of its rows.
RowSet FetchStatementRows(Connection &db, const ReportStatement &statement, const QStringList &allowedColumns,
                          const QString &orderColumn, bool descending, const QString &keyColumn, int offset, int limit);
int CountStatementRows(Connection &db, const ReportStatement &statement);

// The device categories in use for the category box: BM, MC indented by level, "全部" ("%") first.
RowSet OpenReportCategoryList(Connection &db);

// The captions of the code and name columns under a grouping: a date grouping captions the code
// by its item; the others append "编码" and "名称".
QString GroupingCodeCaption(const ReportGrouping &grouping);
QString GroupingNameCaption(const ReportGrouping &grouping);

// The texts of the last run the print variables answer from.
struct ReportRunTexts {
    QString from;       // "yyyy-mm-dd" of the last run, empty before it
    QString to;
    QString grouping;   // the grouping box's text
    QString dept;       // the department box's text
    // The texts of the window's other boxes by variable name ("单据类型", "结算方式", "往来单位", ...).
    QHash<QString, QString> boxes;
};
// "起始日期", "截止日期", "名称" and "部门" (trimmed), or a box's text, for a report that declares them; an invalid
// value for any other name.
QVariant ReportVariable(const ReportDefinition &def, const QString &name, const ReportRunTexts &texts);
// The rows a print format gets: without the cost columns for a user without SEE_CB.
RowSet ReportPrintRows(const ReportDefinition &def, const ReportEnv &env, const RowSet &rows);
// The columns a report never shows such a user: its cost columns and the extra list.
QStringList ReportCostColumns(const ReportDefinition &def, const ReportEnv &env);

// The opening rule of the stock and partner reports: 1 January of `year` when an audited opening
// document of `openingTable` (QCKCD_ZB or QCWLD_ZB) is dated in that year, else 1 January 1899.
QDate ReportOpeningStart(Connection &db, const QString &openingTable, int year);

} // namespace meddesk
