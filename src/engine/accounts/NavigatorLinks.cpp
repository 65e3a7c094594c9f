/*
 * Translates navigator addresses into menu items and builds the support panel for the start page.
 * A click is first recognised as a window link, then its number is cut from the end of the address
 * and looked up in a sorted table that is built once. The panel is independent of this: one
 * function makes its HTML and another puts it into the page text. All of it works on strings
 * alone, and input that does not fit gives 0, an empty string or the unchanged page.
 */
#include "accounts/NavigatorLinks.h"

#include <QRegularExpression>

#include <algorithm>

namespace meddesk {

namespace {

// Numbers must stay unique: the sort compares numbers alone, so of two equal ones it would be open
// which item the lookup finds.
QList<QPair<int, QString>> buildTable()
{
    // clang-format off
    const QList<QPair<int, const char *>> table = {
        // master data and queries
        {100, "ZL_BM"}, {101, "ZL_CK"}, {102, "ZL_YG"}, {201, "ZL_DWLB"}, {202, "ZL_WLDW"}, {301, "ZL_SPLB"},
        {302, "ZL_SPZL"}, {401, "ZL_KM"}, {402, "ZL_JSFS"}, {900, "CX_FindDJ"}, {901, "CX_QXZS"},
        {902, "KC_KCMX"}, {903, "KC_KCFX"},
        // purchasing
        {1101, "CG_DHD"}, {1102, "SP_DHD"}, {1201, "CG_SHD"}, {1202, "CG_YSD"}, {1203, "CG_RKD"},
        {1301, "CG_THD"}, {1302, "SP_THD"}, {1801, "CG_DD_HZB"}, {1802, "CG_DD_MXB"}, {1803, "CG_KD_HZB"},
        {1804, "CG_KD_MXB"}, {1805, "CG_JJFX"}, {1806, "CX_LSZ_CG"},
        // sales
        {2101, "XS_DHD"}, {2102, "SP_XDD"}, {2201, "XS_XSD"}, {2202, "SP_XSD"}, {2301, "XS_THD"},
        {2302, "SP_XTD"}, {2801, "XS_DD_HZB"}, {2802, "XS_DD_MXB"}, {2803, "XS_KD_HZB"}, {2804, "XS_KD_MXB"},
        {2805, "XS_SK_MXB"}, {2806, "XS_ZX"}, {2807, "XS_TC"}, {2808, "XS_LXB"}, {2809, "CX_LSZ_XS"},
        {2810, "CX_LSZ_XD"},
        // stock
        {3101, "KC_DBD"}, {3102, "KC_BSD"}, {3103, "KC_BYD"}, {3201, "KC_LLD"}, {3202, "KC_TZD"},
        {3203, "KC_PDD"}, {3800, "KC_KCHZ"}, {3801, "KC_KCBJ"}, {3802, "KC_XQBJ"}, {3803, "KC_ZJBDB"},
        {3804, "KC_TZ"}, {3805, "KC_DCHZB"}, {3806, "KC_DRHZB"},
        // receipts and payments
        {4101, "JS_SKD"}, {4102, "JS_FKD"}, {4103, "JS_HXD"}, {4801, "JS_SFKHZB"}, {4802, "JS_SFKMXB"},
        {4803, "JS_SFKFXB"}, {4804, "JS_YSYFKMXB"}, {4805, "JS_YSYFKFXB"},
        // income, expense and deferred expenses
        {5101, "JS_SRD"}, {5102, "JS_ZCD"}, {5103, "JS_ZZD"}, {5201, "JS_FSD"}, {5202, "JS_TXD"},
        // bookkeeping
        {6101, "ZW_MakeJzpz"}, {6102, "ZW_JZPZ"}, {6103, "ZW_JZ"}, {6801, "ZW_PZCX"}, {6802, "ZW_ZZ"},
        {6803, "ZW_MXZ"}, {6804, "ZW_KMYEB"}, {6805, "ZW_KMSSPHB"}, {6806, "ZW_LRB"}, {6807, "ZW_ZCFZB"},
        // GSP records
        {7101, "GSP_FirstEnterPrise_List"}, {7102, "GSP_FirstMedicine_List"}, {7105, "GSP_GHFRYZZ"},
        {7106, "GSP_GHFPZGL"}, {7111, "GSP_Customer_List"}, {7121, "GSP_QXCGJL"}, {7122, "GSP_GJQXTCJL"},
        {7123, "GSP_GJQXYSJL"}, {7126, "GSP_LLQXDHJL"}, {7131, "GSP_QXXSJL"}, {7132, "GSP_XSTHJL"},
        {7134, "GSP_QXCLXSJL"}, {7135, "GSP_QXCKFHJL"}, {7141, "GSP_TSTZ"}, {7142, "GSP_JTTZ"},
        {7143, "GSP_QYZJGQTX"}, {7144, "GSP_QXZJGQTX"}, {7201, "GSP_ZDYHPZ"}, {7202, "GSP_YHJH"},
        {7203, "GSP_YHJL"}, {7221, "GSP_BFQXXHB"}, {7222, "GSP_BHGQXBSSPB"}, {7223, "GSP_BHGQXCLJL"},
        {7233, "GSP_QXZHJL"}, {7234, "GSP_QXZHJL2"}, {7235, "GSP_GQQXHSDJB"}, {7236, "GSP_QXJSBGD"},
        {7261, "GSP_QXSHFWJL"}, {7262, "GSP_QXZLTSCLJL"}, {7263, "GSP_QXZLSGDCCLBGJL"}, {7264, "GSP_QXZLGZJL"},
        {7265, "GSP_QXBLSJBGJL"}, {7301, "GSP_YGJKDA"}, {7302, "GSP_YGJKJCHZB"}, {7303, "GSP_YGPXJHYLB"},
        {7304, "GSP_YGPXJL"}, {7321, "GSP_WSDJLB"}, {7331, "GSP_SBXX"}, {7332, "GSP_SBSYJL"},
        {7333, "GSP_SBJXWHJL"}, {7335, "GSP_JLQJ"}, {7336, "GSP_JLQJJDJL"}, {7341, "GSP_ZDJCKHJL"},
        {7351, "GSP_SJXGJL_List"}, {7352, "GSP_SJXGJL_Audit"},
        // auxiliary functions
        {8101, "FZ_GZ"}, {8102, "FA_List"}, {8103, "FZ_PriceManager"},
        // system maintenance
        {9101, "XT_Option"}, {9102, "XT_ChangeZT"}, {9103, "XT_UpdateDB"}, {9201, "XT_DJGS"}, {9202, "XT_InOut"},
        {9203, "XT_JK"}, {9301, "XT_QX"}, {9302, "XT_ChangePass"}, {9303, "XT_ReLogin"},
    };
    // clang-format on
    QList<QPair<int, QString>> out;
    out.reserve(table.size());
    for (const auto &[number, item] : table)
        out.append({number, QString::fromLatin1(item)});
    // MenuItemOfWindow searches by halves and relies on this order, so an entry may be added to
    // the table above at any place.
    std::sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return out;
}

} // namespace

const QList<QPair<int, QString>> &WindowNumbers()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const QList<QPair<int, QString>> table = buildTable();
    return table;
}

bool IsWindowLink(const QString &address)
{
    // The match is case-sensitive and accepts the word anywhere in the address.
    return address.contains(QStringLiteral("ShowForm"));
}

int WindowNumberOf(const QString &address)
{
    // right() returns the whole string when it is shorter than four characters, hence the size
    // test. An address ending in "0401" gives 401; one ending in "12101" gives 2101, as only the
    // last four characters count.
    const QString tail = address.right(4);
    if (tail.size() != 4)
        return 0;
    // Digits are tested one by one because toInt() would also take a sign, reading "+101" as 101.
    for (const QChar c : tail)
        if (c < u'0' || c > u'9')
            return 0;
    return tail.toInt();
}

QString MenuItemOfWindow(int number)
{
    const auto &table = WindowNumbers();
    const auto it = std::lower_bound(table.begin(), table.end(), number,
                                     [](const QPair<int, QString> &e, int n) { return e.first < n; });
    // lower_bound gives the first entry not below the number, which need not be the number itself:
    // 2103 lands on 2201 and so yields an empty string.
    return it != table.end() && it->first == number ? it->second : QString();
}

QString SupportPanelHtml(const QString &webSite, const QString &phone)
{
    const int cut = phone.indexOf(u'、');
    const QString firstPhone = cut >= 0 ? phone.left(cut) : phone;
    // The three texts go into one arg() call, which replaces all markers in a single pass; with
    // chained calls, a "%2" inside the web address would be taken for a marker.
    QString html = QStringLiteral("<table width=\"100%\">"
                                  "<tr><td class=\"TD_Help_Title\">&lt;&lt;公司网站&gt;&gt;</td></tr>"
                                  "<tr><td class=\"TD_Help_List\"><a href=\"%1\" target=\"_blank\">%2</a></td></tr>"
                                  "<tr><td class=\"TD_Help_Title\">&lt;&lt;联系电话&gt;&gt;</td></tr>"
                                  "<tr><td class=\"TD_Help_List\">%3</td></tr></table>")
                       .arg(webSite.toHtmlEscaped(), webSite.toHtmlEscaped(), firstPhone.toHtmlEscaped());
    // The inserted texts are already escaped, with their double quotes turned into &quot;, so this
    // changes just the quotes of the markup.
    return html.replace(u'"', u'\'');
}

QString WithSupportPanel(const QString &pageHtml, const QString &panelHtml)
{
    // Only white space may stand between the tags, so an element that already has content is left
    // alone. The id must be the div's sole attribute and in double quotes.
    static const QRegularExpression empty(QStringLiteral("(<div\\s+id=\"onlineWaitor\"\\s*>)\\s*(</div>)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString out = pageHtml;
    const QRegularExpressionMatch m = empty.match(out);
    if (!m.hasMatch())
        return out;
    // Replacing by position inserts the panel literally, so a backslash in it is not read as a
    // group reference. The captured tags go back as the page wrote them.
    return out.replace(m.capturedStart(), m.capturedLength(), m.captured(1) + panelHtml + m.captured(2));
}

} // namespace meddesk
