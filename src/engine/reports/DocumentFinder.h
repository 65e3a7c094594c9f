#pragma once

#include "reports/ReportQuery.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace meddesk {

class Catalogue;
class Connection;

// The result layout of one document kind in the document finder TFormCX_FindDJ: its header
// table, the line table a device condition looks into (empty: the device is on the header or the
// kind has none), its columns in order and the footer sums. Columns whose field is one of the
// calculated ones (SHMC, ZZMC, BJMC, PJLXMC, QRMC, YSMC, LXMC) are worked out by the statement.
struct FinderLayout {
    QString table;              // "RKD_ZB"
    QString lineTable;          // "RKD_MX"
    bool headerGoods = false;   // CLD_ZB, ASS_ZB: the header holds the device
    bool settlement = false;    // no device or category condition
    bool timedDate = false;     // RQ shown with its time
    QList<ReportColumn> columns;
    QString footerSums;         // the columns the footer sums, those of the list the result has
    QHash<QString, QString> displayFormats;   // amounts "0.00", YXQZ "YYYY/MM/DD"

    bool has(QStringView field) const;
    bool transfer() const { return table == u"DBD_ZB"; }
    // The first department box: the transfer's sending side, else the department when shown.
    bool deptBox() const { return transfer() || has(u"BMMC"); }
    bool partnerBox() const { return has(u"DWMC"); }
};

// Every kind the finder can show, the only header tables its statements name.
const QList<FinderLayout> &FinderLayouts();
const FinderLayout *FindFinderLayout(QStringView table);

// The tables and columns of every layout against the catalogue; one text per fault.
QStringList CheckFinderLayouts(const Catalogue &catalogue);

// The kind list: the header tables of GG_TB_ZB with an exchange flag (order of ID) that have a
// layout, then those the finder lists without one (CZD_ZB, DFD_ZB, JBD_ZB) where the account set
// has them. Columns TableName and BillName (the catalogue's table name where it has no bill name).
RowSet OpenFinderKinds(Connection &db);

// What the finder window hands to a search.
struct FinderRequest {
    QString table;                             // the kind's header table
    QDate from;
    QDate to;
    QString dept = QStringLiteral("%");        // the first box; the sending side of a transfer
    QString dept2 = QStringLiteral("%");       // the receiving side of a transfer
    QString goods;                             // the device code
    QString category = QStringLiteral("%");
    QString partner;
    int state = 0;                             // 0 全部, 1 已审核, 2 待审核
    SqlCondition condition;                    // kept from the condition dialog
};

// The statement of a search, ordered by RQ, ID. The table must have a layout (ServiceError
// otherwise, before any SQL). A transfer with both boxes at "全部" is found when its sending or
// its receiving department is in the user's scope.
ReportStatement FinderStatement(const ReportEnv &env, const FinderRequest &request);
// The kind's columns without rows ("where 1=2").
ReportStatement FinderEmptyStatement(const QString &table);
// A column is shown: a cost column only to a user who may see costs, and ZCE only after a search.
bool FinderColumnShown(const FinderLayout &layout, const ReportColumn &column, const ReportEnv &env, bool searched);

// The document right of the run's user on a kind ("See", "Print", "Export"); with `warn` a
// refusal shows the message of IsDocRightDenied.
bool ReportDocRightDenied(const ReportEnv &env, const QString &kind, const QString &action, bool warn);

// Device tracing TFormCX_QXZS: every line of the ten kinds carrying the device (and the batch,
// serial number and supervision code when given, matched exactly), audited or not, any date,
// ordered by RQ, LX, ID; kinds the user may not see left out, and for a user other than the
// administrator only documents of departments in scope (a transfer by either side).
struct TraceRequest {
    QString goods;
    QString batch;     // empty or "全部": any
    QString serial;
    QString code;
};
ReportStatement TraceStatement(const ReportEnv &env, const TraceRequest &request);
// The distinct non-empty batches of a device's stock-in lines, audited or not.
QStringList StockInBatches(Connection &db, const QString &goods);
// The tracing window's declaration on the report frame.
QList<ReportDefinition> TraceReports();

} // namespace meddesk
