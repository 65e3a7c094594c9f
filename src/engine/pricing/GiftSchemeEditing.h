#pragma once

#include "base/RowSet.h"
#include "pricing/PriceManagement.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace meddesk {

class Connection;

// ---- The scheme editor ----------------------------------------------------------------------

// Every scheme of BM_ZPCX by BM, with the original code kept. Schemes out of use are listed
// too, so that one can be taken into use again.
RowSet OpenGiftSchemes(Connection &db);
// The codes and names of the schemes in use, by BM (the manager's chooser).
RowSet GiftSchemesInUse(Connection &db);

// Longest scheme code: BM_SP.ZPCX holds three characters.
inline constexpr int kGiftSchemeCodeLength = 3;

// Fills the gift device of a scheme row from a device row (BM_SP), with ZPSL 1.
void FillGiftDevice(RowSet &schemes, int row, const RowSet &device, int deviceRow);
// Empties the gift device (ZPBM, ZPMC, XHGG, SCCJ, ZCZH, JLDW, ZPSL).
void ClearGiftDevice(RowSet &schemes, int row);
// Empties the thresholds (MZSL, MZJE, ZSSL, ZSJE) and the gift device.
void ClearGiftScheme(RowSet &schemes, int row);

// Writes the editor's pending rows in one transaction. Devices of a deleted scheme leave it,
// devices of a scheme whose code was changed follow the new code, so that a later scheme that
// takes a freed code never inherits devices.
void SaveGiftSchemes(Connection &db, const RowSet &rows, const QList<int> &changedRows,
                     const QList<QList<QVariant>> &deletedRows);

// ---- The manager ----------------------------------------------------------------------------

// The devices in use under a category ("%" for all) and the price conditions, by LB, BM:
// those of the scheme (`assigned`) or those with no scheme or another one.
RowSet OpenSchemeDevices(Connection &db, const QString &scheme, bool assigned, const QString &category,
                         const QList<PriceCondition> &conditions);
// Puts a device into a scheme (an empty scheme takes it out), committed at once.
void SetDeviceScheme(Connection &db, const QString &device, const QString &scheme);

} // namespace meddesk
