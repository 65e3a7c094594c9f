#pragma once

#include "master/PendingRowWriter.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace meddesk {

class Connection;

// The manufacturers (BM_SCCJ) of the manufacturer window, grouped by region (DQ).
inline const QString kManufacturerTable = QStringLiteral("BM_SCCJ");
const QStringList &ManufacturerColumns();

// Every manufacturer whose region begins with the region code, by code; the root "%" lists
// every manufacturer that has a region.
RowSet OpenManufacturers(Connection &db, const QString &region);

// "全部", "编码", "名称", "地址", "电话", "简拼".
QStringList ManufacturerFilterItems();
// The rows kept by the filter of the open list: "编码" begins with the text, the others contain
// it (letters without regard to case), "全部" any of the five; every row for an empty text.
QList<int> FilterManufacturerRows(const RowSet &rows, const QString &item, const QString &text);

// The code proposed for a manufacturer added after `lastCode` in a region ("<region>001").
QString ProposeManufacturerCode(Connection &db, const QString &lastCode, const QString &region);
void FillNewManufacturer(RowSet &rows, int row, const QString &code, const QString &region);

// A row without BM names "编码", one without DQ "地区".
MissingField CheckManufacturerRows(const RowSet &rows, const QList<int> &order);

// Devices keep the manufacturer's name: one a device names is not deleted
// ("该[生产企业]在[器械资料]中已使用，不能删除！", shown).
bool ManufacturerInUse(Connection &db, const QString &name);
QString ManufacturerInUseMessage();

// Writes the pending changes in one transaction; a deleted manufacturer that a device names
// raises ServiceError.
void SaveManufacturers(Connection &db, RowSet &rows, const PendingRows &pending);

} // namespace meddesk
