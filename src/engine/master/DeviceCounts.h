#pragma once

#include <QString>

namespace meddesk {

class Connection;

// The device window opens on every device (in use only, hidden marks left out or not), and at a
// million devices even an index-only count of that list costs a read of every entry. BM_SP_TJ
// keeps the four counts of the whole list as devices come, change their in-use or hidden mark
// and go: ZS every device, QY those in use (QY_FLAG = 'T'), XS those not hidden (BJ null or not
// "*"), QY_XS both. Triggers on BM_SP keep it on both kinds: on the file kind one row, changed
// by each row written; on the server one row of changes for each statement (no row that
// concurrent writers wait on), which CompactDeviceCounts folds into one now and then. The
// whole list's count is the sum of a column.

// Makes BM_SP_TJ and its triggers afresh and fills it from the devices there are, in one
// transaction that holds off other writers of BM_SP. For a new account set, the upgrade and a
// restored backup (whose triggers may be missing or its counts from before them).
void RebuildDeviceCounts(Connection &db);

// A statement without values giving the count of the whole device list: in use only or every
// device, hidden devices left out or not.
QString KeptDeviceCountQuery(bool inUseOnly, bool maySeeAll);

// The server kind: folds BM_SP_TJ's rows of changes into one when there are more than a few,
// passing over rows another transaction is folding. Nothing on the file kind.
void CompactDeviceCounts(Connection &db);

} // namespace meddesk
