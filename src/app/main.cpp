#include "base/DateText.h"
#include "base/ProgramFolder.h"
#include "base/SingleInstance.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "documents/DocumentKindRegistry.h"
#include "reports/ReportDefinition.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"
#include "ui/accounts/AccountWindows.h"
#include "ui/kit/DialogKeys.h"
#include "ui/kit/GridRoutines.h"
#include "ui/shell/DMForm.h"
#include "ui/shell/LoginForm.h"
#include "ui/shell/MainForm.h"
#include "ui/shell/MessageBoxes.h"
#include "ui/shell/Modules.h"

#include <QApplication>
#include <QDebug>
#include <QMessageBox>
#include <QTimer>

#include <memory>

using namespace meddesk;

int main(int argc, char *argv[])
{
    PinLocalTimeZone();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("MedDesk"));
    QApplication::setApplicationName(QStringLiteral("MedDesk"));
    // Qt's own buttons and dialogs speak Chinese from the first message on.
    InstallQtTranslations();

    // The data folder and its two settings files come before anything reads a setting.
    try {
        OpenProgramFolder(DefaultProgramFolder());
    } catch (const std::exception &e) {
        QMessageBox::critical(nullptr, QStringLiteral("提示："), QString::fromUtf8(e.what()));
        return 1;
    }

    // One running program per product title; a branding other than 1 or 2 ends at once.
    const std::optional<QString> title = ProductTitle();
    if (!title) {
        CloseProgramFolder();
        return 0;
    }
    SingleInstance instance(*title);
    if (!instance.tryAcquire()) {
        QMessageBox::information(nullptr, QStringLiteral("提示"), QStringLiteral("程序已经运行!"), QMessageBox::Ok);
        CloseProgramFolder();
        return 0;
    }
    InstallMessageBoxes();
    InstallDialogEnterKeys();
    RegisterModules();
    TFormLogin::AccountSetupOpener() = OpenAccountSetup;

    int rc = 0;
    {
        TFormDM dm;
        dm.ApplySkin();

        bool loggedIn = false;
        {
            TFormLogin login(dm);
            loggedIn = login.exec() == QDialog::Accepted;
        }

        if (loggedIn) {
            // Every document kind against the open account set's tables; a mismatch is named by
            // kind and column before any document window can trip over it.
            if (Connection *db = AccountConnection()) {
                try {
                    if (const QStringList problems = CheckDocumentKinds(*db); !problems.isEmpty()) {
                        qWarning().noquote() << problems.join(u'\n');
                        QMessageBox::warning(nullptr, QStringLiteral("提示："),
                                             QStringLiteral("单据定义与帐套的数据表不符：\n") + problems.join(u'\n'));
                    }
                } catch (const DbError &e) {
                    qWarning().noquote() << e.message();
                }
            }
            // Every report declaration against the table catalogue.
            if (const QStringList problems = CheckReportDefinitions(Catalogue::builtIn()); !problems.isEmpty()) {
                qWarning().noquote() << problems.join(u'\n');
                QMessageBox::warning(nullptr, QStringLiteral("提示："),
                                     QStringLiteral("报表定义与数据表不符：\n") + problems.join(u'\n'));
            }
            // Grids learn who looks at them: layouts are kept per user, cost columns follow SEE_CB.
            SetGridContext({AccountConnection(), CurrentLogin().UserCode, [] { return CurrentLogin().HideCost; },
                            [](QWidget *owner, const QString &right) {
                                return IsRightDenied(CurrentLogin(), right,
                                                     owner ? RightNotice::Warn : RightNotice::Silent);
                            }});
            auto mainWindow = std::make_unique<TFormMain>(dm);
            mainWindow->OpenNavigator();
            QCoreApplication::processEvents();
            mainWindow->showMaximized();
            QTimer::singleShot(100, mainWindow.get(), &TFormMain::AfterStart);
            try {
                rc = QApplication::exec();
            } catch (...) {
            }
        }
    }
    CloseProgramFolder();
    return rc;
}
