#pragma once

#include "context/CloseQuery.h"

#include <QMainWindow>

#include <functional>

class QLabel;
class QMdiArea;

namespace meddesk {

class TFormDM;

// The main window: an MDI frame with the status bar of account set, operator, computer and
// accounting period. Closing asks the close query (backup or exit question), then writes the
// exit row of the system log, writes out the updater and its settings, closes the data module
// and, when an update was asked for, starts the updater.
class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormMain(TFormDM &dm, QWidget *parent = nullptr);
    ~TFormMain() override;

    static TFormMain *instance();

    QMdiArea *mdiArea() const { return MdiArea; }

    // Window caption and status bar from the login context; writes "进入系统(后台)".
    void ShowCaptions();

    // The hand-off flag: start the updater when the window has closed.
    void setUpdateOnClose(bool on) { m_updateOnClose = on; }
    bool updateOnClose() const { return m_updateOnClose; }
    // The backup item: an unfinished account-set switch disables it before closing.
    void setBackupEnabled(bool on) { m_backupEnabled = on; }
    bool backupAllowed() const;

    // The backup dialog the close query opens (set by the backup module).
    static std::function<void(QWidget *parent)> &BackupDialog();
    // Actions run once, 100 ms after the window first shows (set by the modules that add them).
    static QList<std::function<void()>> &PostStartActions();

    CloseDecision FormCloseQuery();
    void FormClose();
    void AfterStart();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    TFormDM &m_dm;
    QMdiArea *MdiArea;
    QLabel *m_panels[4];
    bool m_updateOnClose = false;
    bool m_backupEnabled = true;
    bool m_closed = false;
    bool m_afterStartDone = false;
};

} // namespace meddesk
