// The supplier staff list's audit toggle and its dialog's supplier lookup, the request editor
// switching data types, the approval window agreeing a request, and the documents window opening
// a file through the injected opener; offscreen, by object names.
#include "../purchase/ChainWindowFixture.h"

#include "base/MessageRoutines.h"
#include "gsp/ChangeRequests.h"
#include "gsp/GspDocuments.h"
#include "gsp/Registers.h"
#include "ui/gsp/GSP_DocForm.h"
#include "ui/gsp/GSP_SJXGJL_AddForm.h"
#include "ui/gsp/GSP_SJXGJL_AuditForm.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/RegisterEntryDialog.h"
#include "ui/kit/RegisterListWindow.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>

using namespace meddesk;
using namespace meddesk::test;

// Drives the GSP windows by clicking their named buttons, then compares the messages shown, the
// list rows and the database columns. QtTest calls init() before and cleanup() after each slot, so
// a slot starts on a newly opened fixture. Inside a slot the order counts: an answer is queued
// before the click that asks for it, and the handler of a modal dialog is armed before the click
// that opens the dialog.
class SupplierRequestWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void theStaffListAuditsAndItsDialogFindsASupplierByPhone();
    void theRequestEditorSwitchesTypes();
    void theApprovalWindowAgreesARequest();
    void theDocumentsWindowOpensAFileThroughTheOpener();

private:
    Connection &db() { return m_fx.db(); }
    // When the button is missing, QVERIFY2 returns from this helper before b is dereferenced and
    // reports the object name. A disabled button fails here too: a mouse click on it does nothing,
    // and a later comparison would fail with a less telling text.
    static void click(QWidget &w, const char *name)
    {
        QAbstractButton *b = w.findChild<QAbstractButton *>(QString::fromLatin1(name));
        QVERIFY2(b, name);
        QVERIFY2(b->isEnabled(), name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    ChainWindowFixture m_fx;
};

void SupplierRequestWindowsTest::init()
{
    m_fx.open();
    // The lookups below search by the ends of these numbers: "1111" ends SJ and "8800" ends DH.
    // Neither piece occurs in the code 10001, so a hit has to come from these columns and not from
    // the code.
    db().execute(QStringLiteral("update BM_WLDW set JP = 'WDGHS', DH = '0571-8800', SJ = '13900001111' where BM = '10001'"));
}

void SupplierRequestWindowsTest::cleanup()
{
    m_fx.close();
}

void SupplierRequestWindowsTest::theStaffListAuditsAndItsDialogFindsASupplierByPhone()
{
    // Both are declared ahead of the window and so destroyed after it, which leaves them in place
    // for whatever the window says or asks until its end.
    Said said;
    ScriptedPrompts prompts;
    RegisterListWindow w(*FindRegisterDef(QStringLiteral("RYZZ")));
    w.show();
    QCOMPARE(w.objectName(), QStringLiteral("TFormGSP_RYZZ_List"));
    QVERIFY(!w.findChild<QWidget *>(QStringLiteral("DateTimePicker1")));
    QVERIFY(!w.findChild<QWidget *>(QStringLiteral("tbPrintFormat")));

    // Checked after the click, this flag catches a dialog that did not appear; the comparisons in
    // the handler would otherwise be skipped without a failure.
    bool seen = false;
    WhenModal<RegisterEntryDialog>(
        [&](RegisterEntryDialog *d) {
            // A failed check returns from the lambda halfway. The guard then closes the dialog,
            // because the tbAdd click does not come back while the modal dialog is open. After the
            // normal done(0) the dialog is hidden and the guard does nothing.
            auto closeAnyway = qScopeGuard([d] {
                if (d->isVisible())
                    d->done(0);
            });
            auto *supplier = d->findChild<QLineEdit *>(QStringLiteral("DBEdit_DW"));
            QVERIFY(supplier);
            supplier->setFocus();
            QTest::keyClicks(supplier, QStringLiteral("1111"));
            QTest::keyClick(supplier, Qt::Key_Return);
            QCOMPARE(d->findChild<QLineEdit *>(QStringLiteral("DBEdit_DWMC"))->text(), QStringLiteral("我的供货商"));
            // The typed digits are replaced by the code found, so the box ends with 10001 and not
            // with 1111.
            QCOMPARE(supplier->text(), QStringLiteral("10001"));
            auto *name = d->findChild<QLineEdit *>(QStringLiteral("DBEdit_XM"));
            ChainWindowFixture::type(name, QStringLiteral("张三"));
            click(*d, "btSave");
            QCOMPARE(said.texts.last(), QStringLiteral("保存成功！"));
            d->done(0);
        },
        &seen);
    click(w, "tbAdd");
    QVERIFY(seen);
    QCOMPARE(w.model()->rowCount(), 1);

    auto *audit = w.findChild<QPushButton *>(QStringLiteral("btAudit"));
    QCOMPARE(audit->text(), QStringLiteral("审核[S]"));
    click(w, "btAudit");
    QCOMPARE(said.texts.last(), QStringLiteral("审核成功！"));
    QCOMPARE(audit->text(), QStringLiteral("取消审核[Q]"));
    // SHR carries the audit: the user's display name while audited, null again after the cancel
    // below. The button's caption has to change along with it.
    QCOMPARE(db().scalar(QStringLiteral("select SHR from GSP_RYZZ")).toString(), CurrentLogin().UserDisplayName);
    // The answer is queued before the click, since the question is answered during the click
    // itself.
    prompts.answerNext(IdNo);
    click(w, "btAudit"); // No keeps the audit
    QCOMPARE(prompts.asked.last().text, QStringLiteral("您确信要取消审核吗?"));
    QCOMPARE(audit->text(), QStringLiteral("取消审核[Q]"));
    prompts.answerNext(IdYes);
    click(w, "btAudit");
    QCOMPARE(said.texts.last(), QStringLiteral("取消审核成功！"));
    QCOMPARE(audit->text(), QStringLiteral("审核[S]"));
    QVERIFY(db().scalar(QStringLiteral("select SHR from GSP_RYZZ")).isNull());
}

void SupplierRequestWindowsTest::theRequestEditorSwitchesTypes()
{
    Said said;
    ScriptedPrompts prompts;
    TFormGSP_SJXGJL_Add d(db(), nullptr, nullptr);
    d.show();
    QCOMPARE(d.windowTitle(), QStringLiteral("数据修改申请－新增"));
    auto *deviceCode = d.findChild<QLineEdit *>(QStringLiteral("DBEdit_YPBM1"));
    auto *partnerCode = d.findChild<QLineEdit *>(QStringLiteral("DBEdit_DWBM1"));
    // The editor opens on RB1, so its code box takes input while the partner's is disabled until
    // RB3 is clicked.
    QVERIFY(d.findChild<QRadioButton *>(QStringLiteral("RB1"))->isChecked());
    QVERIFY(!partnerCode->isEnabled());
    deviceCode->setFocus();
    QTest::keyClicks(deviceCode, QStringLiteral("TM001"));
    QTest::keyClick(deviceCode, Qt::Key_Return);
    QCOMPARE(d.findChild<QLineEdit *>(QStringLiteral("DBEdit_YPMC1"))->text(), QStringLiteral("器械甲"));
    auto *item = d.findChild<QComboBox *>(QStringLiteral("DBComboBox_YPXM1"));
    item->setCurrentIndex(item->findText(QStringLiteral("器械名称")));
    // The choice reaches the request as soon as the index changes, without a save.
    QCOMPARE(d.request().xm, QStringLiteral("器械名称"));

    // A click on another type clears code, name and change item and binds that type's boxes.
    click(d, "RB3");
    QVERIFY(!deviceCode->isEnabled());
    QVERIFY(deviceCode->text().isEmpty());
    QVERIFY(partnerCode->isEnabled());
    QVERIFY(d.request().bm.isEmpty());
    QVERIFY(d.request().xm.isEmpty());
    partnerCode->setFocus();
    QTest::keyClicks(partnerCode, QStringLiteral("8800"));
    QTest::keyClick(partnerCode, Qt::Key_Return);
    QCOMPARE(d.findChild<QLineEdit *>(QStringLiteral("DBEdit_DWMC1"))->text(), QStringLiteral("我的供货商"));
    // Emptied so that the next comparison can take the whole list: the refused save gives exactly
    // one message.
    said.clear();
    click(d, "btSave");
    QCOMPARE(said.texts, QStringList{QStringLiteral("请先选择[变更项目]！")});
    auto *partnerItem = d.findChild<QComboBox *>(QStringLiteral("DBComboBox_DWXM1"));
    // The refusal also puts the focus on the box that still has to be filled.
    QCOMPARE(d.focusWidget(), partnerItem);
    partnerItem->setCurrentIndex(partnerItem->findText(QStringLiteral("地址")));
    ChainWindowFixture::type(d.findChild<QLineEdit *>(QStringLiteral("DBEdit_YNR")), QStringLiteral("旧址"));
    ChainWindowFixture::type(d.findChild<QLineEdit *>(QStringLiteral("DBEdit_XNR")), QStringLiteral("新址"));
    click(d, "btSave");
    QCOMPARE(said.texts.last(), QStringLiteral("保存成功！"));
    const long long id = d.savedId();
    QVERIFY(id > 0);

    // Loading the stored request selects its type without clearing anything.
    d.LoadRecord(id);
    QVERIFY(d.findChild<QRadioButton *>(QStringLiteral("RB3"))->isChecked());
    QCOMPARE(partnerCode->text(), QStringLiteral("10001"));
    QCOMPARE(partnerItem->currentText(), QStringLiteral("地址"));
    // LX is stored as the type's text, which is what LoadRecord has to turn back into the checked
    // RB3.
    QCOMPARE(db().scalar(QStringLiteral("select LX from GSP_SJXGJL where ID = ?"), {id}).toString(), QStringLiteral("往来单位"));
    d.close();
}

void SupplierRequestWindowsTest::theApprovalWindowAgreesARequest()
{
    // The request is stored before the window is made, because the window lists the waiting
    // requests when it opens. Its id is used again at the end to find the row.
    ChangeRequest r = LoadChangeRequest(db(), CurrentLogin(), 0);
    r.lx = QStringLiteral("往来单位");
    r.bm = QStringLiteral("10001");
    r.xm = QStringLiteral("地址");
    r.ynr = QStringLiteral("旧");
    r.xnr = QStringLiteral("新地址");
    SaveChangeRequest(db(), r);

    Said said;
    ScriptedPrompts prompts;
    TFormGSP_SJXGJL_Audit w;
    w.show();
    // Follows the model's signals from here to the end of the test, so the row that leaves the
    // list after the approval is checked for correct removal signals as well.
    QAbstractItemModelTester tester(w.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(w.objectName(), QStringLiteral("TFormGSP_SJXGJL_Audit"));
    QVERIFY(!w.findChild<QWidget *>(QStringLiteral("tbAdd")));
    QCOMPARE(w.model()->rowCount(), 1); // listed at opening
    w.grid()->setCurrentIndex(w.model()->index(0, 1));
    prompts.answerNext(IdNo);
    click(w, "BitBtn1");
    QCOMPARE(prompts.asked.last().text, QStringLiteral("您确信已同意执行该数据修改申请吗?"));
    // After No the partner's DZ is still empty, so the question comes before the data is touched.
    QVERIFY(db().scalar(QStringLiteral("select DZ from BM_WLDW where BM = '10001'")).toString().isEmpty());
    prompts.answerNext(IdYes);
    click(w, "BitBtn1");
    // Agreeing does two things: the new value of the request is written into the partner's own
    // row, and the request itself is marked in YJ.
    QCOMPARE(db().scalar(QStringLiteral("select DZ from BM_WLDW where BM = '10001'")).toString(), QStringLiteral("新地址"));
    QCOMPARE(db().scalar(QStringLiteral("select YJ from GSP_SJXGJL where ID = ?"), {r.id}).toString(), QStringLiteral("同意"));
    QCOMPARE(w.model()->rowCount(), 0); // left the approval list
}

void SupplierRequestWindowsTest::theDocumentsWindowOpensAFileThroughTheOpener()
{
    Said said;
    ScriptedPrompts prompts;
    const QString source = m_fx.path(QStringLiteral("质量手册.txt"));
    {
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The length is given because the text holds a zero byte: 3 + 1 + 5 = 9. Taken as a C
        // string it would end after "GSP", and a copy cut short there would go unnoticed.
        f.write("GSP\0bytes", 9);
    }
    // Both setters are static and hand back the previous function, so the replacements outlast the
    // window unless they are put back. The lambdas refer to locals of this slot and must not
    // remain set after it.
    const auto previousQuestion = TFormGSP_Doc::SetFileQuestion([&](QWidget *) { return source; });
    QList<QUrl> opened;
    const auto previousOpener = TFormGSP_Doc::SetOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    // Runs on an early return from a failed check too. The window is declared later and so is
    // destroyed before the previous functions return.
    auto restore = qScopeGuard([&] {
        TFormGSP_Doc::SetFileQuestion(previousQuestion);
        TFormGSP_Doc::SetOpener(previousOpener);
    });
    TFormGSP_Doc w;
    w.show();
    click(w, "btAdd");
    QCOMPARE(w.model()->rowCount(), 1);
    QCOMPARE(w.model()->value(0, 1).toString(), QStringLiteral("质量手册.txt"));
    click(w, "btBrowse");
    QCOMPARE(opened.size(), 1);
    QFile back(opened.first().toLocalFile());
    QVERIFY(back.open(QIODevice::ReadOnly));
    QCOMPARE(back.readAll(), QByteArray("GSP\0bytes", 9));
    // The opened file lies in the document folder, and its bytes equal those of the file chosen,
    // zero byte included.
    QVERIFY(opened.first().toLocalFile().startsWith(GspDocumentFolder()));

    prompts.answerNext(IdNo);
    click(w, "btDelete");
    QCOMPARE(prompts.asked.last().text, QStringLiteral("您确信要删除当前行文件吗?"));
    QCOMPARE(w.model()->rowCount(), 1);
    prompts.answerNext(IdYes);
    click(w, "btDelete");
    QCOMPARE(w.model()->rowCount(), 0);
}

// Q_OBJECT stands in a .cpp here, so the generated .moc has to be included at the end of the same
// file.
QTEST_MAIN(SupplierRequestWindowsTest)
#include "SupplierRequestWindowsTest.moc"
