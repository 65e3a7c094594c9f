// The approval windows offscreen, driven by object names: the supplier approval from loading
// through the ordered sign-off with a scripted signature dialog, approval and its cancel; the
// certificate pictures with a JPEG and a non-JPEG file; the list's radios and filter; the
// expiry warning's days box.
#include "../purchase/ChainWindowFixture.h"

#include "base/IniFile.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "base/Secrets.h"
#include "gsp/Approvals.h"
#include "ui/gsp/GSP_ApprovalForm.h"
#include "ui/gsp/GSP_ApprovalListForm.h"
#include "ui/gsp/GSP_CertificatesPicForm.h"
#include "ui/gsp/GSP_ZJGQTXForm.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/SignForm.h"
#include "ui/pictures/Capture.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

using namespace meddesk;
using namespace meddesk::test;

// Drives the approval form, the certificate picture dialog, the approval list and the expiry
// warning with clicks and keys, then checks the widgets against the database rows behind them. The
// fixture opens the database before a test and closes it after, and the tests insert the records
// they need on top of it. Messages are collected by Said, questions get their answers from
// ScriptedPrompts, and WhenModal runs a callback inside a modal dialog. Such answers and callbacks
// must be in place before the click that needs them, because that click does not return until the
// dialog has ended.
class ApprovalWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void theSupplierApprovalFromLoadingThroughSignOffAndApproval();
    void theProductWindowKeepsItsStorageConditionOpenWhenApproved();
    void certificatePicturesStayPendingAndRefuseANonJpeg();
    void theListsRadiosAndFilter();
    void theWarningKeepsItsDaysAsTyped();

private:
    Connection &db() { return m_fx.db(); }
    // A missing button ends the whole run through qFatal instead of returning null, so callers use
    // the result without a check.
    template <class W> static QPushButton *button(W &w, const char *name)
    {
        auto *b = w.template findChild<QPushButton *>(QString::fromLatin1(name));
        if (!b)
            qFatal("no button %s", name);
        return b;
    }
    // A disabled button is recorded as a failure and not clicked. QVERIFY2 returns from this
    // helper alone, so the calling test goes on to its next line.
    template <class W> static void click(W &w, const char *name)
    {
        QPushButton *b = button(w, name);
        QVERIFY2(b->isEnabled(), name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Signs through the signature dialog as the employee named `name` with password `pw`.
    static void signAs(TFormGSP_Approval &w, const char *buttonName, const QString &name, const QString &pw)
    {
        // Proves that the signature dialog really appeared; without it, a button that opened
        // nothing would pass unnoticed. It lives on this stack frame, which is enough because the
        // click below returns after the dialog has closed.
        bool seen = false;
        WhenModal<TFormSign>(
            [name, pw](TFormSign *sign) {
                // If confirm() leaves the dialog open, for instance after a refused password, this
                // closes it as rejected. Otherwise the modal loop would keep running and the click
                // below would never return.
                auto closeAnyway = qScopeGuard([sign] {
                    if (sign->isVisible())
                        sign->done(0);
                });
                auto *names = sign->findChild<QComboBox *>(QStringLiteral("cbCZY"));
                // The signer is picked by displayed name. A name that is not listed gives index
                // -1, which clears the selection.
                names->setCurrentIndex(names->findText(name));
                sign->findChild<QLineEdit *>(QStringLiteral("edPassword"))->setText(pw);
                sign->confirm();
            },
            &seen);
        click(w, buttonName);
        QVERIFY(seen);
    }
    // One fixture object serves all the tests; init() and cleanup() open and close it around each
    // of them.
    ChainWindowFixture m_fx;
    // Holds the picture files; the folder is removed when the test object is destroyed.
    QTemporaryDir m_files;
};

void ApprovalWindowsTest::init()
{
    // Has to come first, since every statement below goes through the fixture's connection.
    m_fx.open();
    // The initials in JP differ in their first letter, so "JGH" finds S1 alone and "ygh" in the
    // list's filter finds S2 alone.
    db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, DZ, JYFW, DWLX, JP, LB, QY_FLAG) values "
                                "('S1', '甲供货商', '北路1号', '器械', 1, 'JGHS', '01', 'T'), "
                                "('S2', '乙供货商', '南路2号', '器械', 1, 'YGHS', '02', 'T')"));
    // Passwords are stored hashed while signAs types them in plain. This employee holds two posts,
    // separated by a comma, and signs slots 1 and 2; employee 201 below signs slots 3 and 4.
    db().execute(QStringLiteral("update BM_YG set GW = '采购岗,质管岗', MM = ? where BM = '000'"),
                 {HashPassword(QStringLiteral("admin-pw"))});
    db().execute(QStringLiteral("insert into BM_YG(BM, MC, BMBM, QY_FLAG, GW, MM) values ('201', '张三', '01', 'T', '负责人', ?)"),
                 {HashPassword(QStringLiteral("zs-pw"))});
}

void ApprovalWindowsTest::cleanup()
{
    m_fx.close();
}

void ApprovalWindowsTest::theSupplierApprovalFromLoadingThroughSignOffAndApproval()
{
    Said said;
    ScriptedPrompts prompts;
    TFormGSP_Approval w(SupplierApproval(), nullptr);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The object name follows the definition passed in: the same form class is named
    // TFormGSP_FirstMedicine when it is built for products.
    QCOMPARE(w.objectName(), QStringLiteral("TFormGSP_FirstEnterPrise"));
    auto *code = w.findChild<QLineEdit *>(QStringLiteral("Edit_BM"));
    // A typed text matching nothing warns; a typed initial loads the one partner it finds.
    ChainWindowFixture::type(code, QStringLiteral("NONE"));
    // value(0) yields an empty text when no message came, so a missing warning fails the
    // comparison instead of reading past the end of the list.
    QCOMPARE(said.texts.value(0), QStringLiteral("无符合条件的往来单位！"));
    ChainWindowFixture::type(code, QStringLiteral("JGH"));
    QCOMPARE(code->text(), QStringLiteral("S1"));
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("stMessage"))->text(), QStringLiteral("未审核"));
    QCOMPARE(w.findChild<QComboBox *>(QStringLiteral("ComboBox_QYLX"))->count(), 4);
    // The second opinion is filled in with a standard sentence although nobody has typed it.
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("DBEdit_YJ2"))->text(),
             QStringLiteral("经审核符合规定，可以列为合格供货单位。"));
    // A supplier without a stored approval counts as unsaved as soon as it is loaded.
    QVERIFY(w.isModified());

    // Slot 3 before slot 2 is refused; slot 1 signed by the user himself, withdrawn and signed again.
    said.texts.clear();
    // A plain click instead of signAs, because the refusal arrives as a message and no signature
    // dialog is expected.
    click(w, "btQZ3");
    QCOMPARE(said.texts.value(0), QStringLiteral("[质管员]还没有签字！"));
    signAs(w, "btQZ1", QStringLiteral("管理员"), QStringLiteral("admin-pw"));
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("DBEdit_SH1"))->text(), QStringLiteral("管理员"));
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("DBEdit_RQ1"))->text(), QStringLiteral("2026-03-05"));
    // Clicking a slot the user has signed himself offers to withdraw the signature. The Yes is
    // queued first, as the question is asked during the click, and it empties the name box.
    prompts.answerNext(IdYes);
    click(w, "btQZ1");
    QCOMPARE(prompts.asked.value(0).text, QStringLiteral("您已签过字了。您打算取消签字吗?"));
    QVERIFY(w.findChild<QLineEdit *>(QStringLiteral("DBEdit_SH1"))->text().isEmpty());
    signAs(w, "btQZ1", QStringLiteral("管理员"), QStringLiteral("admin-pw"));
    signAs(w, "btQZ2", QStringLiteral("管理员"), QStringLiteral("admin-pw"));
    signAs(w, "btQZ3", QStringLiteral("张三"), QStringLiteral("zs-pw"));
    // Another person's slot is locked for the user.
    QVERIFY(!button(w, "btQZ3")->isEnabled());
    QVERIFY(w.findChild<QLineEdit *>(QStringLiteral("DBEdit_YJ3"))->isReadOnly());
    signAs(w, "btQZ4", QStringLiteral("张三"), QStringLiteral("zs-pw"));
    QVERIFY(!db().exists(QStringLiteral("select 1 from GSP_FirstEnterprise"))); // pending until saved

    // Approval stops at the first missing box and focuses it.
    said.texts.clear();
    click(w, "btOK");
    QCOMPARE(said.texts.value(0), QStringLiteral("请先填写[法人代表]！"));
    QCOMPARE(w.focusWidget(), w.findChild<QLineEdit *>(QStringLiteral("DBEdit_ZD2")));
    // Walks the same table of checks that the supplier definition carries, so an added check is
    // filled here without changing the test. Checks on the master data and those made by choosing
    // are skipped.
    for (const ApprovalCheck &c : SupplierApproval().checks) {
        if (c.onMaster || c.kind == ApprovalCheckKind::Chosen)
            continue;
        // The date is typed without leading zeros on purpose: "2027-1-1" must reach the database
        // as 2027-01-01, which is checked below for XQ1. Other checks get a short non-empty text.
        const QString value = c.kind == ApprovalCheckKind::Expiry ? QStringLiteral("2027-1-1") : QStringLiteral("有");
        // The box is found by its column, first as a line edit and then as a memo; for XQ1 that is
        // DBEdit_XQ1. A column with neither is passed over.
        if (auto *e = w.findChild<QLineEdit *>(QStringLiteral("DBEdit_") + c.column))
            ChainWindowFixture::type(e, value);
        else if (auto *m = w.findChild<QPlainTextEdit *>(QStringLiteral("DBMemo_") + c.column))
            m->setPlainText(value);
    }
    // Typed after the loop so that this word, not a date, is what the approval sees. It shows that
    // 长期 is accepted in place of a day.
    ChainWindowFixture::type(w.findChild<QLineEdit *>(QStringLiteral("DBEdit_XQ4")), QStringLiteral("长期"));
    // A value of its own, so that it can be recognised below after approval has copied it into the
    // supplier's XKZH.
    ChainWindowFixture::type(w.findChild<QLineEdit *>(QStringLiteral("DBEdit_ZH1")), QStringLiteral("许可1"));
    said.texts.clear();
    click(w, "btOK");
    QCOMPARE(said.texts.value(0), QStringLiteral("审核成功！"));
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("stMessage"))->text(), QStringLiteral("已审核"));
    // SHR holds the approver's name; it is what marks the record as approved.
    QCOMPARE(db().scalar(QStringLiteral("select SHR from GSP_FirstEnterprise where DWBM = 'S1'")).toString(),
             QStringLiteral("管理员"));
    QCOMPARE(db().scalar(QStringLiteral("select XQ1 from GSP_FirstEnterprise")).toString(), QStringLiteral("2027-01-01"));
    // Approval reaches beyond its own table and updates the supplier's master row as well.
    QCOMPARE(db().scalar(QStringLiteral("select XKZH from BM_WLDW where BM = 'S1'")).toString(), QStringLiteral("许可1"));
    // Once approved, the record is closed to editing, deleting, approving again and signing, and
    // nothing is left unsaved.
    QVERIFY(!w.findChild<QLineEdit *>(QStringLiteral("DBEdit_ZD2"))->isEnabled());
    QVERIFY(!button(w, "btDelete")->isEnabled());
    QVERIFY(!button(w, "btOK")->isEnabled());
    QVERIFY(!button(w, "btQZ1")->isEnabled());
    QVERIFY(!w.isModified());

    // The messages were not cleared since the approval, so its success text still comes first and
    // the new one is read with last().
    click(w, "btNotOK");
    QCOMPARE(said.texts.last(), QStringLiteral("取消审核成功！"));
    QVERIFY(w.findChild<QLineEdit *>(QStringLiteral("DBEdit_ZD2"))->isEnabled());
    // Cancelling empties the approver but keeps the signatures, so the four slots need not be
    // signed again.
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("DBEdit_SH4"))->text(), QStringLiteral("张三"));
    QVERIFY(db().scalar(QStringLiteral("select SHR from GSP_FirstEnterprise")).toString().isEmpty());

    // Leaving with unsaved edits asks; No keeps the window.
    ChainWindowFixture::type(w.findChild<QLineEdit *>(QStringLiteral("DBEdit_ZD1")), QStringLiteral("100000"));
    // The earlier question about withdrawing the signature is still in the list, hence last() for
    // the text below.
    prompts.answerNext(IdNo);
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(w.isVisible());
    QCOMPARE(prompts.asked.last().text, QStringLiteral("数据没有保存，您确信要退出吗"));
}

void ApprovalWindowsTest::theProductWindowKeepsItsStorageConditionOpenWhenApproved()
{
    Said said;
    {
        // Several devices match the typed initials: cancelling the choice loads nothing.
        TFormGSP_Approval w(ProductApproval(), nullptr);
        w.show();
        bool seen = false;
        // Waiting for the base class is enough here: any dialog that comes up is cancelled,
        // whatever its own type.
        WhenModal<QDialog>([](QDialog *d) { d->reject(); }, &seen);
        ChainWindowFixture::type(w.findChild<QLineEdit *>(QStringLiteral("Edit_BM")), QStringLiteral("QX"));
        QVERIFY(seen);
        // After the cancel no product is loaded, and with nothing to store the save button stays
        // disabled.
        QVERIFY(w.record().master.isEmpty());
        QVERIFY(!button(w, "btSave")->isEnabled());
    }
    // The approved row must exist before the next window is built, because passing the code to the
    // constructor loads the record at once.
    db().execute(QStringLiteral("insert into GSP_FirstMedicine(SPBM, SHR) values ('A001', '管理员')"));
    TFormGSP_Approval w(ProductApproval(), nullptr, QStringLiteral("A001"));
    w.show();
    QCOMPARE(w.objectName(), QStringLiteral("TFormGSP_FirstMedicine"));
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("stMessage"))->text(), QStringLiteral("已审核"));
    // Both the approval's own box and the product's name are locked, while the storage condition
    // below stays open.
    QVERIFY(!w.findChild<QLineEdit *>(QStringLiteral("DBEdit_ZD1"))->isEnabled());
    QVERIFY(!w.findChild<QLineEdit *>(QStringLiteral("DBEdit_MC"))->isEnabled());
    auto *storage = w.findChild<QComboBox *>(QStringLiteral("DBComboBox_CCTJ"));
    QVERIFY(storage->isEnabled());
    QCOMPARE(storage->currentText(), QStringLiteral("阴凉"));
    storage->setCurrentIndex(storage->findText(QStringLiteral("冷藏")));
    click(w, "btSave");
    QCOMPARE(said.texts.last(), QStringLiteral("保存成功！"));
    // The storage condition belongs to the product's row in BM_SP, not to the approval's table.
    QCOMPARE(db().scalar(QStringLiteral("select CCTJ from BM_SP where BM = 'A001'")).toString(), QStringLiteral("冷藏"));
    // Saving on an approved record must leave the approval in place.
    QCOMPARE(db().scalar(QStringLiteral("select SHR from GSP_FirstMedicine")).toString(), QStringLiteral("管理员"));
}

void ApprovalWindowsTest::certificatePicturesStayPendingAndRefuseANonJpeg()
{
    Said said;
    const QString jpeg = m_files.filePath(QStringLiteral("a.jpg"));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(jpeg, "JPG"));
    const QString png = m_files.filePath(QStringLiteral("b.JPG")); // a PNG behind a JPEG name
    QVERIFY(image.save(png, "PNG"));
    // Holds the path the replaced file chooser will return. The lambda takes it by reference, so
    // each assignment decides what the following click picks.
    QString next;
    const PictureOpenChooser previous = setPictureOpenChooser([&next](QWidget *) { return next; });
    // The chooser is shared beyond this test, so the former one is put back even when a failed
    // check returns early.
    auto restore = qScopeGuard([previous] { setPictureOpenChooser(previous); });

    // S1 has no stored approval yet, so this record exists in memory until SaveApproval writes it.
    ApprovalRecord record = LoadApproval(db(), SupplierApproval(), QStringLiteral("S1"));
    {
        // The dialog works directly on the row set handed to it, which is why its changes can be
        // read from record.approval. The key "8" and the slot number form the column: slot 1 is
        // PIC81, slot 2 is PIC82.
        TFormGSP_CertificatesPic d(nullptr, QStringLiteral("8"), record.approval);
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("[备案凭证]图片"));
        QVERIFY(!button(d, "btBrowse1")->isEnabled());
        next = jpeg;
        click(d, "btChoice1");
        QVERIFY(button(d, "btBrowse1")->isEnabled());
        const QByteArray stored = record.approval.value(0, u"PIC81").toByteArray();
        // A JPEG starts with the bytes FF D8, so the column holds the picture file's own bytes.
        QVERIFY(stored.startsWith("\xFF\xD8"));
        next = png;
        click(d, "btChoice1");
        QVERIFY(said.texts.value(0).contains(QStringLiteral("JPEG")));
        QCOMPARE(record.approval.value(0, u"PIC81").toByteArray(), stored); // the slot keeps its picture
        next = jpeg;
        click(d, "btChoice2");
        QVERIFY(!record.approval.value(0, u"PIC82").isNull());
        click(d, "btDelete2");
        // Deleting sets the column to null.
        QVERIFY(record.approval.value(0, u"PIC82").isNull());
        QVERIFY(d.changed());
    }
    QVERIFY(!db().exists(QStringLiteral("select 1 from GSP_FirstEnterprise"))); // nothing written by the dialog
    // The pictures reach the table together with the rest of the record, through the ordinary
    // save.
    QVERIFY(SaveApproval(db(), SupplierApproval(), CurrentLogin(), record, ApprovalMode::Save).written);
    QVERIFY(!db().scalar(QStringLiteral("select PIC81 from GSP_FirstEnterprise")).toByteArray().isEmpty());
    // An approved record shows its pictures only.
    record.approval.setValue(0, u"SHR", QStringLiteral("管理员"));
    // The approver was set in memory alone, so the dialog must judge approval from the row set it
    // receives.
    TFormGSP_CertificatesPic d(nullptr, QStringLiteral("8"), record.approval);
    QVERIFY(button(d, "btBrowse1")->isEnabled());
    QVERIFY(!button(d, "btDelete1")->isEnabled());
    QVERIFY(!button(d, "btChoice1")->isEnabled());
    QVERIFY(!button(d, "btCapture1")->isEnabled());
}

void ApprovalWindowsTest::theListsRadiosAndFilter()
{
    // S1 is signed and approved, S2 is neither, which gives each radio button a different result.
    db().execute(QStringLiteral("insert into GSP_FirstEnterprise(DWBM, ZD16, SH1, SHR) values "
                                "('S1', '王业务', '管理员', '管理员'), ('S2', '李业务', '', '')"));
    // A start value that is no code tells an opener that was not called from one called with an
    // empty code.
    QString opened = QStringLiteral("none");
    // Stands in for the approval window, so the list's edit action can be checked by the code it
    // passes on. The opener is static, hence the guard that restores it.
    const auto previous = TFormGSP_ApprovalList::setOpener([&opened](QWidget *, const ApprovalDef &, const QString &code) {
        opened = code;
    });
    auto restore = qScopeGuard([previous] { TFormGSP_ApprovalList::setOpener(previous); });
    TFormGSP_ApprovalList w(SupplierApproval());
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Watches the model during all the reloads and filtering below and reports broken index or row
    // signals as test failures.
    QAbstractItemModelTester tester(w.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QTest::mouseClick(w.findChild<QRadioButton *>(QStringLiteral("rb0")), Qt::LeftButton);
    QCOMPARE(w.model()->rowCount(), 2);
    QCOMPARE(w.model()->headerData(6, Qt::Horizontal).toString().contains(QStringLiteral("质管员")), true);
    // rb2 keeps the unapproved S2 and rb1 the approved S1, while rb0 shows both.
    QTest::mouseClick(w.findChild<QRadioButton *>(QStringLiteral("rb2")), Qt::LeftButton);
    QCOMPARE(w.model()->rowCount(), 1);
    // With no current row the code is empty, so the first row is read instead.
    QCOMPARE(w.currentCode().isEmpty() ? w.model()->rowSet().text(0, u"DWBM") : w.currentCode(), QStringLiteral("S2"));
    QTest::mouseClick(w.findChild<QRadioButton *>(QStringLiteral("rb1")), Qt::LeftButton);
    QCOMPARE(w.model()->rowCount(), 1);
    QCOMPARE(w.model()->rowSet().text(0, u"SHMC"), QStringLiteral("已审核"));
    QTest::mouseClick(w.findChild<QRadioButton *>(QStringLiteral("rb0")), Qt::LeftButton);
    // F1 moves into the filter; typed text keeps the rows that hold it.
    w.grid()->setFocus();
    QTest::keyClick(w.grid(), Qt::Key_F1);
    auto *filter = w.findChild<QLineEdit *>(QStringLiteral("Edit_FilterContent"));
    QCOMPARE(QApplication::focusWidget(), filter);
    // Typed in lower case while the stored initials are YGHS: the filter ignores case.
    QTest::keyClicks(filter, QStringLiteral("ygh"));
    QCOMPARE(w.model()->rowCount(), 1);
    // 编辑 opens the row's record and comes back to it.
    w.grid()->setCurrentIndex(w.model()->index(0, 1));
    w.tbEditClick();
    QCOMPARE(opened, QStringLiteral("S2"));
    QCOMPARE(w.currentCode(), QStringLiteral("S2"));
    filter->clear();
    QCOMPARE(w.model()->rowCount(), 2);
}

void ApprovalWindowsTest::theWarningKeepsItsDaysAsTyped()
{
    // Seen from 5 March, the first certificate runs out in 5 days and the other ran out 4 days
    // ago.
    db().execute(QStringLiteral("insert into GSP_FirstEnterprise(DWBM, XQ1, XQ3) values ('S1', '2026-03-10', '2026-03-01')"));
    {
        TFormGSP_ZJGQTX w(TFormGSP_ZJGQTX::Kind::Enterprise);
        // Fixes the day the expiry is counted from, so the result does not depend on the machine's
        // clock.
        w.setToday(QDate(2026, 3, 5));
        w.show();
        auto *days = w.findChild<QLineEdit *>(QStringLiteral("Edit1"));
        QCOMPARE(days->text(), QStringLiteral("30"));
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("tbHZ")), Qt::LeftButton);
        // With 30 days the listing covers 10 March but not the certificate already expired on 1
        // March; that one appears under rb2.
        QCOMPARE(w.model()->rowCount(), 1);
        QCOMPARE(w.model()->rowSet().text(0, u"ZJLX"), QStringLiteral("医疗器械生产/经营许可证"));
        QTest::mouseClick(w.findChild<QRadioButton *>(QStringLiteral("rb2")), Qt::LeftButton);
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("tbHZ")), Qt::LeftButton);
        QCOMPARE(w.model()->rowSet().text(0, u"ZJXQ"), QStringLiteral("2026-03-01"));
        // The box is not checked as a number. The text must come back from the settings unchanged
        // once the window is closed and destroyed.
        days->setText(QStringLiteral("abc"));
        w.close();
    }
    QCOMPARE(DefaultIni().readString(QStringLiteral("Public"), QStringLiteral("Certificates_Alert_Days_QY")),
             QStringLiteral("abc"));
}

// Builds the application object and runs the private slots. The moc file is included after it
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(ApprovalWindowsTest)
#include "ApprovalWindowsTest.moc"
