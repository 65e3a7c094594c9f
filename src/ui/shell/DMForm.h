#pragma once

#include "base/Secrets.h"
#include "sql/Connection.h"

#include <QObject>
#include <QString>

namespace meddesk {

// The data module: the connection to the open account set (MainConnection), the connection to
// the system database (ZTConnection), the secret box of the data folder and the skin. One per
// process, created before the login dialog; it registers MainConnection with the engine so the
// engine's routines of the login context reach the open account set.
class TFormDM : public QObject {
    Q_OBJECT
public:
    explicit TFormDM(QObject *parent = nullptr);
    ~TFormDM() override;

    static TFormDM *instance();

    Connection &MainConnection() { return m_main; }
    Connection &ZTConnection() { return m_zt; }
    const SecretBox &Secrets() const { return m_secrets; }

    // (Re)opens ZTConnection on data/zt.db; the first start creates the system database and
    // the demonstration account set. Throws DbError.
    void OpenSystemDatabase();

    // Applies skin number SoftType - 1 to the whole application.
    void ApplySkin();
    static QString SkinStyleSheet(int number);
    static int SkinCount();

    // Closes MainConnection at the end of the program's life (the login's exit button and its
    // stopped start, the main window's close).
    void CloseData();

private:
    Connection m_main;
    Connection m_zt;
    SecretBox m_secrets;
};

} // namespace meddesk
