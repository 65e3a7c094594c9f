// The SMS account settings dialog: its boxes, placeholder insertion and the save on every close.
#include "base/IniFile.h"
#include "base/ProgramFolder.h"
#include "base/Secrets.h"
#include "ui/sales/SendSMS_OptionForm.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace meddesk;

// Drives the SMS settings dialog with simulated keys and clicks, then reads the ini file back to
// see what closing it stored. QtTest calls init and cleanup around each test, so every test works
// in a temporary program folder of its own and finds no settings from the other. One test follows
// the account data through a close, a reopening and a second close; the other follows placeholders
// from the list into the two message templates.
class SendSMS_OptionFormTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void typedSettingsAreSavedOnEscWithThePasswordEncrypted();
    void placeholdersGoToTheLastEnteredTemplate();

private:
    void doubleClickVariable(TFormSendSMS_Option &dialog, int row);
    std::unique_ptr<QTemporaryDir> m_folder;
};

void SendSMS_OptionFormTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    OpenProgramFolder(m_folder->path());
}

void SendSMS_OptionFormTest::cleanup()
{
    // The folder is closed first because resetting the QTemporaryDir deletes the directory from
    // disk.
    CloseProgramFolder();
    m_folder.reset();
}

void SendSMS_OptionFormTest::doubleClickVariable(TFormSendSMS_Option &dialog, int row)
{
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("ListBox1"));
    // visualItemRect gives viewport coordinates, so the clicks below go to the viewport and not to
    // the list widget itself.
    const QRect at = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at.center());
}

// A click on the button's indicator (a stretched button takes clicks on its indicator and text).
static void clickRadio(QDialog &dialog, const char *name)
{
    auto *button = dialog.findChild<QRadioButton *>(QString::fromLatin1(name));
    // A failed check here marks the test as failed but returns from this helper only; the calling
    // test goes on.
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    QVERIFY(button->isChecked());
}

void SendSMS_OptionFormTest::typedSettingsAreSavedOnEscWithThePasswordEncrypted()
{
    {
        // The inner scope destroys this dialog before the file is checked, so the second dialog
        // has to take its values from storage.
        TFormSendSMS_Option dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("短信帐户设置"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *id = dialog.findChild<QLineEdit *>(QStringLiteral("UserIdEdit"));
        auto *pwd = dialog.findChild<QLineEdit *>(QStringLiteral("PwdMsk"));
        QVERIFY(id && pwd && dialog.findChild<QLineEdit *>(QStringLiteral("UserNameEdit")));
        QCOMPARE(pwd->echoMode(), QLineEdit::Password);
        id->setFocus();
        QTest::keyClicks(id, QStringLiteral("corp1"));
        pwd->setFocus();
        QTest::keyClicks(pwd, QStringLiteral("Secret9!"));
        clickRadio(dialog, "rbProviderType1");
        clickRadio(dialog, "rbSendWay22");
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
    }
    IniFile &ini = DefaultIni();
    // Reloading makes the checks below read what reached the file, not values still held in
    // memory.
    ini.reload();
    QCOMPARE(ini.readString(QStringLiteral("SMS"), QStringLiteral("UserId")), QStringLiteral("corp1"));
    QCOMPARE(ini.readInteger(QStringLiteral("SMS"), QStringLiteral("ProviderType")), 1);
    // The second button of the second group, rbSendWay22, is stored as SendWay2 = 2, while the
    // group that was not clicked reads 0.
    QCOMPARE(ini.readInteger(QStringLiteral("SMS"), QStringLiteral("SendWay2")), 2);
    QCOMPARE(ini.readInteger(QStringLiteral("SMS"), QStringLiteral("SendWay1")), 0);
    QVERIFY(SecretBox::isEncrypted(ini.readString(QStringLiteral("SMS"), QStringLiteral("Pwd"))));
    QFile file(ini.path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The whole file is searched, so the plain password may not turn up under some other key
    // either.
    QVERIFY(!file.readAll().contains("Secret9!"));

    // Reopened, the saved password is shown masked; the button closes and saves alike.
    TFormSendSMS_Option again;
    again.show();
    auto *pwd = again.findChild<QLineEdit *>(QStringLiteral("PwdMsk"));
    // text() returns the real characters whatever the echo mode, so this shows that the stored
    // password was decrypted again.
    QCOMPARE(pwd->text(), QStringLiteral("Secret9!"));
    QVERIFY(again.findChild<QRadioButton *>(QStringLiteral("rbProviderType1"))->isChecked());
    auto *name = again.findChild<QLineEdit *>(QStringLiteral("UserNameEdit"));
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("user2"));
    QTest::mouseClick(again.findChild<QPushButton *>(QStringLiteral("BitBtn2")), Qt::LeftButton);
    QVERIFY(!again.isVisible());
    ini.reload();
    QCOMPARE(ini.readString(QStringLiteral("SMS"), QStringLiteral("UserName")), QStringLiteral("user2"));
}

void SendSMS_OptionFormTest::placeholdersGoToTheLastEnteredTemplate()
{
    TFormSendSMS_Option dialog;
    dialog.show();
    // Typing and focus changes need an active window; being exposed is not enough here.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto *recharge = dialog.findChild<QPlainTextEdit *>(QStringLiteral("RichEdit1"));
    auto *sale = dialog.findChild<QPlainTextEdit *>(QStringLiteral("RichEdit2"));
    QVERIFY(recharge && sale);
    // Before either box had the focus the recharge template takes it.
    doubleClickVariable(dialog, 0);
    QCOMPARE(recharge->toPlainText(), QStringLiteral("[会员姓名]"));
    QVERIFY(sale->toPlainText().isEmpty());

    QTest::mouseClick(sale->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClicks(sale, QStringLiteral("ab"));
    // With "ab" typed, Left puts the cursor between the letters and Shift+Left selects the "a".
    // The placeholder of row 5 replaces that selection, which leaves "[消费金额]b".
    QTest::keyClick(sale, Qt::Key_Left);
    QTest::keyClick(sale, Qt::Key_Left, Qt::ShiftModifier);
    doubleClickVariable(dialog, 5);
    QCOMPARE(sale->toPlainText(), QStringLiteral("[消费金额]b"));
    QCOMPARE(recharge->toPlainText(), QStringLiteral("[会员姓名]"));
    dialog.close();
    DefaultIni().reload();
    // RichEdit2 is stored as Content2 and RichEdit1 as Content1; both are saved by a plain
    // close().
    QCOMPARE(DefaultIni().readString(QStringLiteral("SMS"), QStringLiteral("Content2")), QStringLiteral("[消费金额]b"));
    QCOMPARE(DefaultIni().readString(QStringLiteral("SMS"), QStringLiteral("Content1")), QStringLiteral("[会员姓名]"));
}

QTEST_MAIN(SendSMS_OptionFormTest)
#include "SendSMS_OptionFormTest.moc"
