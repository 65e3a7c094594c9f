#pragma once

#include <QString>

namespace meddesk {

class Connection;

// The device search ("contains" on the name or on every searchable field) reads every device
// without an index of the texts' pieces. Each kind keeps one:
// - the file kind, BM_SP_SS: an FTS5 table of trigrams (letters folded) over each device's
//   searchable texts (GoodsFilterColumns), each followed by a separator, under the device's
//   rowid, kept by triggers on BM_SP; BM_SP_SS_V lists its trigrams. It gives the candidates of
//   a search, which the search's own condition then tests, so the rows are those of the plain
//   search;
// - the server, a pg_trgm index of MC (IX_BM_SP_MC_TRGM), which its planner takes for the name
//   search of three characters and more.

// Makes the kind's index afresh from the devices there are (the file kind's in one transaction);
// nothing when the database cannot make it (an SQLite without FTS5 trigrams, a server without
// pg_trgm): the search then reads every device. For a new account set, the upgrade, a restored
// backup and after a vacuum (which may renumber the rowids).
void RebuildDeviceSearch(Connection &db);

// The file kind: the FTS5 query of BM_SP_SS that finds at least every device whose searchable
// texts contain `text` as the search matches it; empty when the index cannot serve the text
// (the server, no index, fewer than two characters, two characters with a case, more than
// kMaxSearchTerms trigrams to look for).
QString DeviceSearchMatch(Connection &db, const QString &text);
inline constexpr int kMaxSearchTerms = 500;

} // namespace meddesk
