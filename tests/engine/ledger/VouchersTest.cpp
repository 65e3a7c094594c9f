/*
 * Checks the voucher routines from a single line up to two writers at once. The first tests work
 * on rows in memory: filling the account columns, choosing the auxiliary kind and printing with
 * the delivered format. The others run on an account set, where machine writers ask for a number
 * and write the voucher in one transaction, and VoucherService loads, saves, audits, cancels and
 * deletes with checks against the stored row. Templates are saved, read back and laid over the
 * lines of a new voucher.
 */
#include "ledger/Vouchers.h"

#include "engine/documents/DocumentsTestSupport.h"
#include "base/MessageRoutines.h"
#include "services/PrintFormat.h"
#include "services/PrintLayout.h"
#include "services/ServiceError.h"
#include "sql/Catalogue.h"
#include "sql/Transaction.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QThread>

#include <latch>
#include <thread>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Puts the same code into KM1BM and KMBM, so it fits accounts of a single level only. The side
// passed as nullopt is stored as null, which is not the same as an amount of 0.
VoucherLine Posting(const char *kmbm, const char *kmqc, std::optional<Decimal> jf, std::optional<Decimal> df)
{
    VoucherLine l;
    l.zy = QStringLiteral("结转");
    l.km1bm = l.kmbm = QString::fromUtf8(kmbm);
    l.kmqc = QString::fromUtf8(kmqc);
    l.jfje = jf;
    l.dfje = df;
    return l;
}

// ---- The account line builder ----

DocumentRows OneVoucherLine()
{
    RowSet rs({{QStringLiteral("ID"), FieldType::Text},    {QStringLiteral("XH"), FieldType::Integer},
               {QStringLiteral("ZY"), FieldType::Text},    {QStringLiteral("KM1BM"), FieldType::Text},
               {QStringLiteral("KM2BM"), FieldType::Text}, {QStringLiteral("KM3BM"), FieldType::Text},
               {QStringLiteral("KMBM"), FieldType::Text},  {QStringLiteral("KMQC"), FieldType::Text},
               {QStringLiteral("JFJE"), FieldType::Number}, {QStringLiteral("DFJE"), FieldType::Number},
               {QStringLiteral("DWBM"), FieldType::Text},  {QStringLiteral("BMBM"), FieldType::Text},
               {QStringLiteral("YGBM"), FieldType::Text},  {QStringLiteral("CKBM"), FieldType::Text}});
    DocumentRows lines(rs);
    lines.appendRow();
    // What an earlier account left in the line.
    lines.setValue(0, u"KM1BM", QStringLiteral("9"));
    // The leftovers 9, 99 and 999 show which levels a later call clears, overwrites or leaves
    // alone; in blank columns a level that was not cleared would go unnoticed.
    lines.setValue(0, u"KM2BM", QStringLiteral("99"));
    lines.setValue(0, u"KM3BM", QStringLiteral("999"));
    return lines;
}

// An item extends the account code at the first free level: 1122 with C01 gives 1122C01 in KM2BM,
// and 6601/660101 gives 660101C01 in KM3BM. With three levels in use no column is free, so only
// KMBM becomes 22210101C01. Without an item KMBM is the last code of the path.
TEST(VoucherAccountLine, FillsPathNameAndItemByDepthKindAndEditor)
{
    struct Case {
        const char *name;
        QStringList path;
        const char *kind;
        bool item; // the picker chose C01 "华康医疗"; false: no kind or cancelled
        VoucherEditor editor;
        const char *km1, *km2, *km3, *kmbm, *kmqc, *itemColumn;
    };
    const QString qc1 = QStringLiteral("应收账款");
    // Entry blanks the levels below the path, which removes 99 and 999. View writes only the
    // levels it has values for: after 1122 both leftovers remain, and with the warehouse item
    // KM2BM becomes 1405C01 while 999 stays.
    const Case cases[] = {
        {"one level, no kind", {"1122"}, "", false, VoucherEditor::Entry, "1122", "", "", "1122", "应收账款", ""},
        {"one level, partner", {"1122"}, "DW", true, VoucherEditor::Entry, "1122", "1122C01", "", "1122C01",
         "应收账款 - 华康医疗(C01)", "DWBM"},
        {"picker cancelled", {"1122"}, "DW", false, VoucherEditor::Entry, "1122", "", "", "1122", "应收账款", ""},
        {"two levels, department", {"6601", "660101"}, "BM", true, VoucherEditor::Entry, "6601", "660101",
         "660101C01", "660101C01", "应收账款 - 华康医疗(C01)", "BMBM"},
        {"third level keeps its path", {"2221", "222101", "22210101"}, "YG", true, VoucherEditor::Entry, "2221",
         "222101", "22210101", "22210101C01", "应收账款 - 华康医疗(C01)", "YGBM"},
        {"view keeps deeper levels", {"1122"}, "", false, VoucherEditor::View, "1122", "99", "999", "1122",
         "应收账款", ""},
        {"view books a warehouse", {"1405"}, "CK", true, VoucherEditor::View, "1405", "1405C01", "999", "1405C01",
         "应收账款 - 华康医疗(C01)", "CKBM"},
    };
    for (const Case &c : cases) {
        DocumentRows lines = OneVoucherLine();
        std::optional<AuxItem> item;
        if (c.item)
            item = AuxItem{QStringLiteral("C01"), QStringLiteral("华康医疗")};
        FillVoucherAccount(lines, 0, c.path, qc1, QString::fromLatin1(c.kind), item, c.editor);
        EXPECT_EQ(lines.text(0, u"KM1BM"), QString::fromUtf8(c.km1)) << c.name;
        EXPECT_EQ(lines.text(0, u"KM2BM"), QString::fromUtf8(c.km2)) << c.name;
        EXPECT_EQ(lines.text(0, u"KM3BM"), QString::fromUtf8(c.km3)) << c.name;
        EXPECT_EQ(lines.text(0, u"KMBM"), QString::fromUtf8(c.kmbm)) << c.name;
        EXPECT_EQ(lines.text(0, u"KMQC"), QString::fromUtf8(c.kmqc)) << c.name;
        // The item code belongs in one of the four columns and the others must stay empty. With an
        // empty itemColumn all four have to be empty.
        for (const char16_t *col : {u"DWBM", u"BMBM", u"YGBM", u"CKBM"})
            EXPECT_EQ(lines.text(0, col), QStringView(col) == QString::fromLatin1(c.itemColumn) ? u"C01" : u"")
                << c.name << " " << QStringView(col).toString().toStdString();
    }
}

// A later flag replaces an earlier one in the order DW, CK, BM, YG, so T, T, T, F gives BM. Entry
// passes over CK: T, T, F, F gives DW there but CK in View, and CK alone gives Entry an empty
// kind.
TEST(VoucherAccountLine, TheLastFlagSetWinsAndOnlyTheViewKnowsWarehouses)
{
    struct Case {
        const char *dw, *ck, *bm, *yg;
        const char *entry, *view;
    };
    const Case cases[] = {
        {"F", "F", "F", "F", "", ""},     {"T", "F", "F", "F", "DW", "DW"}, {"T", "T", "F", "F", "DW", "CK"},
        {"T", "T", "T", "F", "BM", "BM"}, {"F", "F", "T", "T", "YG", "YG"}, {"F", "T", "F", "F", "", "CK"},
    };
    for (const Case &c : cases) {
        RowSet row({{QStringLiteral("FZ_DW"), FieldType::Text}, {QStringLiteral("FZ_CK"), FieldType::Text},
                    {QStringLiteral("FZ_BM"), FieldType::Text}, {QStringLiteral("FZ_YG"), FieldType::Text}});
        row.appendRow({QString::fromLatin1(c.dw), QString::fromLatin1(c.ck), QString::fromLatin1(c.bm),
                       QString::fromLatin1(c.yg)});
        EXPECT_EQ(VoucherAuxKind(row, 0, VoucherEditor::Entry), QString::fromLatin1(c.entry)) << c.dw << c.ck << c.bm << c.yg;
        EXPECT_EQ(VoucherAuxKind(row, 0, VoucherEditor::View), QString::fromLatin1(c.view)) << c.dw << c.ck << c.bm << c.yg;
    }
}

TEST(VoucherPrint, TheDeliveredFormatPrintsLevelsAmountsAndSignatures)
{
    EXPECT_TRUE(CheckDocumentKind(VoucherKind(), Catalogue::builtIn()).isEmpty())
        << CheckDocumentKind(VoucherKind(), Catalogue::builtIn()).join(u'|').toStdString();
    // The path points into the Qt resources, so the test also fails when the format was not built
    // into the program.
    QFile f(QStringLiteral(":/printformats/PrintFormatDJ/记帐凭证/记帐凭证.mpf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the delivered format is not compiled in";
    const PrintFormat format = PrintFormat::parse(f.readAll());
    RowSet header({{QStringLiteral("ID"), FieldType::Text}, {QStringLiteral("RQ"), FieldType::DateTime},
                   {QStringLiteral("PZZ"), FieldType::Text}, {QStringLiteral("FJS"), FieldType::Integer},
                   {QStringLiteral("ZDR"), FieldType::Text}, {QStringLiteral("SHR"), FieldType::Text}});
    header.appendRow({QStringLiteral("JZPZ0001"), QDateTime(QDate(2026, 3, 5), QTime(0, 0)), QStringLiteral("记"), 2,
                      QStringLiteral("李四"), QStringLiteral("王五")});
    DocumentRows lines = OneVoucherLine();
    FillVoucherAccount(lines, 0, {QStringLiteral("1122")}, QStringLiteral("应收账款"), QStringLiteral("DW"),
                       AuxItem{QStringLiteral("C01"), QStringLiteral("华康医疗")}, VoucherEditor::Entry);
    lines.setValue(0, u"ZY", QStringLiteral("收回货款"));
    lines.setValue(0, u"JFJE", DecV("1234.5"));
    RowSet printed = lines.snapshot();
    // Has to run before data is filled, because data takes header and printed as they stand at
    // that moment.
    VoucherPrintRows(header, printed);
    PrintData data;
    data.header = header;
    data.lines = printed;
    // Only TITLE gets a value; other names the format asks for give empty text.
    data.variable = [](const QString &name, int) { return name == u"TITLE" ? QStringLiteral("记帐凭证") : QString(); };
    const QString text = LayOutPrint(format, data).pageText(0);
    // The values are looked for in their printed form: 1234.5 as 1234.50, the date with dots, and
    // PZZ joined with the ID as 记 JZPZ0001.
    for (const char *expected : {"记帐凭证", "附件数量(张)：2", "日期：2026.03.05", "凭证编号：记 JZPZ0001", "收回货款",
                                 "1122C01", "华康医疗(C01)", "1234.50", "审核：王五", "填制：李四"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

// ---- On both kinds ----

class VouchersTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // The base SetUp may have skipped or failed, which does not end this function by itself,
        // so the state is tested before the login is read.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_login = AdminLogin();
    }

    // A stored voucher of a machine writer.
    void PutVoucher(const QString &pzh, const QString &djlx = QStringLiteral("JZ"), const QString &sh = QStringLiteral("T"))
    {
        // No id is set, so the voucher is stored under its number, and the audit test later loads
        // it by that number. The two postings of 10 balance each other.
        MachineVoucher v;
        v.pzh = pzh;
        v.rq = QDate(2026, 3, 5);
        v.zdr = v.shr = m_login.UserDisplayName;
        v.djlx = djlx;
        v.sh = sh;
        v.lines = {Posting("1001", "现金", Dec("10"), std::nullopt), Posting("6001", "收入", std::nullopt, Dec("10"))};
        Transaction tx(db());
        WriteVoucher(db(), v);
        tx.commit();
    }

    // MachineVoucherNumber insists on an open transaction, so one is opened just for the question.
    // No voucher is written, so the number is not used up and the same question gets the same
    // answer again.
    QString Number(const QDate &date, const QString &user, QChar marker, const QString &lastGiven = {})
    {
        Transaction tx(db());
        const QString n = MachineVoucherNumber(db(), date, user, marker, lastGiven);
        tx.commit();
        return n;
    }

    LoginContext m_login;
};

// A number is made of the date, at most the last four characters of the user, the marker and a
// count of five digits: 260305, 000, 9 and 00006. The next one is the greatest stored count under
// the same prefix plus one, so rows of another marker or day must not influence it.
TEST_P(VouchersTest, MachineNumbersFollowTheGreatestOfTheirOwnPrefix)
{
    const QDate day(2026, 3, 5);
    PutVoucher(QStringLiteral("260305000900006"));
    PutVoucher(QStringLiteral("260305000500041")); // another marker
    PutVoucher(QStringLiteral("260304000900077")); // another day
    PutVoucher(QStringLiteral("2603050203300002"));
    PutVoucher(QStringLiteral("260305axb300055")); // what "a_b" would match as a LIKE pattern
    PutVoucher(QStringLiteral("260305a_b300003"));
    struct Case {
        const char *user;
        char marker;
        const char *lastGiven;
        const char *expected;
    };
    // User 010203 is cut to 0203, while 7 is not padded. For a_b the stored axb row with count 55
    // must not count, so the answer ends in 00004 and not 00056. The greater of stored count and
    // lastGiven is continued: 10 against 6 gives 11, and 2 against 6 gives 7.
    const Case cases[] = {
        {"000", '9', "", "260305000900007"},
        {"000", '4', "", "260305000400001"},
        {"010203", '3', "", "2603050203300003"},
        {"7", '9', "", "26030579" "00001"},
        {"a_b", '3', "", "260305a_b300004"},
        {"000", '9', "260305000900010", "260305000900011"}, // the writer's own run is ahead
        {"000", '9', "260305000900002", "260305000900007"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Number(day, QString::fromLatin1(c.user), QLatin1Char(c.marker), QString::fromLatin1(c.lastGiven)),
                  QString::fromLatin1(c.expected))
            << c.user << " " << c.marker;

    // 99999 is the last count that fits five digits. The next request throws instead of growing by
    // a digit, and the number of headers stays as it was.
    PutVoucher(QStringLiteral("260305000999999"));
    const int before = db().scalar(QStringLiteral("select count(*) from JZPZ_ZB")).toInt();
    EXPECT_THROW(Number(day, QStringLiteral("000"), u'9'), ServiceError);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from JZPZ_ZB")).toInt(), before);
    // Numbering outside a transaction is a writer's mistake.
    EXPECT_THROW(MachineVoucherNumber(db(), day, QStringLiteral("000"), u'5'), std::logic_error);
}

TEST_P(VouchersTest, LongNumbersAndSourceNumbersAreStoredWhole)
{
    // The suffix makes ID longer than PZH, so each column is tested with a length of its own. A
    // column that is too short would cut the value or refuse the insert.
    MachineVoucher v;
    v.pzh = QStringLiteral("2603050203900001");              // 16 characters
    v.id = v.pzh + QStringLiteral("-1");                      // 18
    v.djid = QStringLiteral("XSD-0101-202603050000000000001"); // 30
    v.rq = QDate(2026, 3, 5);
    v.djlx = QStringLiteral("XSD");
    // A single line without a counterpart is accepted, so WriteVoucher does not test the balance;
    // that is up to the writer. Storing rounds to four decimals, 1.23456 to 1.2346.
    v.lines = {Posting("1122", "应收账款", Dec("1.23456"), std::nullopt)};
    {
        Transaction tx(db());
        WriteVoucher(db(), v);
        tx.commit();
    }
    const RowSet h = db().select(QStringLiteral("select ID, PZH, DJID, SH from JZPZ_ZB"));
    ASSERT_EQ(h.rowCount(), 1);
    EXPECT_EQ(h.text(0, u"ID"), v.id);
    EXPECT_EQ(h.text(0, u"PZH"), v.pzh);
    EXPECT_EQ(h.text(0, u"DJID"), v.djid);
    // sh was not set above, so T is what a MachineVoucher starts with: it counts as audited unless
    // the writer says otherwise.
    EXPECT_EQ(h.text(0, u"SH"), QStringLiteral("T"));
    const RowSet l = db().select(QStringLiteral("select ID, XH, JFJE, DFJE from JZPZ_MX"));
    ASSERT_EQ(l.rowCount(), 1);
    EXPECT_EQ(l.text(0, u"ID"), v.id);
    EXPECT_EQ(l.decimal(0, u"JFJE"), Dec("1.2346"));
    EXPECT_TRUE(l.value(0, u"DFJE").isNull());
}

TEST_P(VouchersTest, SaveChecksOfTheLines)
{
    // An empty jf or df leaves the column null instead of setting it to 0, which is what the
    // checks for a missing amount need.
    struct Line {
        const char *kmbm, *zy, *jf, *df;
    };
    struct Case {
        const char *name;
        QList<Line> lines;
        QString message; // empty: saved
        int failingRow;  // the current line after a refusal
        int stored;      // lines stored after a save
    };
    // The totals must differ by less than 0.01: 0.005 is saved, 0.01 is refused. Lines without an
    // account are dropped before the totals are formed, so the extra 5 does no harm. A refusal of
    // the whole voucher leaves the row at -1, one about a single line names it. When amount and
    // summary are both missing, the text about the summary is shown.
    const Case cases[] = {
        {"balanced", {{"1001", "a", "100", ""}, {"6001", "a", "", "100"}}, {}, -1, 2},
        {"below 0.01", {{"1001", "a", "100.005", ""}, {"6001", "a", "", "100"}}, {}, -1, 2},
        {"exactly 0.01", {{"1001", "a", "100.01", ""}, {"6001", "a", "", "100"}}, kVoucherUnbalancedText, -1, 0},
        {"line without account dropped",
         {{"1001", "a", "100", ""}, {"", "x", "5", ""}, {"6001", "a", "", "100"}}, {}, -1, 2},
        {"no account anywhere", {{"", "a", "100", ""}, {"", "a", "", "100"}}, kVoucherNoLinesText, -1, 0},
        {"no amount", {{"1001", "a", "100", ""}, {"6001", "a", "", ""}}, kVoucherNoAmountText, 1, 0},
        {"both amounts", {{"1001", "a", "100", "100"}}, kVoucherBothAmountsText, 0, 0},
        {"no amount and no summary: the later test", {{"1001", "", "", ""}}, kVoucherNoSummaryText, 0, 0},
    };
    VoucherService service(db(), VoucherEditor::Entry, m_login);
    int n = 0;
    for (const Case &c : cases) {
        // A number not yet stored makes load() build a new voucher with default values, so no case
        // meets the rows of an earlier one.
        const QString number = QStringLiteral("PZ%1").arg(++n);
        Document doc;
        ASSERT_EQ(service.load(number, doc), LoadResult::New) << c.name;
        EXPECT_EQ(doc.header.text(0, u"PZZ"), QStringLiteral("记帐"));
        EXPECT_EQ(doc.header.integer(0, u"FJS"), 1);
        EXPECT_EQ(doc.header.text(0, u"DJLX"), kHandMadeVoucher);
        while (doc.lines.rowCount() > 0)
            doc.lines.removeRow(0);
        for (const Line &l : c.lines) {
            const int r = doc.lines.appendRow();
            doc.lines.setValue(r, u"ID", number);
            // XH starts at 10 here, so the check for 1 and 2 below passes only if save() renumbers
            // the lines.
            doc.lines.setValue(r, u"XH", static_cast<long long>(r + 10));
            doc.lines.setValue(r, u"KMBM", QString::fromLatin1(l.kmbm));
            doc.lines.setValue(r, u"ZY", QString::fromLatin1(l.zy));
            if (*l.jf)
                doc.lines.setValue(r, u"JFJE", DecV(l.jf));
            if (*l.df)
                doc.lines.setValue(r, u"DFJE", DecV(l.df));
        }
        MessageRecorder messages;
        CheckFailure failure;
        const bool saved = service.save(doc, SaveMode::Quiet, &failure);
        EXPECT_EQ(saved, c.message.isEmpty()) << c.name;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(messages.texts, QStringList{c.message}) << c.name;
            EXPECT_EQ(failure.row, c.failingRow) << c.name;
        }
        // A refused case expects no rows here, so a save that stopped halfway would be noticed.
        const RowSet stored = db().select(QStringLiteral("select XH from JZPZ_MX where ID = ? order by XH"), {number});
        ASSERT_EQ(stored.rowCount(), c.stored) << c.name;
        for (int r = 0; r < stored.rowCount(); ++r)
            EXPECT_EQ(stored.integer(r, u"XH"), r + 1) << c.name;
    }
}

TEST_P(VouchersTest, AuditCancelAndDeleteOfHandAndMachineVouchers)
{
    VoucherService service(db(), VoucherEditor::Entry, m_login);
    Document doc;
    ASSERT_EQ(service.load(QStringLiteral("PZ1"), doc), LoadResult::New);
    doc.lines.setValue(0, u"KMBM", QStringLiteral("1001"));
    doc.lines.setValue(0, u"ZY", QStringLiteral("提现"));
    doc.lines.setValue(0, u"JFJE", DecV("50"));
    // Adds a line for the difference: 50 on the debit side gives a second line with 50 on the
    // credit side. Its account still has to be entered, since lines without one are dropped on
    // saving.
    BalanceVoucherLines(doc.lines, doc.number);
    ASSERT_EQ(doc.lines.rowCount(), 2);
    EXPECT_EQ(doc.lines.decimal(1, u"DFJE"), Dec("50"));
    doc.lines.setValue(1, u"KMBM", QStringLiteral("1002"));
    doc.lines.setValue(1, u"ZY", QStringLiteral("提现"));
    ScriptedPrompts prompts({IdYes});
    MessageRecorder messages;
    // No save() comes first: audit() stores the new voucher itself, and the second login below
    // loads it as Existing.
    ASSERT_TRUE(service.audit(doc)) << messages.texts.join(u'|').toStdString();

    // A second login audits what it was shown unaudited: one row changes, once.
    std::unique_ptr<Connection> other = fresh().connectAgain();
    VoucherService second(*other, VoucherEditor::Entry, m_login);
    Document stale;
    ASSERT_EQ(second.load(QStringLiteral("PZ1"), stale), LoadResult::Existing);
    // Puts this copy back to unaudited and makes that its starting state, as if it had been loaded
    // before the first audit. The refusal must therefore come from the stored row.
    stale.header.setValue(0, u"SH", QStringLiteral("F"));
    stale.header.acceptChanges();
    messages.clear();
    EXPECT_FALSE(second.audit(stale));
    EXPECT_TRUE(messages.texts.join(u'|').contains(kChangedMeanwhileText));
    // An audited voucher cannot be deleted. The audit has to be cancelled first, as the next line
    // does, and the same delete then succeeds at the end.
    EXPECT_TRUE(service.remove(doc) == false);
    EXPECT_TRUE(service.cancel(doc));
    EXPECT_EQ(db().scalar(QStringLiteral("select SH from JZPZ_ZB where ID = 'PZ1'")).toString(), QStringLiteral("F"));

    // A machine voucher audits and saves here, but its audit is not cancelled here.
    PutVoucher(QStringLiteral("260305000800001"), QStringLiteral("JZ"), QStringLiteral("F"));
    Document machine;
    ASSERT_EQ(service.load(QStringLiteral("260305000800001"), machine), LoadResult::Existing);
    machine.lines.setValue(0, u"ZY", QStringLiteral("改过"));
    EXPECT_TRUE(service.save(machine, SaveMode::Quiet));
    EXPECT_TRUE(service.audit(machine));
    messages.clear();
    EXPECT_FALSE(service.cancel(machine));
    EXPECT_EQ(messages.texts, QStringList{kMachineVoucherCancelText});
    // Shown as hand-made on a stale screen: the stored origin still refuses.
    machine.header.setValue(0, u"DJLX", kHandMadeVoucher);
    messages.clear();
    // The copy in memory now passes for hand-made, so the refusal shows that the stored DJLX is
    // read as well. The stored row keeps SH as T and DJLX as JZ.
    EXPECT_FALSE(service.cancel(machine));
    EXPECT_TRUE(messages.texts.join(u'|').contains(kMachineVoucherCancelText));
    EXPECT_EQ(db().scalar(QStringLiteral("select SH from JZPZ_ZB where ID = '260305000800001'")).toString(),
              QStringLiteral("T"));
    EXPECT_EQ(db().scalar(QStringLiteral("select DJLX from JZPZ_ZB where ID = '260305000800001'")).toString(),
              QStringLiteral("JZ"));

    // Delete removes an unaudited voucher whole.
    ASSERT_TRUE(service.remove(doc));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from JZPZ_MX where ID = 'PZ1'")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from JZPZ_ZB where ID = 'PZ1'")).toInt(), 0);
}

TEST_P(VouchersTest, TemplatesSaveRenumberAndReplaceTheLines)
{
    RowSet templates = ListTemplates(db());
    // The values are code, name, summary and the mark for use. Template 02 is marked F, so it is
    // saved but left out of TemplatesInUse.
    const int t = templates.appendRow({QStringLiteral("01"), QStringLiteral("提现"), QStringLiteral("提取现金"),
                                       QStringLiteral("T")});
    templates.appendRow({QStringLiteral("02"), QStringLiteral("停用"), QString(), QStringLiteral("F")});
    RowSet lines = TemplateLines(db(), QStringLiteral("01"));
    lines.appendRow({QString(), 7, QStringLiteral("1001"), QString(), QString(), QStringLiteral("1001"),
                     QStringLiteral("现金"), DecV("100"), QVariant()});
    lines.appendRow({QString(), 8, QString(), QString(), QString(), QString(), QString(), DecV("1"), QVariant()});
    lines.appendRow({QString(), 9, QStringLiteral("1002"), QString(), QString(), QStringLiteral("1002"),
                     QStringLiteral("银行存款"), QVariant(), DecV("90")}); // unbalanced is fine
    EXPECT_EQ(TemplateWithoutCode(templates), -1);
    SaveTemplates(db(), templates, {}, templates.text(t, u"BM"), lines);
    EXPECT_EQ(TemplatesInUse(db()).rowCount(), 1);
    const RowSet stored = TemplateLines(db(), QStringLiteral("01"));
    ASSERT_EQ(stored.rowCount(), 2);
    EXPECT_EQ(stored.integer(1, u"XH"), 2);
    EXPECT_EQ(stored.decimal(1, u"DFJE"), Dec("90"));

    VoucherService service(db(), VoucherEditor::Entry, m_login);
    Document doc;
    ASSERT_EQ(service.load(QStringLiteral("PZ9"), doc), LoadResult::New);
    doc.lines.setValue(0, u"KMBM", QStringLiteral("6601"));
    // Replaces the lines and does not append: the 6601 entered above is gone and two rows remain,
    // not three. The template lines hold no summary, so it is fetched from the template's own row
    // and passed in.
    ApplyTemplate(doc.lines, stored, TemplateSummary(db(), QStringLiteral("01")), doc.number);
    ASSERT_EQ(doc.lines.rowCount(), 2);
    EXPECT_EQ(doc.lines.text(0, u"ZY"), QStringLiteral("提取现金"));
    EXPECT_EQ(doc.lines.text(1, u"KMQC"), QStringLiteral("银行存款"));
    EXPECT_TRUE(doc.lines.text(1, u"DWBM").isEmpty());

    // A template removed from the list goes at the next save; one without code stops it.
    templates.removeRow(1);
    // Codes named in the third argument but no longer in the list are deleted: 02 was taken out of
    // templates, so 01 alone remains.
    SaveTemplates(db(), templates, {QStringLiteral("01"), QStringLiteral("02")}, QString(), lines);
    EXPECT_EQ(ListTemplates(db()).rowCount(), 1);
    templates.appendRow({QString(), QStringLiteral("无码"), QString(), QStringLiteral("T")});
    EXPECT_EQ(TemplateWithoutCode(templates), 1);
}

TEST_P(VouchersTest, TwoLoginsNumberingOnePrefixAtOnceGetTwoNumbers)
{
    const QDate day(2026, 3, 5);
    // Holds both threads until each has its connection open, so that the two requests for a number
    // come close together.
    std::latch start(2);
    QStringList numbers[2];
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        threads.emplace_back([&, i] {
            Connection conn(QStringLiteral("pc%1").arg(i));
            conn.open(fresh().params());
            start.arrive_and_wait();
            // Number and voucher belong in one transaction. The second writer has to wait until
            // the first commits; otherwise it would read the same greatest count and also get
            // 00001.
            Transaction tx(conn);
            MachineVoucher v;
            v.pzh = MachineVoucherNumber(conn, day, QStringLiteral("000"), u'4');
            v.rq = day;
            v.djlx = kHandMadeVoucher;
            QThread::msleep(100); // hold the number while the other writer asks
            WriteVoucher(conn, v);
            tx.commit();
            // Each thread writes only its own element, so no lock is needed, and both are read
            // after the join.
            numbers[i] << v.pzh;
        });
    }
    for (std::thread &t : threads)
        t.join();
    ASSERT_EQ(numbers[0].size() + numbers[1].size(), 2);
    EXPECT_NE(numbers[0].value(0), numbers[1].value(0));
    // Different numbers alone could still leave a gap; the greatest being 00002 shows that the
    // count went up by one for each writer.
    EXPECT_EQ(db().scalar(QStringLiteral("select max(PZH) from JZPZ_ZB")).toString(), QStringLiteral("260305000400002"));
}

// Runs each TEST_P of this suite once for every entry of kBothKinds. Without an instantiation
// gtest has no such tests to run.
INSTANTIATE_TEST_SUITE_P(Kinds, VouchersTest, kBothKinds, KindName);

} // namespace
