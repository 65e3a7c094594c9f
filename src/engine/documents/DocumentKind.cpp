#include "documents/DocumentKind.h"

#include "documents/DocumentRows.h"

#include "documents/StockInKind.h"
#include "sql/Catalogue.h"

#include <QMutex>

#include <deque>

namespace meddesk {

namespace {

struct Registry {
    QMutex mutex;
    std::deque<DocumentKind> kinds; // stable addresses
    bool builtInsAdded = false;
};

Registry &registry()
{
    static Registry r;
    return r;
}

void addBuiltIns(Registry &r)
{
    if (r.builtInsAdded)
        return;
    r.builtInsAdded = true;
    r.kinds.push_back(StockInKind());
}

} // namespace

QStringList CheckDocumentKind(const DocumentKind &kind, const Catalogue &catalogue)
{
    QStringList problems;
    const TableDef *header = catalogue.table(kind.headerTable());
    const TableDef *lines = catalogue.table(kind.linesTable());
    const TableDef *settlement = kind.hasSettlement ? catalogue.table(kind.settlementTable()) : nullptr;
    if (!header)
        problems << QStringLiteral("%1: no table %2").arg(kind.kind, kind.headerTable());
    if (!lines)
        problems << QStringLiteral("%1: no table %2").arg(kind.kind, kind.linesTable());
    if (kind.hasSettlement && !settlement)
        problems << QStringLiteral("%1: no table %2").arg(kind.kind, kind.settlementTable());
    if (!header || !lines)
        return problems;

    auto need = [&](const TableDef *table, const QString &column) {
        if (table && !column.isEmpty() && !table->column(column))
            problems << QStringLiteral("%1: no column %2.%3").arg(kind.kind, table->name, column);
    };
    // The memo BZ is optional: a new document fills it only where the header has it.
    for (const char *c : {"ID", "SH", "SHR", "ZDR", "RQ", "ZY"})
        need(header, QString::fromLatin1(c));
    for (const char *c : {"ID", "XH"})
        need(lines, QString::fromLatin1(c));
    need(lines, kind.lineKeyColumn);
    if (settlement)
        for (const char *c : {"ID", "XH"})
            need(settlement, QString::fromLatin1(c));
    need(header, kind.scopeColumn);
    for (const auto &d : kind.headerDefaults)
        need(header, d.first);
    for (const HeaderCheck &c : kind.headerChecks)
        need(header, c.column);
    if (kind.stock.direction != StockDirection::None) {
        need(header, kind.stock.deptColumn);
        for (const char *c : {"SL", "CB", "SCPH", "MJPH", "PSID", "JGBM", "SCRQ", "YXQZ", "MJRQ", "MJXQ"})
            need(lines, QString::fromLatin1(c));
        need(lines, kind.stock.valueColumn);
        need(kind.stock.warehouseFromLine ? lines : header, QStringLiteral("CKBM"));
        need(kind.stock.warehouseFromLine ? lines : header, QStringLiteral("CKMC"));
        if (kind.stock.writeSupplier) {
            need(header, QStringLiteral("DWBM"));
            need(header, QStringLiteral("DWMC"));
            need(lines, QStringLiteral("BZ"));
        }
    }
    if (kind.balance) {
        need(header, kind.balance->partnerColumn);
        need(header, kind.balance->amountColumn);
    }
    if (kind.settlementGuard) {
        need(header, QStringLiteral("EJS"));
        need(header, QStringLiteral("XJS"));
    }
    return problems;
}

void RegisterDocumentKind(const DocumentKind &kind)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    addBuiltIns(r);
    for (DocumentKind &k : r.kinds)
        if (k.kind.compare(kind.kind, Qt::CaseInsensitive) == 0) {
            k = kind;
            return;
        }
    r.kinds.push_back(kind);
}

const DocumentKind *FindDocumentKind(const QString &kind)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    addBuiltIns(r);
    for (const DocumentKind &k : r.kinds)
        if (k.kind.compare(kind, Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

QList<const DocumentKind *> DocumentKinds()
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    addBuiltIns(r);
    QList<const DocumentKind *> out;
    for (const DocumentKind &k : r.kinds)
        out << &k;
    return out;
}

QStringList CheckDocumentKinds(const Catalogue &catalogue)
{
    QStringList problems;
    for (const DocumentKind *k : DocumentKinds())
        problems << CheckDocumentKind(*k, catalogue);
    return problems;
}

LineCheck QuantityGivenCheck()
{
    LineCheck c;
    c.caption = QStringLiteral("数量");
    c.fails = [](const DocumentRows &lines, int row, const DocumentRows &) {
        return lines.text(row, u"CB") != u"N" && lines.decimal(row, u"SL").isZero();
    };
    return c;
}

LineCheck BatchGivenCheck()
{
    LineCheck c;
    c.caption = QStringLiteral("生产批号");
    c.fails = [](const DocumentRows &lines, int row, const DocumentRows &) {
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
        return lines.integer(row, u"YXQX") > 0 && !lines.dateTime(row, u"YXQZ").isValid();
    };
    return c;
}

} // namespace meddesk
