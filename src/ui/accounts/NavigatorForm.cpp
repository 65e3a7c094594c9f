/*
 * Shows the local start pages in a text browser and sorts each clicked link one of three ways.
 * BeforeNavigate goes first and takes window links, which it turns into a main-menu click. A link
 * with a scheme other than file goes to the desktop, and the rest load in the browser itself. The
 * constructor asks StartPage for the first page, which lays the folder out when index.htm is
 * missing.
 */
#include "ui/accounts/NavigatorForm.h"

#include "accounts/NavigatorLinks.h"
#include "accounts/Upgrade.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "ui/shell/MainForm.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QVBoxLayout>

namespace meddesk {

NavigatorBrowser::NavigatorBrowser(QWidget *parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("WebBrowser1"));
    // With both settings off a click only raises anchorClicked, so TFormNavigator decides where it
    // leads.
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant NavigatorBrowser::loadResource(int type, const QUrl &name)
{
    // Only a local index.htm, in any letter case, gets the panel; when it cannot be opened, the
    // base class loads it as it does other resources.
    if (type == QTextDocument::HtmlResource && name.isLocalFile()
        && QFileInfo(name.toLocalFile()).fileName().compare(QStringLiteral("index.htm"), Qt::CaseInsensitive) == 0) {
        QFile file(name.toLocalFile());
        if (file.open(QIODevice::ReadOnly)) {
            const Branding &b = CurrentBranding();
            return WithSupportPanel(QString::fromUtf8(file.readAll()), SupportPanelHtml(b.VendorWebSite, b.VendorPhone));
        }
    }
    return QTextBrowser::loadResource(type, name);
}

TFormNavigator::TFormNavigator(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormNavigator"));
    setWindowTitle(QStringLiteral("导航窗口"));
    setToolTip(QStringLiteral("导航窗"));
    WebBrowser1 = new NavigatorBrowser(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WebBrowser1);
    connect(WebBrowser1, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        if (BeforeNavigate(url))
            return;
        if (!url.scheme().isEmpty() && url.scheme() != u"file") {
            QDesktopServices::openUrl(url);
            return;
        }
        WebBrowser1->setSource(url);
    });
    const QString start = StartPage();
    if (QFileInfo(start).isFile())
        WebBrowser1->setSource(QUrl::fromLocalFile(start));
}

QString TFormNavigator::StartPage()
{
    // ProgramFolder() has to end with a separator: "C:/App/" gives "C:/App/Navigator".
    const QString folder = ProgramFolder() + QStringLiteral("Navigator");
    const QString page = folder + QStringLiteral("/index.htm");
    if (!QFileInfo(page).isFile())
        LayOutNavigatorPages(folder);
    return page;
}

bool TFormNavigator::BeforeNavigate(const QUrl &url)
{
    const QString address = url.toString();
    if (!IsWindowLink(address))
        return false;
    const QString item = MenuItemOfWindow(WindowNumberOf(address));
    if (!item.isEmpty())
        if (TFormMain *main = TFormMain::instance())
            main->ItemClick(item);
    // A window link is used up even when no menu item matches or no main window exists, so it is
    // not loaded as a page.
    return true;
}

} // namespace meddesk
