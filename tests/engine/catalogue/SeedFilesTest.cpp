// Every seed file of a new account set must load into the catalogued table it names: known
// columns only, values of the column's type that fit its width, and a unique, complete key.

#include "engine/catalogue/SeedSupport.h"

#include "base/Decimal.h"
#include "base/RowFile.h"
#include "sql/Catalogue.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Tells whether a column type declared in a seed file may fill a catalogue column. The match is
// strict: an Integer is refused for a numeric column, and a Number for an int column even when its
// values are whole.
bool typeFits(FieldType kind, const ColumnDef &c)
{
    switch (kind) {
    case FieldType::Text: return c.type == u"varchar" || c.type == u"text";
    case FieldType::Number: return c.type == u"numeric";
    case FieldType::Integer: return c.type == u"int" || c.type == u"identity";
    case FieldType::DateTime: return c.type == u"datetime";
    case FieldType::Binary: return c.type == u"image";
    }
    return false;
}

// Joins the key cells of a row into one text for the duplicate check. The control character
// between them keeps the pairs "a","bc" and "ab","c" apart, which plain joining would make equal.
QString keyText(const RowSet &rows, int r, const QList<int> &keyColumns)
{
    QStringList parts;
    for (int c : keyColumns)
        parts << rows.value(r, c).toString();
    return parts.join(QChar(0x1f));
}

// What is wrong with a seed file for the catalogue; empty when it loads as written.
QStringList SeedProblems(const Catalogue &cat, const RowFileData &seed)
{
    // Problems are collected rather than stopping at the first, so one run reports as much as
    // possible about a file.
    QStringList out;
    const TableDef *t = cat.table(seed.table);
    if (!t)
        return {QStringLiteral("no catalogued table ") + seed.table};
    // The lookup can find a table under a different spelling, so the exact name is compared
    // separately.
    if (t->name != seed.table)
        out << QStringLiteral("table spelled %1, catalogued as %2").arg(seed.table, t->name);
    if (!t->isUse)
        out << QStringLiteral("table %1 is not created in a new account set").arg(t->name);

    const RowSet &rows = seed.rows;
    // Runs parallel to the file's columns, with a null entry for an unknown one, so that index i
    // means the same column here and in the rows.
    QList<const ColumnDef *> defs;
    QSet<QString> seen;
    for (const RowSetColumn &rc : rows.columns()) {
        const ColumnDef *c = t->column(rc.name);
        defs << c;
        if (!c) {
            out << QStringLiteral("%1 has no column %2").arg(t->name, rc.name);
            continue;
        }
        // Compared in upper case, so BM and bm count as the same column listed twice.
        if (seen.contains(c->name.toUpper()))
            out << QStringLiteral("column %1 listed twice").arg(c->name);
        seen.insert(c->name.toUpper());
        if (!typeFits(rc.type, *c))
            out << QStringLiteral("%1.%2 is %3, the file gives %4")
                       .arg(t->name, c->name, c->type, QChar(static_cast<char>(rc.type)));
    }
    // The columns that do not allow null are taken as the key. One that the file leaves out is
    // accepted if it has a default or is an identity column; otherwise a row could not be stored.
    QList<int> keyColumns;
    for (const ColumnDef &c : t->columns) {
        if (c.allowNull)
            continue;
        const int i = rows.indexOf(c.name);
        if (i >= 0)
            keyColumns << i;
        else if (c.defaultClause.isEmpty() && c.type != u"identity")
            out << QStringLiteral("key column %1.%2 has no value and no default").arg(t->name, c.name);
    }
    // The row checks below follow the pointers in defs and trust the column types, so they run
    // only when the columns had no problem. Without this return an unknown column would be a null
    // pointer there.
    if (!out.isEmpty())
        return out;

    QSet<QString> keys;
    for (int r = 0; r < rows.rowCount(); ++r) {
        // Rows are numbered from 1 and count data rows, not the heading lines of the file.
        const QString where = QStringLiteral("%1 row %2: ").arg(t->name).arg(r + 1);
        for (int i = 0; i < rows.columnCount(); ++i) {
            const ColumnDef &c = *defs[i];
            const QVariant &v = rows.value(r, i);
            if (v.isNull()) {
                if (!c.allowNull)
                    out << where + QStringLiteral("null in the key column ") + c.name;
                // A null has no width or range to check, so the remaining tests are skipped for
                // it.
                continue;
            }
            // The width is compared with the number of UTF-16 units, not bytes, so five Chinese
            // characters of the fixture below fit varchar(5) and six do not.
            if (c.type == u"varchar" && v.toString().size() > c.width)
                out << where + QStringLiteral("%1 \"%2\" is longer than %3").arg(c.name, v.toString()).arg(c.width);
            if (c.type == u"numeric") {
                const Decimal d = v.value<Decimal>();
                // A value that changes when rounded to the column's scale has too many decimals.
                // For example, 1.005 at scale 2 cannot stay 1.005.
                if (d.rounded(c.scale) != d)
                    out << where + QStringLiteral("%1 %2 has more than %3 decimals").arg(c.name, d.toString()).arg(c.scale);
                // The width counts all digits, so numeric(6,2) leaves four before the point:
                // 9999.99 fits and 12345.5 does not.
                if (d.integerDigits() > c.width - c.scale)
                    out << where + QStringLiteral("%1 %2 does not fit numeric(%3,%4)")
                                       .arg(c.name, d.toString()).arg(c.width).arg(c.scale);
            }
            // Compared as 64-bit numbers, so a value beyond the 32-bit limits is still seen as it
            // is.
            if (c.type == u"int" && (v.toLongLong() > 2147483647LL || v.toLongLong() < -2147483648LL))
                out << where + QStringLiteral("%1 %2 does not fit an int").arg(c.name, v.toString());
        }
        const QString key = keyText(rows, r, keyColumns);
        if (keys.contains(key))
            out << where + QStringLiteral("key repeated: ") + QString(key).replace(QChar(0x1f), u'|');
        keys.insert(key);
    }
    return out;
}

// Feeds a text fixture through the same reader as the real files. The array must outlive the
// buffer, which works on it without a copy of its own.
RowFileData readText(const char *text)
{
    QByteArray bytes(text);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadRowFile(buffer);
}

} // namespace

TEST(SeedFiles, EveryFileLoadsIntoItsCataloguedTable)
{
    const Catalogue &cat = Catalogue::builtIn();
    int files = 0;
    for (const QString &folder : {kFormalSeedFolder, kDemoSeedFolder}) {
        for (const QString &path : SeedFiles(folder)) {
            ++files;
            SCOPED_TRACE(path.toStdString());
            RowFileData seed;
            // The variable is declared before the macro because it is needed afterwards. A file
            // that cannot be read ends the test here, with its path given by the trace above.
            ASSERT_NO_THROW(seed = ReadRowFile(path));
            EXPECT_EQ(QFileInfo(path).completeBaseName(), seed.table) << "a seed file is named after its table";
            EXPECT_GT(seed.rows.rowCount(), 0);
            const QStringList problems = SeedProblems(cat, seed);
            EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
        }
    }
    // With no files the loops would check nothing and still pass, so an empty list counts as a
    // failure.
    EXPECT_GT(files, 0) << "no seed files compiled in";
}

// Tests SeedProblems itself, so that a pass over the real files means something. Each bad fixture
// is meant to break one rule. As the check asks just for some problem, a fixture with a second
// fault would go on passing even if the rule it names were no longer checked.
TEST(SeedFiles, CheckerCatchesRowsThatWouldNotLoad)
{
    // BM is the one column that does not allow null, so it alone forms the key, and it has no
    // default to fall back on when a file omits it.
    const Catalogue cat = Catalogue::parse(QStringLiteral(R"(
= T_CODE | 编码表 | 1 | T | T | F |  |
BM | varchar(4) | F |  | 编码
MC | varchar(5) | T |  | 名称
JE | numeric(6,2) | T |  | 金额
N | int | T |  | 次数
RQ | datetime | T |  | 日期
)"), QStringLiteral("fixture"));
    struct Case {
        const char *what;
        const char *file;
    } cases[] = {
        {"text longer than its column", "MDROWS\t1\nTABLE\tT_CODE\nCOLUMNS\tBM:S\tMC:S\n01\t一二三四五六\n"},
        {"more decimals than the column keeps", "MDROWS\t1\nTABLE\tT_CODE\nCOLUMNS\tBM:S\tJE:N\n01\t1.005\n"},
        {"too many integer digits", "MDROWS\t1\nTABLE\tT_CODE\nCOLUMNS\tBM:S\tJE:N\n01\t12345.5\n"},
        {"null key", "MDROWS\t1\nTABLE\tT_CODE\nCOLUMNS\tBM:S\tMC:S\n\\N\tx\n"},
        {"repeated key", "MDROWS\t1\nTABLE\tT_CODE\nCOLUMNS\tBM:S\n01\n01\n"},
        {"key column missing", "MDROWS\t1\nTABLE\tT_CODE\nCOLUMNS\tMC:S\nx\n"},
        {"unknown column", "MDROWS\t1\nTABLE\tT_CODE\nCOLUMNS\tBM:S\tXX:S\n01\tx\n"},
        {"unknown table", "MDROWS\t1\nTABLE\tT_NONE\nCOLUMNS\tBM:S\n01\n"},
        {"text into a number column", "MDROWS\t1\nTABLE\tT_CODE\nCOLUMNS\tBM:S\tJE:S\n01\tx\n"},
        {"decimal into an int column", "MDROWS\t1\nTABLE\tT_CODE\nCOLUMNS\tBM:S\tN:N\n01\t1\n"},
        {"integer into a date column", "MDROWS\t1\nTABLE\tT_CODE\nCOLUMNS\tBM:S\tRQ:I\n01\t1\n"},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(SeedProblems(cat, readText(c.file)).isEmpty()) << c.what;
    // The first row sits at the limits: four characters in BM, five in MC and 9999.99 in
    // numeric(6,2). The second has nulls in columns that allow them and a negative amount, and
    // neither may be reported.
    const RowFileData good = readText("MDROWS\t1\nTABLE\tT_CODE\nCOLUMNS\tBM:S\tMC:S\tJE:N\tN:I\tRQ:D\n"
                                      "0001\t一二三四五\t9999.99\t7\t2025-01-01\n0002\t\\N\t-1.5\t\\N\t\\N\n");
    EXPECT_EQ(SeedProblems(cat, good), QStringList());
}

// Within one window kind a key combination may lead to one action only. The same combination may
// serve different actions in different kinds, which is why the kind is part of the map key.
TEST(SeedFiles, HotKeysOfOneWindowKindAreDistinct)
{
    const RowSet keys = ReadRowFile(kFormalSeedFolder + QStringLiteral("/GG_KEY_HOT.dat")).rows;
    QHash<QString, qlonglong> actionOf; // kind|shift|key → action
    for (int r = 0; r < keys.rowCount(); ++r) {
        const QVariant key = keys.value(r, u"KEY_VALUE");
        const QString range = keys.text(r, u"RANGE");
        EXPECT_TRUE(range.endsWith(u',')) << "every kind of RANGE is followed by a comma: " << range.toStdString();
        // A row without a key is an action with no shortcut. It must show no key text, and it
        // takes no part in the duplicate check.
        if (key.isNull()) {
            EXPECT_TRUE(keys.text(r, u"KEY_LIST").isEmpty());
            continue;
        }
        // The shown key and the flags agree with the shift value (Alt 1, Ctrl 2, Shift 4).
        const qlonglong mod = keys.integer(r, u"MOD_VALUE");
        // Each flag column repeats one bit of the shift value. For example, 6 is 2 + 4, so CTRL
        // and SHIFT must be set and ALT must not.
        EXPECT_EQ(keys.flag(r, u"ALT"), (mod & 1) != 0);
        EXPECT_EQ(keys.flag(r, u"CTRL"), (mod & 2) != 0);
        EXPECT_EQ(keys.flag(r, u"SHIFT"), (mod & 4) != 0);
        // Ctrl comes first in the shown text, also when it is combined with other keys.
        EXPECT_EQ(keys.text(r, u"KEY_LIST").startsWith(u"Ctrl+"), (mod & 2) != 0);
        // The closing comma would leave an empty last piece, which is dropped here: "1,2," gives
        // the kinds 1 and 2.
        for (const QString &kind : range.split(u',', Qt::SkipEmptyParts)) {
            const QString k = QStringLiteral("%1|%2|%3").arg(kind).arg(mod).arg(key.toLongLong());
            EXPECT_FALSE(actionOf.contains(k)) << k.toStdString() << " bound to " << actionOf.value(k) << " and "
                                               << keys.integer(r, u"XH");
            actionOf.insert(k, keys.integer(r, u"XH"));
        }
    }
}

TEST(SeedFiles, ConditionItemsUseKnownKindsAndLookupTables)
{
    const RowSet items = ReadRowFile(kFormalSeedFolder + QStringLiteral("/GG_CXXM.dat")).rows;
    // The comparison with this list minds case, so the names must be spelled exactly as here, with
    // a capital in Lookup and small letters in the others.
    const QStringList kinds = {QStringLiteral("Lookup1"), QStringLiteral("Lookup2"), QStringLiteral("Lookup3"),
                               QStringLiteral("Lookup4"), QStringLiteral("choice1"), QStringLiteral("choice2"),
                               QStringLiteral("numeric"), QStringLiteral("string"), QStringLiteral("date")};
    for (int r = 0; r < items.rowCount(); ++r) {
        const QString what = items.text(r, u"BB") + u' ' + items.text(r, u"XM");
        const QString kind = items.text(r, u"LX");
        EXPECT_TRUE(kinds.contains(kind)) << what.toStdString() << ": " << kind.toStdString();
        if (kind == u"Lookup1") {
            // Entries of code "-" name, each closed by ";".
            static const QRegularExpression list(QStringLiteral("^([^;-]+-[^;]+;)+$"));
            // A list such as "1-aa;2-bb;" passes, but "1-aa;2-bb" fails because its last entry is
            // not closed. A code may not contain "-", while a name may.
            EXPECT_TRUE(list.match(items.text(r, u"Z2")).hasMatch()) << what.toStdString();
        } else if (kind.startsWith(u"Lookup")) {
            // The other lookups take their choices from a table named in Z1, not from a list in
            // the row itself.
            const TableDef *t = Catalogue::builtIn().table(items.text(r, u"Z1"));
            // Stops the test when the table is unknown, because the column checks below go through
            // this pointer.
            ASSERT_NE(t, nullptr) << what.toStdString();
            for (const char *c : {"BM", "MC", "QY_FLAG"})
                EXPECT_NE(t->column(QString::fromLatin1(c)), nullptr) << what.toStdString() << " " << c;
            // Lookup4 needs the column CC on top of the three common ones.
            if (kind == u"Lookup4") {
                EXPECT_NE(t->column(u"CC"), nullptr) << what.toStdString();
            }
        }
    }
}

TEST(SeedFiles, EachStandardAccountNameFindsItsOwnRow)
{
    // The voucher rules take the first account whose name ends with the standard name, so no
    // standard name may end another.
    for (const QString &folder : {kFormalSeedFolder, kDemoSeedFolder}) {
        const QString path = folder + QStringLiteral("/GG_KM.dat");
        // A folder without this file is passed over, so the rule applies where accounts are
        // supplied.
        if (!QFile::exists(path))
            continue;
        const RowSet km = ReadRowFile(path).rows;
        for (int a = 0; a < km.rowCount(); ++a) {
            for (int b = 0; b < km.rowCount(); ++b) {
                // Both loops cover all rows, so each pair is tested in both directions, since
                // either name could be the longer one. Two rows with the same name fail as well,
                // because a text ends with itself; just the comparison of a row with itself is
                // left out.
                if (a != b) {
                    EXPECT_FALSE(km.text(b, u"KMMC").endsWith(km.text(a, u"KMMC")))
                        << km.text(b, u"KMMC").toStdString() << " ends with " << km.text(a, u"KMMC").toStdString();
                }
            }
        }
    }
}
