/*
 * Checks document declarations against the table catalogue and supplies ready-made parts for them.
 * CheckDocumentKind gathers its findings as texts instead of stopping at the first one, so one run
 * shows what a declaration lacks. The line check builders return LineCheck values whose `fails`
 * function is called later with the lines and a row number. NamedKind gives the starting
 * declaration to which a kind adds its checks, legs and hooks.
 */
#include "documents/DocumentKind.h"

#include "documents/DocumentRows.h"
#include "documents/settlement/SettlementKind.h"

#include "sql/Catalogue.h"

namespace meddesk {

QStringList CheckDocumentKind(const DocumentKind &kind, const Catalogue &catalogue)
{
    QStringList problems;
    const TableDef *header = catalogue.table(kind.headerTable());
    // Takes the place of the line table for a header-only kind. It has just the ID and XH tested
    // below, so such a kind passes, while a leg or effect that names other line columns is still
    // reported.
    TableDef noLines;
    noLines.name = kind.linesTable();
    noLines.columns = {ColumnDef{}, ColumnDef{}};
    noLines.columns[0].name = QStringLiteral("ID");
    noLines.columns[1].name = QStringLiteral("XH");
    const TableDef *lines = kind.hasLines ? catalogue.table(kind.linesTable()) : &noLines;
    const TableDef *settlement = kind.hasSettlement ? catalogue.table(kind.settlementTable()) : nullptr;
    if (!header)
        problems << QStringLiteral("%1: no table %2").arg(kind.kind, kind.headerTable());
    if (!lines)
        problems << QStringLiteral("%1: no table %2").arg(kind.kind, kind.linesTable());
    if (kind.hasSettlement && !settlement)
        problems << QStringLiteral("%1: no table %2").arg(kind.kind, kind.settlementTable());
    // Without a header or line table the column tests would have nothing to look in. A missing
    // settlement table does not end the check.
    if (!header || !lines)
        return problems;

    // An empty column name means the declaration does not use that column, so it is skipped. The
    // same gap is listed once for each call, so two legs lacking one column report it twice.
    auto need = [&](const TableDef *table, const QString &column) {
        if (table && !column.isEmpty() && !table->column(column))
            problems << QStringLiteral("%1: no column %2.%3").arg(kind.kind, table->name, column);
    };
    // The memo BZ is optional: a new document fills it only where the header has it.
    for (const char *c : {"ID", "SH", "SHR", "ZDR", "RQ", "ZY"})
        need(header, QString::fromLatin1(c));
    for (const char *c : {"ID", "XH"})
        need(lines, QString::fromLatin1(c));
    if (kind.hasLines)
        need(lines, kind.lineKeyColumn);
    if (settlement)
        for (const char *c : {"ID", "XH"})
            need(settlement, QString::fromLatin1(c));
    need(header, kind.scopeColumn);
    for (const auto &d : kind.headerDefaults)
        need(header, d.first);
    for (const HeaderCheck &c : kind.headerChecks)
        need(header, c.column);
    // Runs over stockLegs(), so a kind that declares only `stock` is checked like one that fills
    // `legs`. A leg's `applies` is not asked: its columns must exist even if an option switches it
    // off.
    for (const StockLeg &leg : kind.stockLegs()) {
        need(header, leg.deptColumn);
        // A header leg's one line is the header row.
        const TableDef *posted = leg.fromHeader ? header : lines;
        for (const char *c : {"SPBM", "SCPH", "MJPH", "PSID", "JGBM", "SCRQ", "YXQZ"})
            need(posted, QString::fromLatin1(c));
        // A value-only leg needs neither SL nor CB. A leg with everyLine set needs SL but not CB,
        // as it does not leave out the lines marked "N".
        if (!leg.valueOnly)
            need(posted, QStringLiteral("SL"));
        if (!leg.valueOnly && !leg.everyLine)
            need(posted, QStringLiteral("CB"));
        if (leg.writeSterileDates)
            for (const char *c : {"MJRQ", "MJXQ"})
                need(posted, QString::fromLatin1(c));
        need(posted, leg.valueColumn);
        // The warehouse is looked for in the line table or the header by warehouseFromLine alone,
        // even for a leg posted from the header row. From the line the names are fixed as CKBM and
        // CKMC; from the header they are the leg's own.
        need(leg.warehouseFromLine ? lines : header, leg.warehouseFromLine ? QStringLiteral("CKBM") : leg.warehouseColumn);
        need(leg.warehouseFromLine ? lines : header,
             leg.warehouseFromLine ? QStringLiteral("CKMC") : leg.warehouseNameColumn);
        if (leg.writeSupplier) {
            need(header, QStringLiteral("DWBM"));
            need(header, QStringLiteral("DWMC"));
            need(lines, QStringLiteral("BZ"));
        }
    }
    if (kind.balance) {
        need(header, kind.balance->partnerColumn);
        need(header, kind.balance->amountColumn);
    }
    for (const QString &c : kind.effectLineColumns)
        need(lines, c);
    // The summary column matters here only with a summaryHead, which is followed by that column's
    // value from the first line.
    if (!kind.summaryHead.isEmpty())
        need(lines, kind.summaryLineColumn);
    if (kind.settlementGuard) {
        need(header, QStringLiteral("EJS"));
        need(header, QStringLiteral("XJS"));
    }
    if (kind.settlement)
        problems << CheckSettlementKind(*kind.settlement, catalogue);
    return problems;
}

LineCheck QuantityGivenCheck()
{
    LineCheck c;
    c.caption = QStringLiteral("数量");
    // A line whose CB is "N" needs no quantity. Only zero fails, so a negative SL passes.
    c.fails = [](const DocumentRows &lines, int row, const DocumentRows &) {
        return lines.text(row, u"CB") != u"N" && lines.decimal(row, u"SL").isZero();
    };
    return c;
}

LineCheck WarehouseGivenCheck()
{
    return GapCheck(QStringLiteral("仓库"),
                    [](const DocumentRows &l, int r) { return l.text(r, u"CB") != u"N" && l.text(r, u"CKBM").isEmpty(); });
}

LineCheck BatchGivenCheck()
{
    LineCheck c;
    c.caption = QStringLiteral("生产批号");
    c.fails = [](const DocumentRows &lines, int row, const DocumentRows &) {
        // Only a CB of "A" demands a batch; other values pass with SCPH empty.
        return lines.text(row, u"CB") == u"A" && lines.text(row, u"SCPH").isEmpty();
    };
    return c;
}

LineCheck ExpiryGivenCheck(bool auditOnly)
{
    LineCheck c;
    c.caption = QStringLiteral("有效期至");
    c.auditOnly = auditOnly;
    c.fails = [](const DocumentRows &lines, int row, const DocumentRows &) {
        // With YXQX at 24, a line without a valid YXQZ fails; with YXQX at 0 it passes whatever
        // the date.
        return lines.integer(row, u"YXQX") > 0 && !lines.dateTime(row, u"YXQZ").isValid();
    };
    return c;
}

LineCheck GapCheck(const QString &caption, std::function<bool(const DocumentRows &, int)> fails, bool auditOnly)
{
    LineCheck c;
    c.caption = caption;
    c.auditOnly = auditOnly;
    // Wraps the two-argument test in the three-argument form LineCheck expects, dropping the
    // header. The test is moved into the closure, so the check owns it and can outlive this call.
    c.fails = [fails = std::move(fails)](const DocumentRows &lines, int row, const DocumentRows &) {
        return fails(lines, row);
    };
    return c;
}

QList<LineCheck> ReviewLineChecks()
{
    // The order of the list is the order of the columns, so new checks should not be put between
    // these.
    return {GapCheck(QStringLiteral("复核结论"), [](const DocumentRows &l, int r) { return l.text(r, u"FHJL").isEmpty(); }),
            GapCheck(QStringLiteral("质量状况"), [](const DocumentRows &l, int r) { return l.text(r, u"ZLZK").isEmpty(); }),
            GapCheck(QStringLiteral("包装情况"), [](const DocumentRows &l, int r) { return l.text(r, u"BZQK").isEmpty(); })};
}

DocumentKind NamedKind(const QString &code, const QString &title)
{
    // Fields not set here keep their defaults: the stock direction is None, so stockLegs() is
    // empty and the kind moves no stock until a leg is declared. The code also names the tables,
    // so RKD gives RKD_ZB and RKD_MX.
    DocumentKind k;
    k.kind = code;
    k.title = title;
    k.rightsKind = code;
    k.counterKind = code;
    k.printSection = code;
    k.iniSection = code;
    k.hotKeyKind = code;
    k.gridLayout = code;
    return k;
}

} // namespace meddesk
