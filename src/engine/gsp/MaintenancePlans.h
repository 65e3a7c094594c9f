#pragma once

#include "base/RowSet.h"
#include "gsp/RegisterDef.h"

#include <QString>

namespace meddesk {

class Connection;
struct LoginContext;

// The maintenance plan (kind "YHJH"): a header GSP_YHJH_ZB and lines GSP_YHJH_MX, one per stock
// batch of a device of the plan's department.
struct MaintenancePlan {
    RowSet header;      // one row: ID, RQ, BMBM, BMMC, JHSM, ZDR, SHR, SH
    RowSet lines;       // XH, SPBM, SPMC, XHGG, CLMC, ZCZH, SCCJ, JLDW, SCPH, SCRQ, RKRQ, YXQZ
    bool isNew = true;  // the number is reserved, nothing stored yet
    bool audited() const { return !header.isEmpty() && header.text(0, u"SH") == u"T"; }
};

QString NewMaintenancePlanNumber(Connection &db, const LoginContext &ctx);
// The stored plan of `number` with its lines by XH; a new one (the number, the user as maker, the
// user's department, not audited, the working date) with one empty line.
MaintenancePlan LoadMaintenancePlan(Connection &db, const LoginContext &ctx, const QString &number);
// Lines from stock rows (StockBatchLines): the current line is filled while it holds no device,
// then lines are appended. The first line filled, -1 when there were no rows.
int AddMaintenancePlanLines(MaintenancePlan &plan, int current, const RowSet &stock);
// The header's check ("还没有填写[部门]呢！") and the lines' ("还没有填写药品明细呢！"), in order;
// "BMBM" or "lines" for what failed, empty when both pass.
QString FailingMaintenancePlanCheck(const MaintenancePlan &plan);
// Renumbers the lines 1..n and stores header and lines in one transaction; a new plan's number
// moves the counter. ServiceError for a failed check (nothing stored), DbError as it comes.
void SaveMaintenancePlan(Connection &db, const LoginContext &ctx, MaintenancePlan &plan);
// 审核通过 / 取消审核: SH and the user as SHR, in one transaction.
void SetMaintenancePlanAudit(Connection &db, const LoginContext &ctx, MaintenancePlan &plan, bool audited);

// The plan list (TFormGSP_YHJH_List): deletes lines and header together, audited plans too.
RegisterDef MaintenancePlanListDef();

} // namespace meddesk
