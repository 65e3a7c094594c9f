// The customer's overdue unpaid list and purchase history dialogs.
#include "ui/kit/KitTestSupport.h"

#include "base/ProgramFolder.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/sales/CX_CQWFKJLForm.h"
#include "ui/sales/CX_XFJLForm.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QPushButton>
#include <QTest>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Returns the display texts from top to bottom, so comparisons check row order and number
// formatting as well as the values.
QStringList column(const GridModel *model, const char *field)
{
    QStringList out;
    const int c = model->columnOf(QString::fromLatin1(field));
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->displayText(r, c);
    return out;
}

// Sends a real click to the viewport, where an item view receives its mouse events, at the centre
// of the cell in column 2. The grid must be shown and laid out first, or visualRect gives no
// usable position.
void clickRow(DataGrid *grid, int row)
{
    const QModelIndex at = grid->model()->index(row, 2);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
}

} // namespace

// Qt Test calls init and cleanup around each test, so every test gets a fresh account set and
// login and may change them freely.
class CustomerListsFormTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void overdueListIsAnsweredByItsButtons();
    void withoutTheRightOnlyStopSaleIsOffered();
    void historyShowsTheSelectedDocumentsLinesAndOpenOnesInRed();

private:
    // Declared before m_set so that the account set is destroyed first and the folder after it.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<KitAccountSet> m_set;
};

// The folder is opened before the account set is created, and the shared connection is set before
// the login and the rows.
void CustomerListsFormTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    OpenProgramFolder(m_folder->path());
    m_set = std::make_unique<KitAccountSet>();
    SetAccountConnection(&m_set->db());
    CurrentLogin() = TestAdminLogin();
    Connection &db = m_set->db();
    db.execute(QStringLiteral("insert into BM_WLDW(BM, MC, DWLX, QY_FLAG) values('C001', '甲医院', 2, 'T'), "
                              "('C002', '乙诊所', 2, 'T')"));
    // C001: one sale due on the working date, one not yet due, one return; C002 nothing.
    db.execute(QStringLiteral("insert into XSD_ZB(ID, RQ, DWBM, SKQZ, ZSL, YJS, EJS, WJS, SH) values "
                              "('XS1', '2026-02-01 09:00:00', 'C001', '2026-03-05', 3, 300, 0, 300, 'T'), "
                              "('XS2', '2026-02-02 09:00:00', 'C001', '2026-03-06', 1, 50, 50, 0, 'T')"));
    db.execute(QStringLiteral("insert into XTD_ZB(ID, RQ, DWBM, ZSL, YJS, EJS, WJS, SH) values "
                              "('XT1', '2026-02-03 09:00:00', 'C001', 1, 100, 0, 100, 'T')"));
    db.execute(QStringLiteral("insert into XSD_MX(ID, XH, SPBM, SL) values ('XS1', 1, 'G1', 2), ('XS1', 2, 'G2', 1)"));
    db.execute(QStringLiteral("insert into XTD_MX(ID, XH, SPBM, SL) values ('XT1', 1, 'G2', 1)"));
}

// The shared connection pointer is cleared before the account set that owns the connection is
// freed, so it never dangles. The folder is deleted last, once it has been closed.
void CustomerListsFormTest::cleanup()
{
    SetAccountConnection(nullptr);
    m_set.reset();
    CloseProgramFolder();
    m_folder.reset();
}

void CustomerListsFormTest::overdueListIsAnsweredByItsButtons()
{
    Connection &db = m_set->db();
    {
        TFormCX_CQWFKJL list(nullptr, db, QStringLiteral("C001"), QStringLiteral("甲医院"));
        QAbstractItemModelTester tester(list.model());
        QCOMPARE(list.windowTitle(), QStringLiteral("客户超期未付款记录-甲医院"));
        QVERIFY(list.hasRows());
        // The return XT1 also has an open amount but is not listed: only the due sale counts as
        // overdue.
        QCOMPARE(column(list.model(), "ID"), QStringList({"XS1"}));
        QCOMPARE(column(list.model(), "JSQZ"), QStringList({"2026-03-05"}));
        // SORT stays in the model but is hidden from the user.
        QVERIFY(!list.grid()->isColumnVisible(list.model()->columnOf(QStringLiteral("SORT"))));
        QCOMPARE(list.model()->footerText(list.model()->columnOf(QStringLiteral("WJS"))), QStringLiteral("300.00"));
    }
    struct Case {
        const char *button; // nullptr: Esc
        bool goOn;
    };
    for (const Case &c : {Case{"btOK", true}, Case{"btCancel", false}, Case{nullptr, false}}) {
        bool seen = false;
        // The reply is arranged before the call, because AskOverdueCustomer does not return until
        // its modal dialog has been answered.
        WhenModal<TFormCX_CQWFKJL>(
            [&](TFormCX_CQWFKJL *d) {
                if (c.button)
                    QTest::mouseClick(d->findChild<QPushButton *>(QString::fromLatin1(c.button)), Qt::LeftButton);
                else
                    QTest::keyClick(d, Qt::Key_Escape);
            },
            &seen);
        QCOMPARE(AskOverdueCustomer(nullptr, db, QStringLiteral("C001"), QStringLiteral("甲医院")), c.goOn);
        // A false answer could also come back without any dialog, so the test checks separately
        // that one was shown.
        QVERIFY(seen);
    }
    // Nothing overdue: the list is not shown and the sale goes on.
    bool seen = true;
    WhenModal<TFormCX_CQWFKJL>([](TFormCX_CQWFKJL *d) { d->accept(); }, &seen);
    QVERIFY(AskOverdueCustomer(nullptr, db, QStringLiteral("C002"), QStringLiteral("乙诊所")));
    QCoreApplication::processEvents();
    QVERIFY(!seen);
}

void CustomerListsFormTest::withoutTheRightOnlyStopSaleIsOffered()
{
    // Changes the shared login in place to a non-admin user with a single right; init restores the
    // administrator for the next test.
    LoginContext &login = CurrentLogin();
    login.UserCode = QStringLiteral("0101");
    login.UserLoginName = QStringLiteral("lisi");
    login.UserQX_QT = QStringLiteral("'SEE_CB'");
    bool seen = false;
    bool goOnHidden = false;
    WhenModal<TFormCX_CQWFKJL>(
        [&](TFormCX_CQWFKJL *d) {
            // isHidden tells whether the button itself was hidden, whereas isVisible would also be
            // false if just its parent were not shown. The result is kept and checked after the
            // dialog closes.
            goOnHidden = d->findChild<QPushButton *>(QStringLiteral("btOK"))->isHidden();
            QTest::keyClick(d, Qt::Key_Escape);
        },
        &seen);
    QVERIFY(!AskOverdueCustomer(nullptr, m_set->db(), QStringLiteral("C001"), QStringLiteral("甲医院")));
    QVERIFY(seen);
    QVERIFY(goOnHidden);
}

void CustomerListsFormTest::historyShowsTheSelectedDocumentsLinesAndOpenOnesInRed()
{
    TFormCX_XFJL history(nullptr, m_set->db(), QStringLiteral("C001"));
    QAbstractItemModelTester tester(history.model());
    QCOMPARE(history.windowTitle(), QStringLiteral("客户消费记录"));
    QCOMPARE(column(history.model(), "LX"), QStringList({"合  计", "销售出库单", "销售出库单", "销售退货单"}));
    // Returns count against the customer: XT1 is stored as 100 but shown as -100.00, so the totals
    // row is 300 + 0 - 100 = 200.
    QCOMPARE(column(history.model(), "WJS"), QStringList({"200.00", "300.00", "0.00", "-100.00"}));
    const int wjs = history.model()->columnOf(QStringLiteral("WJS"));
    auto red = [&](int row) {
        return history.model()->data(history.model()->index(row, wjs), Qt::ForegroundRole).value<QBrush>().color()
               == QColor(Qt::red);
    };
    QVERIFY(!red(0)); // the totals row never
    // Red follows a non-zero open amount, negative ones included: 300 and -100 are red and the
    // settled 0 is not.
    QVERIFY(red(1));
    QVERIFY(!red(2));
    QVERIFY(red(3));

    history.show();
    // The clicks below need real cell positions, so the window has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&history));
    // Row 0 is the totals, so XS1 is row 1 and the return XT1 is row 3, whose lines come from
    // XTD_MX. Clicking the totals must empty the lines and not leave the previous document's
    // behind.
    clickRow(history.grid(), 1);
    QCOMPARE(column(history.linesModel(), "SPBM"), QStringList({"G1", "G2"}));
    clickRow(history.grid(), 3);
    QCOMPARE(column(history.linesModel(), "SPBM"), QStringList({"G2"}));
    clickRow(history.grid(), 0);
    QCOMPARE(history.linesModel()->rowCount(), 0);
    QTest::keyClick(&history, Qt::Key_Escape);
    QVERIFY(!history.isVisible());

    // "消费[&X]" without a customer names the field and shows nothing.
    Said said;
    bool seen = false;
    WhenModal<TFormCX_XFJL>([](TFormCX_XFJL *d) { d->reject(); }, &seen);
    ShowCustomerPurchaseHistory(nullptr, m_set->db(), QString());
    // Gives anything still queued a chance to run, so a late dialog would be noticed before seen
    // is read.
    QCoreApplication::processEvents();
    QVERIFY(!seen);
    QCOMPARE(said.texts, QStringList({"请先填写[客户]！"}));
    // With one it shows the dialog.
    WhenModal<TFormCX_XFJL>([](TFormCX_XFJL *d) { QTest::keyClick(d, Qt::Key_Escape); }, &seen);
    ShowCustomerPurchaseHistory(nullptr, m_set->db(), QStringLiteral("C001"));
    // Proves that the call got as far as a dialog, which the queued Escape then closed.
    QVERIFY(seen);
}

QTEST_MAIN(CustomerListsFormTest)
#include "CustomerListsFormTest.moc"
