#pragma once

#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

namespace meddesk {

// The browser of the start page: the pages of the program folder's Navigator; the start page
// gets the support panel in its "onlineWaitor" element.
class NavigatorBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit NavigatorBrowser(QWidget *parent = nullptr);
    QVariant loadResource(int type, const QUrl &name) override;
};

// The navigator ("导航窗口") on the main window's first tab: the start pages drawing each
// module's business flow. A link "ShowForm" + window number runs that main-menu item's handler,
// so the item's menu right applies; other links navigate within the pages.
class TFormNavigator : public QWidget {
    Q_OBJECT
public:
    explicit TFormNavigator(QWidget *parent = nullptr);

    // The start page: the program folder's Navigator/index.htm (laid out from the program's
    // pages when it is missing).
    static QString StartPage();

    // Every navigation of the page: true when the navigator handled the address itself (a
    // window link, run or not) and the page stays; false when the browser goes on to it.
    bool BeforeNavigate(const QUrl &url);

    NavigatorBrowser *browser() const { return WebBrowser1; }

private:
    NavigatorBrowser *WebBrowser1 = nullptr;
};

} // namespace meddesk
