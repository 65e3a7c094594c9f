#pragma once

#include "services/SmallDialogs.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace meddesk {

class Connection;

// The signature by password of a person in charge of a step.
class TFormSign : public QDialog {
    Q_OBJECT
public:
    TFormSign(QWidget *owner, Connection &db, const QString &dept, const QString &post);
    Signer signer() const { return m_signer; }
    void confirm();

private:
    Connection &m_db;
    QString m_dept;
    QComboBox *m_names;
    QLineEdit *m_password;
    Signer m_signer;
};

// False with the signer's code and name when the signature was given; true when cancelled.
bool RequestSignature(QString &code, QString &name, const QString &dept, const QString &post, QWidget *owner = nullptr);

} // namespace meddesk
