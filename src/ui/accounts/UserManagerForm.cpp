/*
 * Builds a two-tab dialog, one tab for creating a database login and one for changing a login's
 * password, and hands the typed text to CreateServerLogin or ChangeServerLoginPassword. Neither
 * click handler checks the input itself: the returned UserLoginResult carries the text to show and
 * the ok flag that picks the icon. The dialog stays open after either action, so several logins
 * can be handled in a row. It keeps the connection by reference, so the connection must outlive
 * it.
 */
#include "ui/accounts/UserManagerForm.h"

#include "accounts/UserLogins.h"
#include "base/MessageRoutines.h"
#include "ui/kit/PickerOpeners.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace meddesk {

namespace {
// Makes the fields of both tabs, so user names and passwords share the 12-character limit;
// QLineEdit cuts typed or pasted text at that length.
QLineEdit *edit(QWidget *parent, const QString &name, bool password)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(12);
    if (password)
        e->setEchoMode(QLineEdit::Password);
    return e;
}
} // namespace

TFormUserManager::TFormUserManager(Connection &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("FormUserManager"));
    setWindowTitle(QStringLiteral("SQLServer数据库登录用户维护"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // The page starts without a parent; addTab below hands it to the tab widget, which then
    // deletes it together with its fields.
    auto *page1 = new QWidget;
    Edit11 = edit(page1, QStringLiteral("Edit11"), false);
    Edit12 = edit(page1, QStringLiteral("Edit12"), true);
    Edit13 = edit(page1, QStringLiteral("Edit13"), true);
    BitBtn11 = new QPushButton(QStringLiteral("新建[&N]"), page1);
    BitBtn11->setObjectName(QStringLiteral("BitBtn11"));
    BitBtn12 = new QPushButton(QStringLiteral("退出[&E]"), page1);
    BitBtn12->setObjectName(QStringLiteral("BitBtn12"));
    auto *f1 = new QFormLayout(page1);
    f1->addRow(QStringLiteral("用户名："), Edit11);
    f1->addRow(QStringLiteral("密  码："), Edit12);
    f1->addRow(QStringLiteral("验证密码："), Edit13);
    f1->addRow(BitBtn11, BitBtn12);
    PageControl1->addTab(page1, QStringLiteral("新建用户"));

    auto *page2 = new QWidget;
    Edit21 = edit(page2, QStringLiteral("Edit21"), false);
    Edit22 = edit(page2, QStringLiteral("Edit22"), true);
    Edit23 = edit(page2, QStringLiteral("Edit23"), true);
    Edit24 = edit(page2, QStringLiteral("Edit24"), true);
    BitBtn21 = new QPushButton(QStringLiteral("修改[&M]"), page2);
    BitBtn21->setObjectName(QStringLiteral("BitBtn21"));
    BitBtn22 = new QPushButton(QStringLiteral("退出[&E]"), page2);
    BitBtn22->setObjectName(QStringLiteral("BitBtn22"));
    auto *f2 = new QFormLayout(page2);
    f2->addRow(QStringLiteral("用户名："), Edit21);
    f2->addRow(QStringLiteral("原密码："), Edit22);
    f2->addRow(QStringLiteral("新密码："), Edit23);
    f2->addRow(QStringLiteral("验证密码："), Edit24);
    f2->addRow(BitBtn21, BitBtn22);
    PageControl1->addTab(page2, QStringLiteral("修改密码"));

    auto *note = new QLabel(QStringLiteral("提示：建议不要使用SA用户登录数据库服务器。请在此新建登录用户，"
                                           "用户名中请包含\"MD5\"字样（例如：JC_MD5），系统将对其密码加密。"),
                            this);
    note->setObjectName(QStringLiteral("Memo1"));
    note->setWordWrap(true);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(PageControl1, 1);
    outer->addWidget(note);

    connect(BitBtn11, &QPushButton::clicked, this, &TFormUserManager::BitBtn11Click);
    connect(BitBtn21, &QPushButton::clicked, this, &TFormUserManager::BitBtn21Click);
    connect(BitBtn12, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn22, &QPushButton::clicked, this, &QDialog::reject);
    InstallEnterAsTab(this);
}

// The dialog is allocated on the heap with owner as its Qt parent, so it is destroyed with the
// owner if the caller has not deleted it earlier.
TFormUserManager *TFormUserManager::CreateForConnection(QWidget *owner, Connection &connection)
{
    return new TFormUserManager(connection, owner);
}

void TFormUserManager::BitBtn11Click()
{
    // Both password entries are passed on as typed; a mismatch between them is not tested here.
    const UserLoginResult r = CreateServerLogin(m_db, Edit11->text(), Edit12->text(), Edit13->text());
    ShowMessageBox(r.message, kPromptCaptionColon, r.ok ? mb::Information : mb::Warning);
}

void TFormUserManager::BitBtn21Click()
{
    // The argument order is user name, old password, new password, repeated new password, matching
    // the rows of the second tab from top to bottom.
    const UserLoginResult r =
        ChangeServerLoginPassword(m_db, Edit21->text(), Edit22->text(), Edit23->text(), Edit24->text());
    ShowMessageBox(r.message, kPromptCaptionColon, r.ok ? mb::Information : mb::Warning);
}

} // namespace meddesk
