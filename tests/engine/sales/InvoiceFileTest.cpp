/*
 * Checks the text file that hands a sales document to the invoice program, down to its bytes. The
 * first test seeds a customer, the company's bank data and a two-line sale, exports it, and
 * compares the result with records built by hand: a banner, one header record and one record per
 * line, with "~~" between fields. The second feeds names straight to InvoiceFileName, whose empty
 * result means that the name is refused.
 */
#include "documents/sales/InvoiceFile.h"
#include "services/Pinyin.h"
#include "engine/sales/SalesTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

class InvoiceFileTest : public SalesAccountSet {};

RowSet Lines(Connection &db)
{
    // The line records are expected in XH order, so the order must not be left to the database.
    return db.select(QStringLiteral("select * from XSD_MX where ID = 'XS1' order by XH"));
}

TEST_P(InvoiceFileTest, RecordsInGbkWithCleanedValues)
{
    db().execute(QStringLiteral("update BM_WLDW set NSBH = 'TAX1', KHYH = '工行', YHZH = '6222' where BM = 'C001'"));
    db().execute(QStringLiteral("update GG_XTBL set KHYH = '建行', YHZH = '8888'"));
    // The memo carries "~~" and a line break on purpose: left in, the first would read as a field
    // separator and the second as the end of the record.
    db().execute(QStringLiteral("insert into XSD_ZB(ID, RQ, DWBM, DWMC, BZ, SHR, ZDR, SH) values "
                                "('XS1', '2026-03-05 09:00:00', 'C001', '甲医院', ?, '王五', '李四', 'T')"),
                 {QStringLiteral("急~~件\r\n下午送")});
    db().execute(QStringLiteral("insert into XSD_MX(ID, XH, SPBM, SPMC, JLDW, XHGG, SL, JE, RT, ZKJE, SE, ZK, DJ) values "
                                "('XS1', 1, 'G1', '器械一', '支', 'A型', 2, 27, 13, 3, 3.51, 90, 13.5), "
                                "('XS1', 2, 'G2', '器械二', '个', '', 1.5, 7.5, 0, null, 0, 100, 5)"));
    QTemporaryDir dir;
    // A copy, so that setting the working date leaves the fixture's own login as it was.
    LoginContext login = m_login;
    login.WorkingDate = QDate(2026, 3, 5);
    const RowSet header = db().select(QStringLiteral("select * from XSD_ZB where ID = 'XS1'"));
    const QString path = WriteInvoiceFile(db(), login, header, Lines(db()), dir.filePath(QStringLiteral("Invoice")));
    ASSERT_EQ(QFileInfo(path).fileName(), QStringLiteral("甲医院20260305.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The banner in GBK, as the invoice program reads it.
    EXPECT_TRUE(bytes.startsWith(QByteArray::fromHex("534a4a4b303130317e7ecffacadbb5a5beddb4abc8eb0d0a")));
    // The memo lost its "~" and line breaks; numbers are plain; an empty ZKJE stays empty.
    const QStringList records = {
        QStringLiteral("SJJK0101~~销售单据传入"),
        QStringLiteral("XS1~~2~~甲医院~~TAX1~~杭州 0571-1234~~工行 6222~~急件下午送~~王五~~李四~~~~20260305~~建行 8888"),
        QStringLiteral("器械一~~支~~A型~~2~~27~~13~~4002~~3~~3.51~~0~~90~~13.5~~0"),
        QStringLiteral("器械二~~个~~~~1.5~~7.5~~0~~4002~~~~0~~0~~100~~5~~0"),
    };
    // Each record ends in CRLF, the last one included, and the comparison covers the whole file,
    // so a stray byte or a missing separator fails.
    QByteArray expected;
    for (const QString &r : records)
        expected += ToGbk(r) + "\r\n";
    EXPECT_EQ(bytes, expected);
    // Exporting again the same day replaces the file whole.
    db().execute(QStringLiteral("delete from XSD_MX where XH = 2"));
    ASSERT_EQ(WriteInvoiceFile(db(), login, header, Lines(db()), dir.filePath(QStringLiteral("Invoice"))), path);
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    // Banner, header and the one remaining line. Appending to the earlier four records would have
    // given 7.
    EXPECT_EQ(again.readAll().count("\r\n"), 3);
    // A name that leaves nothing usable writes nothing.
    RowSet hostile = header;
    hostile.setValue(0, u"DWMC", QStringLiteral(".."));
    EXPECT_TRUE(WriteInvoiceFile(db(), login, hostile, Lines(db()), dir.filePath(QStringLiteral("Invoice"))).isEmpty());
    // The one file is the earlier export; the refused name added none.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("Invoice"))).entryList(QDir::Files).size(), 1);
}

TEST_P(InvoiceFileTest, HostileNamesAreMadeSafeOrRefused)
{
    struct Case {
        const char *name, *file;
    } cases[] = {
        {"甲医院", "甲医院20260305.txt"},
        {"../../etc/passwd", ""}, // a leading dot: refused
        {"甲/乙医院", "甲_乙医院20260305.txt"},
        {"a\\b:c*?\"<>|", "a_b_c______20260305.txt"},
        {"..", ""},
        {".", ""},
        {"", ""},
        {"x\ty\n", "x_y_20260305.txt"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(InvoiceFileName(QString::fromUtf8(c.name), QStringLiteral("20260305")), QString::fromUtf8(c.file))
            << c.name;
}

INSTANTIATE_TEST_SUITE_P(Kinds, InvoiceFileTest, kBothKinds, KindName);

} // namespace
