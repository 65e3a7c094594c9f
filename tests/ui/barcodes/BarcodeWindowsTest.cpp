/*
 * Runs the barcode-rule, label, price-tag and stock-in selection windows against one SQLite-style
 * file account set in a temporary folder, driving them through their models and button handlers.
 * The setup seeds a department, two devices and one stock row, and replaces prompts and messages
 * with handlers that record the text and answer from a field. The test slots share that database
 * and run in declaration order, so rows saved and barcodes generated by one slot are still there
 * for the next. Expected counts and quantities therefore follow from the seed rows plus what
 * earlier steps wrote.
 */
#include "accounts/AccountSets.h"
#include "base/IniFile.h"
#include "base/Messages.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "sql/Catalogue.h"
#include "ui/barcodes/CodebarRuleForm.h"
#include "ui/barcodes/PrintLabelForms.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/PickerOpeners.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace meddesk;

// The barcode-rule window and the label windows on a fresh file account set.
class BarcodeWindowsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Declared after the folder, so it is destroyed before the folder removes its files.
    Connection m_db{QStringLiteral("barcode-ui")};
    QStringList m_said;
    // What the prompt handler returns. It is shared by the slots, so a test that sets IdNo has to
    // put IdYes back.
    int m_answer = IdYes;

    // A missing child ends the run through qFatal, so callers can use the result without a null
    // check. A child with this name but another type counts as missing too.
    template <class T> static T *part(QWidget &w, const char *name)
    {
        T *found = w.findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no component %s", name);
        return found;
    }
    // QVERIFY returns from this helper and not from the calling test. A refused value marks the
    // test as failed, but the caller's next lines still run.
    static void setCell(GridModel *model, int row, const char *field, const QVariant &value)
    {
        QVERIFY(model->setData(model->index(row, model->columnOf(QString::fromLatin1(field))), value));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        OpenProgramFolder(m_dir.path());
        ConnectionParams p;
        p.file = ProgramPath(QStringLiteral("data/barcode-ui.db"));
        m_db.open(p);
        QVERIFY(BuildAccountSet(m_db, Catalogue::builtIn(), false, 0));
        CurrentLogin().UserLoginName = kAdminLoginName;
        CurrentLogin().UserCode = kAdminUserCode;
        CurrentLogin().UserDept = QStringLiteral("01");
        // Both handlers capture this and stand in for modal boxes, which would otherwise wait for
        // a user.
        setPromptHandler([this](const QString &text, const QString &, int) {
            m_said << text;
            return m_answer;
        });
        setMessageHandler([this](MessageKind, const QString &, const QString &text) { m_said << text; });
        // Device 123 starts without a barcode and has 4 in stock in department 01, the login's
        // department. A9 has a barcode but no stock row, and these differences decide the
        // quantities and generated codes checked below.
        m_db.execute(QStringLiteral("insert into BM_BM(BM, MC, LX, QY_FLAG) values('01','门店','自营','T')"));
        m_db.execute(QStringLiteral("insert into BM_SP(BM, MC, TM, LB, JP, QY_FLAG, LSJ, PFJ) values"
                                    "('123','纱布','','01','sb','T',10,8),('A9','手术刀','6901234567892','01','ssd','T',20,15)"));
        m_db.execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, KCSL) values('01','0101','123','P1',4)"));
    }

    void cleanupTestCase()
    {
        // The handlers point into this object, so they are removed before it goes away.
        setPromptHandler({});
        setMessageHandler({});
    }

    void rulesAreAddedCheckedAndSaved()
    {
        TFormCodebarRule form(&m_db);
        form.appendRow();
        GridModel *model = form.model();
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->value(0, model->columnOf(QStringLiteral("BM"))).toString(), QStringLiteral("001"));
        // Clearing first makes value(0) the first message of the next action. With no message it
        // yields an empty string, so the comparison fails instead of reading past the end.
        m_said.clear();
        QVERIFY(!form.tbSaveClick());
        QCOMPARE(m_said.value(0), QStringLiteral("当前行的[条码长度]还没有填呢！"));
        setCell(model, 0, "CD", 26);
        setCell(model, 0, "CPDM1", 3);
        setCell(model, 0, "CPDM2", 16);
        QVERIFY(form.tbSaveClick());
        QCOMPARE(m_db.scalar(QStringLiteral("select CPDM2 from SP_TMGZ where BM = '001'")).toInt(), 16);
        // A second row proposes the next number; typing the first one's number is refused.
        form.appendRow();
        QCOMPARE(model->value(1, model->columnOf(QStringLiteral("BM"))).toString(), QStringLiteral("002"));
        m_said.clear();
        // The duplicate is refused while the cell is being set, before any save: row 0 already
        // holds 001.
        QVERIFY(!model->setData(model->index(1, model->columnOf(QStringLiteral("BM"))), QStringLiteral("001")));
        QCOMPARE(m_said.value(0), QStringLiteral("该编码已存在!"));
        // Unsaved: closing asks, and No keeps the window.
        m_answer = IdNo;
        QVERIFY(!form.close());
        m_answer = IdYes;
    }

    void labelLinesFromTypingStockAndGeneration()
    {
        TFormPrintTM form(&m_db);
        GridModel *model = form.model();
        form.appendLine();
        // The typed text sb is the JP value of device 123, while A9 below is typed as the device
        // code itself, so both ways of finding a device are covered.
        QVERIFY(form.enterDevice(0, QStringLiteral("sb"), false));
        QCOMPARE(model->rowSet().text(model->sourceRow(0), u"SPMC"), QStringLiteral("纱布"));
        QCOMPARE(model->rowSet().integer(model->sourceRow(0), u"SL"), 4); // the department's stock
        form.appendLine();
        QVERIFY(form.enterDevice(1, QStringLiteral("A9"), false));
        // A9 has no stock row, so its quantity is 1 where device 123 got its stock of 4.
        QCOMPARE(model->rowSet().integer(model->sourceRow(1), u"SL"), 1);
        m_said.clear();
        form.appendLine();
        QVERIFY(!form.enterDevice(2, QStringLiteral("zzz"), false));
        QCOMPARE(m_said.value(0), QStringLiteral("无符合条件的器械！"));
        // Removes the line whose entry was refused, leaving the two good ones for generation.
        form.deleteCurrentLine();

        QVERIFY(form.tbGenerateClick());
        // The result holds 123 after the leading 20 and closes with the EAN-13 check digit: 2+1+3
        // plus 3 times 0+2 is 12, and 8 brings it to 20.
        QCOMPARE(m_db.scalar(QStringLiteral("select TM from BM_SP where BM = '123'")).toString(), QStringLiteral("2012300000008"));
        // A code with a letter is taken as the barcode unchanged, replacing the 6901234567892 from
        // the seed.
        QCOMPARE(m_db.scalar(QStringLiteral("select TM from BM_SP where BM = 'A9'")).toString(), QStringLiteral("A9"));
        QCOMPARE(m_db.scalar(QStringLiteral("select count(*) from SP_TMDY where ID = '000'")).toInt(), 2);
        // One print row per label: 4 for device 123 plus 1 for A9.
        QCOMPARE(form.printRows().rowCount(), 5);

        // Extracting from stock with the box ticked keeps devices with an internal barcode.
        part<QCheckBox>(form, "CheckBox1")->setChecked(true);
        form.btGenerateClick();
        // The single stock row is added to the two lines already listed.
        QCOMPARE(model->rowCount(), 3);
        QVERIFY(form.close());
        // The tick is found in the ini file after the window has closed, so the choice outlives
        // the window.
        QVERIFY(DefaultIni().readBool(QStringLiteral("SPTM"), QStringLiteral("Limit"), false));
    }

    void priceTagsAndTheStockInSelection()
    {
        TFormPrintJQ tags(&m_db);
        tags.btGenerateClick(); // in stock only
        QCOMPARE(tags.model()->rowCount(), 1);
        part<QCheckBox>(tags, "CheckBox1")->setChecked(false);
        tags.btGenerateClick();
        // The second extraction adds to the list: the one line from stock plus both devices gives
        // 3.
        QCOMPARE(tags.model()->rowCount(), 3);
        QVERIFY(tags.tbSaveClick(true));
        QCOMPARE(m_db.scalar(QStringLiteral("select count(*) from SP_JQDY")).toInt(), 3);

        m_db.execute(QStringLiteral("insert into RKD_ZB(ID) values('RK1')"));
        m_db.execute(QStringLiteral("insert into RKD_MX(ID, XH, SPBM, SPMC, SL) values('RK1',1,'123','纱布',6),('RK1',2,'A9','手术刀',2)"));
        TFormCX_RKD pick(nullptr, &m_db);
        QVERIFY(!pick.tbChoiceClick()); // no number: stays open
        part<QLineEdit>(pick, "Edit_ID")->setText(QStringLiteral("RK1"));
        pick.loadNumber(QStringLiteral("RK1"));
        pick.selectAll(true);
        // Unticking the second line leaves device 123 with quantity 6 as the selection.
        pick.model()->setData(pick.model()->index(1, pick.model()->columnOf(QStringLiteral("FLAG"))), QStringLiteral("F"));
        QVERIFY(pick.tbChoiceClick());
        TFormPrintTM labels(&m_db);
        // Read instead of assumed, because label lines saved by the previous slot may already be
        // loaded.
        const int before = labels.model()->rowCount();
        // The label window is given just the document number, so the choice made in the other
        // window has to reach it through stored data.
        labels.addFromStockIn(pick.number());
        QCOMPARE(labels.model()->rowCount(), before + 1);
        // The quantity is the 6 of the stock-in line, not the 4 in stock.
        QCOMPARE(labels.model()->rowSet().integer(labels.model()->sourceRow(before), u"SL"), 6);
    }
};

// Supplies main() with an application object. The moc file is included below because the Q_OBJECT
// class is declared in this source file.
QTEST_MAIN(BarcodeWindowsTest)
#include "BarcodeWindowsTest.moc"
