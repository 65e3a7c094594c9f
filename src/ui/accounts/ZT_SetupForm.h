#pragma once

#include "accounts/AccountRegistry.h"
#include "sql/Connection.h"

#include <QDialog>
#include <QList>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace meddesk {

class DataGrid;
class GridModel;
class TFormDM;

// The account-set set-up dialog: lists and edits the registry GG_ZT (every change is written at
// once), and creates, upgrades or maintains the database of the current row. It works on a
// connection of its own, so the open account set of a running session is left alone.
class TFormZT_Setup : public QDialog {
    Q_OBJECT
public:
    explicit TFormZT_Setup(TFormDM &dm, QWidget *parent = nullptr);
    ~TFormZT_Setup() override;

    // Compaction of a file database and clearing of a server database's log (button btPublic),
    // set by the backup module: parent, the connection to the current row's database.
    static std::function<void(QWidget *parent, Connection &db)> &PublicAction();
    // The server logins dialog (button btUserManager), set by the users module: parent, a
    // connection to the account set's database as the server administrator.
    static std::function<void(QWidget *parent, Connection &db)> &UserManagerOpener();

    void ShowDatabase();
    void spBrowseClick();
    bool ConnectAccessDB(bool open);
    bool ConnectSQLServerDB(int mode);
    void btCreateClick(bool demo);
    void btUpdateClick();
    void btUserManagerClick();
    void btPublicClick();
    void insertRow();
    void deleteRow();

    // The registry as the dialog shows it, the current row (-1 when the registry is empty).
    const QList<AccountSet> &rows() const { return m_rows; }
    int currentRow() const;
    void setCurrentRow(int row);
    // The connection the dialog's database routines use.
    Connection &databaseConnection() { return m_db; }
    // The page the database routines work on: 0 the file kind, 1 the server kind.
    int databasePage() const { return m_page; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int r) override;

private:
    void reload(int selectRow);
    void gridChanged(int row);
    void currentChanged();
    void fieldEdited(QLineEdit *edit);
    AccountSet currentSet() const;
    void writeRow(const AccountSet &row);
    ServerAdminLogin adminLogin() const;
    void fillMemo();

    TFormDM &m_dm;
    Connection m_db;
    bool m_openedZT = false;
    int m_cmMax = 0;
    int m_page = 0;
    bool m_loading = false;
    QList<AccountSet> m_rows;

    QLabel *lbBanner;
    QWidget *DBNavigator1;
    QToolButton *nbFirst, *nbPrior, *nbNext, *nbLast, *nbInsert, *nbDelete;
    DataGrid *DBGridEh1;
    GridModel *m_model;
    QTabWidget *Pc;
    QWidget *TabSheet1, *TabSheet2, *TabSheet3;
    QLineEdit *Edit_dbname_a;
    QPushButton *spBrowse;
    QLineEdit *Edit_server, *Edit_user, *Edit_password, *Edit_dbname_s;
    QLineEdit *Edit_admin, *Edit_adminpass;
    QPlainTextEdit *Memo1;
    QLabel *lbMessage;
    QWidget *Panel_Button;
    QPushButton *btCreate, *btDemo, *btPublic, *btUpdate;
    QPushButton *btUserManager;
    QPushButton *BitBtn1;
    QLineEdit *DBEdit_ZTMC;
};

} // namespace meddesk
