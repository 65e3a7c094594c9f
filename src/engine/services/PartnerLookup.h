#pragma once

#include "base/RowSet.h"

#include <QString>

namespace meddesk {

class Connection;

// Active partners (BM_WLDW, QY_FLAG "T") whose code is the text, by code; a typed text also
// matches the pinyin initials, the phone or the mobile containing it, taken literally. The
// partner kind is not restricted.
RowSet FindActivePartners(Connection &db, const QString &text, bool typed);

// The partner an account set without any of a kind gets, so a new document has one.
struct StandInPartner {
    int kind = 0; // DWLX
    QString code, name, pinyin;
};

// The first partner of the kind by code, active or not; on an account set without one the
// stand-in is created and taken. A failed creation gives no row.
RowSet FirstPartnerOrStandIn(Connection &db, const StandInPartner &standIn);

// The partner a new document starts with: the active partner of the default code, else
// FirstPartnerOrStandIn. An empty default code gives no row.
RowSet DefaultPartner(Connection &db, const QString &defaultCode, const StandInPartner &standIn);

} // namespace meddesk
