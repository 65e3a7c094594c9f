// The delivered label format printed for a label list: one page per label, written to PDF, and
// each page's barcode read back by a decoder gives the device's barcode.
#include "accounts/AccountSets.h"
#include "barcodes/InternalBarcodes.h"
#include "barcodes/Labels.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "services/PrintFormatResolver.h"
#include "sql/Catalogue.h"
#include "ui/kit/PrintRenderer.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace meddesk;

// A single slot follows the labels from device rows to decoded images, so a failure at one stage
// stops the later ones.
class LabelPrintTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Destroyed before the temporary folder, since members go in reverse order of declaration.
    Connection m_db{QStringLiteral("label-print")};

private slots:
    void labelsDecodeBackToTheDeviceBarcodes()
    {
        QVERIFY(m_dir.isValid());
        OpenProgramFolder(m_dir.path());
        ConnectionParams p;
        p.file = ProgramPath(QStringLiteral("data/labels.db"));
        m_db.open(p);
        QVERIFY(BuildAccountSet(m_db, Catalogue::builtIn(), false, 0));
        m_db.execute(QStringLiteral("insert into BM_SP(BM, MC, XHGG, LB, QY_FLAG, LSJ) values"
                                    "('123','纱布','10cm','01','T',10),('4567','手术刀','11#','01','T',20)"));
        // A local login is passed to the generator, so this test does not touch the global current
        // login.
        LoginContext admin;
        admin.UserLoginName = kAdminLoginName;
        QString error;
        const auto made = GenerateInternalBarcodes(m_db, admin, {QStringLiteral("123"), QStringLiteral("4567")}, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        RowSet lines = OpenLabelList(m_db, LabelList::Barcodes, QStringLiteral("000"));
        // Read after generation, so the rows copied into the label lines carry the new barcodes.
        const RowSet devices = m_db.select(QStringLiteral("select * from BM_SP order by BM"));
        for (int r = 0; r < devices.rowCount(); ++r) {
            const int row = lines.appendRow();
            // The label count is r + 1, giving 123 one label and 4567 two. Unequal counts show
            // that the expansion follows the quantity of each line.
            FillLabelLine(lines, row, LabelList::Barcodes, devices, r, r + 1); // 1 and 2 labels
        }
        PrintData data;
        // Two lines become three rows here, one per label, and the renderer makes a page from
        // each.
        data.lines = LabelPrintRows(lines);
        const QString format =
            DeliveredFormatFile(PrintRegistryOf(QStringLiteral("DJ")), QStringLiteral("器械条码打印"), QStringLiteral("器械条码打印.mpf"));
        QVERIFY(!format.isEmpty());
        const std::optional<PrintRenderer> renderer = RenderPrintFile(format, data);
        QVERIFY(renderer.has_value());
        QCOMPARE(renderer->pageCount(), 3);
        const QString pdf = m_dir.filePath(QStringLiteral("labels.pdf"));
        QVERIFY(renderer->writePdf(pdf));
        QVERIFY(QFileInfo(pdf).size() > 0);

        const QString decoder = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
        // Without the decoder the test is skipped on a developer's machine but fails where CI is
        // set, so the read-back cannot silently drop out there. The page count and the PDF have
        // been checked by this point.
        if (decoder.isEmpty()) {
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("zbarimg is required when CI is set");
            QSKIP("no barcode decoder (zbarimg)");
        }
        const QStringList expected{data.lines.text(0, u"SPTM"), data.lines.text(1, u"SPTM"), data.lines.text(2, u"SPTM")};
        // The printed data is compared before any decoding, which separates a wrong barcode value
        // from one that prints unreadably.
        QCOMPARE(expected, (QStringList{QStringLiteral("2012300000008"), made.first().barcode, made.first().barcode}));
        for (int page = 0; page < renderer->pageCount(); ++page) {
            const QString png = m_dir.filePath(QStringLiteral("label%1.png").arg(page));
            QVERIFY(renderer->pageImage(page, 400).save(png));
            QProcess zbar;
            // With --raw the decoder prints the bare data without the symbology name, and -q drops
            // its status lines, so the output can be compared directly.
            zbar.start(decoder, {QStringLiteral("--raw"), QStringLiteral("-q"), png});
            QVERIFY(zbar.waitForFinished(30000));
            // Trimming removes the line end that the decoder writes after the data.
            QCOMPARE(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), expected.at(page));
        }
    }
};

QTEST_MAIN(LabelPrintTest)
#include "LabelPrintTest.moc"
