/*
 * Describes the receiving document and fills its lines in two ways: by copying the rows of a
 * stored source, or by completing lines that an import has already put in. Both ways pass the
 * lines through the shared line arithmetic, so packages and amounts fit the quantity. Referencing
 * an order checks it, sets a mark in the document state, copies the lines and sums the totals;
 * ReceivingTakesGoods later reads that mark. Completing an import leaves the header alone, so the
 * totals have to be summed afterwards by a separate SumChainTotals call.
 */
#include "documents/purchase/ReceivingKind.h"

#include "base/Rounding.h"
#include "documents/DocumentService.h"
#include "documents/LineEditing.h"
#include "services/LineArithmetic.h"
#include "sql/Connection.h"

#include <vector>

namespace meddesk {

DocumentKind ReceivingKind()
{
    DocumentKind k;
    k.kind = QStringLiteral("SHD");
    k.title = QStringLiteral("采购收货单");
    k.gridLayout = QStringLiteral("SHD");
    k.printSection = QStringLiteral("SHD");
    k.hotKeyKind = QStringLiteral("SHD");
    k.costColumns = QStringLiteral("[YJ][YJ_HS][ZK][DJ][DJ_HS][JE][HJ]");
    k.headerDefaults = {
        {QStringLiteral("SHTX_JL"), QStringLiteral("相符")},
        {QStringLiteral("YSGJ_JL"), QStringLiteral("合格")},
        {QStringLiteral("DHYP_JL"), QStringLiteral("合格")},
    };
    // The transport and arrival fields are asked for only under GSP checking; supplier, department
    // and receiver carry no condition.
    auto gsp = [](const LoginContext &login) { return login.GspCheckEnabled; };
    k.headerChecks = {
        {QStringLiteral("DWBM"), QStringLiteral("供货商"), {}},
        {QStringLiteral("YSGJ"), QStringLiteral("运输工具"), gsp},
        {QStringLiteral("YSDW"), QStringLiteral("运输单位"), gsp},
        {QStringLiteral("QYSJ"), QStringLiteral("起运时间"), gsp},
        {QStringLiteral("DHSJ"), QStringLiteral("到货时间"), gsp},
        {QStringLiteral("FHDD"), QStringLiteral("发货地点"), gsp},
        {QStringLiteral("BMBM"), QStringLiteral("部门"), {}},
        {QStringLiteral("JBRBM"), QStringLiteral("收货人"), {}},
    };
    const LineCheck quantity = QuantityGivenCheck();
    const LineCheck batch = BatchGivenCheck();
    const LineCheck expiry = ExpiryGivenCheck();
    k.lineChecks = {quantity, batch, expiry};
    // No stock leg, no balance, no effects: the audit stamps SH and SHR only.
    return k;
}

// For each source row the order is fixed: copy the columns, let `extra` change them, then
// recalculate. `extra` can therefore clear or replace figures before the arithmetic starts from
// SL, but amounts it sets may be overwritten.
int CopySourceLines(Connection &db, const LoginContext &login, const QString &sql, const QVariantList &params,
                    const QList<CopiedColumn> &columns, Document &doc,
                    const std::function<void(DocumentRows &, int, const RowSet &, int)> &extra)
{
    const RowSet source = db.select(sql, params);
    const LineSettings settings = LineSettingsOf(login);
    DocumentRows &lines = doc.lines;
    int first = -1;
    for (int s = 0; s < source.rowCount(); ++s) {
        // Takes the first line without a device. With three lines of which the second is empty,
        // two source rows go to the second line and to a new fourth one. `columns` has to bring a
        // filled SPBM, otherwise the next source row finds the same line again and overwrites it.
        int row = -1;
        for (int r = 0; r < lines.rowCount() && row < 0; ++r)
            if (lines.text(r, u"SPBM").isEmpty())
                row = r;
        if (row < 0) {
            row = lines.appendRow();
            lines.setValue(row, u"ID", doc.number);
            // The count already includes the new line, so the fourth line gets XH 4. A reused
            // empty line keeps the ID and XH it had.
            lines.setValue(row, u"XH", static_cast<long long>(lines.rowCount()));
        }
        if (first < 0)
            first = row;
        // A column missing on either side is skipped without an error, so the list may name more
        // than a given source holds.
        for (const CopiedColumn &c : columns)
            if (lines.hasColumn(c.to) && source.hasColumn(c.from))
                lines.setValue(row, c.to, source.value(s, c.from));
        if (extra)
            extra(lines, row, source, s);
        // Packages come first and only where the line has both MJSL and JS; prices and amounts are
        // recalculated from SL in either case.
        ApplyOnLine(lines, row, [&](RowSet &work, int at) {
            RecalcGuard guard;
            if (work.hasColumn(u"MJSL") && work.hasColumn(u"JS"))
                UpdatePackages(QStringLiteral("SL"), work, at, guard, settings);
            RecalcGuard recalc;
            RecalcPurchaseLine(QStringLiteral("SL"), work, at, recalc, settings);
        });
    }
    return first;
}

namespace {

// For columns that bear the same name in source and target; a renamed one has to be appended
// separately.
QList<CopiedColumn> Same(std::initializer_list<const char *> names)
{
    QList<CopiedColumn> list;
    for (const char *n : names)
        list.append({QString::fromLatin1(n), QString::fromLatin1(n)});
    return list;
}

} // namespace

bool CopyOrderIntoReceiving(Connection &db, const LoginContext &login, const QString &orderNumber, Document &doc)
{
    if (!doc.isOpen())
        return false;
    const RowSet head = db.select(QStringLiteral("select DWBM, DWMC, SH from DHD_ZB where ID = ?"), {orderNumber});
    // Both refusals come before the first change, so a false result leaves the document as it was.
    if (head.isEmpty() || head.text(0, u"SH") != u"T")
        return false;
    // This mark opens the receiving for devices under GSP checking. It is set once the order is
    // accepted, even if the order turns out to have no lines.
    doc.state.insert(kOrderReferencedState, true);
    doc.header.setValue(0, u"DWBM", head.value(0, u"DWBM"));
    doc.header.setValue(0, u"DWMC", head.value(0, u"DWMC"));
    doc.header.setValue(0, u"ID_DHD", orderNumber);
    QList<CopiedColumn> columns = Same({"SPBM", "SPMC", "XHGG", "CLMC", "SCCJ", "ZCZH", "YXQX", "JLDW", "MJSL", "RT",
                                        "YJ", "YJ_HS", "ZK", "DJ", "DJ_HS", "CB", "PFJ", "LSJ"});
    // The open quantity becomes the line's quantity: an order line of 10 with WDSL 4 arrives as SL
    // 4. JE, SE and HJ are not in the list, because the recalculation has to derive them from this
    // SL and not from the ordered one.
    columns.append({QStringLiteral("WDSL"), QStringLiteral("SL")});
    CopySourceLines(db, login, QStringLiteral("select * from DHD_MX where ID = ? order by XH"), {orderNumber}, columns,
                    doc, [](DocumentRows &lines, int row, const RowSet &, int) {
                        // Packages follow the quantity; stale pack figures of another line stay out.
                        lines.setValue(row, u"JS", QVariant());
                        lines.setValue(row, u"SS", QVariant());
                    });
    // Sums every line of the document, including those that were there before the order was
    // referenced.
    SumChainTotals(doc.header, doc.lines);
    return true;
}

void CompleteImportedLines(Connection &db, const LoginContext &login, DocumentRows &lines, bool withConditions)
{
    const LineSettings settings = LineSettingsOf(login);
    const QString track = settings.jjTrackField;
    // All work is done on this snapshot and written back at the end, so an exception halfway, for
    // example from a query, leaves the document's lines unchanged.
    RowSet work = lines.snapshot();
    // Each pair is target first, then BM_SP column, the reverse of CopiedColumn.
    std::vector<std::pair<QString, QString>> fill = {
        {QStringLiteral("SPMC"), QStringLiteral("MC")},     {QStringLiteral("XHGG"), QStringLiteral("XHGG")},
        {QStringLiteral("CLMC"), QStringLiteral("CLMC")},   {QStringLiteral("SCCJ"), QStringLiteral("SCCJ")},
        {QStringLiteral("ZCZH"), QStringLiteral("ZCZH")},   {QStringLiteral("YXQX"), QStringLiteral("YXQX")},
        {QStringLiteral("JLDW"), QStringLiteral("JLDW")},   {QStringLiteral("MJSL"), QStringLiteral("MJSL")},
        {QStringLiteral("CB"), QStringLiteral("CB_FLAG")}};
    if (withConditions) {
        fill.emplace_back(QStringLiteral("CCTJ"), QStringLiteral("CCTJ"));
        fill.emplace_back(QStringLiteral("YSTJ"), QStringLiteral("YSTJ"));
    }
    for (int r = 0; r < work.rowCount(); ++r) {
        const QString code = work.text(r, u"SPBM").trimmed();
        if (code.isEmpty())
            continue;
        const RowSet goods = db.select(QStringLiteral("select * from BM_SP where BM = ?"), {code});
        // Only empty cells are filled, so imported values win over the master. MJSL has to be
        // filled here, before the package calculation below. An unknown device code fills nothing,
        // but its figures are still worked out.
        if (!goods.isEmpty())
            for (const auto &[to, from] : fill)
                if (work.hasColumn(to) && goods.hasColumn(from) && work.text(r, to).isEmpty())
                    work.setValue(r, to, goods.value(0, from));
        // The sum only tells whether packages were given at all. SL 24 with JS 0 and SS 0 starts
        // from SL; SL 0 with JS 2 starts from the packages. When both sides are given, neither is
        // recalculated, even if they disagree.
        const Decimal packs = work.decimal(r, u"JS") + work.decimal(r, u"SS");
        RecalcGuard packages;
        if (work.decimal(r, u"SL") > Decimal() && packs.isZero())
            UpdatePackages(QStringLiteral("SL"), work, r, packages, settings);
        else if (work.decimal(r, u"SL").isZero() && packs > Decimal())
            UpdatePackages(QStringLiteral("SS"), work, r, packages, settings);
        // The tax rate is filled before RecalcPrices, so the recalculation already finds it on the
        // line.
        auto priceAgain = [&](const Decimal &price) {
            if (work.hasColumn(track))
                work.setValue(r, track, QVariant::fromValue(price));
            if (work.decimal(r, u"RT").isZero() && login.DefaultTaxRate > Decimal())
                work.setValue(r, u"RT", QVariant::fromValue(login.DefaultTaxRate));
            RecalcPrices(QStringLiteral("JJ"), work, r, 1, Decimal(), Decimal(100), settings);
        };
        if (work.decimal(r, track).isZero()) {
            Decimal price = goods.isEmpty() ? Decimal() : goods.decimal(0, u"GZJ");
            if (price.isZero() && !goods.isEmpty())
                price = goods.decimal(0, u"JJ");
            priceAgain(price);
        }
        // JE may just have been set by the price step above. With JE 100, SE 13 and HJ 0 this
        // gives HJ 113; when JE and HJ are both present, they stay as imported.
        if (!work.decimal(r, u"JE").isZero() && work.decimal(r, u"HJ").isZero())
            work.setValue(r, u"HJ", QVariant::fromValue(CheckRange(QStringLiteral("价税合计"),
                                                                   work.decimal(r, u"JE") + work.decimal(r, u"SE"))));
        else if (work.decimal(r, u"JE").isZero())
            priceAgain(work.decimal(r, track));
    }
    // Writes only the cells that differ, so untouched cells see no setValue.
    for (int r = 0; r < work.rowCount(); ++r)
        for (int c = 0; c < work.columnCount(); ++c)
            if (work.value(r, c) != lines.value(r, c))
                lines.setValue(r, c, work.value(r, c));
}

bool ReceivingTakesGoods(const LoginContext &login, const Document &doc)
{
    // A document without the mark yields false, so under GSP checking it stays closed until an
    // order has been copied in.
    return !login.GspCheckEnabled || doc.state.value(kOrderReferencedState).toBool();
}

void SumChainTotals(DocumentRows &header, const DocumentRows &lines)
{
    // The order must match `captions` below, which is read by the same position.
    const std::pair<const char *, const char *> sums[] = {{"SL", "ZSL"}, {"JS", "ZJS"}, {"SS", "ZSS"},
                                                          {"JE", "ZJE"}, {"SE", "ZSE"}, {"HJ", "ZHJ"}};
    const char *captions[] = {"总数量", "总件数", "总散数", "总金额", "总税额", "总合计"};
    int i = 0;
    for (const auto &[line, head] : sums) {
        Decimal total;
        // A column the lines lack gives a total of 0, while a total the header lacks is skipped.
        // Empty lines need no special care as long as their figures read as 0.
        for (int r = 0; r < lines.rowCount(); ++r)
            if (lines.hasColumn(QString::fromLatin1(line)))
                total += lines.decimal(r, QString::fromLatin1(line));
        if (header.hasColumn(QString::fromLatin1(head)))
            header.setValue(0, QString::fromLatin1(head),
                            QVariant::fromValue(CheckRange(QString::fromUtf8(captions[i]), total)));
        ++i;
    }
}

} // namespace meddesk
