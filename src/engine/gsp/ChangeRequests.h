#pragma once

#include "base/RowSet.h"
#include "gsp/RegisterDef.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace meddesk {

class Connection;
struct LoginContext;

// Data-change requests (GSP_SJXGJL): a user asks for a change of one item of a device, a
// first-time product approval, a partner, a first-time supplier approval or a business document;
// an approver agrees (a master-data change is written into the target row) or disagrees.

enum class ChangeTargetKind { Device, FirstProduct, Partner, FirstEnterprise, Business };

struct ChangeTargetDef {
    ChangeTargetKind kind;
    QString type;          // LX: "器械资料", "首营品种", "往来单位", "首营企业", "业务数据"
    QString radioCaption;  // the editor's radio button
    QString itemsTable;    // the table whose catalogue captions are the change items (updated on
                           // approval); empty for 业务数据
    QString key;           // the updated table's key column
    QString noneText;      // the lookup's warning when nothing matches
    bool isDevice() const { return kind == ChangeTargetKind::Device || kind == ChangeTargetKind::FirstProduct; }
    bool isPartner() const { return kind == ChangeTargetKind::Partner || kind == ChangeTargetKind::FirstEnterprise; }
};
const QList<ChangeTargetDef> &ChangeTargets();
const ChangeTargetDef *ChangeTargetOf(const QString &type);

// The document kinds a 业务数据 request names, and their header tables.
struct ChangeDocumentKind {
    QString name;
    QString table;
};
const QList<ChangeDocumentKind> &ChangeDocumentKinds();

// The columns of a target table a request may change: no keys, balances, flags, approval,
// opinion, signature or picture columns. Empty for any other table.
QStringList ChangeAllowedColumns(const QString &table);
// The change items of a target table: the non-empty captions of its allowed columns in the
// account set's catalogue copy (GG_TB_MX), in XH order.
QStringList ChangeItems(Connection &db, const QString &table);
// The column of the first catalogue row of the table with that caption; empty when none.
QString ColumnOfCaption(Connection &db, const QString &table, const QString &caption);
// QYLX of a first-time supplier approval: the code of an enterprise type, the text unchanged otherwise.
QString EnterpriseTypeCode(const QString &text);

// The records a request's code text finds, as BM and MC (a document: its ID and its date as
// "yyyy-mm-dd"). Devices: BM equal, typed also TM equal, JP or MC containing it; partners in
// use: BM equal, JP, DH or SJ containing it; a document of the kind by its ID.
RowSet FindChangeTargets(Connection &db, const ChangeTargetDef &target, const QString &text, bool typed,
                         const QString &documentKind = {});

struct ChangeRequest {
    long long id = 0;
    QDateTime rq;
    QString bmbm, bmmc, lx, bm, mc, xm, ynr, xnr, bgyy;
    bool bs = false;
    QString sqr, shr;
    QDateTime shrq;
    QString yj;
    bool agreed() const { return yj == u"同意"; }
};

// The request of `id`; a new one (id 0 or not found): the user's department, the reason
// "前期录入错误", the user as requester, BS false, the working date.
ChangeRequest LoadChangeRequest(Connection &db, LoginContext &ctx, long long id);

// The checks of a save in their order; the first that fails shows its message and names what
// failed: "BMBM", "BM", "XM", "YNR", "XNR" or "BGYY". Empty when all pass.
QString FailingChangeRequestCheck(const ChangeRequest &request);

// Stores the request in one transaction: pending again (YJ emptied). An agreed request is
// refused (ServiceError). A new request gets its ID.
void SaveChangeRequest(Connection &db, ChangeRequest &request);

// The pending requests (YJ empty) are the approval window's; 同意 writes a master-data change
// into the target row (the column by ColumnOfCaption, allowed columns only) and stamps YJ, SHR
// and the server's SHRQ, both in one transaction; a column outside the allow-list, a request no
// longer pending or any database error changes nothing and leaves the request pending.
void AgreeChangeRequest(Connection &db, LoginContext &ctx, long long id);
void RefuseChangeRequest(Connection &db, LoginContext &ctx, long long id);

inline const QString kAgreedDeleteText = QStringLiteral("该记录已审核，不能删除！");
// The request log and the approval window as register lists.
RegisterDef ChangeLogDef();
RegisterDef ChangeApprovalDef();

} // namespace meddesk
