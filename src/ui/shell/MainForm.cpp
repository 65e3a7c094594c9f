#include "ui/shell/MainForm.h"

#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "context/SystemLog.h"
#include "context/Updater.h"
#include "ui/shell/DMForm.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>

namespace meddesk {

namespace {
TFormMain *&current()
{
    static TFormMain *w = nullptr;
    return w;
}
} // namespace

TFormMain::TFormMain(TFormDM &dm, QWidget *parent) : QMainWindow(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FormMain"));
    current() = this;
    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    MdiArea->setViewMode(QMdiArea::TabbedView);
    MdiArea->setBackground(QColor(0x00, 0x80, 0x80));
    setCentralWidget(MdiArea);
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(bar);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        m_panels[i]->setMinimumWidth(150);
        bar->addWidget(m_panels[i]);
    }
    resize(1024, 700);
    ShowCaptions();
}

TFormMain::~TFormMain()
{
    if (current() == this)
        current() = nullptr;
}

TFormMain *TFormMain::instance()
{
    return current();
}

std::function<void(QWidget *)> &TFormMain::BackupDialog()
{
    static std::function<void(QWidget *)> dialog;
    return dialog;
}

QList<std::function<void()>> &TFormMain::PostStartActions()
{
    static QList<std::function<void()>> actions;
    return actions;
}

void TFormMain::ShowCaptions()
{
    const LoginContext &ctx = CurrentLogin();
    setWindowTitle(CurrentBranding().ApplicationTitle + u' ' + kSoftVersion + QStringLiteral(" － ") + ctx.CompanyName
                   + QStringLiteral("专用"));
    m_panels[0]->setText(QStringLiteral("帐套名称：") + ctx.ZTName);
    m_panels[1]->setText(QStringLiteral("操作员：") + ctx.UserDisplayName);
    m_panels[2]->setText(QStringLiteral("机器号：") + ctx.ComputerName);
    m_panels[3]->setText(ctx.ZTEnabled ? QStringLiteral("会计期间：%1年%2月").arg(ctx.PeriodYear).arg(ctx.PeriodMonth)
                                       : QStringLiteral("会计期间：帐套未启用"));
    WriteSystemLog(m_dm.MainConnection(), ctx, kLogEnter);
}

bool TFormMain::backupAllowed() const
{
    return m_backupEnabled && HasMenuRight(CurrentLogin(), QStringLiteral("XT_Backup"));
}

CloseDecision TFormMain::FormCloseQuery()
{
    const CloseDecision decision = RunCloseQuery(backupAllowed(), &m_dm.MainConnection());
    if (decision == CloseDecision::BackupThenClose && BackupDialog())
        BackupDialog()(this);
    return decision;
}

void TFormMain::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    WriteSystemLog(m_dm.MainConnection(), CurrentLogin(), kLogExit);
    try {
        EnsureUpdaterFile(UpdaterPath());
        WriteUpdateSettings(DefaultIni());
    } catch (...) {
    }
    m_dm.CloseData();
    if (m_updateOnClose) {
        try {
            StartUpdater(UpdaterPath());
        } catch (...) {
        }
    }
}

void TFormMain::AfterStart()
{
    if (m_afterStartDone)
        return;
    m_afterStartDone = true;
    for (const auto &action : PostStartActions())
        action();
}

void TFormMain::closeEvent(QCloseEvent *event)
{
    if (m_closed) {
        event->accept();
        return;
    }
    if (FormCloseQuery() == CloseDecision::Stay) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

} // namespace meddesk
