#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"

#include <QString>

#include <functional>
#include <optional>

namespace meddesk {

class Connection;

// A row of BM_ZPCX.
struct GiftScheme {
    QString BM;
    bool inUse = false;
    Decimal MZSL; // quantity threshold
    Decimal MZJE; // amount threshold
    Decimal ZSSL; // free quantity of the same device per threshold
    Decimal ZSJE; // rebate on the same device per threshold
    QString ZPBM, ZPMC, XHGG, SCCJ, ZCZH, JLDW; // another device given free
    Decimal ZPSL; // its quantity per threshold
};

std::optional<GiftScheme> LoadGiftScheme(Connection &db, const QString &code);
// The scheme of a device (BM_SP.ZPCX), nullopt when it has none or the scheme is missing.
std::optional<GiftScheme> GiftSchemeOfDevice(Connection &db, const QString &deviceCode);

enum class GiftEffect {
    None,        // the scheme does not count: nothing changed
    Removed,     // neither trigger holds: the device's gift lines were removed
    SameDevice,  // a free quantity or rebate line of the same device
    OtherDevice, // a line of the gift device
};
struct GiftResult {
    GiftEffect effect = GiftEffect::None;
    long long multiplier = 0; // how many times the threshold was reached
    int giftRow = -1;         // the gift line, after any removals
};

// Applies a scheme to the sales lines of one device (columns SPBM, SL, HJ, JE, SE, ZP, SSSP).
// Gift lines (ZP "T") count towards nothing. When a gift line of another device has to be
// created, `fillOtherGiftLine` gets the new row (SPBM, SSSP, ZP already set) to fill from the
// gift device's master data and stock; its quantity is set afterwards.
GiftResult ApplyGiftScheme(RowSet &lines, const QString &deviceCode, const GiftScheme &scheme, int quantityDecimals,
                           const std::function<void(RowSet &lines, int row)> &fillOtherGiftLine = {});

} // namespace meddesk
