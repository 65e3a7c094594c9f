#include "accounts/NavigatorLinks.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace meddesk;

namespace {

TEST(NavigatorLinks, AddressesGiveTheirWindowNumberAndItem)
{
    struct Case {
        QString address;
        bool windowLink;
        int number;
        QString item;
    };
    const QList<Case> cases = {
        {QStringLiteral("ShowForm1203"), true, 1203, QStringLiteral("CG_RKD")},
        {QStringLiteral("file:///home/x/Navigator/ShowForm0900"), true, 900, QStringLiteral("CX_FindDJ")},
        {QStringLiteral("ShowForm9203"), true, 9203, QStringLiteral("XT_JK")},
        {QStringLiteral("ShowForm6101"), true, 6101, QStringLiteral("ZW_MakeJzpz")},
        {QStringLiteral("ShowForm7352"), true, 7352, QStringLiteral("GSP_SJXGJL_Audit")},
        {QStringLiteral("ShowForm1500"), true, 1500, QString()},   // no window
        {QStringLiteral("ShowForm12a3"), true, 0, QString()},      // not a number
        {QStringLiteral("ShowForm"), true, 0, QString()},
        {QStringLiteral("xsgl.htm"), false, 0, QString()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IsWindowLink(c.address), c.windowLink) << c.address.toStdString();
        if (!c.windowLink)
            continue;
        EXPECT_EQ(WindowNumberOf(c.address), c.number) << c.address.toStdString();
        EXPECT_EQ(MenuItemOfWindow(WindowNumberOf(c.address)), c.item) << c.address.toStdString();
    }
}

TEST(NavigatorLinks, TheTableHoldsEachNumberAndEachItemOnce)
{
    QSet<int> numbers;
    QSet<QString> items;
    for (const auto &[number, item] : WindowNumbers()) {
        EXPECT_TRUE(number > 0 && number <= 9999) << number;
        EXPECT_FALSE(numbers.contains(number)) << number;
        EXPECT_FALSE(items.contains(item)) << item.toStdString();
        numbers.insert(number);
        items.insert(item);
    }
    EXPECT_EQ(WindowNumbers().size(), 135);
}

TEST(NavigatorLinks, TheSupportPanelShowsTheFirstTelephoneAndGoesIntoItsElement)
{
    const QString panel = SupportPanelHtml(QStringLiteral("http://www.example.com"),
                                           QStringLiteral("010-12345678、13900000000"));
    EXPECT_TRUE(panel.contains(QStringLiteral("010-12345678")));
    EXPECT_FALSE(panel.contains(QStringLiteral("13900000000")));
    EXPECT_FALSE(panel.contains(u'"'));
    EXPECT_TRUE(panel.contains(QStringLiteral("TD_Help_Title")));
    EXPECT_TRUE(SupportPanelHtml({}, QStringLiteral("0571-88886666")).contains(QStringLiteral("0571-88886666")));

    const QString page = QStringLiteral("<body><p>x</p><div id=\"onlineWaitor\"></div></body>");
    const QString filled = WithSupportPanel(page, panel);
    EXPECT_TRUE(filled.contains(QStringLiteral("<div id=\"onlineWaitor\">") + panel + QStringLiteral("</div>")));
    EXPECT_EQ(WithSupportPanel(QStringLiteral("<body></body>"), panel), QStringLiteral("<body></body>"));
}

} // namespace
