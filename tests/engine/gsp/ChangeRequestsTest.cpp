// Data-change requests: the change items and their allow-list, the target lookups per type, the
// save's checks in order, the approval on each target table, its rollback, and the delete rule.
#include "gsp/ChangeRequests.h"

#include "gsp/Registers.h"
#include "services/ServiceError.h"
#include "support/AdminLogin.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Decodes literals as UTF-8, which the Chinese captions and messages below need; the fromLatin1
// calls elsewhere handle plain ASCII names only.
QString S(const char *text) { return QString::fromUtf8(text); }

// Gives each test one small set of master rows, a built-in administrator context and a message
// recorder. The expected values throughout are worked out from the rows inserted in SetUp, so a
// changed row there moves results in several tests.
class ChangeRequestsTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // A skip or fatal failure inside the base SetUp only returns from that function, so it has
        // to be tested here before the inserts use the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        db().execute(S("insert into BM_BM(BM, MC, LX, QY_FLAG, CC) values ('01', '质管部', '', 'T', 1)"));
        // Both pinyin codes start with SY but the barcodes differ, so typing "SY" finds both
        // devices while "690002" finds A2 alone.
        db().execute(S("insert into BM_SP(BM, MC, JP, TM, XHGG, LB, QY_FLAG) values "
                       "('A1', '输液器', 'SYQ', '690001', '10ml', '1', 'T'), ('A2', '输液泵', 'SYB', '690002', '', '1', 'T')"));
        // G01 starts with a balance of 5, which a refused change must leave as it is. G09 is
        // switched off, so the partner lookup must not offer it even for its exact code.
        db().execute(S("insert into BM_WLDW(BM, MC, JP, DH, SJ, DWLX, QY_FLAG, YINSYE) values "
                       "('G01', '甲供货', 'JGH', '0571-8800', '139', 1, 'T', 5), ('G09', '停用', 'TY', '', '', 1, 'F', 0)"));
        // Only A1 has a first-medicine row. A2 is left without one on purpose, for the approval
        // that finds no row to update.
        db().execute(S("insert into GSP_FirstMedicine(SPBM, ZD2) values ('A1', '旧厂址')"));
        db().execute(S("insert into GSP_FirstEnterprise(DWBM, QYLX, ZD1) values ('G01', '1', '310000')"));
        db().execute(S("insert into THD_ZB(ID, RQ) values ('THD001', ?)"), {QDateTime(QDate(2026, 2, 3), QTime(9, 30))});
        m_admin = BuiltInAdminLogin();
    }
    // Starts from the defaults that loading id 0 gives, fills in the target and saves; the save
    // puts the new id into r. Nothing here checks the item against the allow-list, so a forbidden
    // caption such as 启用 can be stored and it is the approval that has to refuse it.
    long long request(const char *type, const char *code, const char *item, const char *newText)
    {
        ChangeRequest r = LoadChangeRequest(db(), m_admin, 0);
        r.lx = S(type);
        r.bm = S(code);
        r.xm = S(item);
        r.ynr = S("旧");
        r.xnr = S(newText);
        SaveChangeRequest(db(), r);
        return r.id;
    }
    // A NULL opinion reads as an empty string here, which is how the tests recognise a pending
    // request. Where NULL itself matters, the column is queried directly.
    QString opinion(long long id) { return db().scalar(S("select YJ from GSP_SJXGJL where ID = ?"), {id}).toString(); }
    LoginContext m_admin;
    // Collects the message texts that the checks raise, so a test can compare them after each
    // call.
    MessageRecorder m_said;
};

TEST_P(ChangeRequestsTest, ChangeItemsAreTheAllowedCaptionsInCatalogueOrder)
{
    const QStringList device = ChangeItems(db(), S("BM_SP"));
    EXPECT_EQ(device.first(), S("器械条码"));
    EXPECT_TRUE(device.contains(S("器械名称")));
    // These captions belong to the same table but must stay out of the list: the key, the enabled
    // switch, the average cost and the mark.
    for (const char *forbidden : {"器械编码", "启用", "成本均价", "标记"})
        EXPECT_FALSE(device.contains(S(forbidden))) << forbidden;
    const QStringList partner = ChangeItems(db(), S("BM_WLDW"));
    EXPECT_TRUE(partner.contains(S("地址")));
    for (const char *forbidden : {"编码", "应收账款", "预付账款", "往来余额合计", "启用"})
        EXPECT_FALSE(partner.contains(S(forbidden))) << forbidden;
    const QStringList enterprise = ChangeItems(db(), S("GSP_FirstEnterprise"));
    EXPECT_TRUE(enterprise.contains(S("企业类型")));
    for (const char *forbidden : {"审核人", "采购员意见", "采购员签字", "工商营业执照图片1"})
        EXPECT_FALSE(enterprise.contains(S(forbidden))) << forbidden;
    EXPECT_EQ(ChangeItems(db(), S("GSP_FirstMedicine")).size(), 10);
    // A table that is no change target gives an empty list rather than an error.
    EXPECT_TRUE(ChangeItems(db(), S("XSD_ZB")).isEmpty());
    EXPECT_EQ(ColumnOfCaption(db(), S("BM_SP"), S("规格型号")), S("XHGG"));
    EXPECT_EQ(ColumnOfCaption(db(), S("BM_SP"), S("没有的项目")), QString());
}

TEST_P(ChangeRequestsTest, EachTypeLooksUpItsTargets)
{
    struct Case {
        const char *type;
        const char *text;
        // True searches more than the code: "690002" finds A2 by its barcode. False accepts the
        // code only, so the same text finds nothing while "A1" still matches.
        bool typed;
        // Matters for business documents only, where it picks the kind of document to search:
        // THD001 is found as 采购退货单 but not as 采购入库单.
        const char *kind;
        QStringList codes;
    } const cases[] = {
        {"器械资料", "A1", false, "", {S("A1")}},   {"器械资料", "690002", true, "", {S("A2")}},
        {"器械资料", "690002", false, "", {}},      {"首营品种", "SY", true, "", {S("A1"), S("A2")}},
        {"往来单位", "8800", true, "", {S("G01")}}, {"首营企业", "G09", true, "", {}},
        {"业务数据", "THD001", true, "采购退货单", {S("THD001")}},
        {"业务数据", "THD001", true, "采购入库单", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.text);
        const RowSet found = FindChangeTargets(db(), *ChangeTargetOf(S(c.type)), S(c.text), c.typed, S(c.kind));
        QStringList codes;
        for (int r = 0; r < found.rowCount(); ++r)
            codes << found.text(r, u"BM");
        // Compares whole lists, so the order counts too: "SY" must give A1 before A2.
        EXPECT_EQ(codes, c.codes);
    }
    // For a document the MC column carries its date. The row was stored with 09:30, and the time
    // must not show.
    const RowSet doc = FindChangeTargets(db(), *ChangeTargetOf(S("业务数据")), S("THD001"), true, S("采购退货单"));
    EXPECT_EQ(doc.text(0, u"MC"), S("2026-02-03"));
}

TEST_P(ChangeRequestsTest, TheSavesChecksRunInTheirOrder)
{
    struct Case {
        const char *type;
        // The order differs by type: a business document asks for its kind (XM) before its number
        // (BM), while the others ask for the target first.
        QList<std::pair<const char *, const char *>> failures; // what fails, its message, in order
    } const cases[] = {
        {"器械资料",
         {{"BMBM", "请先选择[部门]！"}, {"BM", "请先选择[器械资料]！"}, {"XM", "请先选择[变更项目]！"},
          {"YNR", "请先填写[原内容]！"}, {"XNR", "请先填写[新内容]！"}, {"BGYY", "请先填写[变更原因]！"}}},
        {"首营企业", {{"BMBM", "请先选择[部门]！"}, {"BM", "请先选择[首营企业]！"}, {"XM", "请先选择[变更项目]！"}}},
        {"业务数据",
         {{"BMBM", "请先选择[部门]！"}, {"XM", "请先选择[单据类型]！"}, {"BM", "请先填写[单据编号]！"},
          {"YNR", "请先填写[原内容]！"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        // Starts empty apart from the type. Each round expects one failure and then fills that
        // field, so the next round reaches the following check.
        ChangeRequest r;
        r.lx = S(c.type);
        for (const auto &[field, message] : c.failures) {
            // Without this the recorder would still hold the previous round's text and the
            // comparison with a single message would fail.
            m_said.clear();
            EXPECT_EQ(FailingChangeRequestCheck(r), QString::fromLatin1(field));
            EXPECT_EQ(m_said.texts, QStringList{S(message)});
            const QString f = QString::fromLatin1(field);
            // Binds a reference to the member the failing check named, so the assignment below
            // changes r itself.
            QString &value = f == u"BMBM" ? r.bmbm : f == u"BM" ? r.bm : f == u"XM" ? r.xm : f == u"YNR" ? r.ynr : f == u"XNR" ? r.xnr : r.bgyy;
            value = S("x");
        }
    }
    // A new request is filled with the defaults and passes once the target is named.
    ChangeRequest r = LoadChangeRequest(db(), m_admin, 0);
    EXPECT_EQ(r.bmmc, S("质管部"));
    EXPECT_EQ(r.bgyy, S("前期录入错误"));
    EXPECT_EQ(r.sqr, m_admin.UserDisplayName);
    EXPECT_FALSE(r.bs);
    r.bm = S("A1");
    r.xm = S("器械名称");
    // A single space counts as filled in, because a user may have to state that the old or new
    // content is blank.
    r.ynr = r.xnr = S(" ");
    EXPECT_EQ(FailingChangeRequestCheck(r), QString());
}

TEST_P(ChangeRequestsTest, AnApprovalWritesOnlyAnAllowedColumnOfItsTarget)
{
    // The cases share one database and run in order. The third relies on the second: 365 is
    // written first, then 一年 is refused for a column of days and 365 must remain. A known but
    // forbidden caption is refused, whereas an unknown one is agreed without writing anything.
    // 企业类型 is stored as a code, so 批发企业 arrives as 2.
    struct Case {
        const char *type;
        const char *code;
        const char *item;
        const char *newText;
        const char *table;
        const char *key;
        const char *column;   // empty: nothing may change
        const char *expected; // the column's value afterwards
        bool agreed;
    } const cases[] = {
        {"器械资料", "A1", "规格型号", "20ml", "BM_SP", "BM", "XHGG", "20ml", true},
        {"器械资料", "A1", "有效期(天)", "365", "BM_SP", "BM", "YXQX", "365", true},
        {"器械资料", "A1", "有效期(天)", "一年", "BM_SP", "BM", "YXQX", "365", false},
        {"器械资料", "A1", "启用", "F", "BM_SP", "BM", "QY_FLAG", "T", false},
        {"首营品种", "A1", "厂址", "新厂址", "GSP_FirstMedicine", "SPBM", "ZD2", "新厂址", true},
        {"首营品种", "A2", "厂址", "无行", "GSP_FirstMedicine", "SPBM", "ZD2", "", true},
        {"往来单位", "G01", "地址", "新地址", "BM_WLDW", "BM", "DZ", "新地址", true},
        {"往来单位", "G01", "应收账款", "0", "BM_WLDW", "BM", "YINSYE", "5", false},
        {"首营企业", "G01", "企业类型", "批发企业", "GSP_FirstEnterprise", "DWBM", "QYLX", "2", true},
        {"首营企业", "G01", "邮编", "200000", "GSP_FirstEnterprise", "DWBM", "ZD1", "200000", true},
        {"首营企业", "G01", "审核人", "某人", "GSP_FirstEnterprise", "DWBM", "SHR", "", false},
        {"往来单位", "G01", "没有的项目", "x", "BM_WLDW", "BM", "", "", true},
        {"业务数据", "THD001", "采购退货单", "x", "THD_ZB", "ID", "", "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.item);
        const long long id = request(c.type, c.code, c.item, c.newText);
        if (c.agreed) {
            AgreeChangeRequest(db(), m_admin, id);
            EXPECT_EQ(opinion(id), S("同意"));
            const RowSet r = db().select(S("select SHR, SHRQ from GSP_SJXGJL where ID = ?"), {id});
            EXPECT_EQ(r.text(0, u"SHR"), m_admin.UserDisplayName);
            EXPECT_TRUE(r.dateTime(0, u"SHRQ").isValid());
        } else {
            EXPECT_THROW(AgreeChangeRequest(db(), m_admin, id), ServiceError);
            // A refused approval must leave no opinion behind, or the request would look decided
            // although its target was never changed.
            EXPECT_EQ(opinion(id), QString()); // still pending
        }
        if (*c.column) {
            const QVariant v = db().scalar(QStringLiteral("select %1 from %2 where %3 = ?")
                                               .arg(QString::fromLatin1(c.column), QString::fromLatin1(c.table),
                                                    QString::fromLatin1(c.key)),
                                           {S(c.code)});
            // NULL and a missing row both become an empty text, which is what the case of A2
            // without a first-medicine row expects.
            const QString text = v.isNull() ? QString() : v.toString();
            // The balance is compared as a number, so the result does not hang on how each
            // database writes out its decimals.
            if (QString::fromLatin1(c.column) == u"YINSYE")
                EXPECT_EQ(Decimal::fromVariant(v), Decimal(5));
            else
                EXPECT_EQ(text, S(c.expected));
        }
    }
    // A business request changes no document; an agreed request cannot be agreed again.
    EXPECT_EQ(db().scalar(S("select count(*) from THD_ZB")).toInt(), 1);
    // The second decision tried here is a refusal. It must fail as well, or the log would deny a
    // change that the partner row already carries.
    const long long once = request("往来单位", "G01", "电话", "1");
    AgreeChangeRequest(db(), m_admin, once);
    EXPECT_THROW(RefuseChangeRequest(db(), m_admin, once), ServiceError);
}

TEST_P(ChangeRequestsTest, AFailingApprovalRollsBackTheMasterRowAndARefusalIsSavedPendingAgain)
{
    const long long id = request("往来单位", "G01", "地址", "新地址");
    LoginContext longName = m_admin;
    // Makes the approval fail at recording the approver, although the address itself is valid.
    // Both writes must therefore stand or fall together.
    longName.UserDisplayName = QString(60, u'长'); // wider than SHR
    EXPECT_THROW(AgreeChangeRequest(db(), longName, id), ServiceError);
    EXPECT_TRUE(db().scalar(S("select DZ from BM_WLDW where BM = 'G01'")).toString().isEmpty());
    EXPECT_EQ(opinion(id), QString());

    // Works only because the rollback left the request pending.
    RefuseChangeRequest(db(), m_admin, id);
    EXPECT_EQ(opinion(id), S("不同意"));
    EXPECT_TRUE(db().scalar(S("select DZ from BM_WLDW where BM = 'G01'")).toString().isEmpty());
    ChangeRequest r = LoadChangeRequest(db(), m_admin, id);
    r.xnr = S("改正的地址");
    SaveChangeRequest(db(), r);
    // Saving a refused request clears its opinion to NULL, which reopens it for approval. The
    // check asks for NULL itself, since opinion() could not tell it from an empty text.
    EXPECT_TRUE(db().scalar(S("select YJ from GSP_SJXGJL where ID = ?"), {id}).isNull());
    AgreeChangeRequest(db(), m_admin, id);
    EXPECT_EQ(db().scalar(S("select DZ from BM_WLDW where BM = 'G01'")).toString(), S("改正的地址"));
    r = LoadChangeRequest(db(), m_admin, id);
    EXPECT_TRUE(r.agreed());
    // Once agreed, the request is closed to edits, so the log keeps the text that was really
    // applied.
    EXPECT_THROW(SaveChangeRequest(db(), r), ServiceError);
}

TEST_P(ChangeRequestsTest, AnAgreedRequestIsDeletedOnlyByAdmin)
{
    const RegisterDef &log = *FindRegisterDef(S("SJXGJL"));
    const long long pending = request("往来单位", "G01", "地址", "a");
    const long long agreed = request("往来单位", "G01", "地址", "b");
    AgreeChangeRequest(db(), m_admin, agreed);

    // Differs from the administrator in the login name alone, so that name decides the outcome.
    LoginContext clerk = m_admin;
    clerk.UserLoginName = S("lisi");
    // Caught by hand instead of with EXPECT_THROW because the message text is checked as well.
    try {
        DeleteRegisterEntry(db(), log, agreed, &clerk);
        ADD_FAILURE() << "deleted";
    } catch (const ServiceError &e) {
        EXPECT_EQ(e.message(), S("该记录已审核，不能删除！"));
    }
    EXPECT_TRUE(DeleteRegisterEntry(db(), log, pending, &clerk));
    LoginContext admin = m_admin;
    admin.UserLoginName = S("ADMIN");
    EXPECT_TRUE(DeleteRegisterEntry(db(), log, agreed, &admin));

    // The approval list holds the pending requests only, in date order.
    const long long later = request("往来单位", "G01", "地址", "c");
    const long long refused = request("往来单位", "G01", "地址", "d");
    RefuseChangeRequest(db(), m_admin, refused);
    RegisterQuery q;
    // A range of one day, which relies on new requests being dated with the working date.
    q.from = q.to = m_admin.WorkingDate;
    const RowSet listed = ListRegister(db(), *FindRegisterDef(S("SJXGJL_Audit")), m_admin, q);
    ASSERT_EQ(listed.rowCount(), 1);
    EXPECT_EQ(listed.integer(0, u"ID"), later);
    // Keeps the same day and asks the full log for refused entries, showing that the refused
    // request is missing from the approval list but not lost.
    q.filterTexts = {S("不同意")};
    const RowSet refusedOnly = ListRegister(db(), log, m_admin, q);
    ASSERT_EQ(refusedOnly.rowCount(), 1);
    EXPECT_EQ(refusedOnly.integer(0, u"ID"), refused);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Kinds, ChangeRequestsTest, kBothKinds, KindName);
