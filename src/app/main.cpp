#include "accounts/AccountSets.h"
#include "base/Messages.h"
#include "base/ProgramFolder.h"
#include "base/Secrets.h"
#include "base/SingleInstance.h"
#include "sql/Connection.h"
#include "ui/shell/StartupWindow.h"

#include <QApplication>
#include <QMessageBox>

using namespace meddesk;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("MedDesk"));
    QApplication::setApplicationName(QStringLiteral("MedDesk"));

    try {
        OpenProgramFolder(DefaultProgramFolder());
    } catch (const std::exception &e) {
        QMessageBox::critical(nullptr, kPromptCaption, QString::fromUtf8(e.what()));
        return 1;
    }

    const std::optional<QString> title = ProductTitle();
    if (!title)
        return 0;
    SingleInstance instance(*title);
    if (!instance.tryAcquire()) {
        QMessageBox::information(nullptr, QStringLiteral("提示"), QStringLiteral("程序已经运行!"), QMessageBox::Ok);
        return 0;
    }
    InstallMessageBoxes();

    Connection zt(QStringLiteral("ZTConnection"));
    try {
        OpenSystemDatabase(zt);
        EnsureDemoAccountSet(zt, SecretBox(ProgramPath(QStringLiteral("secret.key"))));
    } catch (const DbError &e) {
        showError(QStringLiteral("读取帐套配置信息失败！原因：") + e.message());
        return 1;
    }

    StartupWindow window(*title, zt);
    window.show();
    int rc = 0;
    try {
        rc = QApplication::exec();
    } catch (...) {
    }
    CloseProgramFolder();
    return rc;
}
