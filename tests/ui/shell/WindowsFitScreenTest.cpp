// Every window of the program fits a 1366×768 screen: each enabled main-menu item, each
// first-time approval dialog and each review window of the approval centre is opened on the
// demonstration account set, and its size (a dialog as it opens, a module window at least as
// its layout needs) is checked against the screen less the task bar and the title bar.
#include "ui/shell/MainWindowTestSupport.h"

#include "context/LoginContext.h"
#include "gsp/Approvals.h"
#include "reports/CheckCenter.h"
#include "services/ReviewWindowRegistry.h"
#include "sql/Connection.h"
#include "ui/gsp/GSP_ApprovalForm.h"
#include "ui/shell/MainForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace meddesk;
using namespace meddesk::uitest;

namespace {

// The screen less a task bar of 40 and a title bar of 30 pixels.
const QSize kWindowRoom(1366, 768 - 40 - 30);

QString tooLarge(const QString &what, const QSize &size, const QSize &room)
{
    return QStringLiteral("%1: %2×%3 does not fit %4×%5")
        .arg(what)
        .arg(size.width())
        .arg(size.height())
        .arg(room.width())
        .arg(room.height());
}

bool fits(const QSize &size, const QSize &room)
{
    return size.width() <= room.width() && size.height() <= room.height();
}

// The size a window opens with and the least its layout lets it shrink to.
QSize openSize(const QWidget *w)
{
    return w->size().expandedTo(w->minimumSizeHint()).expandedTo(w->minimumSize());
}

} // namespace

class WindowsFitScreenTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TFormDM> m_dm;

    // Closes every modal window shown while `open` runs, noting each one that does not fit.
    QStringList modalsDuring(const std::function<void()> &open, bool *sawDialog = nullptr)
    {
        QStringList faults;
        bool saw = false;
        QTimer closer;
        closer.setInterval(20);
        connect(&closer, &QTimer::timeout, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                saw = true;
                const QString name = modal->metaObject()->className() + QStringLiteral(" ") + modal->windowTitle();
                if (!fits(openSize(modal), kWindowRoom))
                    faults << tooLarge(name, openSize(modal), kWindowRoom);
                modal->close();
            }
        });
        closer.start();
        open();
        QCoreApplication::processEvents();
        closer.stop();
        if (sawDialog)
            *sawDialog = saw;
        return faults;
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

    void everyMenuWindowAndDialogFits()
    {
        const QStringList skipped = ItemsThatLeaveTheProgram();
        bool closing = false;
        setPromptHandler([&closing](const QString &, const QString &, int) { return closing ? IdYes : IdNo; });
        SaidRecorder said;

        TFormMain w(*m_dm);
        w.resize(kWindowRoom);
        w.show();
        QCoreApplication::processEvents();
        const QSize area = w.mdiArea()->viewport()->size();
        QVERIFY2(area.height() > 400, qPrintable(QString::number(area.height())));

        QStringList faults;
        int checked = 0;
        for (const QString &item : RegisteredModules()) {
            if (skipped.contains(item) || !w.isItemEnabled(item))
                continue;
            const int before = static_cast<int>(w.mdiArea()->subWindowList().size());
            closing = false;
            bool sawDialog = false;
            faults << modalsDuring([&] { w.ItemClick(item, w.menuItem(item)); }, &sawDialog);
            const QList<QMdiSubWindow *> subs = w.mdiArea()->subWindowList();
            if (subs.size() > before) {
                for (QMdiSubWindow *sub : subs) {
                    const QSize least = sub->minimumSizeHint().expandedTo(sub->minimumSize());
                    if (!fits(least, area))
                        faults << tooLarge(item + QStringLiteral(" ") + sub->windowTitle(), least, area);
                }
            }
            checked += sawDialog || subs.size() > before;
            closing = true;
            for (QMdiSubWindow *sub : w.mdiArea()->subWindowList())
                sub->close();
            FlushDeletes();
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        QVERIFY2(checked > 100, qPrintable(QString::number(checked)));
    }

    // The first-time approvals open from their lists; each dialog opens whole on the screen
    // with its button row inside it.
    void everyApprovalDialogFitsWithItsButtons()
    {
        for (const ApprovalDef *def : ApprovalDefs()) {
            TFormGSP_Approval dialog(*def, nullptr);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QVERIFY2(fits(openSize(&dialog), kWindowRoom), qPrintable(tooLarge(def->caption, openSize(&dialog), kWindowRoom)));
            const QRect inside = dialog.rect();
            for (const char *name : {"btSave", "btDelete", "btOK", "btNotOK", "btExit"}) {
                auto *b = dialog.findChild<QAbstractButton *>(QLatin1String(name));
                QVERIFY2(b, name);
                const QRect at(b->mapTo(&dialog, QPoint(0, 0)), b->size());
                QVERIFY2(b->isVisible() && inside.contains(at), name);
            }
        }
    }

    // Each review window of the approval centre opens modally on a document of its kind, fits
    // the screen with its exit button inside it, and closes with Esc.
    void everyReviewWindowFitsAndClosesWithEsc()
    {
        Connection &db = *AccountConnection();
        for (const CheckKind &kind : CheckKinds()) {
            QVERIFY2(HasReviewWindow(kind.kind), qPrintable(kind.kind));
            // The demonstration set holds no documents waiting for review: a header is enough.
            const QString number = QStringLiteral("FIT") + kind.kind;
            db.execute(QStringLiteral("insert into %1(ID, RQ, SH) values (?, ?, 'F')").arg(kind.table),
                       {number, QDateTime(QDate::currentDate(), QTime(9, 0))});
            QString fault;
            bool seen = false, closed = false;
            QTimer closer;
            closer.setInterval(20);
            connect(&closer, &QTimer::timeout, [&] {
                QWidget *review = QApplication::activeModalWidget();
                if (!review)
                    return;
                if (seen) { // Esc failed: close it so that the case fails instead of hanging
                    review->close();
                    return;
                }
                seen = true;
                const QString name = kind.title + QStringLiteral(" ") + review->windowTitle();
                if (!review->windowTitle().contains(number))
                    fault += name + QStringLiteral(": not the review window of ") + number + u'\n';
                if (!fits(openSize(review), kWindowRoom))
                    fault += tooLarge(name, openSize(review), kWindowRoom) + u'\n';
                auto *exit = review->findChild<QAbstractButton *>(QStringLiteral("btExit"));
                if (!exit || !exit->isVisible()
                    || !review->rect().contains(QRect(exit->mapTo(review, QPoint(0, 0)), exit->size())))
                    fault += name + QStringLiteral(": btExit not shown inside the window\n");
                QWidget *focus = QApplication::focusWidget();
                QTest::keyClick(focus && review->isAncestorOf(focus) ? focus : review, Qt::Key_Escape);
                closed = !review->isVisible();
            });
            closer.start();
            QVERIFY2(OpenReviewWindow(kind.kind, number), qPrintable(kind.kind));
            closer.stop();
            QVERIFY2(seen, qPrintable(kind.title));
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
            QVERIFY2(closed, qPrintable(kind.title + QStringLiteral(": Esc left the window open")));
            FlushDeletes();
        }
    }
};

QTEST_MAIN(WindowsFitScreenTest)
#include "WindowsFitScreenTest.moc"
