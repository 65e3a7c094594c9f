#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace meddesk {

class Connection;

// The backup dialog: backs the open account set up into a file of the local backup folder (or,
// for the server kind, a share of the server computer) and logs it in GG_LOG_BF. Its settings
// are kept in section Backup of Default.ini.
class TFormZT_Backup : public QDialog {
    Q_OBJECT
public:
    explicit TFormZT_Backup(Connection &db, QWidget *parent = nullptr);
    ~TFormZT_Backup() override;

    void RB1Click();
    void Image1Click();
    // Runs the backup; true when it succeeded.
    bool BitBtn1Click();

protected:
    void done(int r) override;

private:
    void FormCreate();
    void FormClose();

    Connection &m_db;
    QLineEdit *LabeledEdit_FileName;
    QRadioButton *RB1;
    QRadioButton *RB2;
    QLineEdit *LabeledEdit_Server;
    QLineEdit *LabeledEdit_Backup;
    QLineEdit *LabeledEdit_BackupPath;
    QToolButton *Image1;
    QCheckBox *CB1;
    QLabel *LB1;
    QLabel *LB2;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
};

} // namespace meddesk
