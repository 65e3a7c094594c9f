#pragma once

#include "base/RowSet.h"
#include "gsp/RegisterDef.h"

#include <QDateTime>
#include <QString>

namespace meddesk {

class Connection;
struct LoginContext;

// Maintenance records (GSP_YHJL): one row per maintained stock batch, written in the record
// editor from the department's stock, by conditions or from an audited maintenance plan.

// The record rows of `id`, or one blank row for id 0 (or a row deleted meanwhile).
RowSet LoadMaintenanceRecords(Connection &db, long long id);
// The four results a generated or picked row starts with.
const QList<std::pair<QString, QVariant>> &MaintenanceRecordDefaults();
// The rows an audited plan gives: its lines joined to the department's stock rows of the same
// device and batch (any quantity), by line number; columns as StockBatchLines.
RowSet MaintenancePlanStock(Connection &db, const QString &plan, const QString &dept);
// Stamps every row with the date, the department and the user as maintainer and stores the rows
// that name a device (a row without one could never be listed) in one transaction; the stored
// rows get their ID; the stored rows of `removed` (taken out in the editor) are deleted in the
// same transaction. The number of rows stored.
int SaveMaintenanceRecords(Connection &db, const LoginContext &ctx, RowSet &rows, const QString &dept,
                           const QString &deptName, const QDateTime &date, const QList<long long> &removed = {});

// The record list (TFormGSP_YHJL_List), joined to the device.
RegisterDef MaintenanceRecordListDef();

} // namespace meddesk
