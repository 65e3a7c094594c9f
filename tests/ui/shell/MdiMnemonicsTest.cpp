// Alt+letter while a module window is active: the window's own button with the letter wins over
// the main menu's; the menu opens with its letter only when the window has none. Real key events
// through the shortcut path on the demonstration account set.
#include "ui/shell/MainWindowTestSupport.h"

#include "ui/assets/FA_ChangeForm.h"
#include "ui/shell/MainForm.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace meddesk;
using namespace meddesk::uitest;

class MdiMnemonicsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TFormDM> m_dm;

    // Presses Alt+key in the active module window; the modal windows and menus it opens are
    // closed and their names returned.
    static QStringList pressAlt(TFormMain &w, Qt::Key key)
    {
        QStringList shown;
        QTimer closer;
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [&shown] {
            if (QWidget *popup = QApplication::activePopupWidget()) {
                shown << QStringLiteral("menu:") + popup->objectName();
                popup->close();
            }
            if (QWidget *modal = QApplication::activeModalWidget()) {
                shown << modal->objectName();
                modal->close();
            }
        });
        closer.start();
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget *>(&w);
        QTest::keyClick(target, key, Qt::AltModifier);
        QTest::qWait(60);
        closer.stop();
        return shown;
    }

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

    void theActiveWindowsButtonWinsOverTheMenu_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("button");
        QTest::newRow("sales outbound Alt+F") << "XS_XSD" << int(Qt::Key_F) << "btAssignJE";
        QTest::newRow("payroll Alt+J") << "FZ_GZ" << int(Qt::Key_J) << "tbJS";
    }

    void theActiveWindowsButtonWinsOverTheMenu()
    {
        QFETCH(QString, item);
        QFETCH(int, key);
        QFETCH(QString, button);
        bool closing = false;
        setPromptHandler([&closing](const QString &, const QString &, int) { return closing ? IdYes : IdNo; });
        SaidRecorder said;
        TFormMain w(*m_dm);
        w.resize(1366, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.ItemClick(item, w.menuItem(item));
        QCoreApplication::processEvents();
        QMdiSubWindow *sub = w.mdiArea()->activeSubWindow();
        QVERIFY(sub);
        auto *b = sub->widget()->findChild<QAbstractButton *>(button);
        QVERIFY(b);
        QVERIFY(b->isVisible() && b->isEnabled());
        int pressed = 0;
        connect(b, &QAbstractButton::clicked, this, [&pressed] { ++pressed; });
        const QStringList shown = pressAlt(w, static_cast<Qt::Key>(key));
        QCOMPARE(pressed, 1);
        for (const QString &s : shown)
            QVERIFY2(!s.startsWith(u"menu:"), qPrintable(s));

        // Without a control of the letter the menu takes it (F opens 辅助功能 once the window is gone).
        closing = true;
        for (QMdiSubWindow *s : w.mdiArea()->subWindowList())
            s->close();
        FlushDeletes();
        closing = false;
        const QStringList afterClose = pressAlt(w, static_cast<Qt::Key>(key));
        QVERIFY2(!afterClose.isEmpty() && afterClose.first().startsWith(u"menu:"), qPrintable(afterClose.join(u',')));
    }

    // The asset card's buttons each carry a letter of their own, Alt+D deleting, Alt+P the voucher.
    void theAssetCardsButtonsHaveLettersOfTheirOwn()
    {
        TFormFA_Change card(nullptr, QString(), QStringLiteral("增加"));
        QHash<QKeySequence, QString> letters;
        for (const char *name : {"btSave", "btVoucher", "btDelete", "btExit"}) {
            auto *b = card.findChild<QAbstractButton *>(QLatin1String(name));
            QVERIFY2(b, name);
            const QKeySequence letter = QKeySequence::mnemonic(b->text());
            QVERIFY2(!letter.isEmpty(), name);
            QVERIFY2(!letters.contains(letter), qPrintable(b->text() + u' ' + letters.value(letter)));
            letters.insert(letter, b->text());
        }
        QCOMPARE(QKeySequence::mnemonic(card.findChild<QAbstractButton *>(QStringLiteral("btDelete"))->text()),
                 QKeySequence(Qt::ALT | Qt::Key_D));
    }
};

QTEST_MAIN(MdiMnemonicsTest)
#include "MdiMnemonicsTest.moc"
