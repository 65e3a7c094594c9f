// Every enabled item of the main menu opens a real window or dialog on the demonstration account
// set, logged in as the administrator with every window of the program registered.
#include "ui/shell/MainWindowTestSupport.h"

#include "ui/shell/MainForm.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace meddesk;
using namespace meddesk::uitest;

class EveryItemOpensTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TFormDM> m_dm;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(StartDemoProgram(m_dir.path(), m_dm));
    }

    void cleanupTestCase()
    {
        StopDemoProgram(m_dm);
    }

    void everyEnabledItemOpensSomething()
    {
        const QStringList skipped = ItemsThatLeaveTheProgram();
        // Questions asked while opening are answered No, those of closing Yes.
        bool closing = false;
        setPromptHandler([&closing](const QString &, const QString &, int) { return closing ? IdYes : IdNo; });
        SaidRecorder said;

        TFormMain w(*m_dm);
        w.show();
        QStringList items = RegisteredModules();
        items.sort();
        QStringList opened;
        for (const QString &item : std::as_const(items)) {
            if (skipped.contains(item) || !w.isItemEnabled(item))
                continue;
            bool sawDialog = false;
            QTimer closer;
            closer.setInterval(20);
            connect(&closer, &QTimer::timeout, [&sawDialog] {
                if (QWidget *modal = QApplication::activeModalWidget()) {
                    sawDialog = true;
                    modal->close();
                }
            });
            closer.start();
            const int before = static_cast<int>(w.mdiArea()->subWindowList().size());
            closing = false;
            w.ItemClick(item, w.menuItem(item));
            QCoreApplication::processEvents();
            const bool window = w.mdiArea()->subWindowList().size() > before;
            closer.stop();
            QVERIFY2(window || sawDialog, qPrintable(item + QStringLiteral(" opened nothing")));
            opened << item;
            closing = true;
            for (QMdiSubWindow *sub : w.mdiArea()->subWindowList())
                sub->close();
            FlushDeletes();
        }
        // The loop reached the business windows, not only the system ones.
        for (const char *item : {"ZL_SPZL", "ZL_WLDW", "ZL_BM", "ZL_KM", "FZ_PriceManager", "FZ_PrintTM", "XT_Option"})
            QVERIFY2(opened.contains(QLatin1String(item)), item);
    }
};

QTEST_MAIN(EveryItemOpensTest)
#include "EveryItemOpensTest.moc"
