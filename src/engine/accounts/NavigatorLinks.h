#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace meddesk {

// The navigator pages' link contract: an address holding "ShowForm" and ending in a four-digit
// window number runs the main-menu item of that number. The thousands digit names the module
// (0 master data and queries, 1 purchasing, 2 sales, 3 stock, 4 receipts and payments, 5 income
// and expense, 6 bookkeeping, 7 GSP records, 8 auxiliary functions, 9 system maintenance);
// hundreds 1 to 3 are its documents, 8 its reports.

// True when the navigator handles the address itself (it holds "ShowForm"); the browser then
// never navigates to it.
bool IsWindowLink(const QString &address);
// The window number of such an address: its last four characters as a whole number, 0 when
// they are not one.
int WindowNumberOf(const QString &address);
// The menu item (component name) of a window number; empty for a number without a window.
QString MenuItemOfWindow(int number);
// Every number with its item, in number order.
const QList<QPair<int, QString>> &WindowNumbers();

// The support panel the start page shows in its element "onlineWaitor": the vendor's web
// address and the first of its telephone texts (up to the first "、"). Double quotes in the
// built text become single quotes.
QString SupportPanelHtml(const QString &webSite, const QString &phone);
// The page with the panel put into its empty "onlineWaitor" element; unchanged when it has none.
QString WithSupportPanel(const QString &pageHtml, const QString &panelHtml);

} // namespace meddesk
