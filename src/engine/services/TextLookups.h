#pragma once

#include "barcodes/BarcodeRules.h"
#include "base/RowSet.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace meddesk {

class Connection;

// What a typed device text matches besides BM equal to it and JP containing it.
struct GoodsTextMatch {
    bool activeOnly = true;   // QY_FLAG "T"
    bool barcode = true;      // TM equal to the text
    bool name = false;        // MC containing the text
    bool codeOnly = false;    // BM equal to the text only
    // The stock sum of each device in this stock department joins the rows as SL: over the
    // KC_KCDTB rows meeting `stockScan` (a scan's batch, serial, supervision code) with KCSL
    // above 0 unless `negativeStock`; without `negativeStock` only devices with a sum above 0 or
    // CB_FLAG "N" are found.
    std::optional<QString> stockDept = {};
    StockScanConditions stockScan = {};
    bool negativeStock = false;
};
// The BM_SP rows a typed code, barcode or abbreviation finds, by LB, BM. The text is bound and
// its wildcards match literally.
RowSet FindGoodsByText(Connection &db, const QString &text, const GoodsTextMatch &match = {});
// The BM_WLDW rows whose BM equals the text or whose JP contains it (and, with `phones`, whose
// DH or SJ contains it), by BM; with `activeOnly` only those in use.
RowSet FindPartnersByText(Connection &db, const QString &text, bool activeOnly = false, bool phones = false);
// The one BM_WLDW row of a code (the list a partner choice is reopened on).
RowSet PartnerRow(Connection &db, const QString &code);

} // namespace meddesk
