/*
 * Gives the sales tests a database with known customers, goods and staff, and helpers that build,
 * save and post sales documents in it. SetUp inserts the rows; emptyHeader and linesOf then make
 * rows in memory only, with the columns of the real tables. A test class for one document kind
 * derives from SalesKindTest, takes a filled header from NewDocument, adds what it needs and hands
 * the document to Save and Post. Those three helpers make a document service per call, so they
 * share only the database, the kind and the login.
 */
#pragma once

#include "documents/DocumentRows.h"
#include "documents/DocumentService.h"
#include "engine/documents/DocumentsTestSupport.h"

namespace meddesk::test {

// Customers of the sales tests: C001 (wholesale level, discount 90, 45 days, scope 6801),
// C002 (no terms), C003 (pinyin with an underscore), C004 inactive; department 01 with its
// stock and employees 000 and 0101.
class SalesAccountSet : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // A skip or a fatal failure in the base SetUp ends only the base call, not this one.
        // Without this check the inserts would run with no usable account set behind them.
        if (IsSkipped() || HasFatalFailure())
            return;
        db().execute(QStringLiteral("insert into BM_BM(BM, MC) values('01', '销售部'), ('02', '门市部')"));
        db().execute(QStringLiteral("insert into BM_YG(BM, MC) values('000', '管理员'), ('0101', '李四')"));
        // The customer's own department 02 and employee 0101 differ from the 01 and 000 that
        // NewDocument sets, so a test can tell which of the two sources a value came from.
        putCustomer("C001", "甲医院", "JYY", "0571-1234", "13900001111", "批发价", "90", 45, "02", "0101", "6801");
        putCustomer("C002", "乙诊所", "YZS", "0571-5555", "13900002222", "", "0", 0, "", "", "");
        // An underscore is a wildcard in an SQL LIKE pattern, so a search that doesn't escape it
        // would match more than this customer.
        putCustomer("C003", "丙药房", "B_YF", "0571-7777", "", "", "0", 10, "", "", "");
        // Shares the pinyin JYY with C001, so a search by it tells the two apart only by the
        // active flag.
        putCustomer("C004", "停用医院", "JYY", "", "", "", "0", 0, "", "", "", "F");
        // The four prices of an article all differ, so an expected amount shows which price was
        // used.
        db().execute(QStringLiteral("insert into BM_SP(BM, MC, CB_FLAG, JJ, PFJ, LSJ, P1, DZ_FLAG, ZP_FLAG, QY_FLAG) values "
                                    "('G1', '器械一', 'M', 6, 12, 15, 14, 'T', 'F', 'T'), "
                                    "('G2', '器械二', 'M', 3, 5, 8, 7, 'F', 'F', 'T')"));
        m_login = AdminLogin();
        m_login.SJTrackField = QStringLiteral("YJ");
    }

    void putCustomer(const char *bm, const char *mc, const char *jp, const char *dh, const char *sj, const char *syjg,
                     const char *syzk, int xyts, const char *llbm, const char *llr, const char *jyfw,
                     const char *active = "T")
    {
        auto t = [](const char *s) { return QString::fromUtf8(s); };
        db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, JP, DH, SJ, DZ, XKZH, SYJG, SYZK, XYTS, LLBM, LLR, JYFW, "
                                    "DWLX, QY_FLAG, YUSYE, YINSYE, YINFYE, YUFYE, WLYE) "
                                    "values(?, ?, ?, ?, ?, '杭州', 'XK-1', ?, ?, ?, ?, ?, ?, 2, ?, 0, 0, 0, 0, 0)"),
                     {t(bm), t(mc), t(jp), t(dh), t(sj), t(syjg), DecV(syzk), xyts, t(llbm), t(llr), t(jyfw), t(active)});
    }

    // An empty header row and `goods` lines of a sales table ("XSD", "XDD", "XTD"), sold "批发".
    DocumentRows emptyHeader(const QString &kind)
    {
        // The condition is true for no row: the query yields the table's columns without data, and
        // the row appended next is row 0.
        DocumentRows h(db().select(QStringLiteral("select * from %1_ZB where 1 = 0").arg(kind)));
        h.appendRow();
        h.setValue(0, u"ID", QStringLiteral("D1"));
        h.setValue(0, u"RQ", QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
        h.setValue(0, u"LX", QStringLiteral("批发"));
        return h;
    }
    DocumentRows linesOf(const QString &kind, const QStringList &goods)
    {
        DocumentRows l(db().select(QStringLiteral("select * from %1_MX where 1 = 0").arg(kind)));
        for (const QString &g : goods) {
            const int r = l.appendRow();
            l.setValue(r, u"SPBM", g);
            l.setValue(r, u"SL", DecV("2"));
            l.setValue(r, u"RT", DecV("0"));
            l.setValue(r, u"ZK", DecV("100"));
            l.setValue(r, u"ZP", QStringLiteral("F"));
            // Agrees with the DZ_FLAG of the goods inserted in SetUp, where G1 has T and G2 has F.
            l.setValue(r, u"DZ", g == u"G1" ? QStringLiteral("T") : QStringLiteral("F"));
        }
        return l;
    }

    LoginContext m_login;
    MessageRecorder m_said;
};

// The tests of one sales kind: its documents of customer C001, department 01, salesman 000,
// settlement method 01, dated 2026-03-05, through the document service.
class SalesKindTest : public SalesAccountSet {
protected:
    explicit SalesKindTest(DocumentKind kind) : m_kind(std::move(kind)) {}

    Document NewDocument(const QString &number)
    {
        DocumentService service(db(), m_kind, m_login);
        Document doc;
        // load has to report a new document; a number already stored would hand back existing
        // data. The header values below go into row 0, which load must have supplied.
        EXPECT_EQ(service.load(number, doc), LoadResult::New);
        DocumentRows &h = doc.header;
        h.setValue(0, u"RQ", QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
        h.setValue(0, u"DWBM", QStringLiteral("C001"));
        h.setValue(0, u"BMBM", QStringLiteral("01"));
        h.setValue(0, u"JBRBM", QStringLiteral("000"));
        h.setValue(0, u"JSFSBM", QStringLiteral("01"));
        return doc;
    }
    void Save(Document &doc)
    {
        DocumentService service(db(), m_kind, m_login);
        // A failed save prints the messages recorded so far, which usually name the reason.
        EXPECT_TRUE(service.save(doc, SaveMode::Quiet)) << m_said.texts.join(u'|').toStdString();
    }
    bool Post(Document &doc, PostAction action)
    {
        // The result goes back unchecked, so a test can also expect a posting to be refused.
        DocumentService service(db(), m_kind, m_login);
        return service.post(doc, action);
    }
    Decimal Num(const QString &sql) { return Decimal::fromVariant(db().scalar(sql)); }

    DocumentKind m_kind;
};

} // namespace meddesk::test
