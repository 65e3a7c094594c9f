// Hot keys: the stored Windows key codes and shift states against Qt's keys, a window kind's
// list and its lookup, and the definition dialog's data, on both database kinds.
#include "services/HotKeys.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

struct KeyRow {
    int xh;
    int modValue;
    std::optional<int> keyValue;
    QString range;
};

void PutRows(Connection &db, const QList<KeyRow> &rows)
{
    db.execute(QStringLiteral("delete from GG_KEY_HOT"));
    for (const KeyRow &k : rows)
        db.execute(QStringLiteral("insert into GG_KEY_HOT(XH,ITEM,CTRL,ALT,SHIFT,MOD_VALUE,KEY_VALUE,KEY_LIST,RANGE) "
                                  "values(?,?,?,?,?,?,?,?,?)"),
                   {k.xh, QStringLiteral("命令%1").arg(k.xh), (k.modValue & 2) ? u"T"_qs : u"F"_qs,
                    (k.modValue & 1) ? u"T"_qs : u"F"_qs, (k.modValue & 4) ? u"T"_qs : u"F"_qs, k.modValue,
                    k.keyValue ? QVariant(*k.keyValue) : QVariant(QMetaType::fromType<int>()), QString(), k.range});
}

QList<int> Actions(const HotKeyList &list)
{
    QList<int> out;
    for (const HotKey &k : list)
        out << k.action;
    return out;
}

} // namespace

TEST(HotKeyCodes, QtKeyPressesMapToTheStoredCodesAndShiftStates)
{
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers mods;
        int keyValue;
        int modValue;
    };
    const Case cases[] = {
        {Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier, 116, 6},
        {Qt::Key_1, Qt::ControlModifier, 49, 2},
        {Qt::Key_A, Qt::AltModifier | Qt::ControlModifier, 65, 3},
        {Qt::Key_F11, Qt::NoModifier, 122, 0},
        {Qt::Key_PageDown, Qt::ControlModifier, 34, 2},
        {Qt::Key_Delete, Qt::ControlModifier, 46, 2},
        // The keypad's "*" is its own key; Shift+8 types "*" on the main keyboard.
        {Qt::Key_Asterisk, Qt::KeypadModifier, 106, 0},
        {Qt::Key_Asterisk, Qt::ShiftModifier, 56, 4},
        {Qt::Key_5, Qt::KeypadModifier, 0x65, 0},
        {Qt::Key_Minus, Qt::NoModifier, 0xBD, 0},
        {Qt::Key_Minus, Qt::KeypadModifier, 109, 0},
        // A shifted symbol is its key with Shift, whether or not the platform reports Shift.
        {Qt::Key_Exclam, Qt::ShiftModifier, 49, 4},
        {Qt::Key_Exclam, Qt::NoModifier, 49, 4},
        {Qt::Key_Enter, Qt::KeypadModifier, 13, 0},
        {Qt::Key_Return, Qt::AltModifier, 13, 1},
        {Qt::Key_Backtab, Qt::ShiftModifier, 9, 4},
        // Meta does not count.
        {Qt::Key_F2, Qt::MetaModifier, 113, 0},
    };
    for (const Case &c : cases) {
        const std::optional<StoredKey> k = StoredKeyOfQt(c.qtKey, c.mods);
        ASSERT_TRUE(k.has_value()) << c.qtKey;
        EXPECT_EQ(*k, (StoredKey{c.keyValue, c.modValue})) << "Qt key " << c.qtKey << " modifiers " << c.mods.toInt();
    }
    EXPECT_FALSE(StoredKeyOfQt(Qt::Key_Control, Qt::ControlModifier).has_value());
    EXPECT_FALSE(StoredKeyOfQt(Qt::Key_unknown, Qt::NoModifier).has_value());

    EXPECT_EQ(ShiftValue(true, false, false), 1);
    EXPECT_EQ(ShiftValue(false, true, false), 2);
    EXPECT_EQ(ShiftValue(false, false, true), 4);
    EXPECT_EQ(ShiftValue(Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier), 7);
}

TEST(HotKeyCodes, KeyListTextNamesTheFlagsInOrder)
{
    EXPECT_EQ(KeyListText(true, true, true, u"F5"_qs), u"Ctrl+Alt+Shift+F5"_qs);
    EXPECT_EQ(KeyListText(false, true, false, u"1"_qs), u"Alt+1"_qs);
    EXPECT_EQ(KeyListText(false, false, false, u"*"_qs), u"*"_qs);
    // No key: nothing is shown, whatever the flags.
    EXPECT_EQ(KeyListText(true, false, true, QString()), QString());
    HotKeyChange none;
    EXPECT_EQ(ModValueOf(none), 0);
    HotKeyChange all;
    all.ctrl = all.alt = all.shift = true;
    EXPECT_EQ(ModValueOf(all), 7);
}

class HotKeysTest : public AccountSetTest {};

TEST_P(HotKeysTest, EveryChoosableKeyKeepsItsMeaningThroughQt)
{
    // Every key the definition dialog offers, with every shift state, comes back from the Qt key
    // a user presses as the same stored code.
    const QList<KeyName> names = ReadKeyNames(db());
    ASSERT_GE(names.size(), 60);
    for (const KeyName &n : names) {
        for (int mod = 0; mod <= 7; ++mod) {
            const std::optional<QKeyCombination> qt = QtKeyOfStored({n.keyValue, mod});
            ASSERT_TRUE(qt.has_value()) << n.name.toStdString();
            const std::optional<StoredKey> back = StoredKeyOfQt(qt->key(), qt->keyboardModifiers());
            ASSERT_TRUE(back.has_value()) << n.name.toStdString();
            EXPECT_EQ(*back, (StoredKey{n.keyValue, mod})) << n.name.toStdString() << " shift " << mod;
        }
    }
}

TEST_P(HotKeysTest, AWindowKindListsItsKeyedRowsAndFindsTheirActions)
{
    PutRows(db(), {
                      {901, 6, 116, u"RKD,XSD,"_qs},      // Ctrl+Shift+F5
                      {902, 2, std::nullopt, u"RKD,"_qs}, // no key: never listed
                      {903, 0, 120, u"DHD,"_qs},          // F9
                      {904, 1, 65, u"CLD_POS,"_qs},       // Alt+A
                      {905, 1, 66, u"CLDXPOS,"_qs},       // not matched through a wildcard
                      {906, 2, 49, u"RKD,"_qs},           // Ctrl+1
                      {907, 2, 49, u"XSD,"_qs},
                  });
    const HotKeyList rkd = OpenHotKeys(db(), u"RKD"_qs);
    // In MOD_VALUE, KEY_VALUE order.
    EXPECT_EQ(Actions(rkd), (QList<int>{906, 901}));
    EXPECT_EQ(FindHotKeyAction(116, 6, rkd), 901);
    EXPECT_EQ(FindHotKeyAction(116, 2, rkd), 0);
    EXPECT_EQ(FindHotKeyAction(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F5), rkd), 901);
    EXPECT_EQ(FindHotKeyAction(QKeyCombination(Qt::ControlModifier, Qt::Key_1), rkd), 906);
    EXPECT_EQ(FindHotKeyAction(QKeyCombination(Qt::AltModifier, Qt::Key_1), rkd), 0);

    EXPECT_EQ(Actions(OpenHotKeys(db(), u"XSD"_qs)), (QList<int>{907, 901}));
    // The kind is looked for as plain text: the tail of another kind finds that kind's rows.
    EXPECT_EQ(Actions(OpenHotKeys(db(), u"HD"_qs)), (QList<int>{903}));
    EXPECT_EQ(Actions(OpenHotKeys(db(), u"CLD_POS"_qs)), (QList<int>{904}));
    EXPECT_TRUE(OpenHotKeys(db(), u"CLD"_qs).isEmpty());

    // Two rows of a kind on one key: the first in list order wins.
    db().execute(QStringLiteral("update GG_KEY_HOT set RANGE='RKD,XSD,' where XH=907"));
    EXPECT_EQ(FindHotKeyAction(QKeyCombination(Qt::ControlModifier, Qt::Key_1), OpenHotKeys(db(), u"RKD"_qs)),
              OpenHotKeys(db(), u"RKD"_qs).first().action);
}

TEST_P(HotKeysTest, TheSeededStockInKeysReachTheirActions)
{
    const HotKeyList rkd = OpenHotKeys(db(), u"RKD"_qs);
    EXPECT_EQ(FindHotKeyAction(QKeyCombination(Qt::ControlModifier, Qt::Key_1), rkd), 101);
    EXPECT_EQ(FindHotKeyAction(QKeyCombination(Qt::ControlModifier, Qt::Key_PageUp), rkd), 701);
    EXPECT_EQ(FindHotKeyAction(QKeyCombination(Qt::NoModifier, Qt::Key_F11), rkd), 501);
    EXPECT_EQ(FindHotKeyAction(QKeyCombination(Qt::ControlModifier, Qt::Key_F11), rkd), 502);
}

TEST_P(HotKeysTest, TheRangeBoxListsTheDocumentKindsAndTheAddedRows)
{
    const QList<HotKeyKind> kinds = ReadHotKeyKinds(db(), u"RKD"_qs);
    ASSERT_GE(kinds.size(), 4);
    EXPECT_EQ(kinds[0].shortName, u"%"_qs);
    EXPECT_EQ(kinds[0].displayName, u"全部"_qs);
    for (int i = 1; i < kinds.size(); ++i)
        EXPECT_LE(kinds[i - 1].id, kinds[i].id);
    QStringList names;
    for (const HotKeyKind &k : kinds)
        names << k.shortName;
    for (const QString &added : {u"QCKCD"_qs, u"QCWLD"_qs, u"QCKMD"_qs, u"RKD"_qs, u"CLD"_qs})
        EXPECT_TRUE(names.contains(added)) << added.toStdString();
    // Kinds from 80 up are not offered.
    EXPECT_FALSE(names.contains(u"QXTM"_qs));

    // From the sales counter's split window the split document is listed as CLD_POS.
    QStringList pos;
    for (const HotKeyKind &k : ReadHotKeyKinds(db(), u"CLD_POS"_qs))
        pos << k.shortName;
    EXPECT_TRUE(pos.contains(u"CLD_POS"_qs));
    EXPECT_FALSE(pos.contains(u"CLD"_qs));
}

TEST_P(HotKeysTest, SavedChangesRecomputeTheKeyAndReachTheLists)
{
    PutRows(db(), {{901, 6, 116, u"RKD,"_qs}, {902, 0, std::nullopt, u"RKD,DHD,"_qs}, {903, 0, 120, u"DHD,"_qs}});
    EXPECT_EQ(ReadHotKeyRows(db(), u"DHD"_qs).rowCount(), 2);
    EXPECT_EQ(ReadHotKeyRows(db(), kAllKinds).rowCount(), 3);

    HotKeyChange cleared;
    cleared.action = 901;
    HotKeyChange set;
    set.action = 902;
    set.ctrl = true;
    set.alt = true;
    set.keyValue = 119;
    set.keyName = u"F8"_qs;
    SaveHotKeyChanges(db(), {cleared, set});

    const RowSet rows = ReadHotKeyRows(db(), u"RKD"_qs);
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.integer(0, u"XH"), 901);
    EXPECT_EQ(rows.integer(0, u"MOD_VALUE"), 0);
    EXPECT_TRUE(rows.value(0, u"KEY_VALUE").isNull());
    EXPECT_EQ(rows.text(0, u"KEY_LIST"), QString());
    EXPECT_EQ(rows.text(0, u"CTRL"), u"F"_qs);
    EXPECT_EQ(rows.integer(1, u"MOD_VALUE"), 3);
    EXPECT_EQ(rows.integer(1, u"KEY_VALUE"), 119);
    EXPECT_EQ(rows.text(1, u"KEY_LIST"), u"Ctrl+Alt+F8"_qs);
    EXPECT_EQ(rows.text(1, u"ALT"), u"T"_qs);

    // The cleared row left the list; the new key works in every kind of the row.
    const HotKeyList rkd = OpenHotKeys(db(), u"RKD"_qs);
    EXPECT_EQ(Actions(rkd), (QList<int>{902}));
    EXPECT_EQ(FindHotKeyAction(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_F8),
                               OpenHotKeys(db(), u"DHD"_qs)),
              902);
}

INSTANTIATE_TEST_SUITE_P(Kinds, HotKeysTest, kBothKinds, KindName);
