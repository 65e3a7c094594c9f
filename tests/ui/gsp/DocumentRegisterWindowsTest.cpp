// The business-document registers offscreen: a register from 汇总 to its quick print, read only;
// the acceptance register one document at a time.
#include "../purchase/ChainWindowFixture.h"

#include "gsp/Registers.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/RegisterListWindow.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTest>
#include <QToolButton>

using namespace meddesk;
using namespace meddesk::test;

// Seeds business documents straight into the database, then drives a RegisterListWindow by the
// object names of its widgets and checks rows, visibility and printed output. Each test follows
// the same path: document() inserts a header with its lines, the window is built from a looked-up
// register definition, and tbHZ runs the query that fills the model. init() opens the fixture
// before a test and cleanup() closes it after, and since the windows are locals of the tests they
// are destroyed before the connection goes away.
class DocumentRegisterWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void aSalesRegisterListsAndPrintsItsLines();
    void theAcceptanceRegisterShowsOneDocumentAtATime();

private:
    Connection &db() { return m_fx.db(); }
    // Looks the button up as QAbstractButton, so tool buttons and push buttons are found alike. A
    // failed QVERIFY2 returns from this helper and marks the test failed; it does not return from
    // the caller.
    static void click(QWidget &w, const char *name)
    {
        QAbstractButton *b = w.findChild<QAbstractButton *>(QString::fromLatin1(name));
        QVERIFY2(b, name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The kind is spliced into the table names, because a placeholder cannot stand for an
    // identifier; the other variable values are bound. Header and lines share the ID.
    void document(const char *kind, const char *id, const QDateTime &rq, const QStringList &devices)
    {
        db().execute(QStringLiteral("insert into %1_ZB(ID, RQ, BMBM, BMMC, SH, DWBM, DWMC) values (?, ?, '01', '采购部', 'T', '10001', '我的供货商')")
                         .arg(QString::fromLatin1(kind)),
                     {QString::fromLatin1(id), rq});
        // XH counts from 1, and JE is kept equal to SL times DJ (2 * 3 = 6). The device code
        // doubles as its name.
        for (int i = 0; i < devices.size(); ++i)
            db().execute(QStringLiteral("insert into %1_MX(ID, XH, SPBM, SPMC, SL, DJ, JE) values (?, ?, ?, ?, 2, 3, 6)")
                             .arg(QString::fromLatin1(kind)),
                         {QString::fromLatin1(id), i + 1, devices[i], devices[i]});
    }
    ChainWindowFixture m_fx;
};

void DocumentRegisterWindowsTest::init()
{
    m_fx.open();
}

void DocumentRegisterWindowsTest::cleanup()
{
    m_fx.close();
}

void DocumentRegisterWindowsTest::aSalesRegisterListsAndPrintsItsLines()
{
    document("XSD", "XS1", QDateTime(QDate(2026, 3, 5), QTime(16, 30)), {"A001", "B002"});
    RegisterListWindow w(*FindRegisterDef(QStringLiteral("QXXSJL")));
    w.show();
    QCOMPARE(w.objectName(), QStringLiteral("TFormGSP_QXXSJL_List"));
    QCOMPARE(w.windowTitle(), QStringLiteral("器械销售记录"));
    // Stays attached while 汇总 refills the model, so a wrong reset or insert signal fails the test
    // too.
    QAbstractItemModelTester tester(w.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Read only: no entries to add, edit or delete.
    for (const char *name : {"tbAdd", "tbEdit", "tbDelete"})
        QVERIFY2(!w.findChild<QToolButton *>(QString::fromLatin1(name)), name);
    // Nothing runs at opening; printing does nothing until 汇总.
    QCOMPARE(w.model()->rowCount(), 0);
    click(w, "tbHZ");
    // One document gives two rows: the register lists lines, not headers.
    QCOMPARE(w.model()->rowCount(), 2);
    QCOMPARE(w.model()->rowSet().text(1, u"SPBM"), QStringLiteral("B002"));
    // The end bound reaches the last second of the day. With a bound at midnight the document of
    // 16:30 would fall outside and the two rows above would be missing.
    QCOMPARE(w.reportVariable(QStringLiteral("截止日期")).toString(), QStringLiteral("2026-03-05 23:59:59"));

    bool seen = false;
    int pages = 0;
    const QString pdf = m_fx.path(QStringLiteral("sales.pdf"));
    // Armed before the click, because the modal preview holds click() until the callback dismisses
    // it.
    WhenModal<QPrintPreviewDialog>(
        [&](QPrintPreviewDialog *d) {
            if (auto *view = d->findChild<QPrintPreviewWidget *>())
                pages = view->pageCount();
            // The preview's own printer is turned to a PDF file before paintRequested is emitted
            // by hand, so the report is drawn into the file and no real printer is needed.
            QPrinter *printer = d->printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            emit d->paintRequested(printer);
            d->reject();
        },
        &seen);
    click(w, "tbPrint");
    QVERIFY(seen);
    // pages stays 0 when no preview widget was found, so this catches that case as well as an
    // empty report.
    QVERIFY(pages >= 1);
    // QFileInfo gives size 0 for a missing file, so a file that was never written fails here too.
    QVERIFY(QFileInfo(pdf).size() > 0);
}

void DocumentRegisterWindowsTest::theAcceptanceRegisterShowsOneDocumentAtATime()
{
    // YS1 has two lines and YS2 one, so the row count tells which selection is in force: 3 for
    // both documents, 1 for YS2, 2 for YS1.
    document("YSD", "YS1", QDateTime(QDate(2026, 3, 5), QTime(0, 0)), {"A001", "B002"});
    document("YSD", "YS2", QDateTime(QDate(2026, 3, 5), QTime(0, 0)), {"B002"});
    RegisterListWindow w(*FindRegisterDef(QStringLiteral("GJQXYSJL")));
    w.show();
    auto *byDocument = w.findChild<QCheckBox *>(QStringLiteral("CheckBox1"));
    auto *documents = w.findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
    QVERIFY(byDocument && documents);
    QCOMPARE(w.grid()->objectName(), QStringLiteral("DBGridEh2"));
    QVERIFY(!documents->isVisible());
    click(w, "tbHZ");
    QCOMPARE(w.model()->rowCount(), 3);

    QTest::mouseClick(byDocument, Qt::LeftButton);
    QVERIFY(documents->isVisible());
    QAbstractItemModelTester tester(documents->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(documents->model()->rowCount(), 2);
    // The newest number first; 汇总 lists the current document's lines only.
    click(w, "tbHZ");
    QCOMPARE(w.model()->rowCount(), 1);
    const QModelIndex second = documents->model()->index(1, 1);
    // The cell has no usable rectangle until the grid is laid out. Waiting for its centre to lie
    // inside the viewport keeps the clicks below from missing it.
    QTRY_VERIFY(documents->visualRect(second).isValid() && documents->viewport()->rect().contains(documents->visualRect(second).center()));
    // Row 1 is YS1, the older number. Choosing it replaces the one line of YS2 by the two of YS1
    // with no further press of tbHZ.
    QTest::mouseClick(documents->viewport(), Qt::LeftButton, {}, documents->visualRect(second).center());
    QTest::mouseDClick(documents->viewport(), Qt::LeftButton, {}, documents->visualRect(second).center());
    QCOMPARE(w.model()->rowCount(), 2);
    QCOMPARE(w.model()->rowSet().text(0, u"SPBM"), QStringLiteral("A001"));

    QTest::mouseClick(byDocument, Qt::LeftButton);
    QVERIFY(!documents->isVisible());
}

QTEST_MAIN(DocumentRegisterWindowsTest)
#include "DocumentRegisterWindowsTest.moc"
