/*
 * Declares the receipt SKD and the payment FKD as two rows of one table and turns a row into the
 * DocumentKind that the shared document frame runs. The rows are built once and kept for the life
 * of the program, because the callbacks of a document kind refer back to them by address. Those
 * callbacks derive header values, compare the amount with the two bucket totals and hand the
 * posting to PostSettlement together with the same row. BJ in the header splits these rules: 'T'
 * marks an advance, whose ZJE goes to a balance as a whole, otherwise the document settles lines.
 * A row can also be compared with the catalogue, which reports wrong table or column names as
 * texts.
 */
#include "documents/settlement/SettlementKind.h"

#include "context/Rights.h"
#include "documents/DocumentRows.h"
#include "documents/settlement/OpenAmounts.h"
#include "sql/Catalogue.h"

namespace meddesk {

namespace {

using B = BalanceColumn;
using S = SettlementBucket;

// Used where a receipt lists payments and a payment lists receipts: of the opposite kind just the
// advances count as open items. Without the condition, settling documents with an open WJS would
// be listed too.
const QString kAdvanceFilter = QStringLiteral("BJ = 'T'");

// The receipt and the payment mirror each other: each row names one side's tables, sources,
// buckets, captions and texts.
QList<SettlementKind> makeKinds()
{
    SettlementKind skd;
    skd.kind = QStringLiteral("SKD");
    skd.title = QStringLiteral("收款单");
    skd.partnerKind = QStringLiteral("KH");
    skd.methodAmount = QStringLiteral("JSJE");
    // The order matters: it is the listing order, and AllocateAmount spreads an amount from the
    // first line on, so moving a source changes which documents are settled first. FKD and SRD
    // list their ZJE as the amount due, the other sources their YJS.
    skd.sources = {
        {QStringLiteral("DHD"), QStringLiteral("DHD_ZB"), QStringLiteral("YJS"), {}, {}, S::Advance, B::YUFYE},
        {QStringLiteral("XSD"), QStringLiteral("XSD_ZB"), QStringLiteral("YJS"), {}, {}, S::Main, B::YINSYE},
        {QStringLiteral("THD"), QStringLiteral("THD_ZB"), QStringLiteral("YJS"), {}, {}, S::Main, B::YINSYE},
        {QStringLiteral("FKD"), QStringLiteral("FKD_ZB"), QStringLiteral("ZJE"), kAdvanceFilter, {}, S::Advance,
         B::YUFYE},
        {QStringLiteral("SRD"), QStringLiteral("SRD_ZB"), QStringLiteral("ZJE"), {}, {}, S::Main, B::YINSYE},
        {QStringLiteral("QCWLD-YS"), QStringLiteral("QCWLD_MX"), QStringLiteral("YJS"), {}, QStringLiteral("应收账款"),
         S::Main, B::YINSYE},
        {QStringLiteral("QCWLD-YF"), QStringLiteral("QCWLD_MX"), QStringLiteral("YJS"), {}, QStringLiteral("预付账款"),
         S::Advance, B::YUFYE},
    };
    skd.mainBucketColumn = QStringLiteral("YSE");
    skd.mainBucketName = QStringLiteral("应收额");
    skd.advanceBucketColumn = QStringLiteral("YFE");
    skd.advanceBucketName = QStringLiteral("预付额");
    // An advance receipt raises YUSYE, the same balance that the payment's SKD source lowers when
    // that receipt is settled there. The two rows must go on naming the same balance, or the
    // advance would be raised in one and lowered in another.
    skd.advanceBalance = B::YUSYE;
    skd.amountCaption = QStringLiteral("实收金额");
    skd.reductionCaption = QStringLiteral("调减");
    skd.totalCaption = QStringLiteral("收款合计");
    skd.lineAmountCaption = QStringLiteral("本次收款");
    skd.advanceBoxText = QStringLiteral("本款是预收款");
    skd.onBehalfBoxText = QStringLiteral("本款是代收款");
    skd.iniSection = QStringLiteral("SKD");
    skd.iniKey = QStringLiteral("DSK");
    skd.amountHotKey = 331;
    skd.summaryPrefix = QStringLiteral("收款：");
    skd.advanceSummaryPrefix = QStringLiteral("预收：");
    skd.settlingZy = QStringLiteral("收货款");
    skd.advanceZy = QStringLiteral("预收货款");

    // Starting from a copy keeps what both sides share, such as the JSJE column and the caption
    // 调减. A field added above with receipt wording has to be set again below, or the payment takes
    // it over unchanged.
    SettlementKind fkd = skd;
    fkd.kind = QStringLiteral("FKD");
    fkd.title = QStringLiteral("付款单");
    fkd.partnerKind = QStringLiteral("GHS");
    // Opening line kinds change meaning with the side: QCWLD-YS is 应收账款 in the main bucket of a
    // receipt but 预收账款 in the advance bucket of a payment. A stored DJLX can therefore be resolved
    // only through source() of its own document's kind.
    fkd.sources = {
        {QStringLiteral("XDD"), QStringLiteral("XDD_ZB"), QStringLiteral("YJS"), {}, {}, S::Advance, B::YUSYE},
        {QStringLiteral("RKD"), QStringLiteral("RKD_ZB"), QStringLiteral("YJS"), {}, {}, S::Main, B::YINFYE},
        {QStringLiteral("XTD"), QStringLiteral("XTD_ZB"), QStringLiteral("YJS"), {}, {}, S::Main, B::YINFYE},
        {QStringLiteral("SKD"), QStringLiteral("SKD_ZB"), QStringLiteral("ZJE"), kAdvanceFilter, {}, S::Advance,
         B::YUSYE},
        {QStringLiteral("ZCD"), QStringLiteral("ZCD_ZB"), QStringLiteral("ZJE"), {}, {}, S::Main, B::YINFYE},
        {QStringLiteral("QCWLD-YF"), QStringLiteral("QCWLD_MX"), QStringLiteral("YJS"), {}, QStringLiteral("应付账款"),
         S::Main, B::YINFYE},
        {QStringLiteral("QCWLD-YS"), QStringLiteral("QCWLD_MX"), QStringLiteral("YJS"), {}, QStringLiteral("预收账款"),
         S::Advance, B::YUSYE},
    };
    // The header columns swap roles: YSE holds the main total of a receipt and the advance total
    // of a payment, YFE the reverse. Shared code has to read them through these names, not by a
    // literal column.
    fkd.mainBucketColumn = QStringLiteral("YFE");
    fkd.mainBucketName = QStringLiteral("应付额");
    fkd.advanceBucketColumn = QStringLiteral("YSE");
    fkd.advanceBucketName = QStringLiteral("预收额");
    fkd.advanceBalance = B::YUFYE;
    fkd.amountCaption = QStringLiteral("实付金额");
    fkd.totalCaption = QStringLiteral("付款合计");
    fkd.lineAmountCaption = QStringLiteral("本次付款");
    fkd.advanceBoxText = QStringLiteral("本款是预付款");
    fkd.onBehalfBoxText = QStringLiteral("本款是代付款");
    fkd.iniSection = QStringLiteral("FKD");
    fkd.iniKey = QStringLiteral("DFK");
    fkd.amountHotKey = 332;
    fkd.summaryPrefix = QStringLiteral("付款：");
    fkd.advanceSummaryPrefix = QStringLiteral("预付：");
    fkd.settlingZy = QStringLiteral("付货款");
    fkd.advanceZy = QStringLiteral("预付货款");
    return {skd, fkd};
}

bool isAdvance(const DocumentRows &header)
{
    return header.text(0, u"BJ") == u"T";
}

// The lambdas capture s by reference and k.settlement keeps its address, so s must outlive the
// returned kind. The rows of SettlementKinds() do; a local copy would leave dangling references.
DocumentKind settlementDocumentKind(const SettlementKind &s)
{
    DocumentKind k = NamedKind(s.kind, s.title);
    k.hasSettlement = true;
    k.settlement = &s;
    k.firstEmptyLine = false;
    k.lineKeyColumn = QStringLiteral("DJID");
    // An advance needs no lines. A settling document whose buckets are 0 for lack of lines is
    // still stopped by the amount check, since a positive ZJE then lies above the total.
    k.linesOptional = [](const DocumentRows &) { return true; };
    k.summaryText = [&s](const DocumentRows &h) {
        return (isAdvance(h) ? s.advanceSummaryPrefix : s.summaryPrefix) + h.text(0, u"DWMC");
    };
    k.headerDefaults = {{QStringLiteral("BJ"), QStringLiteral("F")}};
    k.newDefaults = [](Connection &, const LoginContext &login, DocumentRows &h) {
        if (!login.DefaultJSFS.isEmpty())
            h.setValue(0, u"JSFSBM", login.DefaultJSFS);
    };
    // An advance settles no lines, so there is nothing to reduce and a TJE left from before the
    // box was ticked is cleared. Settling documents leave here untouched.
    k.deriveHeader = [](DocumentRows &h) {
        if (!isAdvance(h))
            return;
        h.setValue(0, u"TJE", QVariant::fromValue(Decimal()));
        // While the advance is unaudited and none of it is used, its open amount follows ZJE: 500
        // entered gives WJS 500, which later lists it as an open item of the opposite kind. Once
        // audited or partly settled, WJS reflects the settlements, and resetting it would open the
        // used part again.
        if (h.text(0, u"SH") != u"T" && h.decimal(0, u"EJS").isZero())
            h.setValue(0, u"WJS", h.value(0, u"ZJE"));
    };
    // Both amounts must be 0 to count as missing: a settling document with ZJE 0 and TJE 5 is a
    // pure reduction and passes this test.
    const auto zero = [](const DocumentRows &h) { return h.decimal(0, u"ZJE").isZero() && h.decimal(0, u"TJE").isZero(); };
    // Relies on the bucket columns filled by ApplySettlementTotals: a receipt with YSE 300 and YFE
    // 50 has a total of 350.
    const auto total = [&s](const DocumentRows &h) {
        return h.decimal(0, s.mainBucketColumn) + h.decimal(0, s.advanceBucketColumn);
    };
    HeaderCheck noAdvanceAmount{QStringLiteral("ZJE"), s.amountCaption, {},
                                [zero](const DocumentRows &h) { return isAdvance(h) && zero(h); }, s.noAmountText(true)};
    HeaderCheck noAmount{QStringLiteral("ZJE"), s.amountCaption, {},
                         [zero](const DocumentRows &h) { return !isAdvance(h) && zero(h); }, s.noAmountText(false)};
    // AmountsAgree lets a difference within 0.01 pass before the direction is looked at. Against a
    // total of 100, a ZJE of 120 is refused here, while 90 is left to the next check.
    HeaderCheck above{QStringLiteral("ZJE"), s.amountCaption, {},
                      [total](const DocumentRows &h) {
                          return !isAdvance(h) && !AmountsAgree(h.decimal(0, u"ZJE"), total(h))
                                 && h.decimal(0, u"ZJE") > total(h);
                      },
                      s.amountAboveTotalText()};
    // Without the reduction right the amount may not fall short of the settled total.
    HeaderCheck below{QStringLiteral("ZJE"), s.amountCaption,
                      [](const LoginContext &login) {
                          // The right is queried silently because a denial merely switches this
                          // check on; the user should see a message only when the amount really
                          // falls short.
                          return IsRightDenied(login, QStringLiteral("JETJ"), RightNotice::Silent);
                      },
                      [total](const DocumentRows &h) {
                          return !isAdvance(h) && !AmountsAgree(h.decimal(0, u"ZJE"), total(h))
                                 && h.decimal(0, u"ZJE") < total(h);
                      },
                      s.amountBelowTotalText()};
    // A negative advance part would move the settled rows but not the advance balance.
    HeaderCheck negativeAdvance{QStringLiteral("ZJE"), s.advanceBucketName, {},
                                [&s](const DocumentRows &h) {
                                    return !isAdvance(h) && h.decimal(0, s.advanceBucketColumn) < Decimal();
                                },
                                s.negativeAdvanceText()};
    // The boxes every settlement document needs, in the order the window asks for them.
    const QList<HeaderCheck> required{{QStringLiteral("DWBM"), QStringLiteral("往来单位"), {}},
                                      {QStringLiteral("BMBM"), QStringLiteral("部门"), {}},
                                      {QStringLiteral("JBRBM"), QStringLiteral("经办人"), {}},
                                      {QStringLiteral("JSFSBM"), QStringLiteral("结算方式"), {}}};
    k.headerChecks = required;
    // The tests for a missing amount come before the comparisons, so an empty amount is reported
    // as not filled in rather than as below the total. The first two exclude each other through
    // isAdvance.
    k.headerChecks << noAdvanceAmount << noAmount << above << below << negativeAdvance;
    k.quietDropZeroColumn = QStringLiteral("XJS");
    LineCheck overOpen;
    overOpen.caption = s.lineAmountCaption;
    overOpen.ownMessage = s.lineAboveOpenText();
    // Compares exactly, without the tolerance of the header checks. For a credit with WJS -50, an
    // XJS of -20 is the larger value and is refused, while -50 passes.
    overOpen.fails = [](const DocumentRows &lines, int row, const DocumentRows &h) {
        return !isAdvance(h) && lines.decimal(row, u"XJS") > lines.decimal(row, u"WJS");
    };
    k.lineChecks = {overOpen};
    k.effects = [&s](PostingScope &scope) { PostSettlement(scope, s); };
    return k;
}

} // namespace

// The advance text leaves out the reduction caption because deriveHeader empties TJE on an
// advance, so filling it in would not help.
QString SettlementKind::noAmountText(bool advance) const
{
    return advance ? QStringLiteral("还没有填写[%1]呢！").arg(amountCaption)
                   : QStringLiteral("还没有填写[%1]或[%2]呢！").arg(amountCaption, reductionCaption);
}

QString SettlementKind::amountAboveTotalText() const
{
    return QStringLiteral("[%1]不能大于[%2]！").arg(amountCaption, totalCaption);
}

QString SettlementKind::amountBelowTotalText() const
{
    return QStringLiteral("[%1]不能小于[%2]！").arg(amountCaption, totalCaption);
}

QString SettlementKind::lineAboveOpenText() const
{
    return QStringLiteral("当前行的[%1]大于[未结算金额]！").arg(lineAmountCaption);
}

QString SettlementKind::negativeAdvanceText() const
{
    return QStringLiteral("[%1]不能小于零！").arg(advanceBucketName);
}

// Matches the line kind exactly, including case. nullptr is a regular answer for a kind this
// document does not settle, so callers have to test it.
const OpenItemSource *SettlementKind::source(QStringView lineKind) const
{
    for (const OpenItemSource &s : sources)
        if (s.lineKind == lineKind)
            return &s;
    return nullptr;
}

// Built on the first call and never changed afterwards. The const list keeps its elements in
// place, which the pointers from FindSettlementKind and the captured references depend on.
const QList<SettlementKind> &SettlementKinds()
{
    static const QList<SettlementKind> kinds = makeKinds();
    return kinds;
}

// Ignores case, unlike source(), and returns nullptr for an unknown kind.
const SettlementKind *FindSettlementKind(QStringView kind)
{
    for (const SettlementKind &k : SettlementKinds())
        if (k.kind.compare(kind, Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

QStringList CheckSettlementKind(const SettlementKind &kind, const Catalogue &catalogue)
{
    QStringList problems;
    // A missing table gives one text and its columns are skipped, so one wrong table name does not
    // produce a text for each column.
    auto need = [&](const QString &table, const QStringList &columns) {
        const TableDef *t = catalogue.table(table);
        if (!t) {
            problems << QStringLiteral("%1: no table %2").arg(kind.kind, table);
            return;
        }
        for (const QString &c : columns)
            if (!t->column(c))
                problems << QStringLiteral("%1: no column %2.%3").arg(kind.kind, table, c);
    };
    const QStringList listed{QStringLiteral("ID"),    QStringLiteral("RQ"),  QStringLiteral("ZY"),
                             QStringLiteral("EJS"),   QStringLiteral("WJS"), QStringLiteral("JBRMC"),
                             QStringLiteral("ZDR"),   QStringLiteral("SHR"), QStringLiteral("BZ"),
                             QStringLiteral("DWBM"),  QStringLiteral("BMBM")};
    for (const OpenItemSource &s : kind.sources) {
        if (s.isOpening()) {
            need(s.table, {QStringLiteral("ID"), QStringLiteral("DJID"), QStringLiteral("DJRQ"), QStringLiteral("KXLX"),
                           QStringLiteral("DWBM"), QStringLiteral("BMBM"), QStringLiteral("EJS"), QStringLiteral("WJS"),
                           QStringLiteral("JBRMC"), QStringLiteral("ZDR"), QStringLiteral("SHR"), QStringLiteral("BZ"),
                           QStringLiteral("ZY"), s.dueColumn});
            // The lines' document date and audit mark are columns of the opening document's
            // header, so that table is needed as well. Both opening sources of a kind ask for it,
            // so its absence is reported twice.
            need(QStringLiteral("QCWLD_ZB"), {QStringLiteral("ID"), QStringLiteral("RQ"), QStringLiteral("SH")});
        } else {
            QStringList columns = listed;
            columns << QStringLiteral("SH") << s.dueColumn;
            // BJ is the column kAdvanceFilter reads. A filter on another column needs its own
            // entry here, or a missing column would go unreported.
            if (!s.filter.isEmpty())
                columns << QStringLiteral("BJ");
            need(s.table, columns);
        }
    }
    need(kind.kind + QStringLiteral("_ZB"),
         {kind.mainBucketColumn, kind.advanceBucketColumn, QStringLiteral("ZJE"), QStringLiteral("TJE"),
          QStringLiteral("BJ"), QStringLiteral("EJS"), QStringLiteral("WJS"), QStringLiteral("DWBM"),
          QStringLiteral("DWMC"), QStringLiteral("BMBM")});
    need(kind.kind + QStringLiteral("_MX"),
         {QStringLiteral("DJLX"), QStringLiteral("DJID"), QStringLiteral("DJRQ"), QStringLiteral("YJS"),
          QStringLiteral("EJS"), QStringLiteral("WJS"), QStringLiteral("XJS")});
    need(kind.kind + QStringLiteral("_JS"), {kind.methodAmount});
    return problems;
}

DocumentKind ReceiptKind()
{
    // Dereferenced without a test, which holds as long as makeKinds lists a row with this kind;
    // the same goes for FKD below.
    return settlementDocumentKind(*FindSettlementKind(u"SKD"));
}

DocumentKind PaymentKind()
{
    return settlementDocumentKind(*FindSettlementKind(u"FKD"));
}

} // namespace meddesk
