#include "gsp/Notices.h"

#include "documents/DocumentService.h"
#include "documents/StockPosting.h"
#include "gsp/Registers.h"
#include "services/ServiceError.h"
#include "sql/Catalogue.h"
#include "support/AdminLogin.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

QString S(const char *text) { return QString::fromUtf8(text); }

class NoticesTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        login = BuiltInAdminLogin();
        login.UserDept = QStringLiteral("0101");
        db().execute(S("insert into BM_BM(BM, MC, FL, LX, QY_FLAG) values('01','门店','','部门','T'),"
                       "('0101','一科','01','科室','T'),('02','二店','','部门','T')"));
        db().execute(S("insert into BM_SP(BM, MC, JP, TM, LB, CB_FLAG, QY_FLAG, XHGG) values"
                       "('SP1','血压计','XYJ','690001','01','A','T','X1'),"
                       "('SP2','体温计','TWJ','690002','01','B','T','T1'),"
                       "('SP3','停用器械','TYQX','690003','01','A','F','')"));
        // Stock rows: the batch B1 of SP1 in two warehouses of 01, its other batches, the same
        // batch elsewhere and another device.
        addStock("01", "CK1", "SP1", "B1", "3", "2027-06-30");
        addStock("01", "CK2", "SP1", "B1", "2", "2027-06-30");
        addStock("01", "CK1", "SP1", "B2", "4", "2026-12-31");
        addStock("02", "CK1", "SP1", "B1", "7", "2027-06-30");
        addStock("01", "CK1", "SP2", "B1", "1", "2027-01-31");
    }

    void addStock(const char *dept, const char *wh, const char *device, const char *batch, const char *qty,
                  const char *expiry)
    {
        db().execute(S("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ, YXQZ, DWMC) "
                       "values(?, ?, ?, ?, ?, 0, 0, ?, '供货商甲')"),
                     {S(dept), S(wh), S(device), S(batch), S(qty), QDateTime(QDate::fromString(S(expiry), Qt::ISODate), QTime(0, 0))});
    }

    // ZT of the stock rows in the order of the fixture, NULL read as 0.
    QList<int> flags()
    {
        const RowSet rows = db().select(S("select coalesce(ZT, 0) as ZT from KC_KCDTB order by BMBM, SPBM, SCPH, CKBM"));
        QList<int> out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.integer(r, u"ZT");
        return out;
    }

    // A saved notice of the kind for department `dept`, device and batch.
    RowSet saved(const NoticeDef &def, const QString &number, const char *dept, const char *device, const char *batch,
                 const QDate &date = QDate(2026, 3, 5))
    {
        bool isNew = false;
        RowSet n = LoadNotice(db(), login, def, number, &isNew);
        EXPECT_TRUE(isNew);
        SetNoticeDepartment(n, S(dept), S("部门"));
        const RowSet devices = FindNoticeDevices(db(), S(device), false, StockDeptOf(db(), S(dept)), true);
        EXPECT_EQ(devices.rowCount(), 1);
        FillNoticeDevice(db(), def, n, devices, 0, StockDeptOf(db(), S(dept)));
        n.setValue(0, u"SCPH", S(batch));
        n.setValue(0, u"RQ", QDateTime(date, QTime(0, 0)));
        if (def.hasReason)
            n.setValue(0, u"TSYY", S("质量问题"));
        SaveNotice(db(), login, def, n, true);
        return n;
    }

    LoginContext login;
};

// Rows in fixture order: 01/SP1/B1/CK1, 01/SP1/B1/CK2, 01/SP1/B2, 01/SP2/B1, 02/SP1/B1.
TEST_P(NoticesTest, TheFlagFollowsTheNoticesAndRefusalsChangeNothing)
{
    RowSet stop = saved(StopSaleNotice(), S("T001"), "0101", "SP1", "B1");
    EXPECT_EQ(AuditNotice(db(), login, StopSaleNotice(), stop, S("01"), true), 2);
    EXPECT_EQ(flags(), (QList<int>{1, 1, 0, 0, 0}));
    EXPECT_EQ(db().scalar(S("select SH from GSP_TSTZD where ID = 'T001'")).toString(), S("T"));

    // A second audit from a window still showing the notice unaudited posts nothing.
    RowSet stale = stop;
    stale.setValue(0, u"SH", S("F"));
    EXPECT_THROW(AuditNotice(db(), login, StopSaleNotice(), stale, S("01"), true), ServiceError);

    RowSet release = saved(ReleaseNotice(), S("J001"), "01", "SP1", "B1", QDate(2026, 3, 6));
    AuditNotice(db(), login, ReleaseNotice(), release, S("01"), true);
    EXPECT_EQ(flags(), (QList<int>{0, 0, 0, 0, 0}));

    // The stop cannot be cancelled while the later release stands.
    try {
        AuditNotice(db(), login, StopSaleNotice(), stop, S("01"), false);
        ADD_FAILURE() << "cancel allowed";
    } catch (const ServiceError &e) {
        EXPECT_EQ(e.message(), kStoppedByLaterReleaseText);
    }
    EXPECT_EQ(flags(), (QList<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(db().scalar(S("select SH from GSP_TSTZD where ID = 'T001'")).toString(), S("T"));

    // Cancelling the release returns to the stop; then the stop may go.
    AuditNotice(db(), login, ReleaseNotice(), release, S("01"), false);
    EXPECT_EQ(flags(), (QList<int>{1, 1, 0, 0, 0}));
    AuditNotice(db(), login, StopSaleNotice(), stop, S("01"), false);
    EXPECT_EQ(flags(), (QList<int>{0, 0, 0, 0, 0}));

    // A release without a stop standing cannot be cancelled back into a stop.
    AuditNotice(db(), login, ReleaseNotice(), release, S("01"), true);
    try {
        AuditNotice(db(), login, ReleaseNotice(), release, S("01"), false);
        ADD_FAILURE() << "cancel allowed";
    } catch (const ServiceError &e) {
        EXPECT_EQ(e.message(), kNoStopStandsText);
    }
    EXPECT_EQ(flags(), (QList<int>{0, 0, 0, 0, 0}));

    // An audited notice is not deleted; an unaudited one is, leaving the stock rows alone.
    const RegisterDef releaseList = NoticeListDef(ReleaseNotice());
    EXPECT_THROW(DeleteRegisterEntry(db(), releaseList, S("J001")), ServiceError);
    const RegisterDef stopList = NoticeListDef(StopSaleNotice());
    EXPECT_TRUE(DeleteRegisterEntry(db(), stopList, S("T001")));
    EXPECT_EQ(db().scalar(S("select count(*) from GSP_TSTZD")).toInt(), 0);
    EXPECT_EQ(db().scalar(S("select count(*) from GSP_JTTZD")).toInt(), 1);
}

TEST_P(NoticesTest, AnAuditWithoutStockRowsStillAuditsAndNewRowsOfAStoppedBatchArriveStopped)
{
    RowSet none = saved(StopSaleNotice(), S("T002"), "01", "SP1", "B9");
    EXPECT_EQ(AuditNotice(db(), login, StopSaleNotice(), none, S("01"), true), 0);
    EXPECT_TRUE(NoticeAudited(none));
    EXPECT_EQ(flags(), (QList<int>{0, 0, 0, 0, 0}));

    RowSet stop = saved(StopSaleNotice(), S("T003"), "01", "SP1", "B1");
    AuditNotice(db(), login, StopSaleNotice(), stop, S("01"), true);
    // A stock-in into a third warehouse of the stopped batch, and of a free batch.
    RowSet lines({{QStringLiteral("SPBM"), FieldType::Text}, {QStringLiteral("SCPH"), FieldType::Text},
                  {QStringLiteral("SL"), FieldType::Number}, {QStringLiteral("JE"), FieldType::Number},
                  {QStringLiteral("CB"), FieldType::Text}, {QStringLiteral("CKBM"), FieldType::Text},
                  {QStringLiteral("CKMC"), FieldType::Text}});
    lines.appendRow({S("SP1"), S("B1"), QVariant::fromValue(Decimal(1)), QVariant::fromValue(Decimal(10)), S("A"), S("CK3"), S("三库")});
    lines.appendRow({S("SP1"), S("B3"), QVariant::fromValue(Decimal(1)), QVariant::fromValue(Decimal(10)), S("A"), S("CK3"), S("三库")});
    StockPostingSettings s;
    s.stockDept = S("01");
    PostStockLines(db(), s, PostAction::Audit, lines);
    EXPECT_EQ(db().scalar(S("select ZT from KC_KCDTB where BMBM = '01' and CKBM = 'CK3' and SCPH = 'B1'")).toInt(), 1);
    EXPECT_EQ(db().scalar(S("select ZT from KC_KCDTB where BMBM = '01' and CKBM = 'CK3' and SCPH = 'B3'")).toInt(), 0);
}

TEST_P(NoticesTest, DeviceLookupAndBatchesOffered)
{
    // Typed by barcode, code or pinyin; stock in the stock department decides without negative stock.
    EXPECT_EQ(ColumnTexts(FindNoticeDevices(db(), S("690001"), true, S("01"), false)), QStringList{S("SP1")});
    EXPECT_EQ(ColumnTexts(FindNoticeDevices(db(), S("TWJ"), true, S("01"), false)), QStringList{S("SP2")});
    EXPECT_EQ(ColumnTexts(FindNoticeDevices(db(), S("SP2"), true, S("02"), false)), QStringList());
    EXPECT_EQ(ColumnTexts(FindNoticeDevices(db(), S("SP2"), true, S("02"), true)), QStringList{S("SP2")});
    EXPECT_EQ(ColumnTexts(FindNoticeDevices(db(), S("SP3"), false, S("01"), true)), QStringList()); // not in use
    EXPECT_EQ(ColumnTexts(FindNoticeDevices(db(), S("%"), true, S("01"), true)), QStringList()); // literal

    // The earliest expiry first; the batch's total over its warehouses.
    RowSet free = NoticeBatches(db(), StopSaleNotice(), S("01"), S("SP1"));
    EXPECT_EQ(ColumnTexts(free, u"SCPH"), (QStringList{S("B2"), S("B1")}));
    EXPECT_EQ(free.decimal(1, u"SL"), Decimal(5));
    EXPECT_EQ(free.text(1, u"GHQY"), S("供货商甲"));

    // A device not batch-costed takes the first free batch; a stopped batch is offered only to a release.
    bool isNew = false;
    RowSet n = LoadNotice(db(), login, StopSaleNotice(), S("T010"), &isNew);
    ASSERT_TRUE(isNew);
    EXPECT_EQ(n.text(0, u"BMBM"), S("0101"));
    EXPECT_EQ(n.text(0, u"SH"), S("F"));
    FillNoticeDevice(db(), StopSaleNotice(), n, FindNoticeDevices(db(), S("SP1"), false, S("01"), false), 0, S("01"));
    EXPECT_EQ(n.text(0, u"SCPH"), S("B2"));
    EXPECT_EQ(n.decimal(0, u"SL"), Decimal(4));
    EXPECT_EQ(n.text(0, u"CB"), S("A"));
    FillNoticeBatch(n, free, S("B1"));
    EXPECT_EQ(n.decimal(0, u"SL"), Decimal(5));

    db().execute(S("update KC_KCDTB set ZT = 1 where SPBM = 'SP1' and SCPH = 'B1'"));
    db().execute(S("update KC_KCDTB set ZT = NULL where SPBM = 'SP1' and SCPH = 'B2'"));
    EXPECT_EQ(ColumnTexts(NoticeBatches(db(), StopSaleNotice(), S("01"), S("SP1")), u"SCPH"), QStringList{S("B2")});
    EXPECT_EQ(ColumnTexts(NoticeBatches(db(), ReleaseNotice(), S("01"), S("SP1")), u"SCPH"), QStringList{S("B1")});
    EXPECT_TRUE(NoticeBatches(db(), ReleaseNotice(), S("01"), S("SP2")).isEmpty());
}

TEST_P(NoticesTest, ChecksInOrderNumbersAndTheJoinedList)
{
    MessageRecorder said;
    RowSet n = LoadNotice(db(), login, StopSaleNotice(), NewNoticeNumber(db(), login, StopSaleNotice()));
    n.setValue(0, u"BMBM", QString());
    EXPECT_EQ(FailingNoticeCheck(StopSaleNotice(), n), S("BMBM"));
    SetNoticeDepartment(n, S("01"), S("门店"));
    EXPECT_EQ(FailingNoticeCheck(StopSaleNotice(), n), S("SPBM"));
    EXPECT_EQ(FailingNoticeCheck(ReleaseNotice(), n), S("SPBM"));
    n.setValue(0, u"SPBM", S("SP1"));
    n.setValue(0, u"CB", S("A"));
    EXPECT_EQ(FailingNoticeCheck(StopSaleNotice(), n), S("SCPH"));
    n.setValue(0, u"SCPH", S("B1"));
    EXPECT_EQ(FailingNoticeCheck(StopSaleNotice(), n), S("TSYY"));
    EXPECT_EQ(FailingNoticeCheck(ReleaseNotice(), n), QString());
    EXPECT_EQ(said.texts, (QStringList{S("请先填写[部门]！"), S("请先填写[停售器械]！"), S("请先填写[解停器械]！"),
                                       S("还没有选择[生产批号]呢！"), S("请先填写[停售原因]！")}));

    // The first save records the number: the next new notice gets the one after it.
    const QString first = NewNoticeNumber(db(), login, StopSaleNotice());
    saved(StopSaleNotice(), first, "01", "SP1", "B1");
    const QString second = NewNoticeNumber(db(), login, StopSaleNotice());
    EXPECT_NE(first, second);
    RowSet again = LoadNotice(db(), login, StopSaleNotice(), first);
    EXPECT_THROW(SaveNotice(db(), login, StopSaleNotice(), again, true), ServiceError);

    // The list joins the device: a notice whose device left BM_SP is not listed; the condition
    // dialog's items name the device's columns as S.x.
    saved(StopSaleNotice(), second, "01", "SP2", "B1");
    const RegisterDef list = NoticeListDef(StopSaleNotice());
    EXPECT_EQ(CheckRegisterDef(list, Catalogue::builtIn()), QStringList());
    RegisterQuery q;
    q.from = QDate(2026, 3, 1);
    q.to = QDate(2026, 3, 31);
    EXPECT_EQ(ColumnTexts(ListRegister(db(), list, login, q), u"ID"), (QStringList{first, second}));
    q.extra = {S("S.BM = ?"), {S("SP2")}};
    EXPECT_EQ(ColumnTexts(ListRegister(db(), list, login, q), u"ID"), QStringList{second});
    q.extra = {};
    db().execute(S("delete from BM_SP where BM = 'SP1'"));
    EXPECT_EQ(ColumnTexts(ListRegister(db(), list, login, q), u"ID"), QStringList{second});
}

// Two computers auditing one notice: the second finds it audited and posts nothing.
TEST_P(NoticesTest, TwoConnectionsAuditOnce)
{
    RowSet stop = saved(StopSaleNotice(), S("T020"), "01", "SP1", "B1");
    RowSet other = stop;
    auto second = fresh().connectAgain();
    AuditNotice(db(), login, StopSaleNotice(), stop, S("01"), true);
    EXPECT_THROW(AuditNotice(*second, login, StopSaleNotice(), other, S("01"), true), ServiceError);
    AuditNotice(db(), login, StopSaleNotice(), stop, S("01"), false);
    EXPECT_EQ(flags(), (QList<int>{0, 0, 0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, NoticesTest, kBothKinds, KindName);

} // namespace
