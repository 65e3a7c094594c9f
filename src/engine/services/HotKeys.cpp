/*
 * Translates between Qt key presses and the virtual-key codes and Shift values stored in
 * GG_KEY_HOT, and reads and updates that table for the hot-key settings. A press goes through
 * StoredKeyOfQt, then FindHotKeyAction searches a list that OpenHotKeys loaded for one window
 * kind; 0 means no action. SaveHotKeyChanges writes only to the database, so a list loaded earlier
 * keeps the old keys until it is opened again.
 */
#include "services/HotKeys.h"

#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <algorithm>

namespace meddesk {

namespace {

// Windows virtual-key codes and the Qt keys they stand for. Keys of the numeric keypad are the
// Qt key with the keypad modifier.
struct VirtualKey {
    int code;
    Qt::Key key;
    // Tells apart keys that share a Qt key: the digit 1 is 0x31 on the main block and 0x61 on the
    // keypad.
    bool keypad;
};

QList<VirtualKey> buildVirtualKeys()
{
    // Asterisk and Plus stand here only as keypad keys; their main-block forms need Shift and are
    // found through kShiftedSymbols.
    QList<VirtualKey> keys = {
        {0x08, Qt::Key_Backspace, false},    {0x09, Qt::Key_Tab, false},         {0x0D, Qt::Key_Return, false},
        {0x13, Qt::Key_Pause, false},        {0x14, Qt::Key_CapsLock, false},    {0x1B, Qt::Key_Escape, false},
        {0x20, Qt::Key_Space, false},        {0x21, Qt::Key_PageUp, false},      {0x22, Qt::Key_PageDown, false},
        {0x23, Qt::Key_End, false},          {0x24, Qt::Key_Home, false},        {0x25, Qt::Key_Left, false},
        {0x26, Qt::Key_Up, false},           {0x27, Qt::Key_Right, false},       {0x28, Qt::Key_Down, false},
        {0x2C, Qt::Key_Print, false},        {0x2D, Qt::Key_Insert, false},      {0x2E, Qt::Key_Delete, false},
        {0x2F, Qt::Key_Help, false},         {0x5D, Qt::Key_Menu, false},        {0x6A, Qt::Key_Asterisk, true},
        {0x6B, Qt::Key_Plus, true},          {0x6D, Qt::Key_Minus, true},        {0x6E, Qt::Key_Period, true},
        {0x6F, Qt::Key_Slash, true},         {0x90, Qt::Key_NumLock, false},     {0x91, Qt::Key_ScrollLock, false},
        {0xBA, Qt::Key_Semicolon, false},    {0xBB, Qt::Key_Equal, false},       {0xBC, Qt::Key_Comma, false},
        {0xBD, Qt::Key_Minus, false},        {0xBE, Qt::Key_Period, false},      {0xBF, Qt::Key_Slash, false},
        {0xC0, Qt::Key_QuoteLeft, false},    {0xDB, Qt::Key_BracketLeft, false}, {0xDC, Qt::Key_Backslash, false},
        {0xDD, Qt::Key_BracketRight, false}, {0xDE, Qt::Key_Apostrophe, false},
    };
    // Both code ranges and Qt's digit keys are consecutive, so i = 5 gives 0x35 for the main block
    // and 0x65 for the keypad.
    for (int i = 0; i <= 9; ++i) {
        keys.append({0x30 + i, Qt::Key(Qt::Key_0 + i), false});
        keys.append({0x60 + i, Qt::Key(Qt::Key_0 + i), true});
    }
    for (int i = 0; i < 26; ++i)
        keys.append({0x41 + i, Qt::Key(Qt::Key_A + i), false});
    // F1 to F24 run from 0x70 to 0x87; i = 11 gives 0x7B for F12.
    for (int i = 0; i < 24; ++i)
        keys.append({0x70 + i, Qt::Key(Qt::Key_F1 + i), false});
    return keys;
}

const QList<VirtualKey> &virtualKeys()
{
    // Built once, on the first call, and shared by later lookups.
    static const QList<VirtualKey> keys = buildVirtualKeys();
    return keys;
}

// Symbols typed with Shift on a US keyboard, as the key they are on.
struct ShiftedSymbol {
    Qt::Key symbol;
    int code;
};
// A match here implies Shift, which StoredKeyOfQt adds itself. The pairs hold for the US layout
// only.
const ShiftedSymbol kShiftedSymbols[] = {
    {Qt::Key_Exclam, 0x31},     {Qt::Key_At, 0x32},          {Qt::Key_NumberSign, 0x33}, {Qt::Key_Dollar, 0x34},
    {Qt::Key_Percent, 0x35},    {Qt::Key_AsciiCircum, 0x36}, {Qt::Key_Ampersand, 0x37},  {Qt::Key_Asterisk, 0x38},
    {Qt::Key_ParenLeft, 0x39},  {Qt::Key_ParenRight, 0x30},  {Qt::Key_Underscore, 0xBD}, {Qt::Key_Plus, 0xBB},
    {Qt::Key_BraceLeft, 0xDB},  {Qt::Key_BraceRight, 0xDD},  {Qt::Key_Bar, 0xDC},        {Qt::Key_Colon, 0xBA},
    {Qt::Key_QuoteDbl, 0xDE},   {Qt::Key_Less, 0xBC},        {Qt::Key_Greater, 0xBE},    {Qt::Key_Question, 0xBF},
    {Qt::Key_AsciiTilde, 0xC0},
};

// A window kind as a plain-text pattern of RANGE: "%" + kind + ",%", its wildcards escaped.
QString kindPattern(const QString &kind)
{
    // Without escaping, the "_" of "CLD_POS" would match any single character. That kind becomes
    // "%CLD!_POS,%"; "!" is escaped too, being the escape character itself.
    QString escaped;
    for (QChar ch : kind) {
        if (ch == u'!' || ch == u'%' || ch == u'_')
            escaped += u'!';
        escaped += ch;
    }
    // The comma ends the name, so "CLD" does not match "CLD_POS,". The start is open: any text may
    // stand before the kind.
    return u'%' + escaped + QStringLiteral(",%");
}
// Has one placeholder, to be bound to a kindPattern result, whose escape character it names.
const QString kRangeLike = QStringLiteral("RANGE like ? escape '!'");

QString flagText(bool on)
{
    return on ? QStringLiteral("T") : QStringLiteral("F");
}

} // namespace

// Three bools in the order alt, ctrl, shift: a swapped pair would still compile and yield a
// different stored value.
int ShiftValue(bool alt, bool ctrl, bool shift)
{
    return (alt ? kShiftAlt : 0) + (ctrl ? kShiftCtrl : 0) + (shift ? kShiftShift : 0);
}

int ShiftValue(Qt::KeyboardModifiers modifiers)
{
    // Other modifiers, the keypad one included, leave no trace in the value; the keypad shows in
    // the key code instead.
    return ShiftValue(modifiers.testFlag(Qt::AltModifier), modifiers.testFlag(Qt::ControlModifier),
                      modifiers.testFlag(Qt::ShiftModifier));
}

std::optional<QKeyCombination> QtKeyOfStored(const StoredKey &key)
{
    for (const VirtualKey &v : virtualKeys()) {
        // Codes are unique in the table, so the first match is the only one.
        if (v.code != key.keyValue)
            continue;
        Qt::KeyboardModifiers mods;
        if (key.modValue & kShiftAlt)
            mods |= Qt::AltModifier;
        if (key.modValue & kShiftCtrl)
            mods |= Qt::ControlModifier;
        if (key.modValue & kShiftShift)
            mods |= Qt::ShiftModifier;
        // Comes from the table entry and not from the stored value, which has no bit for it.
        if (v.keypad)
            mods |= Qt::KeypadModifier;
        return QKeyCombination(mods, v.key);
    }
    return std::nullopt;
}

std::optional<StoredKey> StoredKeyOfQt(int qtKey, Qt::KeyboardModifiers modifiers)
{
    int shift = ShiftValue(modifiers);
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    // Handled before the keypad lookup because the table has no keypad Enter; both Enter keys
    // share 0x0D.
    if (qtKey == Qt::Key_Enter || qtKey == Qt::Key_Return)
        return StoredKey{0x0D, shift};
    // Qt reports Shift+Tab as Backtab. Shift is joined with "|" because the modifiers may already
    // contain it, and adding would count it twice.
    if (qtKey == Qt::Key_Backtab)
        return StoredKey{0x09, shift | kShiftShift};
    // A keypad key without a keypad entry falls through to the main table: Home pressed there with
    // NumLock off gives 0x24.
    if (keypad)
        for (const VirtualKey &v : virtualKeys())
            if (v.keypad && v.key == qtKey)
                return StoredKey{v.code, shift};
    // Skipping keypad entries matters for shared keys: a main-block Minus has to give 0xBD, not
    // 0x6D.
    for (const VirtualKey &v : virtualKeys())
        if (!v.keypad && v.key == qtKey)
            return StoredKey{v.code, shift};
    // Shift+1 can arrive as the symbol "!", which becomes 0x31 with Shift, the same pair as a
    // press reported as the digit 1 with Shift.
    for (const ShiftedSymbol &s : kShiftedSymbols)
        if (s.symbol == qtKey)
            return StoredKey{s.code, shift | kShiftShift};
    return std::nullopt;
}

HotKeyList OpenHotKeys(Connection &db, const QString &kind)
{
    // Actions without a key are left out, so they cannot match a press.
    const RowSet rs =
        db.select(QStringLiteral("select XH,MOD_VALUE,KEY_VALUE from GG_KEY_HOT where KEY_VALUE is not null and ")
                      + kRangeLike + QStringLiteral(" order by MOD_VALUE,KEY_VALUE"),
                  {kindPattern(kind)});
    HotKeyList list;
    list.reserve(rs.rowCount());
    for (int r = 0; r < rs.rowCount(); ++r)
        list.append({static_cast<int>(rs.integer(r, u"XH")), static_cast<int>(rs.integer(r, u"MOD_VALUE")),
                     static_cast<int>(rs.integer(r, u"KEY_VALUE"))});
    return list;
}

int FindHotKeyAction(int keyValue, int shiftValue, const HotKeyList &list)
{
    for (const HotKey &k : list)
        if (k.modValue == shiftValue && k.keyValue == keyValue)
            return k.action;
    return 0;
}

int FindHotKeyAction(QKeyCombination press, const HotKeyList &list)
{
    const std::optional<StoredKey> key = StoredKeyOfQt(press.key(), press.keyboardModifiers());
    return key ? FindHotKeyAction(key->keyValue, key->modValue, list) : 0;
}

int &HotKeyAction()
{
    // One value for the whole process, returned by reference so that callers both read and set it.
    // It keeps its value until a caller overwrites it, and access is not synchronised.
    static int action = 0;
    return action;
}

QString KeyListText(bool ctrl, bool alt, bool shift, const QString &keyName)
{
    // Modifiers alone give no text, so a bare "Ctrl+" never appears. With a key the order is
    // fixed, as in "Ctrl+Shift+F5".
    if (keyName.isEmpty())
        return QString();
    QString text;
    if (ctrl)
        text += QStringLiteral("Ctrl+");
    if (alt)
        text += QStringLiteral("Alt+");
    if (shift)
        text += QStringLiteral("Shift+");
    return text + keyName;
}

QList<KeyName> ReadKeyNames(Connection &db)
{
    const RowSet rs = db.select(QStringLiteral("select * from GG_KEY_LIST order by XH"));
    QList<KeyName> names;
    for (int r = 0; r < rs.rowCount(); ++r)
        names.append({static_cast<int>(rs.integer(r, u"KEY_VALUE")), rs.text(r, u"KEY_NAME")});
    return names;
}

QList<HotKeyKind> ReadHotKeyKinds(Connection &db, const QString &preselected)
{
    const RowSet rs = db.select(QStringLiteral("select * from GG_PZ where ID<80"));
    QList<HotKeyKind> kinds;
    // When CLD_POS is preselected, the CLD entry takes that name, so its hot keys are then looked
    // up as CLD_POS.
    const bool posSplit = preselected.compare(QStringLiteral("CLD_POS"), Qt::CaseInsensitive) == 0;
    for (int r = 0; r < rs.rowCount(); ++r) {
        HotKeyKind k;
        k.id = static_cast<int>(rs.integer(r, u"ID"));
        k.shortName = rs.text(r, u"ShortName");
        k.displayName = rs.text(r, u"FullName") + rs.text(r, u"Attribute");
        if (posSplit && k.shortName.compare(QStringLiteral("CLD"), Qt::CaseInsensitive) == 0)
            k.shortName = QStringLiteral("CLD_POS");
        kinds.append(k);
    }
    // These entries do not come from GG_PZ; their ids place them among its rows in the sort below.
    kinds.append({0, kAllKinds, QStringLiteral("全部")});
    kinds.append({2, QStringLiteral("QCKCD"), QStringLiteral("期初库存单")});
    kinds.append({3, QStringLiteral("QCWLD"), QStringLiteral("期初往来单")});
    kinds.append({4, QStringLiteral("QCKMD"), QStringLiteral("期初科目单")});
    // The query sets no order, so this sort does. Being stable, it puts a table row before an
    // added entry with the same id.
    std::stable_sort(kinds.begin(), kinds.end(), [](const HotKeyKind &a, const HotKeyKind &b) { return a.id < b.id; });
    return kinds;
}

RowSet ReadHotKeyRows(Connection &db, const QString &kind)
{
    // Bypasses the RANGE pattern, since this value stands for no filter. Unlike OpenHotKeys, both
    // queries here also return actions that have no key yet.
    if (kind == kAllKinds)
        return db.select(QStringLiteral("select * from GG_KEY_HOT order by XH"));
    return db.select(QStringLiteral("select * from GG_KEY_HOT where ") + kRangeLike + QStringLiteral(" order by XH"),
                     {kindPattern(kind)});
}

int ModValueOf(const HotKeyChange &change)
{
    return ShiftValue(change.alt, change.ctrl, change.shift);
}

void SaveHotKeyChanges(Connection &db, const QList<HotKeyChange> &changes)
{
    Transaction tx(db);
    for (const HotKeyChange &c : changes) {
        // Without a key the name is dropped, which empties KEY_LIST even if modifiers are set.
        const QString name = c.keyValue ? c.keyName : QString();
        // MOD_VALUE repeats the three flags as the number that lookups compare, so they are
        // written together. A missing key goes in as a typed null, which OpenHotKeys filters out.
        // An action without a row changes nothing, as no insert follows.
        db.execute(QStringLiteral("update GG_KEY_HOT set CTRL=?,ALT=?,SHIFT=?,MOD_VALUE=?,KEY_VALUE=?,KEY_LIST=? "
                                  "where XH=?"),
                   {flagText(c.ctrl), flagText(c.alt), flagText(c.shift), ModValueOf(c),
                    c.keyValue ? QVariant(*c.keyValue) : QVariant(QMetaType::fromType<int>()),
                    KeyListText(c.ctrl, c.alt, c.shift, name), c.action});
    }
    // Reached only after all updates succeed, so keys swapped between two actions are committed
    // together.
    tx.commit();
}

} // namespace meddesk
