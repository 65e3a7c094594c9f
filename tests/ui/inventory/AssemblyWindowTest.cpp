// The assembly window offscreen: the assembled goods typed into DBEdit_BM build the component
// lines from the warehouse's batches, the count rebuilds them, the fee and cost follow; audit
// and cancel by their buttons.
#include "../kit/KitTestSupport.h"

#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "ui/inventory/KC_ZZDForm.h"
#include "ui/kit/GridModel.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace meddesk;
using namespace meddesk::test;

// Takes one assembly document from a new number through audit and cancel, comparing the document
// after each edit and the stock rows after each booking. The steps build on each other: the
// quantities and the fee typed early are part of the cost booked at the end. init() creates the
// folder, the account set and the stock that the figures come from, and cleanup() takes them down
// in reverse.
class AssemblyWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void assemblesAuditsAndCancels();

private:
    // Valid between init() and cleanup() alone, since it dereferences m_set.
    Connection &db() { return m_set->db(); }
    Decimal num(const QString &sql) { return Decimal::fromVariant(db().scalar(sql)); }
    static Decimal D(const char *text) { return Decimal::fromString(QString::fromLatin1(text)); }
    // selectAll makes the keys replace the old content. The box keeps the focus, so
    // editingFinished is raised by hand to make the window take the text.
    void type(QWidget &w, const char *box, const QString &text)
    {
        auto *e = w.findChild<QLineEdit *>(QString::fromLatin1(box));
        QVERIFY2(e, box);
        e->selectAll();
        QTest::keyClicks(e, text);
        QMetaObject::invokeMethod(e, "editingFinished");
    }

    // Declared before m_set, so the folder is also destroyed after the account set should
    // cleanup() not have run.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KitAccountSet> m_set;
};

void AssemblyWindowTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The folder is opened before the account set is made, and the connection is handed over once
    // the set exists.
    OpenProgramFolder(m_dir->path());
    m_set = std::make_unique<KitAccountSet>();
    SetAccountConnection(&db());
    LoginContext login = TestAdminLogin();
    login.PriceDecimals = 2;
    login.QtyDecimals = 2;
    CurrentLogin() = login;
    // The old rows for 01 go first, so the inserts meet no duplicate and department 01 has the one
    // warehouse that a new document picks by itself.
    db().execute(QStringLiteral("delete from BM_BM where BM = '01'"));
    db().execute(QStringLiteral("insert into BM_BM(BM, MC, LX) values('01', '仓储部', '')"));
    db().execute(QStringLiteral("delete from BM_CK where BMBM = '01'"));
    db().execute(QStringLiteral("insert into BM_CK(BM, MC, BMBM, QY_FLAG) values('01', '主仓', '01', 'T')"));
    db().execute(QStringLiteral("insert into BM_SP(BM, TM, MC, JJ, QY_FLAG, CB_FLAG, JP, LB, YXQX, FY) values "
                                "('K', 'TMK', '套装', 0, 'T', 'A', 'TZ', '1', 30, 5), "
                                "('X', 'TMX', '部件甲', 11, 'T', 'A', 'BJ', '1', 0, 0)"));
    db().execute(QStringLiteral("insert into SP_ASS(SPBM, ASS_SPBM, SPMC, ASS_NUM) values ('K', 'X', '部件甲', 2)"));
    // Two batches at different costs make the spread visible: 4 at 10 and 5 at 12, nine pieces in
    // total.
    db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, CBJJ) values "
                                "('01', '01', '主仓', 'X', '1', '', '', '', 4, 40, 10), "
                                "('01', '01', '主仓', 'X', '2', '', '', '', 5, 60, 12)"));
}

void AssemblyWindowTest::cleanup()
{
    // The shared connection is taken away before the object it points to is destroyed; the folder
    // goes last.
    SetAccountConnection(nullptr);
    m_set.reset();
    CloseProgramFolder();
    m_dir.reset();
}

void AssemblyWindowTest::assemblesAuditsAndCancels()
{
    Said said;
    TFormKC_ZZD w;
    w.show();
    QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("tbADD")), Qt::LeftButton);
    // A reference, not a copy: the comparisons below read the document as it stands after each
    // edit.
    const Document &doc = w.document();
    QVERIFY(doc.isNew);
    QCOMPARE(doc.header.text(0, u"CKBM"), QStringLiteral("01"));
    type(w, "DBEdit_BM", QStringLiteral("TZ"));
    QCOMPARE(doc.header.text(0, u"SPBM"), QStringLiteral("K"));
    QCOMPARE(doc.header.text(0, u"SCPH"), TodayKey());
    // One kit needs 2 pieces, and batch 1 holds 4, so a single line is enough.
    QCOMPARE(doc.lines.rowCount(), 1);
    type(w, "DBEdit_SL", QStringLiteral("3"));
    QCOMPARE(doc.lines.rowCount(), 2);
    // Three kits need 6 pieces: 4 from batch 1 (40) and 2 from batch 2 (24). The fee is 3 × 5 =
    // 15, so the cost is 79, and 79 / 3 gives 26.33 at two decimals.
    QCOMPARE(doc.lines.decimal(1, u"JE"), D("24"));
    QCOMPARE(doc.header.decimal(0, u"JE"), D("79"));
    QCOMPARE(doc.header.decimal(0, u"DJ"), D("26.33"));
    type(w, "DBEdit_FY", QStringLiteral("6"));
    // The typed fee stands for the whole document, not for one kit: 40 + 24 + 6 = 70.
    QCOMPARE(doc.header.decimal(0, u"JE"), D("70"));
    // A typed quantity: its own batch when it holds enough, else the batches in SCPH order.
    GridModel *m = w.lineModel();
    m->setData(m->index(1, m->columnOf(QStringLiteral("SL"))), QStringLiteral("3"));
    QCOMPARE(doc.lines.rowCount(), 2);
    QCOMPARE(doc.lines.text(1, u"SCPH"), QStringLiteral("2"));
    QCOMPARE(doc.lines.decimal(1, u"JE"), D("36"));
    m->setData(m->index(0, m->columnOf(QStringLiteral("SL"))), QStringLiteral("6"));
    QCOMPARE(doc.lines.rowCount(), 3);
    QCOMPARE(doc.lines.decimal(0, u"SL"), D("4"));
    QCOMPARE(doc.lines.text(2, u"SCPH"), QStringLiteral("2"));
    QCOMPARE(doc.lines.decimal(2, u"SL"), D("2"));
    // Batch 1 gives its 4 and batch 2 the missing 2 on a new line, beside the 3 already there: 40
    // + 36 + 24 + 6 = 106.
    QCOMPARE(doc.header.decimal(0, u"JE"), D("106"));

    QTest::mouseClick(w.findChild<QWidget *>(QStringLiteral("btOK")), Qt::LeftButton);
    QCOMPARE(said.texts.last(), QStringLiteral("审核通过成功！"));
    QCOMPARE(num(QStringLiteral("select KCJE from KC_KCDTB where SPBM = 'K'")), D("106"));
    QCOMPARE(num(QStringLiteral("select KCSL from KC_KCDTB where SPBM = 'X' and SCPH = '2'")), D("0"));
    QCOMPARE(num(QStringLiteral("select KCSL from KC_KCDTB where SPBM = 'X' and SCPH = '1'")), D("0"));
    QTest::mouseClick(w.findChild<QWidget *>(QStringLiteral("btNotOK")), Qt::LeftButton);
    QCOMPARE(said.texts.last(), QStringLiteral("取消审核成功！"));
    QCOMPARE(num(QStringLiteral("select KCSL from KC_KCDTB where SPBM = 'K'")), D("0"));
    QCOMPARE(num(QStringLiteral("select KCSL from KC_KCDTB where SPBM = 'X' and SCPH = '1'")), D("4"));
}

QTEST_MAIN(AssemblyWindowTest)
#include "AssemblyWindowTest.moc"
