/*
 * Drives the device pictures window and the photo dialogs by clicking their widgets, then checks
 * table SP_PIC, the files on disk and the messages shown. One database in a temporary program
 * folder serves the whole run, and init() empties the picture table and resets login and ini
 * settings between tests. File choosers, prompts and messages go to handlers that use fields of
 * the test class, so a test sets m_chosen, m_saveAs or m_answer before the click that needs it.
 * Steps inside a modal dialog are queued with onModal() first, because the click returns only
 * after the dialog closes.
 */
#include "accounts/AccountSets.h"
#include "base/IniFile.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "pictures/DevicePictures.h"
#include "sql/Catalogue.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/pictures/Capture.h"
#include "ui/pictures/CaptureForms.h"
#include "ui/pictures/PictureModules.h"
#include "ui/pictures/ShowPictureForm.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QMediaDevices>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>

using namespace meddesk;

// Collects the folders the accessory button asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Called by name through QDesktopServices, so it has to stay a slot that takes one QUrl.
    void open(const QUrl &url) { urls << url; }
};

// The device pictures window and the photo dialogs, offscreen, with picture files and no camera.
class ShowPictureFormTest : public QObject {
    Q_OBJECT

private:
    // Declared before m_db, so the connection is destroyed first and the folder with its database
    // file is removed after it.
    QTemporaryDir m_dir;
    QTemporaryDir m_outside;
    Connection m_db{QStringLiteral("pictures-ui")};
    QString m_jpeg;     // a JPEG picture outside the program folder
    QString m_png;      // a PNG picture named .JPG
    // Not reset by init(): a test that clicks btChoice or btFile sets it first.
    QString m_chosen;   // what the open chooser answers
    QString m_saveAs;   // what the save chooser answers
    QStringList m_said;
    int m_answer = IdYes;
    // Counts prompts, so a test can also show that no question was asked.
    int m_asked = 0;
    UrlCatcher m_urls;

    // Finds a child widget by object name at any depth. A missing one aborts the run, since
    // callers use the pointer at once.
    template <class T> static T *part(QWidget &w, const char *name)
    {
        T *found = w.findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no component %s", name);
        return found;
    }
    // True when the slot's radio button has blue text, which is how the window marks a slot that
    // holds a picture.
    static bool blue(QWidget &form, int slot)
    {
        return part<QRadioButton>(form, QStringLiteral("RadioButton%1").arg(slot).toLatin1().constData())
                   ->palette()
                   .color(QPalette::WindowText) == QColor(Qt::blue);
    }
    // Runs `inside` on the modal dialog the next action opens.
    static void onModal(std::function<void(QWidget &)> inside)
    {
        // A zero timer fires once an event loop runs, here the loop of the dialog itself. If no
        // modal widget appears in time, QTRY_VERIFY leaves the lambda and `inside` is not run,
        // which is why callers keep a `seen` flag.
        QTimer::singleShot(0, [inside] {
            QTRY_VERIFY(QApplication::activeModalWidget());
            inside(*QApplication::activeModalWidget());
        });
    }
    // Reads one column of a slot of device 0101. The column name is put into the SQL text because
    // only values can be bound, so pass fixed names only.
    QByteArray stored(int slot, const char *column = "PIC")
    {
        return m_db.scalar(QStringLiteral("select %1 from SP_PIC where SPBM = '0101' and XH = ?").arg(QString::fromLatin1(column)),
                           {slot})
            .toByteArray();
    }
    static bool noCamera() { return QMediaDevices::videoInputs().isEmpty(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid() && m_outside.isValid());
        // Comes before ProgramPath(), which places the database file below.
        OpenProgramFolder(m_dir.path());
        ConnectionParams p;
        p.file = ProgramPath(QStringLiteral("data/pictures-ui.db"));
        m_db.open(p);
        QVERIFY(BuildAccountSet(m_db, Catalogue::builtIn(), false, 0));
        // ShowGoodsPicture() is given no connection, unlike CreateForSP(), so the account
        // connection is registered for it. The pointer is cleared again in cleanupTestCase().
        SetAccountConnection(&m_db);
        CurrentLogin().UserLoginName = kAdminLoginName;
        CurrentLogin().UserCode = kAdminUserCode;
        CurrentLogin().QtyDecimals = 2;
        // The only stock row: quantity 4 under BMBM 01. With two quantity decimals the caption
        // reads 4.00 for code 01, and code 02 finds no stock.
        m_db.execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, KCSL) values('01','0101','0101','P1',4)"));

        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::red);
        m_jpeg = m_outside.filePath(QStringLiteral("red.jpg"));
        QVERIFY(image.save(m_jpeg, "JPG"));
        m_png = m_outside.filePath(QStringLiteral("green.JPG"));
        image.fill(Qt::green);
        // The explicit format wins over the suffix, so the file holds PNG data under a .JPG name
        // and shows whether the window goes by content or by name.
        QVERIFY(image.save(m_png, "PNG"));

        setPictureOpenChooser([this](QWidget *) { return m_chosen; });
        // An empty m_saveAs answers like a cancelled chooser, "*" takes the proposed name, and
        // other text is used as the file name in the given folder.
        setPictureSaveChooser([this](QWidget *, const QString &folder, const QString &proposed) {
            return m_saveAs.isEmpty() ? QString() : folder + (m_saveAs == u"*" ? proposed : m_saveAs);
        });
        setMessageHandler([this](MessageKind, const QString &, const QString &text) { m_said << text; });
        setPromptHandler([this](const QString &, const QString &, int) {
            ++m_asked;
            return m_answer;
        });
        // File URLs go to the catcher instead of starting a file manager.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_urls, "open");
    }

    // Qt Test runs this before each test function, so a test that needs another storage kind, user
    // or capture device sets it afterwards, in its own body.
    void init()
    {
        m_db.execute(QStringLiteral("delete from SP_PIC"));
        m_said.clear();
        m_asked = 0;
        m_answer = IdYes;
        m_saveAs.clear();
        CurrentLogin().PictureStorage = kPictureInDatabase;
        CurrentLogin().UserLoginName = kAdminLoginName;
        CurrentLogin().UserQX_QT.clear();
        DefaultIni().writeString(QStringLiteral("Public"), QStringLiteral("CaptureDevice"), QStringLiteral("普通摄像头"));
    }

    void opensEmptyWithStockCaptionAndRememberedSize()
    {
        DefaultIni().writeInteger(QStringLiteral("FormShowPicture"), QStringLiteral("width"), 300);
        DefaultIni().writeInteger(QStringLiteral("FormShowPicture"), QStringLiteral("height"), 700);
        auto form = TFormShowPicture::CreateForSP(nullptr, QStringLiteral("01"), QStringLiteral("0101"), &m_db);
        QCOMPARE(form->windowTitle(), QStringLiteral("器械图片(例) - 库存数量:4.00"));
        // The stored width of 300 comes out as 600 while the height of 700 is taken as it is, so
        // the width has a lower bound that the height does not reach here.
        QCOMPARE(form->size(), QSize(600, 700));
        QCOMPARE(form->selectedSlot(), 1);
        QVERIFY(part<QRadioButton>(*form, "RadioButton1")->isChecked());
        QCOMPARE(part<QLabel>(*form, "Image1")->text(), QStringLiteral("无图片(例)"));
        for (int slot = 1; slot <= 5; ++slot)
            QVERIFY(!blue(*form, slot));
        form->reject();
        // Opening and closing the window must not create rows for empty slots.
        QCOMPARE(m_db.scalar(QStringLiteral("select count(*) from SP_PIC")).toInt(), 0);
        auto other = TFormShowPicture::CreateForSP(nullptr, QStringLiteral("02"), QStringLiteral("0101"), &m_db);
        QCOMPARE(other->windowTitle(), QStringLiteral("器械图片(例) - 库存数量:无"));
    }

    void choosesAndDeletesPicturesInTheDatabase()
    {
        auto form = TFormShowPicture::CreateForSP(nullptr, QString(), QStringLiteral("0101"), &m_db);
        // With an empty first code the caption leaves out the stock part altogether, instead of
        // showing 无.
        QCOMPARE(form->windowTitle(), QStringLiteral("器械图片(例)"));
        m_chosen = m_jpeg;
        part<QPushButton>(*form, "btChoice")->click();
        QFile jpeg(m_jpeg);
        QVERIFY(jpeg.open(QIODevice::ReadOnly));
        QCOMPARE(stored(1), jpeg.readAll()); // a JPEG file goes in as it is
        QVERIFY(blue(*form, 1));
        QVERIFY(!form->shownPicture().isNull());

        // A picture of another format is stored as JPEG.
        part<QRadioButton>(*form, "RadioButton3")->click();
        QCOMPARE(form->selectedSlot(), 3);
        QVERIFY(form->shownPicture().isNull());
        m_chosen = m_png;
        part<QPushButton>(*form, "btChoice")->click();
        // JPEG data begins with the bytes FF D8, so the PNG was really encoded anew and not just
        // stored under its .JPG name.
        QVERIFY(stored(3).startsWith("\xff\xd8"));
        QVERIFY(blue(*form, 3) && !blue(*form, 2));

        // A file that is no picture is refused.
        const QString junk = m_outside.filePath(QStringLiteral("junk.JPG"));
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
        // Closing flushes the text to disk before the window reads the file.
        f.close();
        part<QRadioButton>(*form, "RadioButton2")->click();
        m_chosen = junk;
        part<QPushButton>(*form, "btChoice")->click();
        QVERIFY(m_said.last().contains(QStringLiteral("不是可以读取的图片")));
        // The refusal must come before anything is written, so slot 2 has no row at all, not even
        // an empty one.
        QVERIFY(!m_db.exists(QStringLiteral("select 1 from SP_PIC where XH = 2")));

        // No: nothing goes; deleting slot 3 selects slot 2, deleting slot 1 keeps slot 1.
        part<QRadioButton>(*form, "RadioButton3")->click();
        m_answer = IdNo;
        part<QPushButton>(*form, "btDelete")->click();
        QCOMPARE(m_asked, 1);
        QVERIFY(!stored(3).isEmpty());
        m_answer = IdYes;
        part<QPushButton>(*form, "btDelete")->click();
        QCOMPARE(form->selectedSlot(), 2);
        QVERIFY(!m_db.exists(QStringLiteral("select 1 from SP_PIC where XH = 3")));
        part<QPushButton>(*form, "btDelete")->click(); // slot 2 is empty: no question
        // Still two questions: slot 3 was asked about twice, once answered No and once Yes.
        QCOMPARE(m_asked, 2);
        part<QRadioButton>(*form, "RadioButton1")->click();
        part<QPushButton>(*form, "btDelete")->click();
        QCOMPARE(form->selectedSlot(), 1);
        QCOMPARE(part<QLabel>(*form, "Image1")->text(), QStringLiteral("无图片(例)"));
        // Deleting removes the row itself and does not just blank its columns.
        QCOMPARE(m_db.scalar(QStringLiteral("select count(*) from SP_PIC")).toInt(), 0);
    }

    void keepsFilesByNameInFileMode()
    {
        CurrentLogin().PictureStorage = kPictureAsFile;
        auto form = TFormShowPicture::CreateForSP(nullptr, QString(), QStringLiteral("0101"), &m_db);
        m_chosen = m_jpeg;
        part<QPushButton>(*form, "btChoice")->click();
        // The file kind keeps the full path and copies nothing.
        QCOMPARE(QString::fromUtf8(stored(1, "FileName")), QFileInfo(m_jpeg).absoluteFilePath());
        // In this mode PIC stays empty, and the picture shown below has to come from the path in
        // FileName.
        QVERIFY(stored(1).isEmpty());
        QVERIFY(blue(*form, 1));
        QVERIFY(!form->shownPicture().isNull());
        // Deleting forgets the chosen file but leaves it on the disk.
        part<QPushButton>(*form, "btDelete")->click();
        QVERIFY(QFile::exists(m_jpeg));
        QVERIFY(!blue(*form, 1));
    }

    void refusesWithoutTheDeviceRight()
    {
        CurrentLogin().UserLoginName = QStringLiteral("clerk");
        // The clerk holds one other right, so the refusal is due to the missing right and not to
        // an empty list.
        CurrentLogin().UserQX_QT = QStringLiteral("'SEE_CB'");
        auto form = TFormShowPicture::CreateForSP(nullptr, QString(), QStringLiteral("0101"), &m_db);
        m_chosen = m_jpeg;
        part<QPushButton>(*form, "btChoice")->click();
        part<QPushButton>(*form, "btCapture")->click();
        // One message for each button. The capture click must also return without a dialog,
        // because nothing is queued here to close one.
        QCOMPARE(m_said.size(), 2);
        QVERIFY(m_said.first().startsWith(QStringLiteral("对不起，您没有[")));
        QCOMPARE(m_db.scalar(QStringLiteral("select count(*) from SP_PIC")).toInt(), 0);
        // The accessory folder needs no right.
        m_urls.urls.clear();
        part<QPushButton>(*form, "btAccessory")->click();
        QCOMPARE(m_urls.urls.size(), 1);
        QCOMPARE(m_urls.urls.first().toLocalFile(), AccessoryFolder(QStringLiteral("0101")));
        QVERIFY(QFileInfo(AccessoryFolder(QStringLiteral("0101"))).isDir());
    }

    void capturesFromAFileWithoutACamera()
    {
        if (!noCamera())
            QSKIP("a camera is present");
        CurrentLogin().PictureStorage = kPictureAsFile;
        auto form = TFormShowPicture::CreateForSP(nullptr, QString(), QStringLiteral("0101"), &m_db);
        // Slot 2 rather than the default slot 1, so the file name checked below shows that the
        // selected slot is used.
        part<QRadioButton>(*form, "RadioButton2")->click();
        m_chosen = m_jpeg;
        m_saveAs = QStringLiteral("*");
        // Set at the end of the lambda: a failed check inside returns only from the lambda and
        // leaves this false.
        bool seen = false;
        onModal([&seen](QWidget &dialog) {
            QCOMPARE(dialog.objectName(), QStringLiteral("FormCapture1"));
            QCOMPARE(dialog.windowTitle(), QStringLiteral("拍照"));
            // Without a camera neither capturing nor opening the device is possible, which leaves
            // btFile as the way to get a photo.
            QVERIFY(!part<QPushButton>(dialog, "btCapture")->isEnabled());
            QVERIFY(!part<QPushButton>(dialog, "btOpen")->isEnabled());
            QVERIFY(part<QLabel>(dialog, "pnVideo")->text().contains(QStringLiteral("无摄像头")));
            part<QPushButton>(dialog, "btFile")->click();
            QVERIFY(!static_cast<TCaptureDialog &>(dialog).photo().isNull());
            part<QPushButton>(dialog, "btSave")->click();
            seen = true;
        });
        part<QPushButton>(*form, "btCapture")->click();
        QVERIFY(seen);
        // The proposed name is the slot's own file in the picture folder; the file kind keeps the path.
        const QString file = PictureFolder() + QStringLiteral("0101-2.JPG");
        QCOMPARE(QString::fromUtf8(stored(2, "FileName")), file);
        QImage back(file, "JPG");
        // The saved file keeps the 64 by 48 pixels of red.jpg, so the photo was not scaled on its
        // way through the dialog.
        QCOMPARE(back.size(), QSize(64, 48));
        QVERIFY(blue(*form, 2));
        QVERIFY(!form->shownPicture().isNull());
        // Its own file goes with the picture.
        part<QPushButton>(*form, "btDelete")->click();
        // Unlike the file chosen from outside in keepsFilesByNameInFileMode(), which survives
        // deletion, this one lies in the picture folder under the slot's own name and is removed.
        QVERIFY(!QFile::exists(file));
    }

    void captureDialogsByTheSetting()
    {
        if (!noCamera())
            QSKIP("a camera is present");
        // The same window serves all three settings below, so CaptureDevice has to be read at each
        // click and not once at creation.
        auto form = TFormShowPicture::CreateForSP(nullptr, QString(), QStringLiteral("0101"), &m_db);
        // An unknown device opens nothing and stores nothing.
        DefaultIni().writeString(QStringLiteral("Public"), QStringLiteral("CaptureDevice"), QStringLiteral("远程审方专用高拍仪(3)"));
        part<QPushButton>(*form, "btCapture")->click();
        QVERIFY(!QApplication::activeModalWidget());

        // The document camera says it is missing; saving with no photo stores nothing.
        DefaultIni().writeString(QStringLiteral("Public"), QStringLiteral("CaptureDevice"), QStringLiteral("远程审方专用高拍仪(1)"));
        bool seen = false;
        onModal([&seen](QWidget &dialog) {
            QCOMPARE(dialog.objectName(), QStringLiteral("FormCapture2"));
            QVERIFY(!part<QPushButton>(dialog, "btSave")->isEnabled());
            // A click on the disabled btSave would do nothing, so save() is called directly. It
            // also has to end the dialog, as no other step here closes it.
            static_cast<TCaptureDialog &>(dialog).save();
            seen = true;
        });
        part<QPushButton>(*form, "btCapture")->click();
        QVERIFY(seen);
        QVERIFY(m_said.contains(QStringLiteral("打开【远程审方专用高拍仪(1)】接口(VideoInput.dll)失败！")));
        QCOMPARE(m_db.scalar(QStringLiteral("select count(*) from SP_PIC")).toInt(), 0);

        // The scanner dialog: a photo from a file goes into PIC at once.
        DefaultIni().writeString(QStringLiteral("Public"), QStringLiteral("CaptureDevice"), QStringLiteral("远程审方专用高拍仪(2)"));
        m_chosen = m_jpeg;
        seen = false;
        onModal([&seen](QWidget &dialog) {
            QCOMPARE(dialog.objectName(), QStringLiteral("FormCapture3"));
            part<QPushButton>(dialog, "btFile")->click();
            // Loading a file is enough to enable saving, although the scanner itself could not be
            // opened.
            QVERIFY(part<QPushButton>(dialog, "btSave")->isEnabled());
            part<QPushButton>(dialog, "btSave")->click();
            seen = true;
        });
        part<QPushButton>(*form, "btCapture")->click();
        QVERIFY(seen);
        QVERIFY(m_said.last().startsWith(QStringLiteral("打开【远程审方专用高拍仪(2)】失败！原因：")));
        // Compares the decoded size, not the bytes, so the check holds even if the dialog encodes
        // the photo again.
        QVERIFY(QImage::fromData(stored(1), "JPG").size() == QSize(64, 48));
        QVERIFY(blue(*form, 1));
    }

    void showGoodsPictureOpensTheWindow()
    {
        // Has to run before ShowGoodsPicture(), as it fills the picker entry checked on the next
        // line.
        RegisterPictureModules();
        QVERIFY(Pickers().goodsPicture);
        QString caption;
        onModal([&caption](QWidget &dialog) {
            caption = dialog.windowTitle();
            // Ends the modal window. Without it the ShowGoodsPicture() call below would not
            // return.
            static_cast<QDialog &>(dialog).reject();
        });
        // The device code comes first here, the reverse of CreateForSP().
        ShowGoodsPicture(QStringLiteral("0101"), QStringLiteral("01"));
        QCOMPARE(caption, QStringLiteral("器械图片(例) - 库存数量:4.00"));
        ShowGoodsPicture(QString()); // nothing for an empty code
    }

    // The handlers capture this object and the account connection points at its member, so they
    // are all taken back before the object is destroyed.
    void cleanupTestCase()
    {
        SetAccountConnection(nullptr);
        setPictureOpenChooser({});
        setPictureSaveChooser({});
        setMessageHandler({});
        setPromptHandler({});
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }
};

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT classes are defined in this source file.
QTEST_MAIN(ShowPictureFormTest)
#include "ShowPictureFormTest.moc"
