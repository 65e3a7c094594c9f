/*
 * Opens the kit, split, bundle, barcode-check and supplier dialogs for devices in a temporary
 * account set and checks what they write to the database. Four seeded devices serve the whole run:
 * K is the parent, and A, B and C are its components. Input goes through the grid models and the
 * dialogs' own handlers, while prompts and messages are captured in a list for comparison. The
 * slots share one database, but the kit, split and bundle steps each check their own table or flag
 * of device K.
 */
#include "accounts/AccountSets.h"
#include "base/MessageRoutines.h"
#include "base/Messages.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "sql/Catalogue.h"
#include "ui/kit/GridModel.h"
#include "ui/devicekits/KitDialogs.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace meddesk;

// The kit, split, bundle, data-check and supplier dialogs of a device.
class KitDialogsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Goes before the temporary folder on destruction, so the database is let go before its file
    // is removed.
    Connection m_db{QStringLiteral("kits-ui")};
    QStringList m_said;
    // No slot changes this, so prompts are answered with Yes throughout.
    int m_answer = IdYes;

    // The result of setData is dropped here, so a refused value shows up in the checks that follow
    // the call.
    static void setCell(GridModel *model, int row, const char *field, const QVariant &value)
    {
        model->setData(model->index(row, model->columnOf(QString::fromLatin1(field))), value);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        OpenProgramFolder(m_dir.path());
        ConnectionParams p;
        p.file = ProgramPath(QStringLiteral("data/kits-ui.db"));
        m_db.open(p);
        QVERIFY(BuildAccountSet(m_db, Catalogue::builtIn(), false, 0));
        CurrentLogin().UserLoginName = kAdminLoginName;
        // The handler keeps the text and returns at once, so a dialog that asks a question does
        // not block the run.
        setPromptHandler([this](const QString &text, const QString &, int) {
            m_said << text;
            return m_answer;
        });
        setMessageHandler([this](MessageKind, const QString &, const QString &text) { m_said << text; });
        // K and A deliberately share barcode 1, which the data check at the end has to report. The
        // JP values are what the tests type to find the components.
        m_db.execute(QStringLiteral("insert into BM_SP(BM, MC, JP, LB, QY_FLAG, JLDW, TM) values"
                                    "('K','手术包','ssbao','01','T','套','1'),('A','纱布','shabu','01','T','包','1'),"
                                    "('B','缝合线','fhx','01','T','根',''),('C','棉球','mianqiu','01','T','个','')"));
    }
    void cleanupTestCase()
    {
        setPromptHandler({});
        setMessageHandler({});
    }

    void kitLinesByTypedCodeAndSave()
    {
        TFormSPAssemble dialog(nullptr, QStringLiteral("K"), &m_db);
        QVERIFY(dialog.windowTitle().contains(QStringLiteral("品名：手术包 单位：套")));
        dialog.appendLine();
        // Typing the JP text shabu resolves to device A: the name and a quantity of 1 are filled
        // in, and the saved row holds the code A instead of the typed text.
        setCell(dialog.model(), 0, "ASS_SPBM", QStringLiteral("shabu"));
        QCOMPARE(dialog.model()->rowSet().text(0, u"SPMC"), QStringLiteral("纱布"));
        QCOMPARE(dialog.model()->rowSet().decimal(0, u"ASS_NUM"), Decimal(1));
        dialog.findChild<QLineEdit *>(QStringLiteral("Edit_FY"))->setText(QStringLiteral("12.5"));
        QVERIFY(dialog.tbSaveClick());
        QCOMPARE(m_db.scalar(QStringLiteral("select ASS_SPBM from SP_ASS where SPBM = 'K'")).toString(), QStringLiteral("A"));
        // The fee is stored on the kit's own BM_SP row, not on the component line.
        QCOMPARE(Decimal::fromVariant(m_db.scalar(QStringLiteral("select FY from BM_SP where BM = 'K'"))),
                 Decimal::fromString(u"12.5"));
        // A line without a component code is named.
        dialog.appendLine();
        m_said.clear();
        // The first line is complete, so the refusal comes from the new empty one.
        QVERIFY(!dialog.tbSaveClick());
        QCOMPARE(m_said.value(0), QStringLiteral("当前行的[器械编码]还没有填写呢！"));
    }

    // The lines are given no shares, so the values read back were worked out by the save.
    void splitSharesAreFilledOnSave()
    {
        TFormSPSplit dialog(nullptr, QStringLiteral("K"), &m_db);
        for (int i = 0; i < 3; ++i) {
            dialog.appendLine();
            setCell(dialog.model(), i, "SPLIT_SPBM", QStringList{QStringLiteral("shabu"), QStringLiteral("fhx"),
                                                                 QStringLiteral("mianqiu")}.at(i));
        }
        QVERIFY(dialog.tbSaveClick());
        QCOMPARE(m_db.scalar(QStringLiteral("select count(*) from SP_SPLIT where SPBM = 'K'")).toInt(), 3);
        // Three equal parts of 100 do not come out even in two decimals: 33.33 twice leaves 33.34
        // for the remaining line.
        QCOMPARE(Decimal::fromVariant(m_db.scalar(QStringLiteral("select max(CBBL) from SP_SPLIT"))), Decimal::fromString(u"33.34"));
    }

    void bundleSaveSetsTheFlagAndTheCheckFindsSharedBarcodes()
    {
        {
            TFormZL_InputKbxs dialog(nullptr, QStringLiteral("K"), &m_db);
            dialog.appendLine();
            QVERIFY(dialog.enterCode(0, QStringLiteral("fhx")));
            QVERIFY(dialog.tbSaveClick());
            // Saving a bundle with a line also marks the parent device, so the flag and the lines
            // have to change together.
            QCOMPARE(m_db.scalar(QStringLiteral("select KB_FLAG from BM_SP where BM = 'K'")).toString(), QStringLiteral("T"));
            dialog.tbDeleteClick();
            QVERIFY(dialog.tbSaveClick());
            // Saving after the only line is deleted clears the flag again. The coalesce lets null
            // and empty both count as cleared, and an empty QString compares equal to either.
            QCOMPARE(m_db.scalar(QStringLiteral("select coalesce(KB_FLAG, '') from BM_SP where BM = 'K'")).toString(), QString());
        }
        TFormCheckError check(nullptr, &m_db);
        check.tbCheckClick();
        // A is listed because K has the same barcode, 1.
        QVERIFY(check.resultText().contains(QStringLiteral("器械编码：A  器械名称：纱布  器械条码：1")));
        // The supplier list is drawn from stock-in documents: the header names supplier S1 and its
        // line names device A, which gives one row.
        m_db.execute(QStringLiteral("insert into RKD_ZB(ID, DWBM, DWMC) values('R1','S1','供货商一')"));
        m_db.execute(QStringLiteral("insert into RKD_MX(ID, XH, SPBM) values('R1',1,'A')"));
        TFormCX_GHS suppliers(nullptr, QStringLiteral("纱布"), QStringLiteral("A"), &m_db);
        QCOMPARE(suppliers.windowTitle(), QStringLiteral("供货商 - 纱布"));
        QCOMPARE(suppliers.model()->rowCount(), 1);
    }
};

QTEST_MAIN(KitDialogsTest)
#include "KitDialogsTest.moc"
