// The exchange window offscreen: its pages by the account set's side (a remembered page of the
// other side falls back), the head office's password saved encrypted, and base data exported and
// received again through the buttons.
#include "../kit/KitTestSupport.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "base/Secrets.h"
#include "accounts/Backup.h"
#include "context/LoginContext.h"
#include "exchange/ExchangeSettings.h"
#include "ui/exchange/ZT_JKForm.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace meddesk;
using namespace meddesk::test;

// Qt Test calls init and cleanup around every test slot, so each one gets its own folder, ini
// file, account set and login, and nothing carries over between them.
class ZT_JKFormTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pagesFollowTheAccountSetsSide();
    void headOfficePasswordIsStoredEncrypted();
    void baseDataExportedAndReceivedByTheButtons();
    void aBranchsFileTicksItsRowAndIsReceived();
    void ticksAndChosenFilesAreKept();

private:
    // Valid between init and cleanup, while m_set holds an account set.
    Connection &db() { return m_set->db(); }
    // Column 0 holds the table name and column 2 the check box. A name that is not listed changes
    // nothing, so a mistyped table shows up later as missing data.
    void tick(QTableWidget *list, const QString &table)
    {
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->item(r, 0)->text() == table)
                list->item(r, 2)->setCheckState(Qt::Checked);
    }

    // Declared before the account set, so even without cleanup the folder would be removed last.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KitAccountSet> m_set;
};

// The program folder comes first, because the ini file and the key file are looked up in it. The
// login is replaced as a whole, which also undoes the side and department set by an earlier slot.
void ZT_JKFormTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    OpenProgramFolder(m_dir->path());
    m_set = std::make_unique<KitAccountSet>();
    SetAccountConnection(&db());
    CurrentLogin() = TestAdminLogin();
}

// Takes things down in the reverse order of init. The shared connection pointer is cleared before
// the account set it points into is destroyed, and the folder is closed before its directory is
// deleted.
void ZT_JKFormTest::cleanup()
{
    SetAccountConnection(nullptr);
    m_set.reset();
    CloseProgramFolder();
    m_dir.reset();
}

void ZT_JKFormTest::pagesFollowTheAccountSetsSide()
{
    // Page 1 is remembered for both cases below. With kind 0 it is visible and is opened; with
    // kind 1 it is hidden, so the window falls back to 2, the first visible page.
    DefaultIni().writeInteger(kExchangeSection, QStringLiteral("ActivePageIndex"), 1);
    const struct {
        int ztKind;
        QList<bool> visible;
        int current;
    } cases[] = {{0, {true, true, false, false}, 1}, {1, {false, false, true, true}, 2}};
    for (const auto &c : cases) {
        // The side is set before the window is built, since a window takes its pages from the
        // login when it is created.
        CurrentLogin().ZTKind = c.ztKind;
        TFormZT_JK w(nullptr, &db());
        for (int p = 0; p < 4; ++p)
            QCOMPARE(w.pages()->isTabVisible(p), c.visible[p]);
        QCOMPARE(w.pages()->currentIndex(), c.current);
        // Business pages list document headers; base pages the master data.
        QVERIFY(w.tableList(c.ztKind == 0 ? 1 : 3)->findItems(QStringLiteral("BM_SP"), Qt::MatchExactly).size() == 1);
        QVERIFY(w.tableList(c.ztKind == 0 ? 1 : 3)->findItems(QStringLiteral("RKD_ZB"), Qt::MatchExactly).isEmpty());
    }
}

void ZT_JKFormTest::headOfficePasswordIsStoredEncrypted()
{
    // Collects the message texts, so it is created before any dialog can show one.
    Said said;
    // The same box writes and later reads the password, because the stored text can be decrypted
    // only with the key it was encrypted with.
    SecretBox secrets(ProgramPath(QStringLiteral("secret.key")));
    TFormZT_JK_Database dialog(secrets);
    dialog.findChild<QLineEdit *>(QStringLiteral("Edit_Server"))->setText(QStringLiteral("127.0.0.1:5432"));
    dialog.findChild<QLineEdit *>(QStringLiteral("Edit_User"))->setText(QStringLiteral("branch"));
    auto *password = dialog.findChild<QLineEdit *>(QStringLiteral("Edit_Password"));
    // The field must mask its text on screen, which is separate from how the value is stored.
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    password->setText(QStringLiteral("s3cret"));
    dialog.findChild<QLineEdit *>(QStringLiteral("Edit_Dbname"))->setText(QStringLiteral("hq"));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btSave")), Qt::LeftButton);
    QCOMPARE(said.texts.last(), QStringLiteral("保存成功！"));
    const QString stored = DefaultIni().readString(kExchangeSection, QStringLiteral("Password"));
    // The enc1: prefix marks an encrypted value. The text plain, written further down, lacks it
    // and is returned as it stands.
    QVERIFY(stored.startsWith(QStringLiteral("enc1:")));
    QVERIFY(!stored.contains(QStringLiteral("s3cret")));
    // Reading through the settings gives back the clear password, so the encryption is hidden from
    // code that uses them.
    QCOMPARE(ReadExchangeSettings(DefaultIni(), secrets, m_dir->path(), QString()).password, QStringLiteral("s3cret"));
    // An older clear value is still read.
    DefaultIni().writeString(kExchangeSection, QStringLiteral("Password"), QStringLiteral("plain"));
    QCOMPARE(ReadExchangeSettings(DefaultIni(), secrets, m_dir->path(), QString()).password, QStringLiteral("plain"));
}

void ZT_JKFormTest::baseDataExportedAndReceivedByTheButtons()
{
    Said said;
    // The one device that the export can count, hence the single record expected in the log.
    db().execute(QStringLiteral("insert into BM_SP(BM, MC, QY_FLAG) values('A', '器械甲', 'T')"));
    const QString file = m_dir->filePath(QStringLiteral("BaseData.db"));
    CurrentLogin().ZTKind = 0;
    {
        // The block ends the head office window before the login changes sides.
        TFormZT_JK w(nullptr, &db());
        w.findChild<QLineEdit *>(QStringLiteral("Edit_File2"))->setText(file);
        tick(w.tableList(1), QStringLiteral("BM_SP"));
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("BitBtn21")), Qt::LeftButton);
        QCOMPARE(said.texts.last(), QStringLiteral("导出成功！"));
        QVERIFY(w.log(1)->toPlainText().contains(QStringLiteral("器械资料: 1 条")));
    }
    // One database plays both sides. Emptying the table means that the device found after
    // receiving must have come from the file.
    db().execute(QStringLiteral("delete from BM_SP"));
    CurrentLogin().ZTKind = 1;
    TFormZT_JK w(nullptr, &db());
    w.findChild<QLineEdit *>(QStringLiteral("Edit_File4"))->setText(file);
    tick(w.tableList(3), QStringLiteral("BM_SP"));
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("BitBtn41")), Qt::LeftButton);
    QCOMPARE(said.texts.last(), QStringLiteral("接收成功！"));
    QCOMPARE(db().scalar(QStringLiteral("select MC from BM_SP where BM = 'A'")).toString(), QStringLiteral("器械甲"));
    // The branch's business export of the working date's documents.
    const QString business = m_dir->filePath(QStringLiteral("BusinessData.db"));
    // This test enters no stock-in document, yet the export is still expected to succeed and to
    // leave a file.
    w.findChild<QLineEdit *>(QStringLiteral("Edit_File3"))->setText(business);
    tick(w.tableList(2), QStringLiteral("RKD_ZB"));
    w.show();
    w.pages()->setCurrentIndex(2);
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("BitBtn31")), Qt::LeftButton);
    QCOMPARE(said.texts.last(), QStringLiteral("导出成功！"));
    QVERIFY(QFileInfo::exists(business));
    // Not configured: the download names the missing item.
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("BitBtn42")), Qt::LeftButton);
    QCOMPARE(said.texts.last(), QStringLiteral("[服务器]还没有配置！"));
}

void ZT_JKFormTest::aBranchsFileTicksItsRowAndIsReceived()
{
    Said said;
    // Clears the departments so that the branch list has exactly the two rows inserted next, with
    // 01 in row 0 and 02 in row 1.
    db().execute(QStringLiteral("delete from BM_BM"));
    db().execute(QStringLiteral("insert into BM_BM(BM, MC, CC) values('01', '一店', 0), ('02', '二店', 0)"));
    // Branch 01's file: one audited overage report of its department.
    const QString file = m_dir->filePath(QStringLiteral("BusinessData01.db"));
    {
        CurrentLogin().ZTKind = 1;
        CurrentLogin().UserDept = QStringLiteral("01");
        // The document is dated on the login's working date and marked audited, so that the
        // branch's export picks it up.
        db().execute(QStringLiteral("insert into BYD_ZB(ID, RQ, BMBM, CKBM, CKMC, SH) values('Y1', ?, '01', '01', '仓', 'T')"),
                     {DayStartText(CurrentLogin().WorkingDate)});
        // One line of 2 units of device A, lot B1, the quantity expected in stock at the end.
        db().execute(QStringLiteral("insert into BYD_MX(ID, XH, SPBM, SCPH, MJPH, PSID, JGBM, SL, JE, CB) "
                                    "values('Y1', 1, 'A', 'B1', '', '', '', 2, 10, 'A')"));
        TFormZT_JK branch(nullptr, &db());
        branch.findChild<QLineEdit *>(QStringLiteral("Edit_File3"))->setText(file);
        tick(branch.tableList(2), QStringLiteral("BYD_ZB"));
        // Calls the handler directly, which gives its result as a bool instead of through a
        // message.
        QVERIFY(branch.BitBtn31Click());
        // The branch's documents are removed from the shared database, so the head office can get
        // them only by receiving the file.
        db().execute(QStringLiteral("delete from BYD_MX"));
        db().execute(QStringLiteral("delete from BYD_ZB"));
    }
    CurrentLogin().ZTKind = 0;
    TFormZT_JK w(nullptr, &db());
    QTableWidget *branches = w.branchList();
    QCOMPARE(branches->rowCount(), 2);
    // Setting the file name in column 3 makes the window tick the row in column 0, without a click
    // on the box.
    branches->item(0, 3)->setText(file);
    QCOMPARE(branches->item(0, 0)->checkState(), Qt::Checked);
    // A path to a file that does not exist, to see that one bad branch does not stop the others.
    branches->item(1, 3)->setText(m_dir->filePath(QStringLiteral("missing.db")));
    tick(w.tableList(0), QStringLiteral("BYD_ZB"));
    w.show();
    w.pages()->setCurrentIndex(0);
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("BitBtn11")), Qt::LeftButton);
    QCOMPARE(said.texts.last(), QStringLiteral("接收成功！"));
    // Branch 02 is reported in the log, while the run still ends with the success message because
    // branch 01's file was received.
    QVERIFY(w.log(0)->toPlainText().contains(QStringLiteral("<02-二店> 上传数据文件不存在！")));
    // Receiving books the report into stock: the 2 units of the branch's line appear under the
    // same lot.
    QCOMPARE(Decimal::fromVariant(db().scalar(QStringLiteral("select KCSL from KC_KCDTB where SPBM = 'A' and SCPH = 'B1'"))),
             Decimal(2));
    w.close();
    // The path is kept on the branch's own row in BM_BM, so each branch can have its own file.
    QCOMPARE(db().scalar(QStringLiteral("select DataFile from BM_BM where BM = '01'")).toString(), file);
}

void ZT_JKFormTest::ticksAndChosenFilesAreKept()
{
    // Written before the window is built, which then shows the table unticked.
    db().execute(QStringLiteral("update GG_TB_ZB set IsExecute = 'F' where TableName = 'BM_SP'"));
    db().execute(QStringLiteral("delete from BM_BM"));
    db().execute(QStringLiteral("insert into BM_BM(BM, MC, CC) values('01', '一店', 0)"));
    CurrentLogin().ZTKind = 0;
    // Declared outside the block, as is the chosen path, because the chooser refers to both for as
    // long as the window lives.
    QStringList proposed;
    const QString chosen = m_dir->filePath(QStringLiteral("chosen.db"));
    {
        TFormZT_JK w(nullptr, &db());
        // Replaces the file dialog: it notes the path the window offers and always returns the
        // same file.
        w.setFileChooser([&](const QString &p) {
            proposed << p;
            return chosen;
        });
        w.show();
        w.pages()->setCurrentIndex(1);
        QTableWidget *list = w.tableList(1);
        const QList<QTableWidgetItem *> found = list->findItems(QStringLiteral("BM_SP"), Qt::MatchExactly);
        // The search covers all columns, so exactly one hit makes found[0] the table's own row.
        QCOMPARE(found.size(), 1);
        QTableWidgetItem *tick = list->item(found[0]->row(), 2);
        QCOMPARE(tick->checkState(), Qt::Unchecked);
        // The 类别 column names the kind of each table, never its code.
        QCOMPARE(list->item(found[0]->row(), 3)->text(), QStringLiteral("基础数据"));
        for (int r = 0; r < list->rowCount(); ++r)
            QVERIFY2(!list->item(r, 3)->text().at(0).isDigit(), qPrintable(list->item(r, 0)->text()));
        // The tick is written to GG_TB_ZB as soon as it changes, so the query below finds it while
        // the window is still open.
        tick->setCheckState(Qt::Checked);
        QCOMPARE(db().scalar(QStringLiteral("select IsExecute from GG_TB_ZB where TableName = 'BM_SP'")).toString(),
                 QStringLiteral("T"));
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("btFile2")), Qt::LeftButton);
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("Edit_File2"))->text(), chosen);
        // The branch's file by the ellipsis of its row: the row is ticked.
        w.pages()->setCurrentIndex(0);
        // The file button works on the current row of the list, so a cell of branch 01 is selected
        // before the click.
        w.branchList()->setCurrentCell(0, 3);
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btDataFile")), Qt::LeftButton);
        QCOMPARE(w.branchList()->item(0, 3)->text(), chosen);
        QCOMPARE(w.branchList()->item(0, 0)->checkState(), Qt::Checked);
        QCOMPARE(proposed.value(0), QDir(DefaultBackupFolder()).filePath(QStringLiteral("BaseData.db")));
        // The offered name is BusinessData followed by the branch code, so branch 01 gets
        // BusinessData01.db. The two entries are in the order of the two clicks.
        QCOMPARE(proposed.value(1), QDir(DefaultBackupFolder()).filePath(QStringLiteral("BusinessData01.db")));
        // Closed before the second window is built, so that one starts from what was stored.
        w.close();
    }
    // A new window shares no state with the first, so the tick and the file name it shows were
    // read back from storage.
    TFormZT_JK again(nullptr, &db());
    const QList<QTableWidgetItem *> found = again.tableList(1)->findItems(QStringLiteral("BM_SP"), Qt::MatchExactly);
    QCOMPARE(again.tableList(1)->item(found[0]->row(), 2)->checkState(), Qt::Checked);
    QCOMPARE(again.findChild<QLineEdit *>(QStringLiteral("Edit_File2"))->text(), chosen);
}

// Generates main() for this test class. The moc output is included afterwards because the class
// with Q_OBJECT is defined in a source file, not a header.
QTEST_MAIN(ZT_JKFormTest)
#include "ZT_JKFormTest.moc"
