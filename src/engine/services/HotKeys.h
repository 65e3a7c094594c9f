#pragma once

#include "base/RowSet.h"

#include <QKeyCombination>
#include <QList>
#include <QString>

#include <optional>

namespace meddesk {

class Connection;

// Hot keys of the document windows. GG_KEY_HOT holds one row per action number (XH) with the
// key that runs it and the window kinds (RANGE, each kind followed by a comma) it applies to.
// Keys are stored as Windows virtual-key codes (KEY_VALUE) with a shift state (MOD_VALUE:
// Alt 1 + Ctrl 2 + Shift 4), so rows written by earlier installations keep their meaning; the
// tables below translate them to and from Qt's keys.

// Shift-state bits.
inline constexpr int kShiftAlt = 1;
inline constexpr int kShiftCtrl = 2;
inline constexpr int kShiftShift = 4;

// The stored shift value of the three flags.
int ShiftValue(bool alt, bool ctrl, bool shift);
// The shift value of Qt's modifiers (the keypad and meta modifiers do not count).
int ShiftValue(Qt::KeyboardModifiers modifiers);

// A stored key: the virtual-key code and its shift value.
struct StoredKey {
    int keyValue = 0;
    int modValue = 0;
    friend bool operator==(const StoredKey &, const StoredKey &) = default;
};

// The Qt key combination of a stored key (keys of the numeric keypad carry the keypad modifier);
// nullopt for a code without a Qt key.
std::optional<QKeyCombination> QtKeyOfStored(const StoredKey &key);
// The stored key a Qt key press stands for: a shifted symbol counts as its key with Shift
// ("!" is Shift+1 as on the keyboard that typed it); nullopt for a key that has no code (a lone
// modifier, an unknown key).
std::optional<StoredKey> StoredKeyOfQt(int qtKey, Qt::KeyboardModifiers modifiers);

// The hot keys of one window kind: the rows with a key whose RANGE contains the kind followed by
// a comma, in MOD_VALUE, KEY_VALUE order.
struct HotKey {
    int action = 0; // XH
    int modValue = 0;
    int keyValue = 0;
};
using HotKeyList = QList<HotKey>;

// Reads a window kind's hot keys. The kind is matched as plain text ("%" + kind + ",%"), so a
// kind that is the tail of another kind also finds that kind's rows. Throws DbError.
HotKeyList OpenHotKeys(Connection &db, const QString &kind);

// The action number of a key with its shift value, 0 when the list has none; with two rows on
// one key the first in list order wins.
int FindHotKeyAction(int keyValue, int shiftValue, const HotKeyList &list);
// The same for a Qt key press (Qt::ControlModifier | Qt::Key_1).
int FindHotKeyAction(QKeyCombination press, const HotKeyList &list);

// The action number of the key being handled, set by each window's key handler.
int &HotKeyAction();

// ---- The definition dialog's data ------------------------------------------------------------

// The key as shown: "Ctrl+", "Alt+", "Shift+" for the flags set, then the key's name; empty when
// no key is chosen.
QString KeyListText(bool ctrl, bool alt, bool shift, const QString &keyName);

// The names of the keys that may be chosen (GG_KEY_LIST in XH order).
struct KeyName {
    int keyValue = 0;
    QString name;
};
QList<KeyName> ReadKeyNames(Connection &db);

// The window kinds of the range box: the document kinds of GG_PZ below 80 and the added rows
// "全部" (%), "期初库存单", "期初往来单" and "期初科目单", ordered by ID. Asked for "CLD_POS",
// the kind CLD (found ignoring case) is listed under that short name.
struct HotKeyKind {
    int id = 0;
    QString shortName;
    QString displayName; // FullName followed by Attribute
};
QList<HotKeyKind> ReadHotKeyKinds(Connection &db, const QString &preselected);
inline const QString kAllKinds = QStringLiteral("%");

// The rows the dialog edits: every row for "%", else those whose RANGE contains the kind
// followed by a comma; ordered by XH. Columns as the table's.
RowSet ReadHotKeyRows(Connection &db, const QString &kind);

// A row as the dialog changed it; MOD_VALUE and KEY_LIST follow from the flags and the key.
struct HotKeyChange {
    int action = 0; // XH of the row
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    std::optional<int> keyValue; // none: the action has no key
    QString keyName;
};
// MOD_VALUE of a change (Ctrl 2 + Alt 1 + Shift 4).
int ModValueOf(const HotKeyChange &change);
// Writes the changed rows in one transaction. Throws DbError (nothing is written then).
void SaveHotKeyChanges(Connection &db, const QList<HotKeyChange> &changes);

} // namespace meddesk
