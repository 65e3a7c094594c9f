/*
 * Builds the modal about box in code and opens the vendor's web site when its label is clicked.
 * Each vendor text comes from the ini file if set there, otherwise from the built-in branding. The
 * constructor keeps the site in m_webSite, and eventFilter leads a click on the label to
 * LabelWebClick.
 */
#include "ui/shell/AboutForm.h"

#include "base/ProgramFolder.h"
#include "context/LoginContext.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace meddesk {

namespace {
// An entry that is missing or empty gives the fallback, so the ini file can replace a vendor text
// but not blank it out.
QString vendorSetting(const QString &key, const QString &fallback)
{
    const QString value = DefaultIni().readString(QStringLiteral("Public"), key);
    return value.isEmpty() ? fallback : value;
}

// The parent owns the label, so nothing here has to delete it. The object name lets it be found or
// styled by name.
QLabel *label(QWidget *parent, const QString &name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}
} // namespace

TFormAbout::TFormAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("关于本软件"));
    setModal(true);

    const Branding &b = CurrentBranding();
    const QString vendor = vendorSetting(QStringLiteral("VendorName"), b.VendorName);
    const QString address = vendorSetting(QStringLiteral("VendorAddress"), b.VendorAddress);
    const QString phone = vendorSetting(QStringLiteral("VendorPhone"), b.VendorPhone);
    // Kept as a member because the click handler needs it after the constructor has ended.
    m_webSite = vendorSetting(QStringLiteral("VendorWebSite"), b.VendorWebSite);

    Label_Title = label(this, QStringLiteral("Label_Title"), b.ApplicationTitle);
    QFont big = Label_Title->font();
    // Sized relative to the default font, so a 9 point font gives a 15 point title and the title
    // follows the system setting.
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    Label_Title->setFont(big);
    Label_Version = label(this, QStringLiteral("Label_Version"), kSoftVersion);
    Label_Slogan =
        label(this, QStringLiteral("Label_Slogan"), QStringLiteral("医疗器械经营企业的进销存、财务与GSP管理软件"));
    Label_Vendor = label(this, QStringLiteral("Label_Vendor"), QStringLiteral("    研发单位：") + vendor);
    Label_Address = label(this, QStringLiteral("Label_Address"), QStringLiteral("        地址：") + address);
    Label_Phone = label(this, QStringLiteral("Label_Phone"), QStringLiteral("        电话：") + phone);
    auto *webCaption = label(this, QStringLiteral("Label_WebCaption"), QStringLiteral("        网站："));
    Label_Web = label(this, QStringLiteral("Label_Web"), m_webSite);
    // Changing a copy of the label's own palette leaves its other colours as they were. WindowText
    // is the role a label draws its text with.
    QPalette linkPal = Label_Web->palette();
    linkPal.setColor(QPalette::WindowText, QColor(0, 0, 0xcc));
    Label_Web->setPalette(linkPal);
    QFont underlined = Label_Web->font();
    underlined.setUnderline(true);
    Label_Web->setFont(underlined);
    Label_Web->setCursor(Qt::PointingHandCursor);
    // A plain QLabel has no clicked signal, so the dialog watches the label's mouse events
    // instead.
    Label_Web->installEventFilter(this);
    Label_OS = label(this, QStringLiteral("Label_OS"), QStringLiteral("    操作系统：Linux,Windows等"));
    Label_DB = label(this, QStringLiteral("Label_DB"), QStringLiteral("      数据库：SQLite,PostgreSQL"));

    btOK = new QPushButton(QStringLiteral("确定[&O]"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    // Enter closes the dialog through this button.
    btOK->setDefault(true);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    head->addWidget(Label_Title);
    // Aligned to the bottom so that the small version text sits at the foot of the larger title.
    head->addWidget(Label_Version, 0, Qt::AlignBottom);
    head->addStretch();
    layout->addLayout(head);
    layout->addWidget(Label_Slogan);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    layout->addWidget(Label_Vendor);
    layout->addWidget(Label_Address);
    layout->addWidget(Label_Phone);
    auto *web = new QHBoxLayout;
    // No gap between caption and address, so the two labels read as one line like those above.
    web->setSpacing(0);
    web->addWidget(webCaption);
    web->addWidget(Label_Web);
    web->addStretch();
    layout->addLayout(web);
    layout->addWidget(Label_OS);
    layout->addWidget(Label_DB);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK);
    layout->addLayout(buttons);
}

// A site of blanks only opens nothing.
void TFormAbout::LabelWebClick()
{
    if (m_webSite.trimmed().isEmpty())
        return;
    // fromUserInput adds a scheme when the setting holds a bare host name, which a plain QUrl
    // would take for a relative path.
    QDesktopServices::openUrl(QUrl::fromUserInput(m_webSite.trimmed()));
}

bool TFormAbout::eventFilter(QObject *watched, QEvent *event)
{
    // The event type is tested before the cast, since only a mouse event may be read as
    // QMouseEvent. Reacting to the release of the left button leaves the other buttons without
    // effect.
    if (watched == Label_Web && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        LabelWebClick();
    // The event is passed on even after a click, so the label still gets its normal handling.
    return QDialog::eventFilter(watched, event);
}

} // namespace meddesk
