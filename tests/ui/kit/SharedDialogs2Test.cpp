// The amount allocation dialog, the source-document picker, the business-scope picker and the
// read-only settlement, voucher and picture windows.
#include "KitTestSupport.h"

#include "base/IniFile.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "services/SourceDocuments.h"
#include "sql/Transaction.h"
#include "ui/kit/AssignJE1Form.h"
#include "ui/kit/CX_CKDJForm.h"
#include "ui/kit/CX_JSLCForm.h"
#include "ui/kit/CX_JZPZForm.h"
#include "ui/kit/ChoiceJyfwForm.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/ShowPicForm.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Builds the amount from decimal text, so the expected values carry no binary floating-point
// rounding.
Decimal dec(const char *text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

// The lines of a settlement row set as "BM:XH:JSJE" texts.
QStringList lineTexts(const RowSet &lines)
{
    QStringList out;
    for (int r = 0; r < lines.rowCount(); ++r)
        out << lines.text(r, u"BM") + u':' + QString::number(lines.integer(r, u"XH")) + u':'
                + lines.decimal(r, u"JSJE").toFixed(2);
    return out;
}

// Goes through sourceRow(), so the IDs come out in the order the model shows them, which need not
// be the order of the row set underneath.
QStringList ids(const GridModel *model)
{
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->rowSet().text(model->sourceRow(r), u"ID");
    return out;
}

// Enters text through the model's edit path, as a grid editor would. The result is false when the
// model refuses the text or the cell.
bool typeAmount(GridModel *model, int row, const QString &text)
{
    return model->setData(model->index(row, model->columnOf(QStringLiteral("JSJE"))), text);
}

} // namespace

// Qt Test runs init() before and cleanup() after each test slot, so every test starts with its own
// folder, account set and login values and may change the tables freely.
class SharedDialogs2Test : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void allocationKeepsHeaderInStepAndCancelRestoresTheOpeningLines();
    void allocationOfAnAuditedDocumentChangesNothing();
    void sourcePickerListsUnreferencedOnlyAndLeavesTheMarkToTheSave();
    void sourcePickerPartnerBoxAndNumberSearch();
    void businessScopePickerComposesTheTickedNames();
    void settlementHistoryVoucherViewAndPictureWindow();

private:
    // These three build the inputs of the allocation dialog from the real tables, so the row sets
    // carry the column names and types that the dialog meets in use.
    RowSet methods();
    RowSet emptyLines();
    RowSet header(const QString &id, const char *due, const QString &method, bool audited);

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<KitAccountSet> m_set;
};

// The program folder is opened before the account set is built, and the connection is registered
// only once the set exists. The login values are part of the expected results: the working date of
// 2024-03-15 decides which documents the source picker lists, and method 02 is the fallback line
// in the allocation dialog.
void SharedDialogs2Test::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    OpenProgramFolder(m_folder->path());
    m_set = std::make_unique<KitAccountSet>();
    SetAccountConnection(&m_set->db());
    LoginContext &ctx = CurrentLogin();
    ctx.UserLoginName = QStringLiteral("admin");
    ctx.UserCode = QStringLiteral("000");
    ctx.WorkingDate = QDate(2024, 3, 15);
    ctx.DefaultJSFS = QStringLiteral("02");
    // The source picker test relies on this when it expects the ZJE column to be hidden.
    ctx.HideCost = true;
}

// Undoes init() in reverse. The registered pointer is cleared first, because it points into m_set
// and would dangle once the set is gone.
void SharedDialogs2Test::cleanup()
{
    SetAccountConnection(nullptr);
    m_set.reset();
    CloseProgramFolder();
    m_folder.reset();
}

RowSet SharedDialogs2Test::methods()
{
    Connection &db = m_set->db();
    db.execute(QStringLiteral("delete from BM_JSFS"));
    db.execute(QStringLiteral("insert into BM_JSFS (BM, MC, LX, KMBM) values ('01', '现金', 1, '1001'), "
                              "('02', '转账', 2, '1002'), ('03', '多帐户', 9, ''), ('04', '刷卡', 3, '1002')"));
    return db.select(QStringLiteral("select * from BM_JSFS order by BM"));
}

RowSet SharedDialogs2Test::emptyLines()
{
    // The condition is false for every row, so the query returns the columns of RKD_JS and no
    // data.
    return m_set->db().select(QStringLiteral("select * from RKD_JS where 1 = 0"));
}

// Makes a one-row header on which nothing is paid yet: the due amount stands in both YJS and WJS,
// and XJS and EJS are zero.
RowSet SharedDialogs2Test::header(const QString &id, const char *due, const QString &method, bool audited)
{
    RowSet h = m_set->db().select(QStringLiteral("select ID, YJS, XJS, EJS, WJS, JSFSBM, SH from RKD_ZB where 1 = 0"));
    // The values follow the column order of the select above, so a change to one needs the same
    // change to the other.
    h.appendRow({id, QVariant::fromValue(dec(due)), QVariant::fromValue(Decimal()), QVariant::fromValue(Decimal()),
                 QVariant::fromValue(dec(due)), method, audited ? QStringLiteral("T") : QStringLiteral("F")});
    return h;
}

// Three dialogs run on the same kind of data: one confirmed, one cancelled over confirmed lines,
// and one cancelled where no lines existed. The dialog edits the caller's lines and header while
// it is open, so the amounts are checked during the dialog as well as after it.
void SharedDialogs2Test::allocationKeepsHeaderInStepAndCancelRestoresTheOpeningLines()
{
    Said said;
    const RowSet ways = methods();
    RowSet lines = emptyLines();
    RowSet head = header(QStringLiteral("RK001"), "1000", QStringLiteral("03"), false);
    {
        TFormAssignJE1 dialog(nullptr, QStringLiteral("RKD"), ways, lines, head);
        // Watches the model for the rest of the block and reports a broken row, column or index
        // rule as a test failure at the change that causes it.
        QAbstractItemModelTester tester(dialog.model());
        // One line per method but the kind-9 one; the header's method is kind 9, so the default
        // method's line is current.
        QCOMPARE(lineTexts(lines), QStringList({"01:1:0.00", "02:2:0.00", "04:3:0.00"}));
        // Row 1 is method 02, the DefaultJSFS set in init().
        QCOMPARE(dialog.grid()->currentIndex().row(), 1);
        QVERIFY(typeAmount(dialog.model(), 0, QStringLiteral("600")));
        QVERIFY(dialog.typeAmount(1, QStringLiteral("1200")));
        // Overpayment is allowed while typing and shows as a negative rest: 1000 - (600 + 1200) =
        // -800.
        QCOMPARE(head.decimal(0, u"WJS"), dec("-800"));
        // A wrong text is refused with a message and changes nothing.
        QVERIFY(!dialog.typeAmount(1, QStringLiteral("12x")));
        // The refusal has to be visible in both places, the caller's row set and the dialog's
        // model, and the header must still hold the rest from the last accepted amount.
        QVERIFY(!said.texts.isEmpty());
        QCOMPARE(lines.decimal(1, u"JSJE"), dec("1200"));
        QCOMPARE(dialog.model()->rowSet().decimal(1, u"JSJE"), dec("1200"));
        QCOMPARE(head.decimal(0, u"WJS"), dec("-800"));
        // Replaces 1200 by 400, so the lines add up to 600 + 400 = 1000 and the rest becomes 0.
        QVERIFY(typeAmount(dialog.model(), 1, QStringLiteral("400")));
        QCOMPARE(head.decimal(0, u"XJS"), dec("1000"));
        QCOMPARE(head.decimal(0, u"EJS"), dec("1000"));
        QCOMPARE(head.decimal(0, u"WJS"), dec("0"));
        // The footer and the rest label are derived from the same lines, so they must have
        // followed the last edit without a further call.
        QCOMPARE(dialog.grid()->footer()->cellText(1), QStringLiteral("合计"));
        QCOMPARE(dialog.grid()->footer()->cellText(2), QStringLiteral("1000.00"));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lbWJS"))->text(), QStringLiteral("余款：0.00"));
        // The plus key confirms the dialog, the same as its OK path.
        QTest::keyClick(&dialog, Qt::Key_Plus);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    // Confirming drops the line of method 04, which was left at zero, so only methods with an
    // amount reach the document.
    QCOMPARE(lineTexts(lines), QStringList({"01:1:600.00", "02:2:400.00"}));
    QCOMPARE(head.decimal(0, u"WJS"), dec("0"));

    // Reopened on the confirmed lines: resetting and typing, then Esc, leaves them as they were.
    {
        TFormAssignJE1 dialog(nullptr, QStringLiteral("RKD"), ways, lines, head);
        // F2 resets the allocation: the line dropped at the last confirm is back, which makes
        // three rows again, and the header counts nothing as paid.
        QTest::keyClick(&dialog, Qt::Key_F2);
        QCOMPARE(dialog.model()->rowCount(), 3);
        QCOMPARE(head.decimal(0, u"XJS"), dec("0"));
        QVERIFY(typeAmount(dialog.model(), 2, QStringLiteral("250")));
        // Only the 250 on method 04 counts after the reset: 1000 - 250 = 750.
        QCOMPARE(head.decimal(0, u"WJS"), dec("750"));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    // Esc has to undo the reset as well as the typing, in the lines and in the header amounts
    // derived from them.
    QCOMPARE(lineTexts(lines), QStringList({"01:1:600.00", "02:2:400.00"}));
    QCOMPARE(head.decimal(0, u"XJS"), dec("1000"));
    QCOMPARE(head.decimal(0, u"EJS"), dec("1000"));
    QCOMPARE(head.decimal(0, u"WJS"), dec("0"));

    // A document without lines cancelled after typing: nothing counts as paid.
    RowSet none = emptyLines();
    RowSet fresh = header(QStringLiteral("RK002"), "500", QStringLiteral("01"), false);
    {
        TFormAssignJE1 dialog(nullptr, QStringLiteral("RKD"), ways, none, fresh);
        // The header's method is 01 this time, an ordinary kind, so its own line is current and
        // not that of the default method.
        QCOMPARE(dialog.grid()->currentIndex().row(), 0);
        QVERIFY(typeAmount(dialog.model(), 0, QStringLiteral("500")));
        dialog.reject();
    }
    // The lines made on opening must go again, and the 500 typed for them must leave the header,
    // or the document would look paid without any line to show for it.
    QVERIFY(none.isEmpty());
    QCOMPARE(fresh.decimal(0, u"XJS"), dec("0"));
    QCOMPARE(fresh.decimal(0, u"WJS"), dec("500"));
}

// The header is audited and already holds one line of 300, so the 800 due splits into 300 paid and
// 500 open. Neither typing, the reset key nor Esc may alter those figures.
void SharedDialogs2Test::allocationOfAnAuditedDocumentChangesNothing()
{
    Said said;
    const RowSet ways = methods();
    RowSet lines = emptyLines();
    const int l = lines.appendRow();
    lines.setValue(l, u"ID", QStringLiteral("RK003"));
    lines.setValue(l, u"XH", 1);
    lines.setValue(l, u"BM", QStringLiteral("01"));
    lines.setValue(l, u"MC", QStringLiteral("现金"));
    lines.setValue(l, u"JSJE", QVariant::fromValue(dec("300")));
    RowSet head = header(QStringLiteral("RK003"), "800", QStringLiteral("01"), true);
    // header() starts with nothing paid, so the amounts are set by hand to agree with the line
    // above.
    head.setValue(0, u"XJS", QVariant::fromValue(dec("300")));
    head.setValue(0, u"WJS", QVariant::fromValue(dec("500")));
    {
        TFormAssignJE1 dialog(nullptr, QStringLiteral("RKD"), ways, lines, head);
        QVERIFY(dialog.isReadOnly());
        // The dialog is not shown here, so isVisible() would be false for any child; isHidden()
        // tells whether the button itself was hidden.
        QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("btReset"))->isHidden());
        // One existing line stays one line: an audited document gets no zero lines for the
        // remaining methods.
        QCOMPARE(dialog.model()->rowCount(), 1);
        QVERIFY(!typeAmount(dialog.model(), 0, QStringLiteral("800")));
        QTest::keyClick(&dialog, Qt::Key_F2);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    }
    QCOMPARE(lineTexts(lines), QStringList({"01:1:300.00"}));
    QCOMPARE(head.decimal(0, u"XJS"), dec("300"));
    QCOMPARE(head.decimal(0, u"WJS"), dec("500"));
}

void SharedDialogs2Test::sourcePickerListsUnreferencedOnlyAndLeavesTheMarkToTheSave()
{
    Connection &db = m_set->db();
    // Each row fails or passes for one reason: RK2 is already used, RK3 is unaudited, RK5 is a day
    // too early, and RK4 has no value in YY, which must count as unused.
    db.execute(QStringLiteral(
        "insert into RKD_ZB (ID, RQ, BMBM, DWBM, SH, YY, ZJE) values "
        "('RK1', '2024-03-15 09:00:00', '01', 'G1', 'T', 'F', 10), ('RK2', '2024-03-15 10:00:00', '01', 'G1', 'T', 'T', 20), "
        "('RK3', '2024-03-15 11:00:00', '01', 'G1', 'F', 'F', 30), ('RK4', '2024-03-15 12:00:00', '01', 'G2', 'T', null, 40), "
        "('RK5', '2024-03-14 12:00:00', '01', 'G1', 'T', 'F', 50)"));
    {
        GridModel candidates;
        TFormCX_CKDJ dialog(nullptr, db, 0, &candidates, QStringLiteral("采购入库单"), QStringLiteral("RKD_ZB"), {}, {});
        QCOMPARE(dialog.windowTitle(), QStringLiteral("参考单据 - 采购入库单"));
        QCOMPARE(ids(&candidates), QStringList({"RK1", "RK2", "RK4"}));   // audited, of the working date
        QVERIFY(!dialog.grid()->isColumnVisible(candidates.columnOf(QStringLiteral("ZJE"))));
        dialog.findChild<QCheckBox *>(QStringLiteral("cbUnreferenced"))->setChecked(true);
        // Ticking the box in code does not by itself refresh the list here; the list is asked for
        // again before it is compared.
        dialog.listDocuments();
        QCOMPARE(ids(&candidates), QStringList({"RK1", "RK4"}));
        // Row 1 of the filtered list is RK4.
        dialog.grid()->setCurrentIndex(candidates.index(1, 0));
        dialog.choose();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.chosenId(), QStringLiteral("RK4"));
        QVERIFY(dialog.marksSourceUsed());
    }
    // Picking marks nothing; the caller's save does.
    QVERIFY(db.scalar(QStringLiteral("select YY from RKD_ZB where ID = 'RK4'")).toString() != u"T");
    {
        Transaction tx(db);
        // Marks the source inside a transaction, as a save would, so the mark would be rolled back
        // together with the rest if the save failed.
        MarkSourceUsed(db, QStringLiteral("RKD_ZB"), QStringLiteral("RK4"));
        tx.commit();
    }
    {
        GridModel candidates;
        TFormCX_CKDJ dialog(nullptr, db, 4, &candidates, QStringLiteral("采购入库单"), QStringLiteral("RKD_ZB"), {}, {});
        // Mode 4 opens with the box ticked without a click, and RK4 has now left the list because
        // it was marked above.
        QVERIFY(dialog.findChild<QCheckBox *>(QStringLiteral("cbUnreferenced"))->isChecked());
        QCOMPARE(ids(&candidates), QStringList({"RK1"}));
        dialog.choose();   // the first row is current
        QCOMPARE(dialog.chosenId(), QStringLiteral("RK1"));
    }
    {
        // Without the box ticked the caller is not asked to mark the source.
        GridModel candidates;
        TFormCX_CKDJ dialog(nullptr, db, 0, &candidates, QStringLiteral("采购入库单"), QStringLiteral("RKD_ZB"), {}, {});
        dialog.choose();
        QCOMPARE(dialog.chosenId(), QStringLiteral("RK1"));
        QVERIFY(!dialog.marksSourceUsed());
    }
}

// Covers three openings: without a partner, with partner G1 and the stored limit on, and for a
// transfer document.
void SharedDialogs2Test::sourcePickerPartnerBoxAndNumberSearch()
{
    Connection &db = m_set->db();
    db.execute(QStringLiteral(
        "insert into RKD_ZB (ID, RQ, BMBM, DWBM, SH, YY) values "
        "('RK1', '2024-03-15 09:00:00', '01', 'G1', 'T', 'F'), ('RK2', '2024-03-15 10:00:00', '01', 'G2', 'T', 'F'), "
        "('RK3', '2023-01-02 11:00:00', '01', 'G1', 'F', 'F'), ('RX9', '2024-03-15 11:00:00', '01', 'G1', 'T', 'F')"));
    {
        // No partner: the box stays hidden and its setting is not written.
        GridModel candidates;
        TFormCX_CKDJ dialog(nullptr, db, 1, &candidates, QStringLiteral("采购入库单"), QStringLiteral("RKD_ZB"), {}, {});
        QVERIFY(dialog.findChild<QCheckBox *>(QStringLiteral("cbLimitWLDW"))->isHidden());
        QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("pnTop"))->isHidden());
        QVERIFY(!dialog.findChild<QWidget *>(QStringLiteral("pnQuery"))->isHidden());
        dialog.reject();
    }
    QVERIFY(DefaultIni().readString(QStringLiteral("Public"), QStringLiteral("LIMIT_WLDW")).isEmpty());
    // Stored before the next dialog is built, since that dialog takes the state of its box from
    // this setting.
    DefaultIni().writeBool(QStringLiteral("Public"), QStringLiteral("LIMIT_WLDW"), true);
    {
        GridModel candidates;
        TFormCX_CKDJ dialog(nullptr, db, 0, &candidates, QStringLiteral("采购入库单"), QStringLiteral("RKD_ZB"),
                            QStringLiteral("G1"), QStringLiteral("01"));
        auto *limit = dialog.findChild<QCheckBox *>(QStringLiteral("cbLimitWLDW"));
        QVERIFY(!limit->isHidden());
        QVERIFY(limit->isChecked());
        // RK2 belongs to G2 and RK3 is unaudited and from 2023, so two rows are left.
        QCOMPARE(ids(&candidates), QStringList({"RK1", "RX9"}));
        // A typed number lists by number alone: any date, any audit state, any partner.
        auto *number = dialog.findChild<QLineEdit *>(QStringLiteral("edID"));
        number->setText(QStringLiteral("RK"));
        dialog.listByNumber();
        // RX9 does not match the typed text. RK3 comes first because the expected order follows
        // the date in RQ, and its date is the oldest.
        QCOMPARE(ids(&candidates), QStringList({"RK3", "RK1", "RK2"}));
        limit->setChecked(false);
        dialog.listDocuments();
        // Listing by the ordinary conditions clears the number, so the box never shows a search
        // that the list no longer reflects.
        QVERIFY(number->text().isEmpty());
        QCOMPARE(ids(&candidates), QStringList({"RK1", "RK2", "RX9"}));
        dialog.reject();
    }
    // The fallback is true, so this passes only if closing the dialog really wrote false.
    QVERIFY(!DefaultIni().readBool(QStringLiteral("Public"), QStringLiteral("LIMIT_WLDW"), true));
    {
        // A transfer source is labelled by the sending department; mode 2 hides the second row.
        GridModel candidates;
        TFormCX_CKDJ dialog(nullptr, db, 2, &candidates, QStringLiteral("调拨单"), QStringLiteral("DBD_ZB"),
                            QStringLiteral("G1"), {});
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lbDept"))->text(), QStringLiteral("调出部门："));
        QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("pnQuery"))->isHidden());
        QVERIFY(dialog.findChild<QCheckBox *>(QStringLiteral("cbLimitWLDW"))->isHidden());
        dialog.choose();   // no rows: nothing happens
        // A new QDialog already reports Rejected, so the empty chosenId() below is what shows that
        // no document was taken.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(dialog.chosenId().isEmpty());
    }
}

void SharedDialogs2Test::businessScopePickerComposesTheTickedNames()
{
    Connection &db = m_set->db();
    db.execute(QStringLiteral("delete from BM_JYFW"));
    // Inserted out of code order on purpose: the dialog lists by BM, so row 0 is 01 and row 3 is
    // 04 in the index calls below.
    db.execute(QStringLiteral("insert into BM_JYFW (BM, MC) values ('04', '体外诊断试剂'), ('01', '医疗器械'), "
                              "('02', '一类医疗器械'), ('03', '二类医疗器械')"));
    {
        // "医疗器械" is part of a named scope and is ticked too.
        TFormChoiceJyfw dialog(nullptr, db, QStringLiteral("体外诊断试剂、一类医疗器械"));
        QAbstractItemModelTester tester(dialog.model());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("<<经营范围>>选择"));
        GridModel *m = dialog.model();
        const int xz = m->columnOf(QStringLiteral("XZ"));
        QCOMPARE(m->rowCount(), 4);
        // The list is fixed to the scopes of the table, so the model must refuse an added row.
        QVERIFY(!m->insertRows(4, 1));
        QVERIFY(m->setData(m->index(3, xz), Qt::Checked, Qt::CheckStateRole));     // 04 stays ticked
        QVERIFY(m->setData(m->index(2, xz), Qt::Checked, Qt::CheckStateRole));     // 03 added
        QVERIFY(m->setData(m->index(0, xz), Qt::Unchecked, Qt::CheckStateRole));   // 01 dropped
        dialog.findChild<QPushButton *>(QStringLiteral("btOK"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The names are joined in code order 02, 03, 04, not in the order of the opening text,
        // which named 04 first.
        QCOMPARE(dialog.scopeText(), QStringLiteral("一类医疗器械、二类医疗器械、体外诊断试剂"));
    }
    {
        TFormChoiceJyfw dialog(nullptr, db, QString());
        dialog.show();
        dialog.confirm();   // nothing ticked: stays open
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.scopeText().isEmpty());
        dialog.findChild<QPushButton *>(QStringLiteral("btExit"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    // The ticks live in the dialog's model only; even after an accepted choice the table must hold
    // none.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from BM_JYFW where XZ = 'T'")).toInt(), 0);
}

// Three read-only windows share one test: payments made against a document, the voucher view
// without a document, and a picture read from a stream.
void SharedDialogs2Test::settlementHistoryVoucherViewAndPictureWindow()
{
    Connection &db = m_set->db();
    db.execute(QStringLiteral("insert into FKD_ZB (ID, RQ, SH, JBRMC, BZ) values ('FK1', '2024-03-20 00:00:00', 'T', '张三', '尾款'), "
                              "('FK2', '2024-03-21 00:00:00', 'F', '李四', '')"));
    // Both payments refer to RK1, but only FK1 is audited, so its 30 counts and the 20 of FK2 does
    // not.
    db.execute(QStringLiteral("insert into FKD_MX (ID, XH, DJLX, DJID, XJS) values ('FK1', 1, 'RKD', 'RK1', 30), "
                              "('FK2', 1, 'RKD', 'RK1', 20)"));
    RowSet head = db.select(QStringLiteral("select ID, RQ, XJS from RKD_ZB where 1 = 0"));
    head.appendRow({QStringLiteral("RK1"), QDateTime(QDate(2024, 3, 15), QTime(9, 0)), QVariant::fromValue(dec("50"))});
    {
        TFormCX_JSLC history(nullptr, db, head, QStringLiteral("RKD"));
        const GridModel *m = history.model();
        QCOMPARE(m->rowCount(), 3);   // the unaudited payment is left out
        QStringList seen;
        for (int r = 0; r < m->rowCount(); ++r)
            seen << m->displayText(r, m->columnOf(QStringLiteral("LX"))) + u'=' + m->displayText(r, m->columnOf(QStringLiteral("JE")));
        // The header's own 50 comes first, then the audited payment, then their sum: 50 + 30 = 80.
        QCOMPARE(seen, QStringList({"现结算=50.00", "付款单=30.00", "合  计=80.00"}));
        // SORT is needed to keep the rows in order but is not meant for the user.
        QVERIFY(!history.grid()->isColumnVisible(m->columnOf(QStringLiteral("SORT"))));
    }
    {
        // An empty document number must give an empty window and no error.
        TFormCX_JZPZ vouchers(nullptr, db, QString());
        QCOMPARE(vouchers.voucherCombo()->count(), 0);
        QCOMPARE(vouchers.model()->rowCount(), 0);
    }
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray jpeg;
    {
        QBuffer out(&jpeg);
        out.open(QIODevice::WriteOnly);
        QVERIFY(image.save(&out, "JPG"));
    }
    // A small size is stored first, so that the 512 by 445 expected below cannot come from a
    // missing setting.
    DefaultIni().writeInteger(QStringLiteral("FormShowPic"), QStringLiteral("width"), 300);
    DefaultIni().writeInteger(QStringLiteral("FormShowPic"), QStringLiteral("height"), 200);
    QBuffer stream(&jpeg);
    stream.open(QIODevice::ReadOnly);
    stream.seek(jpeg.size());   // read from the start whatever the position
    {
        TFormShowPic picture(nullptr, stream);
        QCOMPARE(picture.size(), QSize(512, 445));
        // The picture keeps its own pixel size whatever the size of the window.
        QCOMPARE(picture.picture().size(), QSize(40, 30));
        picture.resize(640, 480);
        // Closing with Esc stores the current size, which is what the last two checks read back.
        QTest::keyClick(&picture, Qt::Key_Escape);
    }
    QCOMPARE(DefaultIni().readInteger(QStringLiteral("FormShowPic"), QStringLiteral("width")), 640);
    QCOMPARE(DefaultIni().readInteger(QStringLiteral("FormShowPic"), QStringLiteral("height")), 480);
}

// Supplies main() with an application object. The moc include has to follow, because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_MAIN(SharedDialogs2Test)
#include "SharedDialogs2Test.moc"
