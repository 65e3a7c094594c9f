/*
 * Asks a person to sign with a name and password and hands back who signed. RequestSignature opens
 * the dialog on the account connection. confirm() passes the input to CheckSignature and closes
 * the dialog only when the result is Signed, storing the signer first so that the caller can read
 * it after exec().
 */
#include "ui/kit/SignForm.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "sql/Connection.h"
#include "ui/kit/PickerOpeners.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace meddesk {

// The dialog keeps db by reference for confirm(), so the connection has to outlive it.
TFormSign::TFormSign(QWidget *owner, Connection &db, const QString &dept, const QString &post)
    : QDialog(owner), m_db(db), m_dept(dept)
{
    setObjectName(QStringLiteral("FormSign"));
    setWindowTitle(QStringLiteral("密码签字"));
    auto *form = new QFormLayout(this);
    m_names = new QComboBox(this);
    m_names->setObjectName(QStringLiteral("cbCZY"));
    const QStringList names = SignerNames(db, dept, post);
    m_names->addItems(names);
    // If the preselected name is not in the list, indexOf gives -1 and the box starts with no name
    // chosen.
    m_names->setCurrentIndex(static_cast<int>(names.indexOf(PreselectedSigner(names, CurrentLogin().UserDisplayName))));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("edPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("操作员："), m_names);
    form->addRow(QStringLiteral("密  码："), m_password);
    auto *ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("btOK"));
    auto *cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("btCancel"));
    auto *row = new QHBoxLayout;
    row->addWidget(ok);
    row->addWidget(cancel);
    form->addRow(row);
    connect(ok, &QPushButton::clicked, this, &TFormSign::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    InstallEnterAsTab(this);
}

// A missing name or a wrong password leaves the dialog open, with the focus on the box to correct.
void TFormSign::confirm()
{
    Signer signer;
    switch (CheckSignature(m_db, m_dept, m_names->currentText(), m_password->text(), signer)) {
    case SignatureResult::NoName:
        ShowMessageBox(QStringLiteral("请先填写[操作员]！"), kPromptCaptionColon, mb::Warning);
        m_names->setFocus();
        return;
    case SignatureResult::WrongPassword:
        ShowMessageBox(QStringLiteral("密码错,请重新填写！"), kPromptCaptionColon, mb::Warning);
        m_password->setFocus();
        return;
    case SignatureResult::Signed:
        m_signer = signer;
        accept();
        return;
    }
}

// The result is the reverse of the usual one: true means no signature. A missing connection counts
// as cancelled, and code and name change only when a signature was given.
bool RequestSignature(QString &code, QString &name, const QString &dept, const QString &post, QWidget *owner)
{
    Connection *db = AccountConnection();
    if (!db)
        return true;
    TFormSign dialog(owner, *db, dept, post);
    if (dialog.exec() != QDialog::Accepted)
        return true;
    code = dialog.signer().code;
    name = dialog.signer().name;
    return false;
}

} // namespace meddesk
