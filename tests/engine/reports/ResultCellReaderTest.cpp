#include "reports/ResultTable.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

using namespace meddesk;
using namespace meddesk::test;

namespace {

class ResultCellReaderTest : public AccountSetTest {
protected:
    // A stock row of its own code with the given batch, warehouse name, figures and expiry text.
    void stock(const QString &spbm, const QString &scph, const QVariant &ckmc, const QVariant &kcsl = {},
               const QVariant &yxqz = {})
    {
        db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, MJPH, PSID, JGBM, CKMC, KCSL, YXQZ) "
                                    "values ('K1', 'CK1', ?, ?, '', '', '', ?, ?, ?)"),
                     {spbm, scph, ckmc, kcsl, yxqz});
    }

    // The cells of the driver's plain reading of a statement, row by row.
    QList<QVariantList> plainCells(const QString &sql, const QList<FieldType> &types)
    {
        QList<QVariantList> plain;
        ResultCellReader cells(db().kind());
        QSqlQuery &q = db().query(sql);
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < types.size(); ++i)
                row << cells.cell(q.value(i), types[i]);
            plain << row;
        }
        q.finish();
        return plain;
    }
};

// Figures, texts and date-times read through the fast path are the cells the plain reading made:
// a Decimal from the read value, a trimmed text, the driver's own date-time value.
TEST_P(ResultCellReaderTest, CellsAreThoseOfThePlainReading)
{
    const QVariant none;
    stock("A", " P1  ", none, none, none);
    stock("B", "P2", none, QStringLiteral("-2.5"), QStringLiteral("2028-06-30 00:00:00"));
    stock("C", "P3", none, QStringLiteral("1.2345"), QStringLiteral("2026-03-29 02:30:00"));
    stock("D", "P4", none, QStringLiteral("-0.0001"), QStringLiteral("2026-12-31 23:59:59"));
    stock("E", "P5", none, QStringLiteral("123456789012.5"), QStringLiteral("2026-01-01 10:00:00"));
    const Dialect &d = db().dialect();
    const QString sql = QStringLiteral("select KCSL, SCPH, %1, YXQZ from KC_KCDTB order by SPBM").arg(d.dateTimeAsRead(QStringLiteral("YXQZ")));
    ResultCellReader cells(db().kind());
    QStringList figures;
    QSqlQuery &q = db().query(sql);
    while (q.next()) {
        const QVariant figure = cells.cell(q.value(0), FieldType::Number);
        if (q.value(0).isNull())
            EXPECT_FALSE(figure.isValid());
        else
            EXPECT_EQ(figure.value<Decimal>(), Decimal::fromVariant(q.value(0)));
        figures << (figure.isValid() ? figure.value<Decimal>().toString() : QString());
        EXPECT_EQ(cells.cell(q.value(1), FieldType::Text), QVariant(q.value(1).toString().trimmed()));
        const QVariant date = cells.cell(q.value(2), FieldType::DateTime), plain = q.value(3);
        if (plain.isNull()) {
            EXPECT_FALSE(date.isValid());
        } else {
            EXPECT_EQ(date.metaType(), plain.metaType());
            EXPECT_EQ(date, plain);
        }
    }
    q.finish();
    EXPECT_EQ(figures, QStringList({"", "-2.5", "1.2345", "-0.0001", "123456789012.5"}));
}

// A cursor's cells are those of the plain reading of the same statement, column by column: nulls,
// figures stored as text and as numbers, Chinese texts with blanks, date-times, and texts that
// repeat from row to row (shared with the row before) or come back after another.
TEST_P(ResultCellReaderTest, CursorCellsAreThoseOfThePlainReading)
{
    const QVariant none;
    stock("A", " 批号一 ", QStringLiteral("仓库 甲"), QStringLiteral("12.5"), QStringLiteral("2028-06-30 00:00:00"));
    stock("B", " 批号一 ", QStringLiteral("仓库 甲"), none, QStringLiteral("2028-06-30 00:00:00"));
    stock("C", "P3", none, QStringLiteral("-0.0001"), none);
    stock("D", "批号一", QStringLiteral("仓库 甲 "), QStringLiteral("123456789012.5"), QStringLiteral("2026-03-29 02:30:00"));
    stock("E", " 批号一 ", QStringLiteral("仓库 甲"), QStringLiteral("0"), QStringLiteral("2028-06-30 00:00:00"));
    const Dialect &d = db().dialect();
    const QString sql = QStringLiteral("select SCPH, CKMC, KCSL, %1, SCPH, KCSL, ZT, CKMC, SPBM from KC_KCDTB order by SPBM")
                            .arg(d.dateTimeAsRead(QStringLiteral("YXQZ")));
    const QList<FieldType> types = {FieldType::Text,   FieldType::Text,    FieldType::Number, FieldType::DateTime, FieldType::DateTime,
                                    FieldType::Number, FieldType::Integer, FieldType::Number, FieldType::Text};
    const QList<QVariantList> plain = plainCells(sql, types);
    ResultCellReader cells(db().kind());
    Cursor &c = db().cursor(sql);
    int r = 0;
    while (c.next()) {
        ASSERT_LT(r, plain.size());
        for (int i = 0; i < types.size(); ++i) {
            const QVariant cell = cells.cell(c, i, types[i]);
            EXPECT_EQ(cell.metaType(), plain[r][i].metaType()) << r << "/" << i;
            EXPECT_EQ(cell, plain[r][i]) << r << "/" << i;
        }
        ++r;
    }
    c.finish();
    EXPECT_EQ(r, plain.size());
    EXPECT_EQ(plain[0][0], QVariant(QStringLiteral("批号一")));
    EXPECT_FALSE(plain[2][1].isValid());
}

// Over many rows each column's cells stay those of the plain reading: texts that never come back
// (no longer kept after a while), a few that keep coming back, more distinct ones than are kept,
// and a reader taking a second statement whose column of the same place reads the same texts as
// date-times.
TEST_P(ResultCellReaderTest, CursorCellsOverManyRowsAreThoseOfThePlainReading)
{
    {
        Transaction t(db());
        for (int i = 0; i < 5000; ++i)
            stock(QStringLiteral("D%1").arg(i, 5, 10, QChar(u'0')), QStringLiteral(" 批号%1 ").arg(i % 7),
                  QStringLiteral("仓库%1").arg(i < 600 ? i : (i * 31) % 4700), QStringLiteral("%1.25").arg(i % 11),
                  QStringLiteral("2028-06-%1 00:00:00").arg(1 + i % 28, 2, 10, QChar(u'0')));
        t.commit();
    }
    const Dialect &d = db().dialect();
    const QString expiry = d.dateTimeAsRead(QStringLiteral("YXQZ"));
    const QString sql = QStringLiteral("select %1, SPBM, SCPH, CKMC, KCSL from KC_KCDTB order by SPBM").arg(expiry);
    const QString dates = QStringLiteral("select %1 from KC_KCDTB order by SPBM").arg(expiry);
    const QList<FieldType> types = {FieldType::Text, FieldType::Text, FieldType::Text, FieldType::Text, FieldType::Number};
    const QList<QVariantList> plain = plainCells(sql, types);
    ResultCellReader cells(db().kind());
    Cursor &c = db().wholeCursor(sql);
    int r = 0;
    while (c.next()) {
        ASSERT_LT(r, plain.size());
        for (int i = 0; i < types.size(); ++i)
            ASSERT_EQ(cells.cell(c, i, types[i]), plain[r][i]) << r << "/" << i;
        EXPECT_EQ(cells.readText(c, 2), QVariant(c.value(2).toString())) << r;
        ++r;
    }
    c.finish();
    EXPECT_EQ(r, plain.size());
    const QList<QVariantList> plainDates = plainCells(dates, {FieldType::DateTime});
    Cursor &e = db().wholeCursor(dates);
    for (r = 0; e.next(); ++r) {
        ASSERT_LT(r, plainDates.size());
        const QVariant date = cells.cell(e, 0, FieldType::DateTime);
        ASSERT_EQ(date.metaType(), plainDates[r][0].metaType()) << r;
        ASSERT_EQ(date, plainDates[r][0]) << r;
    }
    e.finish();
}

// A whole cursor (on the server read at once through the client library) gives the values and the
// cells the driver's plain reading gives for the same statement and values: nulls of every kind,
// integers, figures with their scale, Chinese and empty texts, date-times as stored and as read
// text, dates, a "?" inside a quoted text; bound texts, integers, figures and date-times.
TEST_P(ResultCellReaderTest, WholeCursorValuesAreThoseOfThePlainReading)
{
    const QVariant none;
    stock("A", " 批号一 ", QStringLiteral("仓库 甲"), QStringLiteral("12.5"), QStringLiteral("2028-06-30 00:00:00"));
    stock("B", "", QStringLiteral(""), none, none);
    stock("C", "P3", none, QStringLiteral("-0.0001"), QStringLiteral("2026-03-29 02:30:00"));
    stock("D", "批号一", QStringLiteral("仓库 甲 "), QStringLiteral("123456789012.5"), QStringLiteral("2026-12-31 23:59:59"));
    stock("X", "P9", none, QStringLiteral("1"), none);
    db().execute(QStringLiteral("update KC_KCDTB set ZT = 1 where SPBM = 'C'"));
    const Dialect &d = db().dialect();
    const bool server = db().kind() == DBKind::Server;
    const QString sql = QStringLiteral("select SPBM, SCPH, CKMC, KCSL, ZT, YXQZ, %1, %2, '?' as Q, KCSL * 2 as K2 from KC_KCDTB "
                                       "where SPBM <> ? and (KCSL is null or KCSL > ?) and ZT >= ? and (YXQZ is null or YXQZ > ?) "
                                       "and CKBM = ? order by SPBM")
                            .arg(d.dateTimeAsRead(QStringLiteral("YXQZ")),
                                 server ? QStringLiteral("cast(YXQZ as date)") : QStringLiteral("date(YXQZ)"));
    const QVariantList params = {QStringLiteral("X"), QVariant::fromValue(Decimal::fromString(u"-1.5")), 0,
                                 QDateTime(QDate(2026, 1, 1), QTime(0, 0)), QStringLiteral("CK1")};
    const QList<FieldType> types = {FieldType::Text,    FieldType::Text,     FieldType::Text, FieldType::Number, FieldType::Integer,
                                    FieldType::DateTime, FieldType::DateTime, FieldType::Text, FieldType::Text,   FieldType::Number};
    QList<QVariantList> plainValues, plainCells;
    {
        ResultCellReader cells(db().kind());
        QSqlQuery &q = db().query(sql, params);
        while (q.next()) {
            QVariantList values, row;
            for (int i = 0; i < types.size(); ++i) {
                values << q.value(i);
                row << cells.cell(q.value(i), types[i]);
            }
            plainValues << values;
            plainCells << row;
        }
        q.finish();
    }
    ASSERT_EQ(plainValues.size(), 4);
    for (int pass = 0; pass < 2; ++pass) { // the second run takes the kept cursor again
        ResultCellReader cells(db().kind());
        Cursor &c = db().wholeCursor(sql, params);
        int r = 0;
        while (c.next()) {
            ASSERT_LT(r, plainValues.size());
            for (int i = 0; i < types.size(); ++i) {
                const QVariant value = c.value(i), cell = cells.cell(c, i, types[i]);
                EXPECT_EQ(value.metaType(), plainValues[r][i].metaType()) << r << "/" << i;
                EXPECT_EQ(value.isNull(), plainValues[r][i].isNull()) << r << "/" << i;
                EXPECT_EQ(value, plainValues[r][i]) << r << "/" << i;
                EXPECT_EQ(c.isNull(i), plainValues[r][i].isNull()) << r << "/" << i;
                EXPECT_EQ(cell.metaType(), plainCells[r][i].metaType()) << r << "/" << i;
                EXPECT_EQ(cell, plainCells[r][i]) << r << "/" << i;
            }
            EXPECT_EQ(c.text(1), plainValues[r][1].toString());
            EXPECT_EQ(c.decimal(3), Decimal::fromVariant(plainValues[r][3]));
            EXPECT_EQ(c.integer(4), plainValues[r][4].toLongLong());
            ++r;
        }
        // Read again from its first row where the rows are in hand.
        EXPECT_EQ(c.rewind(), server);
        EXPECT_EQ(c.rowsInHand(), server ? plainValues.size() : -1);
        for (r = 0; server && c.next(); ++r)
            for (int i = 0; i < types.size(); ++i)
                EXPECT_EQ(c.value(i), plainValues[r][i]) << "again " << r << "/" << i;
        c.finish();
        EXPECT_EQ(r, server ? plainValues.size() : 0);
    }
    EXPECT_EQ(plainCells[0][1], QVariant(QStringLiteral("批号一")));
    EXPECT_EQ(plainCells[3][2], QVariant(QStringLiteral("仓库 甲")));
    EXPECT_EQ(plainCells[0][8], QVariant(QStringLiteral("?")));
}

// A statement sent while a whole cursor in hand is read gives its rows at its first read; one sent
// and finished unread leaves the connection to the next statement; a failing one fails by its
// first read at the latest.
TEST_P(ResultCellReaderTest, SentCursorReadsAfterTheOneInHand)
{
    stock("A", "P1", QStringLiteral("仓库 甲"), QStringLiteral("2.5"));
    stock("B", "P2", QStringLiteral("仓库 乙"), QStringLiteral("-1"));
    const QString first = QStringLiteral("select SPBM from KC_KCDTB order by SPBM");
    const QString second = QStringLiteral("select CKMC, KCSL from KC_KCDTB where SPBM <> ? order by SPBM desc");
    Cursor &held = db().wholeCursor(first);
    Cursor &sent = db().sentCursor(second, {QStringLiteral("X")});
    QStringList read;
    while (held.next())
        read << held.text(0);
    held.finish();
    while (sent.next())
        read << sent.text(0) + u'/' + sent.decimal(1).toString();
    sent.finish();
    EXPECT_EQ(read, QStringList({"A", "B", "仓库 乙/-1", "仓库 甲/2.5"}));

    db().sentCursor(second, {QStringLiteral("A")}).finish();
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from KC_KCDTB")).toInt(), 2);

    const QString bad = QStringLiteral("select NO_SUCH_COLUMN from KC_KCDTB where SPBM = ?");
    try {
        Cursor &failing = db().sentCursor(bad, {QStringLiteral("A")});
        failing.next();
        ADD_FAILURE() << "no error";
    } catch (const DbError &e) {
        EXPECT_FALSE(e.code().isEmpty());
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from KC_KCDTB")).toInt(), 2);
}

// A whole cursor's failure goes the connection's way: the database's error with its code, a
// transaction it fails in can only roll back, and the connection reads on afterwards.
TEST_P(ResultCellReaderTest, WholeCursorFailureIsTheConnections)
{
    const QString bad = QStringLiteral("select NO_SUCH_COLUMN from KC_KCDTB where SPBM = ?");
    try {
        db().wholeCursor(bad, {QStringLiteral("A")});
        ADD_FAILURE() << "no error";
    } catch (const DbError &e) {
        EXPECT_FALSE(e.message().isEmpty());
        EXPECT_FALSE(e.code().isEmpty());
        EXPECT_EQ(e.sql(), bad);
    }
    stock("A", "P1", QStringLiteral("仓库"), QStringLiteral("2"));
    {
        Transaction t(db());
        EXPECT_THROW(db().wholeCursor(bad, {QStringLiteral("A")}), DbError);
        EXPECT_THROW(t.commit(), DbError);
    }
    Cursor &c = db().wholeCursor(QStringLiteral("select SCPH from KC_KCDTB where SPBM = ?"), {QStringLiteral("A")});
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.text(0), QStringLiteral("P1"));
    EXPECT_FALSE(c.next());
    c.finish();
}

// The order taken in memory is the database's own "order by" over the same texts: nulls, empty
// texts, trailing blanks, case, digits, Chinese and characters beyond the basic plane.
TEST_P(ResultCellReaderTest, StatementOrderIsTheDatabasesOrder)
{
    ASSERT_TRUE(SortsByCodePoint(db()));
    const QList<QVariant> first = {QVariant(), QStringLiteral(""), QStringLiteral("A"), QStringLiteral("A "), QStringLiteral("a"),
                                   QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("中"),
                                   QString::fromUtf16(u"\U0001F600"), QString::fromUtf16(u"\uFF01")};
    const QStringList second = {QStringLiteral("B"), QStringLiteral("AB"), QStringLiteral("")};
    int n = 0;
    for (const QVariant &f : first)
        for (const QString &s : second)
            stock(QStringLiteral("%1").arg(n++, 3, 10, QChar(u'0')), s, f.isNull() ? QVariant() : QVariant(f.toString()));
    QStringList expected;
    QSqlQuery &q = db().query(QStringLiteral("select SPBM from KC_KCDTB order by CKMC, SCPH"));
    while (q.next())
        expected << q.value(0).toString();
    q.finish();
    QVariantList keys;
    QStringList codes;
    QSqlQuery &r = db().query(QStringLiteral("select SPBM, CKMC, SCPH from KC_KCDTB order by SPBM desc"));
    while (r.next()) {
        codes << r.value(0).toString();
        keys << r.value(1) << r.value(2);
    }
    r.finish();
    QStringList ordered;
    for (int row : StatementOrder(keys, 2, db().kind()))
        ordered << codes[row];
    EXPECT_EQ(ordered, expected);
    // The same keys as slots of their distinct values: each key a group of its own, and both
    // keys one group of pairs.
    QList<QVariantList> apart(2), paired(1);
    std::vector<int> apartSlots, pairedSlots;
    // A null apart from the empty text.
    auto same = [](const QVariant &a, const QVariant &b) { return a.isNull() == b.isNull() && a.toString() == b.toString(); };
    auto slotOf = [&same](QVariantList &values, int width, const QVariantList &value) {
        for (qsizetype i = 0; i < values.size(); i += width)
            if (same(values[i], value[0]) && (width == 1 || same(values[i + 1], value[1])))
                return static_cast<int>(i / width);
        values << value;
        return static_cast<int>(values.size() / width) - 1;
    };
    for (qsizetype i = 0; i < keys.size(); i += 2) {
        apartSlots.push_back(slotOf(apart[0], 1, {keys[i]}));
        apartSlots.push_back(slotOf(apart[1], 1, {keys[i + 1]}));
        pairedSlots.push_back(slotOf(paired[0], 2, {keys[i], keys[i + 1]}));
    }
    QStringList byGroups, byPairs;
    for (int row : StatementOrderOfSlots(apart, {1, 1}, apartSlots, db().kind()))
        byGroups << codes[row];
    for (int row : StatementOrderOfSlots(paired, {2}, pairedSlots, db().kind()))
        byPairs << codes[row];
    EXPECT_EQ(byGroups, expected);
    EXPECT_EQ(byPairs, expected);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ResultCellReaderTest, kBothKinds, KindName);

} // namespace
