// Keys in a document window's line grid: Enter walks the editable cells of a stock-in line,
// passing the read-only columns, and a cell editor's Enter takes the value and moves on; past
// the last editable cell of a filled last line Enter adds a line; F2 and a double click open an
// editable cell's editor, a double click elsewhere shows the device's pictures.
#include "ui/kit/KitTestSupport.h"

#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/purchase/CG_RKDForm.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace meddesk;
using namespace meddesk::test;

class DocumentGridKeysTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        OpenProgramFolder(m_dir->path());
        m_set = std::make_unique<KitAccountSet>();
        SetAccountConnection(&m_set->db());
        LoginContext ctx = TestAdminLogin();
        ctx.DefaultJSFS = QStringLiteral("01");
        ctx.DefaultSupplier = QStringLiteral("10001");
        ctx.HideCost = false;
        CurrentLogin() = ctx;
        Connection &db = m_set->db();
        db.execute(QStringLiteral("insert into BM_WLDW(BM, MC, DWLX, QY_FLAG, YINFYE, WLYE) "
                                  "values('10001', '我的供货商', 1, 'T', 0, 0)"));
        db.execute(QStringLiteral("insert into BM_BM(BM, MC, LX) values('01', '采购部', '')"));
        db.execute(QStringLiteral("insert into BM_CK(BM, MC, BMBM, QY_FLAG) values('01', '一号库', '01', 'T')"));
        db.execute(QStringLiteral("insert into BM_YG(BM, MC) values('000', '管理员')"));
        db.execute(QStringLiteral("insert into BM_SP(BM, TM, MC, JJ, GZJ, QY_FLAG, CB_FLAG, JP, LB, PFJ, LSJ) values "
                                  "('A001', 'TM001', '器械甲', 5, 0, 'T', 'M', 'QXJ', '1', 8, 9)"));
    }

    void cleanup()
    {
        SetAccountConnection(nullptr);
        m_set.reset();
        CloseProgramFolder();
        m_dir.reset();
    }

    void enterWalksTheEditableCellsOfALine()
    {
        Said said;
        TFormCG_RKD w;
        QVERIFY(showNew(w));
        GridModel *m = w.lineModel();
        DataGrid *grid = w.grid();
        m->setData(m->index(0, m->columnOf(QStringLiteral("SPBM"))), QStringLiteral("TM001"));
        QCOMPARE(w.document().lines.text(0, u"SPBM"), QStringLiteral("A001"));
        grid->setFocus();
        grid->setCurrentIndex(m->index(0, m->columnOf(QStringLiteral("SPBM"))));

        // Every Enter lands on an editable cell of the line, and every shown column passed on the
        // way is read-only; the device's name and maker are among those passed.
        QStringList passed;
        int visual = grid->horizontalHeader()->visualIndex(grid->currentIndex().column());
        for (int step = 0; step < 4; ++step) {
            QTest::keyClick(grid, Qt::Key_Return);
            const QModelIndex at = grid->currentIndex();
            QCOMPARE(at.row(), 0);
            QVERIFY(m->flags(at) & Qt::ItemIsEditable);
            const int reached = grid->horizontalHeader()->visualIndex(at.column());
            QVERIFY(reached > visual);
            for (int v = visual + 1; v < reached; ++v) {
                const int column = grid->horizontalHeader()->logicalIndex(v);
                if (grid->isColumnHidden(column))
                    continue;
                QVERIFY2(!(m->flags(m->index(0, column)) & Qt::ItemIsEditable), qPrintable(m->column(column).field));
                passed << m->column(column).field;
            }
            visual = reached;
        }
        QVERIFY2(passed.contains(QStringLiteral("SPMC")), qPrintable(passed.join(u',')));

        // The quantity typed in its editor is taken by Enter, and the next editable cell opens.
        const int sl = m->columnOf(QStringLiteral("SL"));
        grid->setCurrentIndex(m->index(0, sl));
        grid->edit(m->index(0, sl));
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("4"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(w.document().lines.decimal(0, u"SL"), Decimal(4));
        QTRY_VERIFY(grid->currentIndex().column() != sl);
        QVERIFY(m->flags(grid->currentIndex()) & Qt::ItemIsEditable);
        QCOMPARE(grid->currentIndex().row(), 0);
        // The window is freed below with that cell's editor open: the editor's value is dropped,
        // not written into the document the window freed first.
        QVERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    }

    void enterPastTheLastCellAddsALine()
    {
        Said said;
        TFormCG_RKD w;
        QVERIFY(showNew(w));
        GridModel *m = w.lineModel();
        DataGrid *grid = w.grid();
        const int code = m->columnOf(QStringLiteral("SPBM"));
        grid->setFocus();
        // An empty line: past its last editable cell nothing is added.
        QModelIndex last = m->index(0, code);
        for (QModelIndex next = grid->nextEditableCell(last); next.isValid() && next.row() == 0;
             next = grid->nextEditableCell(next))
            last = next;
        grid->setCurrentIndex(last);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(m->rowCount(), 1);
        // A filled line: Enter in the last cell's editor takes the value and adds the next line.
        m->setData(m->index(0, code), QStringLiteral("TM001"));
        grid->setCurrentIndex(last);
        grid->edit(last);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(m->rowCount(), 2);
        QCOMPARE(w.document().lines.rowCount(), 2);
        QCOMPARE(grid->currentIndex().row(), 1);
        QCOMPARE(grid->currentIndex().column(), code);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus == grid || grid->isAncestorOf(focus));
    }

    void f2AndDoubleClickOpenTheEditor()
    {
        Said said;
        TFormCG_RKD w;
        QVERIFY(showNew(w));
        GridModel *m = w.lineModel();
        DataGrid *grid = w.grid();
        m->setData(m->index(0, m->columnOf(QStringLiteral("SPBM"))), QStringLiteral("TM001"));
        QStringList pictures;
        Pickers().goodsPicture = [&pictures](const QString &device, const QString &) { pictures << device; };
        const QModelIndex sl = m->index(0, m->columnOf(QStringLiteral("SL")));
        grid->setFocus();
        grid->setCurrentIndex(sl);
        QTest::keyClick(grid, Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor && grid->isAncestorOf(editor));
        QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(grid));

        const QModelIndex cartons = m->index(0, m->columnOf(QStringLiteral("SS")));
        QVERIFY(!grid->isColumnHidden(cartons.column()) && (m->flags(cartons) & Qt::ItemIsEditable));
        grid->scrollTo(cartons);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cartons).center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cartons).center());
        editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor && grid->isAncestorOf(editor));
        QVERIFY(pictures.isEmpty());
        QTest::keyClick(editor, Qt::Key_Escape);

        const QModelIndex name = m->index(0, m->columnOf(QStringLiteral("SPMC")));
        grid->scrollTo(name);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(name).center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(name).center());
        Pickers().goodsPicture = {};
        QCOMPARE(pictures, QStringList{QStringLiteral("A001")});
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(grid));
    }

private:
    // The window shown, active and holding a new document.
    static bool showNew(TFormCG_RKD &w)
    {
        w.show();
        QApplication::setActiveWindow(&w);
        if (!QTest::qWaitForWindowActive(&w))
            return false;
        w.newDocument();
        return w.document().isNew;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KitAccountSet> m_set;
};

QTEST_MAIN(DocumentGridKeysTest)
#include "DocumentGridKeysTest.moc"
