/*
 * Tests the card ledgers for equipment and instruments, in which a card belongs to a department
 * and carries dated records. One set of functions serves both ledgers, steered by a CardLedgerDef
 * and its CardRecordDef entries. The tests load a blank card or record with id 0, fill its row,
 * save it and read it back through the lists, which narrow the result by the login's department
 * scope and the query. The fixture's three cards and two logins are shared by the tests, and
 * records have to be saved after their card because they refer to it by ID.
 */
#include "gsp/CardLedgers.h"

#include "gsp/Registers.h"
#include "services/ServiceError.h"
#include "support/AdminLogin.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Reads the literal as UTF-8, which the Chinese texts need to compare equal with what the database
// returns.
QString S(const char *text) { return QString::fromUtf8(text); }

// Three pieces of equipment: E1 (in use) and E2 (unused) in 01 and its sub-department 0101, E3
// in 02; a clerk who sees only 01 and 0101.
class CardLedgersTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db().execute(S("insert into BM_BM(BM, MC, LX, QY_FLAG, CC) values ('01', '质管部', '', 'T', 1), "
                       "('0101', '一组', '', 'T', 2), ('02', '储运部', '', 'T', 1)"));
        m_admin = BuiltInAdminLogin();
        m_admin.UserDept = QStringLiteral("01");
        m_admin.UserDisplayName = S("张三");
        m_admin.WorkingDate = QDate(2026, 3, 20);
        // Copied after the administrator is filled in, so the clerk keeps department 01, the name
        // 张三 and the working date. Only the login name, the user code and the scope differ, and
        // the scope is a list of quoted codes.
        m_clerk = m_admin;
        m_clerk.UserLoginName = QStringLiteral("lisi");
        m_clerk.UserCode = QStringLiteral("0101");
        m_clerk.UserQX_BM = QStringLiteral("'01','0101'");
        m_e1 = card("01", "E1", S("冷藏柜"), S("使用中"));
        m_e2 = card("0101", "E2", S("温湿度计"), S("未使用"));
        m_e3 = card("02", "E3", S("冷藏车"), S("使用中"));
    }
    // Takes the way a user's entry takes: id 0 gives a blank row, and SaveCard puts the new ID
    // into it. BMMC receives the department code and not its name, so the lists below show 01
    // where a name would stand.
    long long card(const char *dept, const char *number, const QString &name, const QString &state)
    {
        RowSet c = LoadCard(db(), EquipmentLedger(), m_admin, 0);
        c.setValue(0, u"BMBM", S(dept));
        c.setValue(0, u"BMMC", S(dept));
        c.setValue(0, u"SBBH", S(number));
        c.setValue(0, u"SBMC", name);
        c.setValue(0, u"SYZT", state);
        SaveCard(db(), EquipmentLedger(), m_admin, c);
        return c.integer(0, u"ID");
    }
    // which is the index into the ledger's records, 0 for usage and 1 for maintenance. The date
    // the load proposes is overwritten with midnight of the given day, so the tests don't depend
    // on the clock.
    long long record(int which, long long cardId, const QDate &date, const char *note)
    {
        const CardRecordDef &r = EquipmentLedger().records[which];
        LoginContext reader = m_admin; // the server's time refreshes the reader's working date
        RowSet e = LoadCardRecord(db(), r, reader, 0, cardId);
        e.setValue(0, r.dateColumn, QDateTime(date, QTime(0, 0)));
        e.setValue(0, u"BZ", S(note));
        SaveCardRecord(db(), r, m_admin, e);
        return e.integer(0, u"ID");
    }
    static QStringList column(const RowSet &rows, const char *name)
    {
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.text(r, QString::fromLatin1(name));
        return out;
    }
    LoginContext m_admin;
    LoginContext m_clerk;
    long long m_e1 = 0, m_e2 = 0, m_e3 = 0;
};

TEST_P(CardLedgersTest, ANewCardStartsInTheUsersDepartmentInUseAndNamesTheFirstMissingItem)
{
    const CardLedgerDef &def = EquipmentLedger();
    RowSet c = LoadCard(db(), def, m_admin, 0);
    EXPECT_EQ(c.text(0, u"BMBM"), QStringLiteral("01"));
    EXPECT_EQ(c.text(0, u"BMMC"), S("质管部"));
    EXPECT_EQ(c.text(0, u"SYZT"), S("使用中"));
    struct Case {
        const char *dept, *number, *name, *failing;
    };
    // The items are checked in the order department, number, name, and the first missing one is
    // named. A name made of a blank counts as missing. The last case passes, and its values stay
    // in c for the save that follows.
    const Case cases[] = {
        {"", "", "", "部门"}, {"01", "", "", "设备编号"}, {"01", "E9", " ", "设备名称"}, {"01", "E9", "秤", ""},
    };
    for (const Case &k : cases) {
        c.setValue(0, u"BMBM", S(k.dept));
        c.setValue(0, u"SBBH", S(k.number));
        c.setValue(0, u"SBMC", S(k.name));
        EXPECT_EQ(FailingCardCheck(def, c), S(k.failing)) << k.failing;
    }
    SaveCard(db(), def, m_admin, c);
    const long long id = c.integer(0, u"ID");
    ASSERT_GT(id, 0);
    const RowSet back = LoadCard(db(), def, m_admin, id);
    EXPECT_EQ(back.text(0, u"SBMC"), S("秤"));
    EXPECT_EQ(back.text(0, u"CZY"), S("张三"));
    // Saving again updates the same card.
    c.setValue(0, u"SBMC", S("电子秤"));
    // The first save left the ID in the row, and that is what turns this one into an update. The
    // list must therefore show one card under E9, with the new name.
    SaveCard(db(), def, m_admin, c);
    EXPECT_EQ(c.integer(0, u"ID"), id);
    EXPECT_EQ(column(ListCards(db(), def, m_admin, CardQuery{QStringLiteral("%"), QStringLiteral("E9"), {}, {}}), "SBMC"),
              QStringList{S("电子秤")});
    // A text wider than its column is refused with the card unchanged.
    c.setValue(0, u"BZ", QString(300, u'x'));
    EXPECT_THROW(SaveCard(db(), def, m_admin, c), RegisterSaveError);
    EXPECT_EQ(c.text(0, u"CZY"), S("张三"));
}

TEST_P(CardLedgersTest, TheLedgerFiltersByDepartmentScopeNumberNameAndState)
{
    const CardLedgerDef &def = EquipmentLedger();
    struct Case {
        const LoginContext *ctx;
        CardQuery query;
        QStringList numbers;
    };
    // Department 01 includes its sub-department 0101, so E2 is found too. An empty state and 全部
    // both mean no restriction. Number and name match anywhere in the text, as 3 does in E3, and
    // the clerk's scope applies even when the query asks for every department.
    const Case cases[] = {
        {&m_admin, {QStringLiteral("%"), {}, {}, S("全部")}, {"E1", "E2", "E3"}},
        {&m_clerk, {QStringLiteral("%"), {}, {}, S("全部")}, {"E1", "E2"}},
        {&m_admin, {QStringLiteral("01"), {}, {}, {}}, {"E1", "E2"}},
        {&m_admin, {QStringLiteral("%"), {}, {}, S("使用中")}, {"E1", "E3"}},
        {&m_admin, {QStringLiteral("%"), {}, S("冷藏"), {}}, {"E1", "E3"}},
        {&m_admin, {QStringLiteral("%"), QStringLiteral("3"), {}, {}}, {"E3"}},
        // A typed pattern character is matched literally.
        {&m_admin, {QStringLiteral("%"), QStringLiteral("%"), {}, {}}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(column(ListCards(db(), def, *c.ctx, c.query), "SBBH"), c.numbers) << c.query.dept.toStdString();
}

TEST_P(CardLedgersTest, EachTabFollowsItsCardWithTheNewestLast)
{
    // u1 is entered first but dated a day later than u2. The expected order u1, u2 shows that a
    // tab follows the order of entry and not the record date.
    const long long u1 = record(0, m_e1, QDate(2026, 3, 2), "u1");
    const long long u2 = record(0, m_e1, QDate(2026, 3, 1), "u2");
    record(0, m_e2, QDate(2026, 3, 3), "u3");
    record(1, m_e2, QDate(2026, 3, 4), "m1");
    const CardLedgerDef &def = EquipmentLedger();
    EXPECT_EQ(column(CardRecords(db(), def.records[0], m_e1), "ID"), (QStringList{QString::number(u1), QString::number(u2)}));
    EXPECT_EQ(column(CardRecords(db(), def.records[1], m_e1), "BZ"), QStringList());
    EXPECT_EQ(column(CardRecords(db(), def.records[0], m_e2), "BZ"), QStringList{"u3"});
    EXPECT_EQ(column(CardRecords(db(), def.records[1], m_e2), "BZ"), QStringList{"m1"});
}

TEST_P(CardLedgersTest, ACardWithRecordsIsNotDeletedAndABareOneIs)
{
    record(1, m_e1, QDate(2026, 3, 2), "m1");
    const long long u = record(0, m_e2, QDate(2026, 3, 2), "u1");
    const CardLedgerDef &def = EquipmentLedger();
    // E1 has only a maintenance record and E2 only a usage record, so either kind alone must block
    // the deletion.
    for (long long id : {m_e1, m_e2}) {
        try {
            DeleteCard(db(), def, id);
            ADD_FAILURE() << "deleted a card with records";
        } catch (const ServiceError &e) {
            EXPECT_EQ(e.message(), S("该设备已有使用或检修记录，不能删除！"));
        }
    }
    EXPECT_TRUE(DeleteCard(db(), def, m_e3));
    // A second deletion of the same card returns false instead of throwing, so an exception is
    // reserved for a card that has records. Removing E2's only record then frees that card.
    EXPECT_FALSE(DeleteCard(db(), def, m_e3));
    EXPECT_TRUE(DeleteCardRecord(db(), def.records[0], u));
    EXPECT_TRUE(DeleteCard(db(), def, m_e2));
    EXPECT_EQ(column(ListCards(db(), def, m_admin, CardQuery{}), "SBBH"), QStringList{"E1"});
}

TEST_P(CardLedgersTest, TheRecordListsJoinTheirCardsOverPlainDatesWithinTheScope)
{
    record(0, m_e1, QDate(2026, 3, 1), "first-day");
    record(0, m_e2, QDate(2026, 3, 20), "working-day");
    record(0, m_e3, QDate(2026, 3, 10), "other-dept");
    record(0, m_e1, QDate(2026, 2, 28), "last-month");
    record(1, m_e1, QDate(2026, 3, 5), "repair");
    // A record whose card is gone shows nowhere.
    db().execute(S("insert into GSP_SBSYJL(SBID, JLRQ, BZ) values (?, ?, 'orphan')"), {m_e3 + 100, QDateTime(QDate(2026, 3, 5), QTime(0, 0))});
    const CardLedgerDef &def = EquipmentLedger();
    // The opening range runs from the first of the month to the working date with both ends
    // included: the records of 2026-03-01 and 2026-03-20 are listed and the one of 2026-02-28
    // isn't.
    const CardRecordQuery opening = CardRecordOpening(m_admin.WorkingDate);
    EXPECT_EQ(opening.from, QDate(2026, 3, 1));
    EXPECT_EQ(opening.to, QDate(2026, 3, 20));
    const RowSet all = ListCardRecords(db(), def, def.records[0], m_admin, opening);
    // The record of 2026-03-10 comes after that of 2026-03-20, because this list keeps the order
    // of entry as well.
    EXPECT_EQ(column(all, "BZ"), (QStringList{"first-day", "working-day", "other-dept"}));
    EXPECT_EQ(column(all, "SBMC"), (QStringList{S("冷藏柜"), S("温湿度计"), S("冷藏车")}));
    EXPECT_EQ(column(all, "BMMC"), (QStringList{"01", "0101", "02"}));
    struct Case {
        const LoginContext *ctx;
        QString dept, number, name;
        QStringList notes;
    };
    const Case cases[] = {
        {&m_clerk, QStringLiteral("%"), {}, {}, {"first-day", "working-day"}},
        {&m_admin, QStringLiteral("0101"), {}, {}, {"working-day"}},
        {&m_admin, QStringLiteral("%"), QStringLiteral("E3"), {}, {"other-dept"}},
        {&m_admin, QStringLiteral("%"), {}, S("柜"), {"first-day"}},
    };
    for (const Case &c : cases) {
        // Starts from a copy of the opening query, so the date range stays in force and each case
        // changes only the other filters.
        CardRecordQuery q = opening;
        q.dept = c.dept;
        q.number = c.number;
        q.name = c.name;
        EXPECT_EQ(column(ListCardRecords(db(), def, def.records[0], *c.ctx, q), "BZ"), c.notes);
    }
    EXPECT_EQ(column(ListCardRecords(db(), def, def.records[1], m_admin, opening), "BZ"), QStringList{"repair"});
}

TEST_P(CardLedgersTest, AUsageRecordStartsAtTheServersTimeAndStoresCombinedMoments)
{
    const CardRecordDef &usage = EquipmentLedger().records[0];
    // Loading a new record can move the login's working date to the server's time, which is why
    // the expected date below is written out and not taken from m_admin.
    RowSet e = LoadCardRecord(db(), usage, m_admin, 0, m_e1);
    EXPECT_EQ(e.integer(0, u"SBID"), m_e1);
    // The record date is the working date as it was before the server's time was read.
    EXPECT_EQ(e.dateTime(0, u"JLRQ").date(), QDate(2026, 3, 20));
    const QDateTime start = StoredMoment(e.value(0, u"KSSJ"));
    EXPECT_TRUE(start.isValid());
    // The start comes from the server and is compared with the local clock, so two minutes of
    // difference are allowed.
    EXPECT_LT(qAbs(start.secsTo(QDateTime::currentDateTime())), 120);
    EXPECT_EQ(e.text(0, u"KSSJ"), e.text(0, u"TZSJ"));
    // Seconds are dropped: 08:05:42 becomes 08:05:00.
    EXPECT_EQ(CombinedMomentText(QDate(2026, 3, 4), QTime(8, 5, 42)), QStringLiteral("2026-03-04 08:05:00"));
    e.setValue(0, u"KSSJ", CombinedMomentText(QDate(2026, 3, 4), QTime(8, 5)));
    e.setValue(0, u"TZSJ", CombinedMomentText(QDate(2026, 3, 5), QTime(17, 30)));
    // The department is passed beside the record and is checked first. The last argument is the
    // label used when the card itself is missing.
    EXPECT_EQ(FailingCardRecordCheck(QString(), e, usage, S("设备")), S("部门"));
    EXPECT_EQ(FailingCardRecordCheck(QStringLiteral("01"), e, usage, S("设备")), QString());
    SaveCardRecord(db(), usage, m_admin, e);
    const RowSet back = LoadCardRecord(db(), usage, m_admin, e.integer(0, u"ID"), 0);
    EXPECT_EQ(back.text(0, u"KSSJ"), QStringLiteral("2026-03-04 08:05:00"));
    EXPECT_EQ(StoredMoment(back.value(0, u"TZSJ")), QDateTime(QDate(2026, 3, 5), QTime(17, 30)));
    EXPECT_EQ(back.text(0, u"CZY"), S("张三"));
    // A maintenance record has no moments; a record without card is refused.
    const CardRecordDef &repair = EquipmentLedger().records[1];
    const RowSet bare = LoadCardRecord(db(), repair, m_admin, 0, 0);
    EXPECT_FALSE(bare.hasColumn(u"KSSJ"));
    EXPECT_EQ(FailingCardRecordCheck(QStringLiteral("01"), bare, repair, S("设备")), S("设备"));
}

TEST_P(CardLedgersTest, InstrumentsKeepTheSameDesignWithOneRecord)
{
    const CardLedgerDef &def = InstrumentLedger();
    // The new card takes department 01 from the clerk's UserDept and not from his scope. With the
    // department filled in, the number is the first item found missing.
    RowSet c = LoadCard(db(), def, m_clerk, 0);
    EXPECT_EQ(c.text(0, u"BMBM"), QStringLiteral("01"));
    EXPECT_FALSE(c.hasColumn(u"SYZT"));
    EXPECT_EQ(FailingCardCheck(def, c), S("器具编号"));
    c.setValue(0, u"QJBH", QStringLiteral("Q1"));
    c.setValue(0, u"QJMC", S("温度计"));
    SaveCard(db(), def, m_clerk, c);
    const long long id = c.integer(0, u"ID");
    EXPECT_EQ(column(DepartmentCards(db(), def, QStringLiteral("01")), "QJBH"), QStringList{"Q1"});
    RowSet r = LoadCardRecord(db(), def.records[0], m_clerk, 0, id);
    r.setValue(0, u"YSJLH", QStringLiteral("R-7"));
    SaveCardRecord(db(), def.records[0], m_clerk, r);
    // The record keeps the date it was proposed with, and the range is built from the same login,
    // so the record has to fall inside it.
    EXPECT_EQ(column(ListCardRecords(db(), def, def.records[0], m_clerk, CardRecordOpening(m_clerk.WorkingDate)), "QJMC"),
              QStringList{S("温度计")});
    try {
        DeleteCard(db(), def, id);
        ADD_FAILURE() << "deleted an instrument with records";
    } catch (const ServiceError &e) {
        EXPECT_EQ(e.message(), S("该计量器具已有检定记录，不能删除！"));
    }
    // The refused deletion must leave the card in the ledger.
    EXPECT_EQ(column(ListCards(db(), def, m_clerk, CardQuery{}), "QJBH"), QStringList{"Q1"});
}

INSTANTIATE_TEST_SUITE_P(Kinds, CardLedgersTest, kBothKinds, KindName);

} // namespace
