#include "services/DocNumbers.h"
#include "services/ServiceError.h"
#include "sql/Transaction.h"
#include "ServicesTestSupport.h"
#include "accounts/AccountSets.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <thread>

using namespace meddesk;
using namespace meddesk::test;

namespace {

const QString kKind = QStringLiteral("RKD");
const QString kHeader = QStringLiteral("RKD_ZB");
// The wording of a document window whose save failed.
const QString kSaveFailed = QStringLiteral("保存失败！原因：");

DocNoContext Buyer(int idlx = 0, QDate day = QDate(2026, 3, 5))
{
    DocNoContext ctx;
    ctx.userCode = QStringLiteral("YG0012");
    ctx.userNumber = QStringLiteral("0007");
    ctx.userDisplayName = QStringLiteral("张三");
    ctx.numberMarker = QStringLiteral("01");
    ctx.workingDate = day;
    ctx.idlx = idlx;
    ctx.departments = {QStringLiteral("01")};
    return ctx;
}

long long Counter(Connection &db, const DocNoContext &ctx, const QString &kind = kKind)
{
    const QVariant v = db.scalar(QStringLiteral("select LSH from GG_LSH where YGBM = ? and DJLX = ? and RQ = ?"),
                                 {ctx.userCode, kind, DocNoRuleFor(ctx.idlx, ctx.workingDate).period});
    return v.isValid() ? Decimal::fromVariant(v).toLongLong() : -1;
}

int CounterRows(Connection &db, const DocNoContext &ctx, const QString &kind = kKind)
{
    return db.scalar(QStringLiteral("select count(*) from GG_LSH where YGBM = ? and DJLX = ?"), {ctx.userCode, kind})
        .toInt();
}

void StoreHeader(Connection &db, const QString &id, const QString &maker = QStringLiteral("张三"),
                 const QString &dept = QStringLiteral("01"), const QString &table = kHeader)
{
    const QString deptColumn = table == u"DBD_ZB" ? QStringLiteral("DCBMBM") : QStringLiteral("BMBM");
    if (table == u"JZPZ_ZB")
        db.execute(QStringLiteral("insert into JZPZ_ZB(ID, ZDR) values(?, ?)"), {id, maker});
    else
        db.execute(QStringLiteral("insert into %1(ID, ZDR, %2) values(?, ?, ?)").arg(table, deptColumn),
                   {id, maker, dept});
}

// What a document window does when it saves a new document: the number refused when stored
// already, the header written in one transaction, the counter stored after the commit.
// Returns the failure text the window shows, empty on success.
QString SaveNewDocument(Connection &db, const DocNoContext &ctx, const QString &number)
{
    try {
        Transaction tx(db);
        CheckDocNoFree(db, kHeader, number);
        StoreHeader(db, number);
        tx.commit();
    } catch (const ServiceError &e) {
        return kSaveFailed + e.message();
    } catch (const DbError &e) {
        return kSaveFailed + e.message();
    }
    SaveDocNo(db, ctx, kKind, number);
    return {};
}

} // namespace

class ServicesDocNumbers : public AccountSetTest {};

TEST_P(ServicesDocNumbers, NumberFormByNumberRule)
{
    struct Case {
        int idlx;
        const char *first;
        const char *second;
    };
    const Case cases[] = {
        {0, "2603050007010001", "2603050007010002"},
        {1, "260300070100000" "1", "2603000701000002"},
        {7, "2600070100000001", "2600070100000002"},
    };
    for (const Case &c : cases) {
        db().execute(QStringLiteral("delete from GG_LSH"));
        const DocNoContext ctx = Buyer(c.idlx);
        const QString first = NextDocNo(db(), ctx, kKind);
        EXPECT_EQ(first, QString::fromLatin1(c.first)) << c.idlx;
        EXPECT_EQ(Counter(db(), ctx), 0) << "asking leaves the counter row at 0";
        EXPECT_EQ(NextDocNo(db(), ctx, kKind), first) << "a number not saved is handed out again";
        EXPECT_TRUE(SaveDocNo(db(), ctx, kKind, first));
        EXPECT_EQ(Counter(db(), ctx), 1);
        EXPECT_EQ(NextDocNo(db(), ctx, kKind), QString::fromLatin1(c.second)) << c.idlx;
    }

    // Without a user number the last four characters of the user code stand in.
    DocNoContext noNumber = Buyer();
    noNumber.userNumber.clear();
    EXPECT_EQ(NextDocNo(db(), noNumber, QStringLiteral("XSD")), QStringLiteral("2603050012010001"));
}

TEST_P(ServicesDocNumbers, SerialRestartsWithEachPeriod)
{
    // By day: the next day starts at 1 again and the old day's row is gone.
    DocNoContext day1 = Buyer(0, QDate(2026, 3, 5));
    SaveDocNo(db(), day1, kKind, NextDocNo(db(), day1, kKind));
    SaveDocNo(db(), day1, kKind, NextDocNo(db(), day1, kKind));
    EXPECT_EQ(Counter(db(), day1), 2);
    DocNoContext day2 = Buyer(0, QDate(2026, 3, 6));
    EXPECT_EQ(NextDocNo(db(), day2, kKind), QStringLiteral("2603060007010001"));
    EXPECT_EQ(CounterRows(db(), day2), 1);
    EXPECT_EQ(Counter(db(), day1), -1);

    // By month: the serial runs on through the month and restarts in the next.
    db().execute(QStringLiteral("delete from GG_LSH"));
    DocNoContext march5 = Buyer(1, QDate(2026, 3, 5));
    SaveDocNo(db(), march5, kKind, NextDocNo(db(), march5, kKind));
    SaveDocNo(db(), march5, kKind, NextDocNo(db(), march5, kKind));
    EXPECT_EQ(NextDocNo(db(), Buyer(1, QDate(2026, 3, 31)), kKind), QStringLiteral("2603000701000003"));
    EXPECT_EQ(NextDocNo(db(), Buyer(1, QDate(2026, 4, 1)), kKind), QStringLiteral("2604000701000001"));

    // Each kind has its own counter.
    EXPECT_EQ(NextDocNo(db(), Buyer(1, QDate(2026, 4, 1)), QStringLiteral("XSD")), QStringLiteral("2604000701000001"));
}

TEST_P(ServicesDocNumbers, CounterOnlyMovesForwardWithinTheUsersSeries)
{
    const DocNoContext ctx = Buyer();
    for (int i = 0; i < 3; ++i)
        SaveDocNo(db(), ctx, kKind, NextDocNo(db(), ctx, kKind));
    ASSERT_EQ(Counter(db(), ctx), 3);

    struct Case {
        const char *number;
        long long counter;
    };
    const Case cases[] = {
        {"260305000701000X", 3},   // last characters not a serial
        {"2603050007010002", 3},   // a lower number typed by hand: never back
        {"2603050099010009", 3},   // another user's number
        {"26030500070100005", 3},  // too long for the series
        {"2603050007010009", 9},   // a higher number of the series moves it on
    };
    for (const Case &c : cases) {
        SaveDocNo(db(), ctx, kKind, QString::fromLatin1(c.number));
        EXPECT_EQ(Counter(db(), ctx), c.counter) << c.number;
    }
    EXPECT_EQ(NextDocNo(db(), ctx, kKind), QStringLiteral("2603050007010010"));

    // A number typed by hand before the period's first request starts the counter there.
    const DocNoContext tomorrow = Buyer(0, QDate(2026, 3, 6));
    EXPECT_TRUE(SaveDocNo(db(), tomorrow, kKind, QStringLiteral("2603060007010004")));
    EXPECT_EQ(NextDocNo(db(), tomorrow, kKind), QStringLiteral("2603060007010005"));
    EXPECT_EQ(CounterRows(db(), tomorrow), 1);
}

TEST_P(ServicesDocNumbers, StoredNumbersAreRefusedAndSkipped)
{
    const DocNoContext ctx = Buyer();
    const QString number = NextDocNo(db(), ctx, kKind);
    // The user typed the next two numbers by hand on another window and saved them.
    StoreHeader(db(), number);
    StoreHeader(db(), QStringLiteral("2603050007010002"));
    EXPECT_EQ(SaveNewDocument(db(), ctx, number),
              kSaveFailed + QStringLiteral("单号[2603050007010001]已经被其他单据使用，请重新取号！"));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from RKD_ZB")).toInt(), 2);
    // Asked with the header table, the counter steps over the stored numbers.
    const QString free = NextDocNo(db(), ctx, kKind, kHeader);
    EXPECT_EQ(free, QStringLiteral("2603050007010003"));
    EXPECT_EQ(SaveNewDocument(db(), ctx, free), QString());
    EXPECT_EQ(Counter(db(), ctx), 3);

    // A period's serials run out rather than repeat.
    db().execute(QStringLiteral("update GG_LSH set LSH = 9999"));
    EXPECT_THROW(NextDocNo(db(), ctx, kKind), ServiceError);
    // Table names are checked against the catalogue.
    EXPECT_THROW(NextDocNo(db(), ctx, kKind, QStringLiteral("RKD_ZB; drop table GG_LSH")), ServiceError);
    EXPECT_THROW(CheckDocNoFree(db(), QStringLiteral("NO_SUCH_ZB"), number), ServiceError);
}

TEST_P(ServicesDocNumbers, TwoComputersOfOneUserAskBeforeEitherSaves)
{
    auto other = fresh().connectAgain();
    const DocNoContext ctx = Buyer();
    const QString a = NextDocNo(db(), ctx, kKind);
    const QString b = NextDocNo(*other, ctx, kKind);
    ASSERT_EQ(a, b);
    EXPECT_EQ(SaveNewDocument(db(), ctx, a), QString());
    const QString failure = SaveNewDocument(*other, ctx, b);
    EXPECT_TRUE(failure.startsWith(kSaveFailed)) << failure.toStdString();
    EXPECT_EQ(NextDocNo(*other, ctx, kKind), QStringLiteral("2603050007010002"));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from RKD_ZB")).toInt(), 1);
}

TEST_P(ServicesDocNumbers, StepsToVisibleDocumentsThenAlongTheUsersSeries)
{
    MessageLog log;
    DocNoContext ctx = Buyer();
    StoreHeader(db(), QStringLiteral("2603050007010003"));
    StoreHeader(db(), QStringLiteral("2603050007010005"), QStringLiteral("李四"));          // another maker
    StoreHeader(db(), QStringLiteral("2603050007010006"), QStringLiteral("张三"), QStringLiteral("02")); // another department
    StoreHeader(db(), QStringLiteral("2603050007010008"));

    struct Case {
        const char *name;
        bool seeAll;
        bool allDepartments;
        const char *current;
        DocDirection direction;
        const char *expected;
    };
    const Case cases[] = {
        {"next skips other makers and departments", false, false, "2603050007010003", DocDirection::Next,
         "2603050007010008"},
        {"prior from a stored one", false, false, "2603050007010008", DocDirection::Prior, "2603050007010003"},
        {"with every document in sight", true, false, "2603050007010003", DocDirection::Next, "2603050007010005"},
        {"with every department too", true, true, "2603050007010005", DocDirection::Next, "2603050007010006"},
        {"prior from serial 1 cycles to 999", false, false, "2603050007010001", DocDirection::Prior,
         "2603050007010999"},
        {"next from serial 999 cycles to 1", false, false, "2603050007010999", DocDirection::Next,
         "2603050007010001"},
        {"next past the last one goes on in the series", false, false, "2603050007010008", DocDirection::Next,
         "2603050007010009"},
        {"a serial that is not a number", false, false, "260305000701ABCD", DocDirection::Next, "2603050007010001"},
        {"next on another user's number starts the series", false, false, "2603050099010007", DocDirection::Next,
         "2603050007010001"},
    };
    for (const Case &c : cases) {
        ctx.seeAllDocuments = c.seeAll;
        ctx.allDepartments = c.allDepartments;
        EXPECT_EQ(AdjacentDocNo(db(), ctx, kKind, QString::fromLatin1(c.current), c.direction),
                  QString::fromLatin1(c.expected))
            << c.name;
    }
    EXPECT_TRUE(log.said.isEmpty());

    ctx.seeAllDocuments = false;
    ctx.allDepartments = false;
    EXPECT_EQ(AdjacentDocNo(db(), ctx, kKind, QString(), DocDirection::Next), QString());
    // Before the first visible document, on a number outside the user's series.
    EXPECT_EQ(AdjacentDocNo(db(), ctx, kKind, QStringLiteral("1"), DocDirection::Prior), QStringLiteral("1"));
    ASSERT_EQ(log.said.size(), 1);
    EXPECT_EQ(log.said[0].text, QStringLiteral("不好意思，前面已经没有单据了！"));
    EXPECT_EQ(log.said[0].caption, QStringLiteral("提示"));

    // A user without departments sees no stored document at all.
    ctx.departments.clear();
    EXPECT_EQ(AdjacentDocNo(db(), ctx, kKind, QStringLiteral("2603050007010003"), DocDirection::Next),
              QStringLiteral("2603050007010004"));
}

TEST_P(ServicesDocNumbers, TransfersAndVouchersTakeTheirOwnDepartmentRule)
{
    DocNoContext ctx = Buyer();
    ctx.seeAllDocuments = true;
    // A transfer is seen by its sending department.
    StoreHeader(db(), QStringLiteral("T2"), QStringLiteral("张三"), QStringLiteral("02"), QStringLiteral("DBD_ZB"));
    StoreHeader(db(), QStringLiteral("T3"), QStringLiteral("张三"), QStringLiteral("01"), QStringLiteral("DBD_ZB"));
    db().execute(QStringLiteral("update DBD_ZB set BMBM = '01' where ID = 'T2'"));
    EXPECT_EQ(AdjacentDocNo(db(), ctx, QStringLiteral("DBD"), QStringLiteral("T1"), DocDirection::Next),
              QStringLiteral("T3"));
    // Vouchers have no department.
    StoreHeader(db(), QStringLiteral("V2"), QStringLiteral("张三"), QString(), QStringLiteral("JZPZ_ZB"));
    ctx.departments.clear();
    EXPECT_EQ(AdjacentDocNo(db(), ctx, QStringLiteral("JZPZ"), QStringLiteral("V1"), DocDirection::Next),
              QStringLiteral("V2"));
}

TEST_P(ServicesDocNumbers, SummaryTakesTheDocumentName)
{
    db().execute(QStringLiteral("insert into GG_PZ(ID, ShortName, FullName) values(?, ?, ?)"),
                 {9001, QStringLiteral("QQAX"), QStringLiteral("另一单")}); // "_" is no wildcard here
    db().execute(QStringLiteral("insert into GG_PZ(ID, ShortName, FullName) values(?, ?, ?)"),
                 {9002, QStringLiteral("QQ_X"), QStringLiteral("测试单据单")});
    RowSet header({{QStringLiteral("ID"), FieldType::Text}, {QStringLiteral("ZY"), FieldType::Text}});
    header.appendRow({QStringLiteral("1"), QStringLiteral("旧摘要")});
    EXPECT_TRUE(FillDocSummary(db(), QStringLiteral("QQ_"), header, 0, QStringLiteral("张三")));
    EXPECT_EQ(header.text(0, u"ZY"), QStringLiteral("测试据[张三]"));
    EXPECT_TRUE(FillDocSummary(db(), QStringLiteral("QQ_"), header, 0, QString()));
    EXPECT_EQ(header.text(0, u"ZY"), QStringLiteral("测试据"));
    EXPECT_FALSE(FillDocSummary(db(), QStringLiteral("ZZZZ"), header, 0, QStringLiteral("x")));
    EXPECT_EQ(header.text(0, u"ZY"), QStringLiteral("测试据"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ServicesDocNumbers, kBothKinds, KindName);

// Two computers of one user save at the same moment on the server kind: both were handed the
// same number, both check it free inside their transactions before either commits. The key of
// the header table refuses the second; the counter ends at the saved serial.
TEST(ServicesDocNumbersServer, ConcurrentSavesNeverShareANumber)
{
    MEDDESK_REQUIRE_KIND(DBKind::Server);
    FreshDatabase fresh(DBKind::Server);
    ASSERT_TRUE(BuildAccountSet(fresh.db(), Catalogue::builtIn(), false, 0));
    Connection &a = fresh.db();
    const DocNoContext ctx = Buyer();
    const QString number = NextDocNo(a, ctx, kKind);

    std::optional<Transaction> txA;
    txA.emplace(a);
    CheckDocNoFree(a, kHeader, number);
    StoreHeader(a, number);

    std::atomic<bool> bDone{false};
    QString bNumber;
    QString bFailure;
    std::thread computerB([&] {
        Connection b(QStringLiteral("computerB"));
        b.open(fresh.params());
        bNumber = NextDocNo(b, ctx, kKind);
        bFailure = SaveNewDocument(b, ctx, bNumber); // waits for A's row, then meets the key
        bDone = true;
    });
    // Let B run into A's uncommitted row before A commits.
    // A third connection watches: the activity view stays fixed for the length of a transaction.
    const auto watcher = fresh.connectAgain();
    bool waiting = false;
    for (int i = 0; i < 3000 && !waiting && !bDone; ++i) {
        waiting = watcher->scalar(QStringLiteral("select count(*) from pg_stat_activity "
                                                 "where datname = current_database() and wait_event_type = 'Lock'"))
                      .toInt()
                  > 0;
        if (!waiting)
            QThread::msleep(10);
    }
    EXPECT_TRUE(waiting) << "the second save never waited for the first";
    txA->commit();
    txA.reset();
    SaveDocNo(a, ctx, kKind, number);
    computerB.join();

    EXPECT_EQ(bNumber, number);
    EXPECT_TRUE(bFailure.startsWith(kSaveFailed)) << bFailure.toStdString();
    EXPECT_EQ(a.scalar(QStringLiteral("select count(*) from RKD_ZB where ID = ?"), {number}).toInt(), 1);
    EXPECT_EQ(Counter(a, ctx), 1);
    EXPECT_EQ(NextDocNo(a, ctx, kKind), QStringLiteral("2603050007010002"));
}
