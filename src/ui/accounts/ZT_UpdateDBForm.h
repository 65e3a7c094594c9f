#pragma once

#include "accounts/Upgrade.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QWidget;

namespace meddesk {

class Connection;

// The upgrade dialog: runs the upgrade scripts shown in its three memos and the coded steps on
// the account set `db` (and the system database `zt` while it is open) and stamps the account
// set with this program's version.
class TFormZT_UpdateDB : public QDialog {
    Q_OBJECT
public:
    TFormZT_UpdateDB(Connection &db, Connection *zt, QWidget *parent = nullptr);
    ~TFormZT_UpdateDB() override;

    void tbStartClick();
    void tbOpenClick();
    void CheckBox1Click();

    // The outcome of the last run (ok false before any).
    const UpgradeResult &lastResult() const { return m_result; }

private:
    Connection &m_db;
    Connection *m_zt;
    UpgradeResult m_result;

    QToolButton *tbStart;
    QToolButton *tbOpen;
    QToolButton *tbExit;
    QCheckBox *CheckBox1;
    QLineEdit *Edit1;
    QLabel *lbWarning;
    QWidget *Panel_Memo;
    QPlainTextEdit *Memo1;
    QPlainTextEdit *Memo2;
    QPlainTextEdit *Memo3;
};

} // namespace meddesk
