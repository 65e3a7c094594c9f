#pragma once

#include "sql/Catalogue.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace meddesk {

class Connection;

// The database upgrade: brings an account set made by an older release to the current schema
// and stamps it with this program's version.
//
// Order of a run: read the old stamp; run the upgrade scripts; bring the tables and columns and
// the catalogue copy GG_TB_ZB/GG_TB_MX in step with the program's catalogue (and the master
// catalogue TB_ZB/TB_MX of the system database while it is open); the coded steps; lay out the
// navigator pages; write the stamp.

// ---- Version stamps --------------------------------------------------------------------------

// "Ver" + yy + "." + mmdd, compared as text.
inline const QString kOldestVersionStamp = QStringLiteral("Ver01.0101");
// Databases stamped before these get the steps written for them.
inline const QString kStampWarehouseSplit = QStringLiteral("Ver16.0127");
inline const QString kStampLongDocNumbers = QStringLiteral("Ver17.0514");

// SoftVersion of the options row; kOldestVersionStamp when it cannot be read (no table, no
// column), empty when the row holds none.
QString ReadVersionStamp(Connection &db);
// True when `stamp` comes before `limit` as text.
bool IsStampBefore(const QString &stamp, const QString &limit);
// Sets SoftVersion to this program's stamp on every options row whose stamp is empty or begins
// with "Ver". Returns the rows changed.
int WriteVersionStamp(Connection &db);

// ---- Scripts ---------------------------------------------------------------------------------

// A script is a list of lines. "[ZT]" sends the following lines to the system database, "[DB]"
// to the account set (the start); lines beginning with "//" are remarks; every other non-empty
// line is one statement. Where the two kinds need different text both forms stand one after
// the other: the form the database rejects fails and is ignored.
struct UpgradeScript {
    QString name;
    QStringList lines;
};
// The scripts the program carries (resources/upgrade/*.sql), in name order.
QList<UpgradeScript> BuiltInUpgradeScripts();
QStringList SplitScriptText(const QString &text);

enum class ScriptTarget { AccountSet, SystemDatabase };

struct ScriptRunStats {
    int sent = 0;    // statements sent
    int failed = 0;  // of them refused by the database (ignored)
    int skipped = 0; // system-database lines skipped while it is not open
};

// Runs the lines from the first, each statement on its own; errors are ignored. `target` starts
// where the previous script left it. Lines for the system database are sent only while `zt` is
// open.
void RunUpgradeScript(const QStringList &lines, Connection &db, Connection *zt, ScriptTarget &target,
                      ScriptRunStats *stats = nullptr);

// ---- The catalogue comparison ----------------------------------------------------------------

struct CatalogueChanges {
    QStringList tablesCreated;  // tables the database lacked
    QStringList columnsAdded;   // "TABLE.COLUMN" added to existing tables
    QStringList columnsWidened; // "TABLE.COLUMN" whose text column became wider
    int copyRowsAdded = 0;      // rows added to GG_TB_ZB and GG_TB_MX
    int copyRowsChanged = 0;    // GG_TB_MX rows brought to the new type or width
    bool any() const
    {
        return !tablesCreated.isEmpty() || !columnsAdded.isEmpty() || !columnsWidened.isEmpty() || copyRowsAdded > 0
               || copyRowsChanged > 0;
    }
};

// Compares the catalogue with the account set: creates every table it lacks (from the
// catalogue, with its key), adds every missing column as a nullable column with its default,
// widens text columns the catalogue makes wider (the server kind; the file kind keeps no
// widths), creates the fixed indexes that are missing and adds the missing rows of the copy
// GG_TB_ZB/GG_TB_MX. Each table's changes are one transaction; a table that fails is left as it
// was and named in `failures`. Running it again changes nothing.
CatalogueChanges AlignWithCatalogue(Connection &db, const Catalogue &catalogue, QStringList *failures = nullptr);

// Adds to the master catalogue TB_ZB/TB_MX of the system database the tables and columns of
// `catalogue` it lacks. Returns the rows added.
int AlignMasterCatalogue(Connection &zt, const Catalogue &catalogue);

// ---- Coded steps -----------------------------------------------------------------------------

// Every GG_TB_XS range FW that does not end with "," gets one. Errors end the step silently.
void CompleteDecimalRanges(Connection &db);
// The focus hot keys shared by the receiving and acceptance windows: "SHD," and "YSD," appended
// to RANGE where missing, all rows in one transaction. Throws DbError.
void ShareHotKeysWithReceiving(Connection &db);
inline const QList<int> kSharedHotKeys = {101, 102, 111, 161, 352, 361, 401, 402, 404, 409, 421, 501, 502, 701, 702, 801};
// The hot key "输入焦点定位：调减" moves from "–" to "CTRL+–" (databases before Ver16.0127).
void MoveReduceHotKey(Connection &db);

// The file kind's numbers written off their column's grid by floating-point arithmetic
// (0.30000000000000004, 2.1e-14): every numeric column of `catalogue` the database holds is
// brought to its scale, one statement and transaction per table. The server kind's numerics are
// exact: nothing to do. Returns the rows changed; throws DbError.
int RoundStoredNumbersToGrid(Connection &db, const Catalogue &catalogue);

// Lays the navigator pages the program carries (resources/navigator) out into `folder`,
// recreating sub-folders and overwriting existing files. False when a file could not be
// written; failures are otherwise silent.
bool LayOutNavigatorPages(const QString &folder);

// ---- The whole run ---------------------------------------------------------------------------

struct UpgradeOptions {
    // The upgrade mark of the dialog: "1" runs the steps for databases before Ver16.0127 on any
    // database.
    QString mark;
    // The scripts to run; the program's own when not set.
    std::optional<QList<UpgradeScript>> scripts;
    // The catalogue to compare with; the program's own when null.
    const Catalogue *catalogue = nullptr;
    // Where the navigator pages go; the program folder's Navigator when empty.
    QString navigatorFolder;
};

// The mark that runs the steps for databases before Ver16.0127 on a database of any stamp.
inline const QString kWarehouseStepsMark = QStringLiteral("1");
// What a mark makes the run do beyond what the database's stamp asks for, one line per step, for
// the confirmation before the run; empty when the mark starts nothing.
QStringList UpgradeMarkSteps(const QString &mark);

struct UpgradeResult {
    bool ok = false;
    QString error;        // why the run stopped (shown with "提示：")
    QString oldStamp;
    bool ranWarehouseSteps = false;
    ScriptRunStats scripts;
    CatalogueChanges changes;
    int numbersRounded = 0;    // rows whose numbers were brought to their columns' grid
    QStringList alignFailures; // tables the comparison could not bring in step ("TABLE：error")
};

inline const QString kUpgradeSucceededText = QStringLiteral("帐套升级成功！");

// Runs the upgrade on the account set `db` and, while it is open, the system database `zt`.
// Single statements that fail never stop the run; a failed hot-key step or a failed read of the
// catalogue copy does, and then no stamp is written.
UpgradeResult RunUpgrade(Connection &db, Connection *zt, const UpgradeOptions &options = {});

} // namespace meddesk
