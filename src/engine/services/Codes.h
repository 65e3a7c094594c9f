#pragma once

#include <QString>

#include <functional>

namespace meddesk {

class Connection;
class RowSet;

// Increments the digits of a code part: read as a number, plus 1, written back zero-filled to
// the former width and growing when the number needs more digits ("0099" → "0100",
// "99" → "100"). Empty when the text is not a number.
QString IncrementCodeText(const QString &text);

// The next free code of a code table. `parentKind` names the rows considered:
//   ""                                   the whole table
//   "lx", "dwlx"                         LX / DWLX equal to the parent value (a number)
//   "fl", "ck", "dq", "smz", "cmz", "ssks", "bmbm"
//                                        FL, CK, DQ, SMZ, CMZ, SSKS, BMBM equal to the parent value
//   "ssbm", "lb"                         SSBM / LB beginning with the parent value
// The largest code of those rows (or `givenCode` when it sorts after it or is longer) is
// incremented after the parent value it begins with; without rows and without a given code the
// result is the parent value followed by `startText` (`startText` alone under the parent "*").
// Empty when the code cannot be incremented or the result is taken already.
QString NextCode(Connection &db, const QString &givenCode, const QString &parentValue, const QString &startText,
                 const QString &parentKind, const QString &table);

// True, after the message "该[kind]在[table]中已使用，不能删除！", when a table of the account
// set's catalogue has a column `column` holding `code`.
bool CheckCodeInUse(Connection &db, const QString &column, const QString &code, const QString &kindDisplayName);

// Asked "该条码已被[...]使用，您确信输入正确吗?" (Yes/No, No the default); true for Yes.
using BarcodeQuestion = std::function<bool(const QString &question)>;

// The barcode library file named by Public/CodeBarStorage (default "DB_Codebar.db"): a bare
// name lies in the data folder, a name without an extension gets ".db".
QString BarcodeLibraryPath(const QString &setting);

// Checks a barcode typed for a device record (one row of `device`): true when the caller must
// not store it itself, because the user rejected a barcode another device carries, or because
// the record was filled in from the barcode library; false when the caller stores it.
bool CheckBarcode(Connection &db, RowSet &device, int row, const QString &table, const QString &barcode,
                  const BarcodeQuestion &ask, const QString &libraryFile);

// Recomputes the pinyin initials of the given rows of a code table (the rows a window shows,
// holding the key, name and initials columns) from the name column, last row first, and saves
// them in one transaction; returns the number of rows whose initials changed.
int RegenerateAbbreviations(Connection &db, const QString &table, const QString &keyColumn, const QString &nameColumn,
                            const QString &initialsColumn, RowSet &rows);

} // namespace meddesk
