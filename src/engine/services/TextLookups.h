#pragma once

#include "base/RowSet.h"

#include <QString>

namespace meddesk {

class Connection;

// What a typed device text matches besides BM equal to it and JP containing it.
struct GoodsTextMatch {
    bool activeOnly = true;   // QY_FLAG "T"
    bool barcode = true;      // TM equal to the text
    bool name = false;        // MC containing the text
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
