#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace meddesk {

// The about box "关于本软件": the application title and version, the vendor's name, address,
// phone and web site (Default.ini, section Public, keys VendorName, VendorAddress, VendorPhone
// and VendorWebSite, over the branding's values), and the systems it runs on. The web label is
// a link to the vendor's site.
class TFormAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget *parent = nullptr);

    // The web label was clicked: opens its address in the desktop's browser.
    void LabelWebClick();
    QString webSite() const { return m_webSite; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *Label_Title;
    QLabel *Label_Version;
    QLabel *Label_Slogan;
    QLabel *Label_Vendor;
    QLabel *Label_Address;
    QLabel *Label_Phone;
    QLabel *Label_Web;
    QLabel *Label_OS;
    QLabel *Label_DB;
    QPushButton *btOK;
    QString m_webSite;
};

} // namespace meddesk
