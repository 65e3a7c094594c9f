#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace meddesk {

class Connection;

// The restore dialog: lists the backups logged in GG_LOG_BF, deletes ticked logs with their
// files (only files inside the backup folders) and restores the open account set from a chosen
// backup file.
class TFormZT_Restore : public QDialog {
    Q_OBJECT
public:
    explicit TFormZT_Restore(Connection &db, QWidget *parent = nullptr);
    ~TFormZT_Restore() override;

    // Reloads the list with every tick cleared.
    void Choice();
    void BitBtn4Click(); // 全选
    void BitBtn3Click(); // 全撤
    void BitBtn5Click(); // deletes the ticked logs and their files
    void spBrowseClick();
    void DBGridEh1DblClick(int row);
    // Runs the restore; true when it succeeded.
    bool BitBtn1Click();
    // True once a restore has succeeded (the caller reloads the session options).
    bool restored() const { return m_restored; }

private:
    void setAllTicks(bool on);
    void tickChanged(int row, int column);

    Connection &m_db;
    bool m_restored = false;
    bool m_loading = false;
    QTableWidget *DBGridEh1;
    QPushButton *BitBtn4;
    QPushButton *BitBtn3;
    QPushButton *BitBtn5;
    QLineEdit *LabeledEdit_FileName;
    QToolButton *spBrowse;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
};

} // namespace meddesk
