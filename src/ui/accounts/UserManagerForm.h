#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTabWidget;

namespace meddesk {

class Connection;

// "SQLServer数据库登录用户维护": creates database logins of a server-kind account set and changes
// their passwords, on the connection it is given.
class TFormUserManager : public QDialog {
    Q_OBJECT
public:
    TFormUserManager(Connection &db, QWidget *parent = nullptr);
    // The dialog working on `connection`; the caller shows it modally and frees it.
    static TFormUserManager *CreateForConnection(QWidget *owner, Connection &connection);

    void BitBtn11Click(); // 新建
    void BitBtn21Click(); // 修改

private:
    Connection &m_db;
    QTabWidget *PageControl1;
    QLineEdit *Edit11, *Edit12, *Edit13;
    QLineEdit *Edit21, *Edit22, *Edit23, *Edit24;
    QPushButton *BitBtn11, *BitBtn21, *BitBtn12, *BitBtn22;
};

} // namespace meddesk
