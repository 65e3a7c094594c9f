// The print-format chooser and the two format editors, offscreen.

#include "PrintUiSupport.h"

#include "base/IniFile.h"
#include "services/PrintFormatResolver.h"
#include "services/Receipt.h"
#include "ui/kit/PrintFormatChooser.h"
#include "ui/kit/PrintFormatEditor.h"
#include "ui/kit/PrintReceiptEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Drives the print-format chooser and the format and receipt editors through their named child
// widgets, then checks what was stored. Each test starts with its own PrintAccountSet, and the
// chooser tests also call Seed for two documents, one report and two employees. The same dialog
// saves to different places: an ordinary user's choice goes to the section of PrintFormatIni named
// after the document, while an administrator's goes to the GG_PZ row together with the file's
// bytes. The chooser stores on closing, so those tests close it before reading anything back.
const PrintUser kUser{QStringLiteral("001"), false};
// Seed gives 002 the value 2 in PrintFormatDJ, which puts this user on the global document
// formats; 001 has 1 there and may keep custom ones.
const PrintUser kGlobalUser{QStringLiteral("002"), false};
// The second member is true here, and the chooser then edits the global format instead of the
// custom one.
const PrintUser kAdmin{QStringLiteral("000"), true};

// Empties both format tables first, so the fixed IDs 1 and 2 are free and lookups by short name
// meet only these rows. Employees are added without clearing BM_YG.
void Seed(Connection &db)
{
    db.execute(QStringLiteral("delete from GG_PZ"));
    db.execute(QStringLiteral("delete from GG_BB"));
    db.execute(QStringLiteral("insert into GG_PZ (ID, ShortName, FullName, FileName, Preview, AllRows, AllCopies) values (?, ?, ?, ?, ?, ?, ?)"),
               {1, QStringLiteral("XSD"), QStringLiteral("销售出库单"), QStringLiteral("销售出库单.mpf"), QStringLiteral("T"), 6, 2});
    // AllCopies is left out for RKD, unlike XSD; boxesFollowTheKind relies on this document having
    // no visible copies box.
    db.execute(QStringLiteral("insert into GG_PZ (ID, ShortName, FullName, FileName, Preview, AllRows) values (?, ?, ?, ?, ?, ?)"),
               {2, QStringLiteral("RKD"), QStringLiteral("采购入库单"), QStringLiteral("采购入库单.mpf"), QStringLiteral("F"), 10});
    db.execute(QStringLiteral("insert into GG_BB (ID, ShortName, FullName, FileName, Preview) values (?, ?, ?, ?, ?)"),
               {1, QStringLiteral("CG001"), QStringLiteral("采购订货汇总表"), QStringLiteral("采购订货汇总表1.frf"), QStringLiteral("F")});
    db.execute(QStringLiteral("insert into BM_YG (BM, MC, PrintFormatDJ, PrintFormatBB) values (?, ?, ?, ?)"),
               {QStringLiteral("001"), QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("1")});
    // 002 uses global formats for documents but not for reports (PrintFormatBB is 1), so one user
    // can test both outcomes of the setup refusal.
    db.execute(QStringLiteral("insert into BM_YG (BM, MC, PrintFormatDJ, PrintFormatBB) values (?, ?, ?, ?)"),
               {QStringLiteral("002"), QStringLiteral("李四"), QStringLiteral("2"), QStringLiteral("1")});
}

// Finds a widget by its object name and type. A missing one ends the whole run through qFatal, so
// callers may use the result without a null check; QVERIFY could not be used here because it
// returns without a value.
template <typename T>
T *Child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}

} // namespace

class PrintFormatChooserTest : public QObject {
    Q_OBJECT

private slots:
    void userChooserShowsAndKeepsTheLocalChoice()
    {
        PrintAccountSet set;
        Seed(set.db());
        const PrintRegistry &dj = PrintRegistryOf(QStringLiteral("DJ"));
        {
            // The inner block destroys the dialog before the stored values are read and before a
            // second one is opened.
            TFormPrintFormat_ALL dialog(set.db(), QStringLiteral("DJ"), QStringLiteral("XSD"), kUser);
            QCOMPARE(dialog.windowTitle(), QStringLiteral("<<销售出库单>>打印格式设置 ( 自定义打印格式 )"));
            QCOMPARE(Child<QLabel>(dialog, "lbRootPath")->text(), QDir::toNativeSeparators(CustomFolder(dj, QStringLiteral("销售出库单"))));
            QVERIFY(Child<QLabel>(dialog, "lbRootPath")->text().endsWith(QStringLiteral("PrintFormatDJ/自定义打印格式/销售出库单/")));
            QCOMPARE(Child<QLineEdit>(dialog, "Edit_FileName")->text(), QStringLiteral("销售出库单.mpf"));
            QCOMPARE(Child<QCheckBox>(dialog, "CheckBox1")->text(), QStringLiteral("打印前先预览"));
            QVERIFY(Child<QCheckBox>(dialog, "CheckBox1")->isChecked());
            // The dialog is not shown yet, so isVisible would be false for any child; isVisibleTo
            // asks whether the box would appear once the dialog does.
            QVERIFY(Child<QLineEdit>(dialog, "Edit_Rows")->isVisibleTo(&dialog));
            QCOMPARE(Child<QLabel>(dialog, "lbRows")->text(), QStringLiteral("每页打印行数："));
            QCOMPARE(Child<QLineEdit>(dialog, "Edit_Rows")->text(), QStringLiteral("6"));
            QVERIFY(Child<QLineEdit>(dialog, "Edit_Copies")->isVisibleTo(&dialog));
            QCOMPARE(Child<QLabel>(dialog, "lbCopies")->text(), QStringLiteral("打印份数："));
            QCOMPARE(Child<QLineEdit>(dialog, "Edit_Copies")->text(), QStringLiteral("2"));
            QVERIFY(Child<QPlainTextEdit>(dialog, "Memo1")->isReadOnly());
            QCOMPARE(Child<QPushButton>(dialog, "btBrowse")->text(), QStringLiteral("浏览[&B]"));
            QCOMPARE(Child<QPushButton>(dialog, "btDesign")->text(), QStringLiteral("设计[&D]"));

            // Each of the four new values differs from the seeded one (6 rows become 8, 2 copies
            // become 3), so a value that was not saved cannot pass unnoticed.
            Child<QLineEdit>(dialog, "Edit_FileName")->setText(QStringLiteral("我的出库单.mpf"));
            Child<QCheckBox>(dialog, "CheckBox1")->setChecked(false);
            Child<QLineEdit>(dialog, "Edit_Rows")->setText(QStringLiteral("8"));
            Child<QLineEdit>(dialog, "Edit_Copies")->setText(QStringLiteral("3"));
            dialog.show();
            // Escape is not a cancel here: closing the dialog this way stores the edits, as the
            // reads from the ini below show.
            QTest::keyClick(&dialog, Qt::Key_Escape);
            QVERIFY(!dialog.isVisible());
        }
        IniFile &ini = PrintFormatIni();
        QCOMPARE(ini.readString(QStringLiteral("XSD"), QStringLiteral("FileName")), QStringLiteral("我的出库单.mpf"));
        QCOMPARE(ini.readString(QStringLiteral("XSD"), QStringLiteral("Preview")), QStringLiteral("F"));
        QCOMPARE(ini.readString(QStringLiteral("XSD"), QStringLiteral("AllRows")), QStringLiteral("8"));
        QCOMPARE(ini.readString(QStringLiteral("XSD"), QStringLiteral("AllCopies")), QStringLiteral("3"));
        // The shared row must keep its seeded values, because an ordinary user's choice may not
        // change the format that others print with.
        const RowSet row = set.db().select(QStringLiteral("select FileName, Preview from GG_PZ where ID = 1"));
        QCOMPARE(row.text(0, u"FileName"), QStringLiteral("销售出库单.mpf"));
        QCOMPARE(row.text(0, u"Preview"), QStringLiteral("T"));

        // Reopened, it shows what this computer keeps.
        TFormPrintFormat_ALL again(set.db(), QStringLiteral("DJ"), QStringLiteral("XSD"), kUser);
        QCOMPARE(Child<QLineEdit>(again, "Edit_FileName")->text(), QStringLiteral("我的出库单.mpf"));
        QVERIFY(!Child<QCheckBox>(again, "CheckBox1")->isChecked());
        // 8 comes from the ini and 6 is still in the table, so the local value takes precedence.
        QCOMPARE(Child<QLineEdit>(again, "Edit_Rows")->text(), QStringLiteral("8"));
    }

    void boxesFollowTheKind()
    {
        PrintAccountSet set;
        Seed(set.db());
        TFormPrintFormat_ALL stockIn(set.db(), QStringLiteral("DJ"), QStringLiteral("RKD"), kUser);
        QVERIFY(Child<QLineEdit>(stockIn, "Edit_Rows")->isVisibleTo(&stockIn));
        QVERIFY(!Child<QLineEdit>(stockIn, "Edit_Copies")->isVisibleTo(&stockIn));
        QVERIFY(!Child<QLabel>(stockIn, "lbCopies")->isVisibleTo(&stockIn));
        // The hidden copies box still holds 1, so whatever reads it gets a usable number.
        QCOMPARE(Child<QLineEdit>(stockIn, "Edit_Copies")->text(), QStringLiteral("1"));
        TFormPrintFormat_ALL report(set.db(), QStringLiteral("BB"), QStringLiteral("CG001"), kUser);
        QCOMPARE(report.windowTitle(), QStringLiteral("<<采购订货汇总表>>打印格式设置 ( 自定义打印格式 )"));
        // Reports have neither rows nor copies to set, so both boxes stay hidden.
        QVERIFY(!Child<QLineEdit>(report, "Edit_Rows")->isVisibleTo(&report));
        QVERIFY(!Child<QLineEdit>(report, "Edit_Copies")->isVisibleTo(&report));
        QCOMPARE(Child<QLineEdit>(report, "Edit_FileName")->text(), QStringLiteral("采购订货汇总表1.frf"));
    }

    void administratorStoresTheGlobalFormat()
    {
        PrintAccountSet set;
        Seed(set.db());
        const QString custom = CustomFolder(PrintRegistryOf(QStringLiteral("DJ")), QStringLiteral("销售出库单"));
        // The folder has to exist before the file is written. CustomFolder ends with a slash, so
        // the file name can be appended directly.
        QVERIFY(QDir().mkpath(custom));
        // Storing a global format copies this file's content into the table, so the file must be
        // in place before the dialog closes.
        WriteBytes(custom + QStringLiteral("全局出库单.mpf"), "MEDDESK-PRINTFORMAT 1\n");
        {
            TFormPrintFormat_ALL dialog(set.db(), QStringLiteral("DJ"), QStringLiteral("XSD"), kAdmin);
            QCOMPARE(dialog.windowTitle(), QStringLiteral("<<销售出库单>>打印格式设置 ( 全局打印格式 )"));
            Child<QLineEdit>(dialog, "Edit_FileName")->setText(QStringLiteral("全局出库单.mpf"));
            Child<QLineEdit>(dialog, "Edit_Copies")->setText(QStringLiteral("4"));
            dialog.show();
            // The exit button stores as it closes, just as Escape does in the user test.
            QTest::mouseClick(Child<QPushButton>(dialog, "btExit"), Qt::LeftButton);
            QVERIFY(!dialog.isVisible());
        }
        const RowSet row = set.db().select(QStringLiteral("select FileName, AllCopies, FileData, AddDate from GG_PZ where ID = 1"));
        QCOMPARE(row.text(0, u"FileName"), QStringLiteral("全局出库单.mpf"));
        QCOMPARE(row.integer(0, u"AllCopies"), 4LL);
        // The bytes themselves are kept in the row, not just the name, so other computers can
        // print without having the file in their own folder.
        QCOMPARE(row.value(0, u"FileData").toByteArray(), QByteArray("MEDDESK-PRINTFORMAT 1\n"));
        QVERIFY(!row.value(0, u"AddDate").isNull());
        // An administrator's choice must leave no section in the local ini, where it would take
        // precedence over the global row when the chooser is opened.
        QVERIFY(!PrintFormatIni().sectionExists(QStringLiteral("XSD")));
        // The user on global formats prints with it now.
        const ResolvedPrintFormat r = DocPrintFormatFile(set.db(), QStringLiteral("XSD"), kGlobalUser);
        // Compares content rather than path, since it is the stored data that has to reach the
        // user; the 4 copies come from the same row.
        QCOMPARE(ReadBytes(r.file), QByteArray("MEDDESK-PRINTFORMAT 1\n"));
        QCOMPARE(r.copies, 4);
    }

    void setupIsRefusedForUsersOnGlobalFormats()
    {
        PrintAccountSet set;
        Seed(set.db());
        SaidLog said;
        // The call returns false after giving the reason as a message, so the chooser never opens
        // and the test cannot hang in a modal dialog.
        QVERIFY(!ShowPrintFormatSetup(nullptr, set.db(), QStringLiteral("DJ"), QStringLiteral("XSD"), kGlobalUser));
        QCOMPARE(said.texts, QStringList{QStringLiteral("您在[基础资料->员工资料->单据打印格式]中设置的是使用[全局打印格式]。\n\n"
                                                        "您无权进行[打印格式设置(即自定义格式)]操作！")});
        QCOMPARE(said.captions, QStringList{QStringLiteral("提示")});
        // An empty refusal text means the user may go on. The same user is allowed here because
        // the check looks at the setting for the requested kind.
        QVERIFY(PrintFormatSetupRefusal(set.db(), QStringLiteral("BB"), kGlobalUser).isEmpty());
    }

    void designOpensTheEditorOfTheFileKind()
    {
        PrintAccountSet set;
        Seed(set.db());
        const QString custom = CustomFolder(PrintRegistryOf(QStringLiteral("DJ")), QStringLiteral("销售出库单"));
        QVERIFY(QDir().mkpath(custom));
        // The files must exist because design refuses a missing one. The upper-case FRF checks
        // that the extension is compared without regard to case.
        for (const char *name : {"a.mpf", "b.FRF", "c.rmf", "d.kqf", "e.txt"})
            WriteBytes(custom + QString::fromLatin1(name), "x");

        TFormPrintFormat_ALL dialog(set.db(), QStringLiteral("DJ"), QStringLiteral("XSD"), kUser);
        QStringList opened;
        // Replaces the step that opens an editor with a recorder, which notes the file name and
        // the editor kind chosen, so no window appears.
        dialog.setDesigner([&opened](QWidget *, const QString &path, bool receipt) {
            opened << QFileInfo(path).fileName() + (receipt ? QStringLiteral(":receipt") : QStringLiteral(":format"));
        });
        QLineEdit *name = Child<QLineEdit>(dialog, "Edit_FileName");
        SaidLog said;
        // With no file name, design does nothing at all: no editor and no message.
        name->clear();
        dialog.btDesignClick();
        QVERIFY(opened.isEmpty());
        QVERIFY(said.texts.isEmpty());

        for (const char *n : {"a.mpf", "b.FRF", "c.rmf", "d.kqf", "e.txt"}) {
            name->setText(QString::fromLatin1(n));
            QTest::mouseClick(Child<QPushButton>(dialog, "btDesign"), Qt::LeftButton);
        }
        // mpf, frf and rmf lead to the format editor. kqf leads to the receipt editor, and so does
        // an extension of no known kind such as txt.
        QCOMPARE(opened, QStringList({QStringLiteral("a.mpf:format"), QStringLiteral("b.FRF:format"), QStringLiteral("c.rmf:format"),
                                      QStringLiteral("d.kqf:receipt"), QStringLiteral("e.txt:receipt")}));

        // A name without a file behind it gives one message, made of the document's full name and
        // the complete path in native form.
        name->setText(QStringLiteral("没有.mpf"));
        dialog.btDesignClick();
        QCOMPARE(said.texts, QStringList{QStringLiteral("销售出库单格式文件(") + QDir::toNativeSeparators(custom + QStringLiteral("没有.mpf")) +
                                         QStringLiteral(")不存在！")});
        QCOMPARE(said.captions, QStringList{QStringLiteral("提示：")});
    }

    void formatEditorPreviewsAndRefusesToSaveABrokenFormat()
    {
        PrintAccountSet set;
        const QString path = set.path(QStringLiteral("编辑.mpf"));
        // Works on a copy because Qt resources are read-only and the test has to save; the
        // resource also serves below as the reference for an unchanged file.
        WriteBytes(path, ReadBytes(QStringLiteral(":/printformats/PrintFormatDJ/销售出库单/销售出库单.mpf")));
        PrintFormatEditor editor(path);
        QVERIFY(editor.errorText().isEmpty());
        QVERIFY(!editor.previewImage().isNull());
        QCOMPARE(editor.previewPages(), 1);

        // The preview follows the text a moment after a change.
        QPlainTextEdit *source = Child<QPlainTextEdit>(editor, "Memo_Source");
        const QString good = source->toPlainText();
        // Adds a line the parser does not know while keeping the rest valid, so the error can only
        // be about bogus.
        source->setPlainText(good + QStringLiteral("\nbogus line\n"));
        // The preview is refreshed with a delay, so QTRY_VERIFY keeps the event loop running until
        // the error appears or its time runs out; a plain QVERIFY would look too early.
        QTRY_VERIFY(editor.errorText().contains(QStringLiteral("不认识的项目“bogus”")));
        SaidLog said;
        QVERIFY(!editor.save());
        // A refused save must leave the file byte for byte as it was, so a broken format never
        // replaces a working one.
        QCOMPARE(ReadBytes(path), ReadBytes(QStringLiteral(":/printformats/PrintFormatDJ/销售出库单/销售出库单.mpf")));
        QVERIFY(said.texts.last().startsWith(QStringLiteral("保存失败！原因：")));

        source->setPlainText(good + QStringLiteral("\ntext x=0 y=9 w=50 h=5 \"备注\"\n"));
        // Refreshes at once instead of waiting for the delay, so the error text checked next
        // belongs to the new source.
        editor.refreshPreview();
        QVERIFY(editor.errorText().isEmpty());
        QVERIFY(editor.save());
        QCOMPARE(said.texts.last(), QStringLiteral("保存成功！"));
        QVERIFY(ReadBytes(path).contains("\"备注\""));
        // A successful save also clears the modified state.
        QVERIFY(!editor.isModified());

        // Sample data names every field the format reads.
        const PrintData sample = PrintFormatEditor::SampleData(good);
        QVERIFY(sample.header.hasColumn(u"DWMC"));
        QVERIFY(sample.lines.hasColumn(u"SPBM"));
        QCOMPARE(sample.lines.rowCount(), 3);
    }

    void receiptEditorShowsAndSavesTheFile()
    {
        PrintAccountSet set;
        // Written before the editor is created, because the port list is expected to offer the key
        // USB1 from this section beside the fixed choices.
        DefaultIni().writeString(QStringLiteral("Receipt"), QStringLiteral("USB1"), QStringLiteral("/dev/usb/lp0"));
        const QString path = set.path(QStringLiteral("小票.kqf"));
        // Appends a section with a printer name to the shipped receipt, giving the save below an
        // old value to get rid of.
        WriteBytes(path, ReadBytes(QStringLiteral(":/printformats/PrintFormatDJ/销售出库单/销售小票.kqf")) +
                             "[Public]\r\nXPPrinter=POS58\r\n");
        // The editor is created without a parent, so the unique_ptr is its sole owner and deletes
        // it at the end of the test.
        std::unique_ptr<TFormSetupXPFormat> editor(TFormSetupXPFormat::CreateForFile(nullptr, path));
        QCOMPARE(editor->windowTitle(), QStringLiteral("小票打印格式设计 - ") + path);
        QComboBox *port = Child<QComboBox>(*editor, "ComboBox1");
        QCOMPARE(port->currentText(), QStringLiteral("LPT1"));
        QVERIFY(port->findText(QStringLiteral("驱动")) >= 0);
        QVERIFY(port->findText(QStringLiteral("USB1")) >= 0);
        QCOMPARE(Child<QLineEdit>(*editor, "LabeledEdit1")->text(), QStringLiteral("0"));
        QCOMPARE(Child<QLineEdit>(*editor, "LabeledEdit2")->text(), QStringLiteral("3"));
        QVERIFY(Child<QCheckBox>(*editor, "CheckBox1")->isChecked());
        QCOMPARE(Child<QCheckBox>(*editor, "CheckBox1")->text(), QStringLiteral("自动切纸"));
        QCOMPARE(Child<QPlainTextEdit>(*editor, "Memo1")->toPlainText().split(u'\n').size(), 5);
        QCOMPARE(Child<QPlainTextEdit>(*editor, "Memo2")->toPlainText(), QStringLiteral("[pmgg]\n  [sl,8] x [dj_hs,10] = [hj,10]"));

        // Changes some settings and leaves others alone, so the reload can show both that edits
        // arrive and that untouched values survive.
        port->setCurrentText(QStringLiteral("驱动"));
        Child<QLineEdit>(*editor, "LabeledEdit1")->setText(QStringLiteral("2"));
        Child<QCheckBox>(*editor, "CheckBox1")->setChecked(false);
        // The leading spaces are part of the receipt layout and must be kept, while the final line
        // break must not turn into a third, empty footer line.
        Child<QPlainTextEdit>(*editor, "Memo3")->setPlainText(QStringLiteral("  谢谢！\n[zhj,10]\n"));
        SaidLog said;
        QTest::mouseClick(Child<QPushButton>(*editor, "tbSave"), Qt::LeftButton);
        QCOMPARE(said.texts, QStringList{QStringLiteral("保存成功！")});

        // Reads the file back through the loader instead of looking at the widgets, so writing and
        // reading are checked together.
        const ReceiptFormat saved = ReceiptFormat::load(path);
        QCOMPARE(saved.port, QStringLiteral("驱动"));
        // POS58 was in the file at the start; after saving with the port 驱动 and no printer chosen
        // in this test, the name is expected to be empty.
        QVERIFY(saved.printer.isEmpty());
        QCOMPARE(saved.blankBefore, QStringLiteral("2"));
        QVERIFY(!saved.cutPaper);
        // The drawer setting and the two data lines were not edited, so they must come through the
        // save unchanged.
        QVERIFY(saved.openDrawer);
        QCOMPARE(saved.footer, QStringList({QStringLiteral("  谢谢！"), QStringLiteral("[zhj,10]")}));
        QCOMPARE(saved.data.size(), 2);
    }
};

// Starts an application object and runs the slots above; the moc include after it is needed
// because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(PrintFormatChooserTest)
#include "PrintFormatChooserTest.moc"
