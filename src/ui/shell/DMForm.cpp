/*
 * Keeps the main and system database connections alive for the process and styles the application.
 * The constructor registers the main connection for code that reaches it through
 * AccountConnection, and the destructor withdraws it. OpenSystemDatabase has to run before the
 * system connection is used, while the main connection is opened elsewhere and only closed here.
 */
#include "ui/shell/DMForm.h"

#include "accounts/AccountSets.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"

#include <QApplication>

namespace meddesk {

namespace {
// Returns a reference to the pointer, so the constructor and destructor can assign through it
// while instance() just reads it. It is null before a data module exists.
TFormDM *&current()
{
    static TFormDM *dm = nullptr;
    return dm;
}

// Three skins in the manner of a flat office look; the branding picks one.
const char *const kSkins[] = {
    // 0: blue
    R"(QDialog, QMainWindow { background: #eef3fa; }
QPushButton, QToolButton { background: #dbe6f5; border: 1px solid #7f9cc6; border-radius: 3px; padding: 3px 10px; }
QPushButton:hover, QToolButton:hover { background: #c6d8f0; }
QPushButton:pressed, QToolButton:pressed { background: #a9c3e8; }
QLineEdit, QComboBox { background: white; border: 1px solid #7f9cc6; padding: 2px; }
QStatusBar { background: #dbe6f5; }
)",
    // 1: teal
    R"(QDialog, QMainWindow { background: #eef6f5; }
QPushButton, QToolButton { background: #d6ebe8; border: 1px solid #5e9c95; border-radius: 3px; padding: 3px 10px; }
QPushButton:hover, QToolButton:hover { background: #c0e0dc; }
QPushButton:pressed, QToolButton:pressed { background: #9fcfc9; }
QLineEdit, QComboBox { background: white; border: 1px solid #5e9c95; padding: 2px; }
QStatusBar { background: #d6ebe8; }
QMdiArea { background: #2f7f78; }
)",
    // 2: grey
    R"(QDialog, QMainWindow { background: #f2f2f2; }
QPushButton, QToolButton { background: #e4e4e4; border: 1px solid #9a9a9a; border-radius: 3px; padding: 3px 10px; }
QPushButton:hover, QToolButton:hover { background: #d6d6d6; }
QLineEdit, QComboBox { background: white; border: 1px solid #9a9a9a; padding: 2px; }
QStatusBar { background: #e4e4e4; }
)",
};
} // namespace

TFormDM::TFormDM(QObject *parent)
    : QObject(parent),
      m_main(QStringLiteral("MainConnection")),
      m_zt(QStringLiteral("ZTConnection")),
      m_secrets(ProgramPath(QStringLiteral("secret.key")))
{
    setObjectName(QStringLiteral("FormDM"));
    current() = this;
    SetAccountConnection(&m_main);
}

TFormDM::~TFormDM()
{
    // Withdraws the registration only if it still points at this object's connection, so a
    // connection registered later by other code stays in place.
    if (AccountConnection() == &m_main)
        SetAccountConnection(nullptr);
    if (current() == this)
        current() = nullptr;
}

TFormDM *TFormDM::instance()
{
    return current();
}

void TFormDM::OpenSystemDatabase()
{
    // Closing first lets this be called again on a connection already open. The next call needs
    // its namespace prefix because the member function of the same name hides the free one.
    m_zt.close();
    meddesk::OpenSystemDatabase(m_zt);
    EnsureDemoAccountSet(m_zt, m_secrets);
}

int TFormDM::SkinCount()
{
    return static_cast<int>(std::size(kSkins));
}

QString TFormDM::SkinStyleSheet(int number)
{
    if (number < 0 || number >= SkinCount())
        return QString();
    return QString::fromUtf8(kSkins[number]);
}

void TFormDM::ApplySkin()
{
    // SoftType counts from 1 and kSkins from 0: the default 2 picks entry 1, teal. A value of 0 or
    // 4 falls outside the array and gives an empty style sheet.
    const int softType = DefaultIni().readInteger(QStringLiteral("Public"), QStringLiteral("SoftType"), 2);
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        app->setStyleSheet(SkinStyleSheet(softType - 1));
}

void TFormDM::CloseData()
{
    m_main.close();
}

} // namespace meddesk
