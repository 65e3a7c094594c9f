// The hot-key definition dialog and a window's hot keys: the kinds of the range box, the rows
// of a kind, the key recomputed from the flags and the key name, the save behind the right
// SetupHotKey, the unsaved-changes question, and a stored row reaching a window's action, also
// right after the dialog changed it.
#include "ui/shell/MainWindowTestSupport.h"

#include "base/MessageRoutines.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/shell/HotKeyDefForm.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace meddesk;
using namespace meddesk::uitest;

// A document window's key handling: the list of its kind, the action of each key press.
class KeyedWindow : public QWidget {
    Q_OBJECT
public:
    // Reads the keys through the account connection, so a test must log in before it builds this
    // window. Changes made in the table before that point are included.
    explicit KeyedWindow(const QString &kind) : m_kind(kind)
    {
        Connection *db = AccountConnection();
        list = OpenHotKeys(*db, kind);
        setFocusPolicy(Qt::StrongFocus);
    }
    // Passes the address of list so that it can be refilled after the dialog, and later key
    // presses are then matched against the new keys.
    void defineKeys() { DefineHotKeys(this, m_kind, &list); }
    HotKeyList list;
    QList<int> performed;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // A result other than 0 means the key press has an action, whose number is then taken from
        // HotKeyAction(). The order matters, because the number belongs to the match just made.
        // Other keys go on to QWidget.
        if (HotKeyActionOf(event, list) != 0)
            performed << HotKeyAction();
        else
            QWidget::keyPressEvent(event);
    }

private:
    QString m_kind;
};

class HotKeyDefFormTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TFormDM> m_dm;

    // Gives the row in the grid for an XH number, or -1 when the current kind does not list it.
    // Callers use the result unchecked, so they must ask for numbers that belong to the kind.
    static int rowOf(GridModel *m, int xh)
    {
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->value(r, m->columnOf(QStringLiteral("XH"))).toInt() == xh)
                return r;
        return -1;
    }
    // Looks the column up by field name, so the checks do not depend on the order of the columns.
    static QVariant cell(GridModel *m, int row, const char *field)
    {
        return m->value(row, m->columnOf(QLatin1String(field)));
    }
    // Sets the check state role, as a click on the box in the grid would, so the model's
    // recalculation runs as it does for a user.
    static void tick(GridModel *m, int row, const char *field, bool on)
    {
        QVERIFY(m->setData(m->index(row, m->columnOf(QLatin1String(field))), on ? Qt::Checked : Qt::Unchecked,
                           Qt::CheckStateRole));
    }
    // An empty name takes the key away from the row.
    static void chooseKey(GridModel *m, int row, const QString &name)
    {
        QVERIFY(m->setData(m->index(row, m->columnOf(QStringLiteral("KEY_NAME"))), name));
    }

    // Reads the table through a separate connection, so unsaved edits in a dialog's grid do not
    // show up here.
    RowSet storedRow(int xh)
    {
        Connection db(QStringLiteral("keys-check"));
        OpenDemo(db);
        return db.select(QStringLiteral("select * from GG_KEY_HOT where XH=?"), {xh});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        OpenProgramFolder(m_dir.path());
        m_dm = std::make_unique<TFormDM>();
        m_dm->OpenSystemDatabase();
        Connection db(QStringLiteral("demo-edit"));
        OpenDemo(db);
        // zhang lacks the right to set hot keys, which savingNeedsTheRightAndWritesEveryChange()
        // needs for its refusal.
        AddEmployee(db, QStringLiteral("T01"), QStringLiteral("张三"), QStringLiteral("zhang"), QStringLiteral("Pass1"),
                    true);
    }

    void cleanupTestCase()
    {
        m_dm.reset();
        CloseProgramFolder();
    }

    void theRangeBoxChoosesTheRowsOfAKind()
    {
        QVERIFY(LogInDemo(*m_dm, QStringLiteral("admin"), QStringLiteral("794")));
        TFormHotKeyDef dialog(nullptr, QStringLiteral("RKD"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("热键(快捷键)定义"));
        auto *range = dialog.findChild<QComboBox *>(QStringLiteral("ComboBox_Range"));
        QCOMPARE(range->itemText(0), QStringLiteral("全部"));
        QCOMPARE(dialog.currentKind(), QStringLiteral("RKD"));
        QCOMPARE(range->currentText(), QStringLiteral("采购入库单"));
        GridModel *m = dialog.model();
        QVERIFY(m->rowCount() > 10);
        // RANGE holds the kinds that share a row, each followed by a comma. Searching with the
        // comma keeps RKD from matching a longer code that begins the same way. sourceRow() turns
        // a grid row into its row in the row set.
        for (int r = 0; r < m->rowCount(); ++r)
            QVERIFY(m->rowSet().text(m->sourceRow(r), u"RANGE").contains(QStringLiteral("RKD,")));
        // The key column shows the key's name; the codes are hidden.
        const int print = rowOf(m, 421);
        QCOMPARE(cell(m, print, "KEY_NAME").toString(), QStringLiteral("F8"));
        QVERIFY(!dialog.grid()->isColumnVisible(m->columnOf(QStringLiteral("KEY_VALUE"))));
        QVERIFY(!dialog.grid()->isColumnVisible(m->columnOf(QStringLiteral("MOD_VALUE"))));
        // Rows are neither added nor deleted.
        QVERIFY(!m->insertRows(0, 1));

        // "全部" lists every row.
        const int kindRows = m->rowCount();
        range->setCurrentIndex(0);
        QVERIFY(m->rowCount() > kindRows);

        // From the sales counter's split window the split document is chosen under CLD_POS.
        TFormHotKeyDef pos(nullptr, QStringLiteral("CLD_POS"));
        QCOMPARE(pos.currentKind(), QStringLiteral("CLD_POS"));
        QCOMPARE(pos.findChild<QComboBox *>(QStringLiteral("ComboBox_Range"))->currentText(), QStringLiteral("拆零单"));
    }

    // Expects F5 in row 405, which the save test below clears. Qt Test runs the slots in the order
    // of their declaration, so this test has to stay ahead of that one.
    void aChangedFlagOrKeyRecomputesTheShownKey()
    {
        QVERIFY(LogInDemo(*m_dm, QStringLiteral("admin"), QStringLiteral("794")));
        TFormHotKeyDef dialog(nullptr, QStringLiteral("RKD"));
        GridModel *m = dialog.model();
        const int row = rowOf(m, 405); // F5, no shift
        QCOMPARE(cell(m, row, "KEY_LIST").toString(), QStringLiteral("F5"));
        tick(m, row, "CTRL", true);
        tick(m, row, "SHIFT", true);
        QCOMPARE(cell(m, row, "KEY_LIST").toString(), QStringLiteral("Ctrl+Shift+F5"));
        // The shift value is a sum: Ctrl counts 2 and Shift 4, which makes 6. Ticking Alt below
        // adds 1 and gives 7.
        QCOMPARE(cell(m, row, "MOD_VALUE").toInt(), 6);
        QCOMPARE(cell(m, row, "KEY_VALUE").toInt(), 116);
        chooseKey(m, row, QStringLiteral("Q"));
        tick(m, row, "ALT", true);
        // The names have a fixed order. Alt was ticked last but stands between Ctrl and Shift.
        QCOMPARE(cell(m, row, "KEY_LIST").toString(), QStringLiteral("Ctrl+Alt+Shift+Q"));
        QCOMPARE(cell(m, row, "KEY_VALUE").toInt(), 81);
        QCOMPARE(cell(m, row, "MOD_VALUE").toInt(), 7);
        // Every flag off and no key: nothing is shown and the shift value is 0.
        tick(m, row, "CTRL", false);
        tick(m, row, "ALT", false);
        tick(m, row, "SHIFT", false);
        chooseKey(m, row, QString());
        QCOMPARE(cell(m, row, "KEY_LIST").toString(), QString());
        QCOMPARE(cell(m, row, "MOD_VALUE").toInt(), 0);
        // A row without a key holds null, not 0, while its shift value is a real 0.
        QVERIFY(cell(m, row, "KEY_VALUE").isNull());
        QVERIFY(m->isModified());
        // The edits were never saved, so closing asks, and the scripted Yes lets the dialog go
        // without writing them.
        ScriptedPrompts yes({IdYes});
        dialog.done(QDialog::Rejected);
    }

    void savingNeedsTheRightAndWritesEveryChange()
    {
        QVERIFY(LogInDemo(*m_dm, QStringLiteral("zhang"), QStringLiteral("Pass1")));
        SaidRecorder said;
        {
            TFormHotKeyDef dialog(nullptr, QStringLiteral("RKD"));
            GridModel *m = dialog.model();
            const int row = rowOf(m, 421);
            tick(m, row, "CTRL", true);
            // The refusal returns false and leaves the dialog open, so the checks below can
            // compare the untouched table with the edited grid.
            QVERIFY(!dialog.tbSaveClick());
            QCOMPARE(said.texts(),
                     QStringList{"对不起，您没有[热键设置权]！\n\n请在[系统维护->权限设置->其它]中设置！"});
            QCOMPARE(said.said[0].caption, QStringLiteral("提示："));
            // Nothing was written and the edit stays in the grid.
            QCOMPARE(storedRow(421).text(0, u"KEY_LIST"), QStringLiteral("F8"));
            QVERIFY(m->isModified());
            QCOMPARE(cell(m, row, "KEY_LIST").toString(), QStringLiteral("Ctrl+F8"));
            ScriptedPrompts yes({IdYes});
            dialog.done(QDialog::Rejected);
        }

        // The same recorder serves both halves of the test, so the refusal is removed before the
        // success message is compared.
        said.said.clear();
        QVERIFY(LogInDemo(*m_dm, QStringLiteral("admin"), QStringLiteral("794")));
        TFormHotKeyDef dialog(nullptr, QStringLiteral("RKD"));
        GridModel *m = dialog.model();
        // Changes two different rows before one save, a flag in 421 and the key in 405, to show
        // that the save does not stop at the current row.
        tick(m, rowOf(m, 421), "CTRL", true);
        const int serial = rowOf(m, 405);
        chooseKey(m, serial, QString());
        QVERIFY(dialog.tbSaveClick());
        QCOMPARE(said.texts(), QStringList{"保存成功！"});
        QCOMPARE(said.said[0].caption, QStringLiteral("提示："));
        QVERIFY(!m->isModified());
        const RowSet print = storedRow(421);
        QCOMPARE(print.text(0, u"KEY_LIST"), QStringLiteral("Ctrl+F8"));
        // Ctrl alone gives 2, and the flag itself is stored as the letter T.
        QCOMPARE(print.integer(0, u"MOD_VALUE"), 2);
        QCOMPARE(print.text(0, u"CTRL"), QStringLiteral("T"));
        const RowSet cleared = storedRow(405);
        QVERIFY(cleared.value(0, u"KEY_VALUE").isNull());
        QCOMPARE(cleared.text(0, u"KEY_LIST"), QString());
        // Saved: closing asks nothing.
        ScriptedPrompts prompts;
        dialog.show();
        dialog.tbExitClick();
        QVERIFY(prompts.asked.isEmpty());
        QVERIFY(!dialog.isVisible());
    }

    void closingWithUnsavedChangesAsks()
    {
        QVERIFY(LogInDemo(*m_dm, QStringLiteral("admin"), QStringLiteral("794")));
        TFormHotKeyDef dialog(nullptr, QStringLiteral("XSD"));
        dialog.show();
        tick(dialog.model(), 0, "SHIFT", true);
        {
            ScriptedPrompts prompts({IdNo});
            dialog.tbExitClick();
            QCOMPARE(prompts.asked.size(), 1);
            QCOMPARE(prompts.asked[0].text, QStringLiteral("数据还没有保存，您确信要退出吗？"));
            QCOMPARE(prompts.asked[0].caption, QStringLiteral("提示"));
            // No is the default button, so pressing Enter by accident keeps the dialog and its
            // edits.
            QCOMPARE(mb::defaultButton(prompts.asked[0].flags), IdNo);
            QVERIFY(dialog.isVisible());
        }
        ScriptedPrompts prompts({IdYes});
        // The edit is still unsaved after the No above, so Escape has to pass the same question as
        // the exit button. This time Yes closes the dialog.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
    }

    void aStoredRowReachesTheWindowsActionAndAChangeTakesEffectAtOnce()
    {
        QVERIFY(LogInDemo(*m_dm, QStringLiteral("admin"), QStringLiteral("794")));
        {
            // The row is changed before KeyedWindow is built, because the window loads its list in
            // the constructor. The values agree with each other: 2 + 4 = 6 for Ctrl and Shift, and
            // 116 for F5.
            Connection db(QStringLiteral("keys-edit"));
            OpenDemo(db);
            db.execute(QStringLiteral("update GG_KEY_HOT set CTRL='T',ALT='F',SHIFT='T',MOD_VALUE=6,KEY_VALUE=116,"
                                      "KEY_LIST='Ctrl+Shift+F5' where XH=405"));
        }
        KeyedWindow window(QStringLiteral("RKD"));
        window.show();
        QTest::keyClick(&window, Qt::Key_1, Qt::ControlModifier);
        QTest::keyClick(&window, Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(&window, Qt::Key_F5);
        QTest::keyClick(&window, Qt::Key_PageDown, Qt::ControlModifier);
        // Four presses give three actions. F5 without Ctrl and Shift finds nothing, so the shift
        // keys must match exactly and not just the key.
        QCOMPARE(window.performed, (QList<int>{101, 405, 702}));

        // The window's "热键" button: the dialog moves the serial-number key to F4 with Alt, and
        // the window's list follows when the dialog closes.
        QTimer::singleShot(0, [] {
            auto *dialog = qobject_cast<TFormHotKeyDef *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            GridModel *m = dialog->model();
            const int row = rowOf(m, 405);
            tick(m, row, "CTRL", false);
            tick(m, row, "SHIFT", false);
            tick(m, row, "ALT", true);
            chooseKey(m, row, QStringLiteral("F4"));
            SaidRecorder said;
            // Saves before leaving, so the exit finds nothing unsaved and asks no question.
            QVERIFY(dialog->tbSaveClick());
            dialog->tbExitClick();
        });
        // Returns after the queued lambda has closed the dialog, so the key presses below already
        // meet the new list.
        window.defineKeys();
        window.performed.clear();
        QTest::keyClick(&window, Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(&window, Qt::Key_F4, Qt::AltModifier);
        // The single entry proves both halves: Ctrl+Shift+F5 no longer does anything, and Alt+F4
        // now performs 405.
        QCOMPARE(window.performed, QList<int>{405});
    }
};

QTEST_MAIN(HotKeyDefFormTest)
#include "HotKeyDefFormTest.moc"
