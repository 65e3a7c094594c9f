#include "exchange/ReceiveBranchData.h"

#include "base/DateText.h"
#include "context/SystemLog.h"
#include "documents/StockPosting.h"
#include "exchange/ExchangeRows.h"
#include "exchange/ExchangeSignature.h"
#include "services/ListRoutines.h"
#include "services/FailureReason.h"
#include "services/LikeText.h"
#include "services/PartnerBalance.h"
#include "services/StoredNumbers.h"
#include "sql/RowBatches.h"
#include "sql/Transaction.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>
#include <numeric>

namespace meddesk {

namespace {

using BC = BalanceColumn;

QString kindOf(const TableDef &header)
{
    return header.name.left(header.name.indexOf(u'_'));
}

Decimal dec(const RowSet &rows, int r, const char *column)
{
    return rows.hasColumn(QString::fromLatin1(column)) ? rows.decimal(r, QString::fromLatin1(column)) : Decimal();
}

QString text(const RowSet &rows, int r, const char *column)
{
    return rows.hasColumn(QString::fromLatin1(column)) ? rows.text(r, QString::fromLatin1(column)) : QString();
}

// The settlement state a received header starts with afresh, by its kind: the assignments of
// its header's update, empty where the kind keeps what it came with.
QString settlementReset(Connection &db, const QString &kind, const QString &table, const RowSet &h, int r)
{
    // The open amount is a difference: on the column's grid.
    auto open = [&](const char *total) {
        return QStringLiteral("EJS = coalesce(XJS, 0), WJS = ")
               + StoredExpression(db.dialect(), table, QStringLiteral("WJS"),
                                  QStringLiteral("coalesce(%1, 0) - coalesce(XJS, 0)").arg(QLatin1String(total)));
    };
    if (kind == u"RKD" || kind == u"THD" || kind == u"XSD" || kind == u"XTD")
        return open("YJS");
    if (kind == u"DHD" || kind == u"XDD")
        return QStringLiteral("EJS = 0, WJS = coalesce(YJS, 0)");
    if ((kind == u"SKD" || kind == u"FKD") && text(h, r, "BJ") == u"T")
        return QStringLiteral("EJS = 0, WJS = coalesce(ZJE, 0)");
    if ((kind == u"SRD" || kind == u"ZCD") && !text(h, r, "DWBM").isEmpty())
        return open("ZJE");
    return {};
}

// Documents read or written together: at most this many to a statement.
constexpr int kDocumentsPerStatement = 512;

// Calls `run` for the documents `ids` several at a time, with their marks ("?, ?, ...") and values.
void forDocumentBatches(const QStringList &ids, const std::function<void(const QString &marks, const QVariantList &values)> &run)
{
    ForEachBatch(
        static_cast<int>(ids.size()),
        [&](int first, int width) {
            QVariantList v;
            v.reserve(width);
            for (int i = first; i < first + width; ++i)
                v << ids[i];
            run(Repeated(QStringLiteral("?"), width), v);
        },
        kDocumentsPerStatement);
}

// Sets the received headers `ids` of `table` to the reset state `sets`.
void resetSettlement(Connection &db, const QString &table, const QString &sets, const QStringList &ids)
{
    if (sets.isEmpty())
        return;
    forDocumentBatches(ids, [&](const QString &marks, const QVariantList &v) {
        db.execute(QStringLiteral("update %1 set %2 where ID in (%3)").arg(table, sets, marks), v);
    });
}

// The rows of the documents `ids` by document, read several documents to a statement: `sql`
// (SourceRowsSql) takes the documents' marks for %1 and orders each document's rows.
QHash<QString, RowSet> readByDocument(Connection &source, const QString &sql, const QStringList &ids)
{
    QHash<QString, RowSet> out;
    if (sql.isEmpty())
        return out;
    forDocumentBatches(ids, [&](const QString &marks, const QVariantList &v) {
        const RowSet rows = source.select(sql.arg(marks), v);
        const int id = rows.indexOf(u"ID");
        for (int r = 0; r < rows.rowCount(); ++r) {
            RowSet &of = out[rows.value(r, id).toString()];
            if (of.columns().isEmpty())
                of = RowSet(rows.columns());
            of.appendRow(rows.row(r));
        }
    });
    return out;
}

// Whether the head office holds a partner, asked once per partner and table: the received
// partners come in only after the documents.
bool knownPartner(Connection &db, const QString &partner, QHash<QString, bool> &known)
{
    auto it = known.constFind(partner);
    if (it == known.constEnd())
        it = known.insert(partner, db.exists(QStringLiteral("select 1 from BM_WLDW where BM = ?"), {partner}));
    return *it;
}

// The partner's balance by the kind (amounts of the source header).
void changeBalance(Connection &db, const QString &kind, const RowSet &h, int r, QHash<QString, bool> &known)
{
    const QString partner = text(h, r, "DWBM");
    if (partner.isEmpty() || !knownPartner(db, partner, known))
        return;
    auto change = [&](BC column, bool add, const Decimal &amount) {
        ChangePartnerBalance(db, partner, column, add, amount);
    };
    const Decimal open = dec(h, r, "YJS") - dec(h, r, "XJS");
    const bool advance = text(h, r, "BJ") == u"T";
    if (kind == u"RKD" || kind == u"XTD")
        change(BC::YINFYE, true, open);
    else if (kind == u"THD" || kind == u"XSD")
        change(BC::YINSYE, true, open);
    else if ((kind == u"DHD" || kind == u"XDD") && dec(h, r, "YJS").sign() > 0)
        change(kind == u"DHD" ? BC::YUFYE : BC::YUSYE, true, dec(h, r, "YJS"));
    else if (kind == u"SKD") {
        if (advance) {
            change(BC::YUSYE, true, dec(h, r, "ZJE"));
        } else {
            change(BC::YINSYE, false, dec(h, r, "YSE"));
            if (dec(h, r, "YFE").sign() > 0)
                change(BC::YUFYE, false, dec(h, r, "YFE"));
        }
    } else if (kind == u"FKD") {
        if (advance) {
            change(BC::YUFYE, true, dec(h, r, "ZJE"));
        } else {
            change(BC::YINFYE, false, dec(h, r, "YFE"));
            if (dec(h, r, "YSE").sign() > 0)
                change(BC::YUSYE, false, dec(h, r, "YSE"));
        }
    } else if (kind == u"HXD") {
        const Decimal amount = dec(h, r, "ZJE");
        const QString lx = text(h, r, "LX");
        const std::pair<BC, BC> *pair = nullptr;
        static const std::pair<BC, BC> pairs[] = {{BC::YUSYE, BC::YINSYE}, {BC::YUFYE, BC::YINFYE}, {BC::YINSYE, BC::YINFYE}};
        if (lx == u"0" || lx == u"1" || lx == u"2")
            pair = &pairs[lx.toInt()];
        if (pair) {
            change(pair->first, false, amount);
            change(pair->second, false, amount);
        }
    } else if (kind == u"SRD" || kind == u"ZCD") {
        change(kind == u"SRD" ? BC::YINSYE : BC::YINFYE, true, dec(h, r, "WJS"));
    }
}

// One stock leg of a received document (RepostStockLine over its lines): no negative-stock test,
// ZT kept, CB "N" untouched, the rows' sterilisation dates left as they are.
struct Leg {
    StockDirection direction;
    QString dept, warehouse, warehouseName; // empty warehouse: the line's
    QString value = QStringLiteral("JE");
    bool supplier = false;
    bool valueOnly = false;
    bool headerRow = false; // the header's own device (the split's pack, the assembled goods)
};

void repost(Connection &db, const Leg &leg, const RowSet &h, int r, const RowSet &lines, int priceDecimals)
{
    StockPostingSettings s;
    s.direction = leg.direction;
    s.stockDept = text(h, r, leg.dept.toLatin1().constData());
    s.warehouseFromLine = leg.warehouse.isEmpty();
    if (!s.warehouseFromLine) {
        s.headerWarehouse = text(h, r, leg.warehouse.toLatin1().constData());
        s.headerWarehouseName = text(h, r, leg.warehouseName.toLatin1().constData());
    }
    s.valueColumn = leg.value;
    s.writeSupplier = leg.supplier;
    if (leg.supplier) {
        s.supplierCode = text(h, r, "DWBM");
        s.supplierName = text(h, r, "DWMC");
        s.stockInDate = h.value(r, u"RQ");
    }
    s.priceDecimals = priceDecimals;
    s.allowNegative = true;
    s.writeSterileDates = false;
    s.valueOnly = leg.valueOnly;
    // A value-only leg lowers KCJE whatever the row holds now: the cancel direction of an
    // incoming value leg, which runs no held-stock test.
    PostStockLines(db, s, leg.valueOnly ? PostAction::Cancel : PostAction::Audit, lines);
}

// The stock leg of the documents of a kind with one leg over its lines, posted several
// documents at a time: one walk over their lines in receive order, each document's lines last
// first, as the documents one by one would post them. Each line carries its header's
// department (and warehouse, supplier and stock-in date where the leg takes them), written into
// its row as it is gathered.
struct PendingPosting {
    const Leg *leg = nullptr;
    int priceDecimals = 2;
    RowSet all;           // the documents' lines in receive order, the header columns added
    QList<int> starts;    // each document's first row in `all`
    QStringList from;     // the lines' own columns, in their order
    int cDept = -1, cWarehouse = -1, cWarehouseName = -1, cCode = -1, cName = -1, cDate = -1;

    static constexpr int kLinesPerPosting = 2000;
    static inline const QString kDept = QStringLiteral("RECV_BMBM");
    static inline const QString kSupplierCode = QStringLiteral("RECV_DWBM");
    static inline const QString kSupplierName = QStringLiteral("RECV_DWMC");
    static inline const QString kStockInDate = QStringLiteral("RECV_RQ");

    // The columns of `all`: the lines' own and the header's after them.
    void begin(const RowSet &h, const RowSet &lines)
    {
        all = RowSet(lines.columns());
        from.clear();
        for (const RowSetColumn &c : lines.columns())
            from << c.name;
        cDept = all.addColumn(kDept, FieldType::Text);
        cWarehouse = cWarehouseName = cCode = cName = cDate = -1;
        if (!leg->warehouse.isEmpty()) {
            cWarehouse = all.hasColumn(u"CKBM") ? all.indexOf(u"CKBM") : all.addColumn(QStringLiteral("CKBM"), FieldType::Text);
            cWarehouseName = all.hasColumn(u"CKMC") ? all.indexOf(u"CKMC") : all.addColumn(QStringLiteral("CKMC"), FieldType::Text);
        }
        if (leg->supplier) {
            const int cRQ = h.indexOf(u"RQ");
            cCode = all.addColumn(kSupplierCode, FieldType::Text);
            cName = all.addColumn(kSupplierName, FieldType::Text);
            cDate = all.addColumn(kStockInDate, cRQ >= 0 ? h.columns()[cRQ].type : FieldType::Text);
        }
    }

    bool sameColumns(const RowSet &lines) const
    {
        const QList<RowSetColumn> &columns = lines.columns();
        if (columns.size() != from.size())
            return false;
        for (int c = 0; c < columns.size(); ++c)
            if (columns[c].name != from[c])
                return false;
        return true;
    }

    void add(Connection &db, const RowSet &h, int r, const RowSet &lines)
    {
        if (lines.isEmpty())
            return;
        if (!all.columns().isEmpty() && !sameColumns(lines))
            flush(db);
        if (all.columns().isEmpty())
            begin(h, lines);
        const QVariant dept = text(h, r, leg->dept.toLatin1().constData());
        QVariant warehouse, warehouseName, code, name, date;
        if (cWarehouse >= 0) {
            warehouse = text(h, r, leg->warehouse.toLatin1().constData());
            warehouseName = text(h, r, leg->warehouseName.toLatin1().constData());
        }
        if (cCode >= 0) {
            code = text(h, r, "DWBM");
            name = text(h, r, "DWMC");
            const int cRQ = h.indexOf(u"RQ");
            date = cRQ >= 0 ? h.value(r, cRQ) : QVariant();
        }
        starts << all.rowCount();
        const int width = all.columnCount();
        for (int l = 0; l < lines.rowCount(); ++l) {
            QList<QVariant> row = lines.row(l);
            row.resize(width);
            row[cDept] = dept;
            if (cWarehouse >= 0) {
                row[cWarehouse] = warehouse;
                row[cWarehouseName] = warehouseName;
            }
            if (cCode >= 0) {
                row[cCode] = code;
                row[cName] = name;
                row[cDate] = date;
            }
            all.appendRow(std::move(row));
        }
        if (all.rowCount() >= kLinesPerPosting)
            flush(db);
    }

    void flush(Connection &db)
    {
        if (starts.isEmpty())
            return;
        // The walk runs last line first: the last document's lines come first.
        QList<int> order;
        order.reserve(all.rowCount());
        for (qsizetype d = starts.size() - 1; d >= 0; --d) {
            const int end = d + 1 < starts.size() ? starts[d + 1] : all.rowCount();
            for (int l = starts[d]; l < end; ++l)
                order << l;
        }
        all.reorderRows(order);
        starts.clear();
        StockPostingSettings s;
        s.direction = leg->direction;
        s.deptColumn = kDept;
        s.warehouseFromLine = true;
        s.valueColumn = leg->value;
        s.writeSupplier = leg->supplier;
        if (leg->supplier) {
            s.supplierCodeColumn = kSupplierCode;
            s.supplierNameColumn = kSupplierName;
            s.stockInDateColumn = kStockInDate;
        }
        s.priceDecimals = priceDecimals;
        s.allowNegative = true;
        s.writeSterileDates = false;
        s.valueOnly = leg->valueOnly;
        PostStockLines(db, s, leg->valueOnly ? PostAction::Cancel : PostAction::Audit, all);
        all = RowSet();
    }
};

// The header's own device as a stocked line of its own.
void repostHeader(Connection &db, const Leg &leg, const RowSet &h, int r, int priceDecimals)
{
    RowSet one(h.columns());
    one.appendRow(h.row(r));
    repost(db, leg, h, r, one, priceDecimals);
}

// The copied lines of a table gathered over several documents and written together, inside the
// table's transaction. Lines with a device go in by device code (the receive order kept among a
// device's lines): the line table's indexes led by the device, the largest of a head office that
// holds years of lines, then take their new entries in key order, a page at a time, rather than
// at random places all over the index.
struct PendingRows {
    const TableDef *table;
    RowSet rows;

    static constexpr int kRowsPerInsert = 20000;

    void add(Connection &db, const RowSet &more)
    {
        if (more.isEmpty())
            return;
        if (rows.columns().isEmpty())
            rows = RowSet(more.columns());
        for (int r = 0; r < more.rowCount(); ++r)
            rows.appendRow(more.row(r));
        if (rows.rowCount() >= kRowsPerInsert)
            flush(db);
    }
    void flush(Connection &db)
    {
        if (!table || rows.isEmpty())
            return;
        if (const int device = rows.indexOf(u"SPBM"); device >= 0) {
            QList<QString> codes(rows.rowCount());
            for (int r = 0; r < rows.rowCount(); ++r)
                codes[r] = rows.value(r, device).toString();
            QList<int> order(rows.rowCount());
            std::iota(order.begin(), order.end(), 0);
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return codes[a] < codes[b]; });
            rows.reorderRows(order);
        }
        InsertRows(db, *table, rows);
        rows.clearRows();
    }
};

QList<Leg> legsOf(const QString &kind)
{
    using D = StockDirection;
    const Leg lineIn{D::Incoming, QStringLiteral("BMBM"), {}, {}};
    const Leg lineOut{D::Outgoing, QStringLiteral("BMBM"), {}, {}};
    const Leg headerIn{D::Incoming, QStringLiteral("BMBM"), QStringLiteral("CKBM"), QStringLiteral("CKMC")};
    const Leg headerOut{D::Outgoing, QStringLiteral("BMBM"), QStringLiteral("CKBM"), QStringLiteral("CKMC")};
    if (kind == u"RKD") {
        Leg l = lineIn;
        l.supplier = true;
        return {l};
    }
    if (kind == u"THD")
        return {lineOut};
    if (kind == u"XSD" || kind == u"XTD") {
        Leg l = kind == u"XSD" ? lineOut : lineIn;
        l.value = QStringLiteral("XSCB");
        return {l};
    }
    if (kind == u"BSD" || kind == u"LLD")
        return {headerOut};
    if (kind == u"BYD" || kind == u"PDD")
        return {headerIn};
    // The split's pack leaves stock and the assembled goods enter it before the lines.
    if (kind == u"CLD") {
        Leg pack = headerOut;
        pack.headerRow = true;
        return {pack, headerIn};
    }
    if (kind == u"ASS") {
        Leg goods = headerIn;
        goods.headerRow = true;
        return {goods, headerOut};
    }
    if (kind == u"TZD") {
        Leg l = headerIn;
        l.valueOnly = true;
        return {l};
    }
    if (kind == u"DBD")
        return {Leg{D::Outgoing, QStringLiteral("DCBMBM"), QStringLiteral("DCCKBM"), QStringLiteral("DCCKMC"),
                    QStringLiteral("DBCB")},
                Leg{D::Incoming, QStringLiteral("DRBMBM"), QStringLiteral("DRCKBM"), QStringLiteral("DRCKMC")}};
    return {};
}

// SettleSourceDocument: the document a settlement line names takes the amount it settles. The
// settled kind comes from the line, so only a catalogued document header with EJS and WJS is
// written.
void settleSource(Connection &db, const Catalogue &catalogue, const RowSet &lines, int l, const QString &partner,
                  const QString &subject)
{
    const QString kind = text(lines, l, "DJLX").trimmed();
    const QString id = text(lines, l, "DJID");
    const Decimal amount = dec(lines, l, "XJS");
    if (kind.isEmpty() || id.isEmpty() || amount.isZero())
        return;
    const QVariant value = QVariant::fromValue(amount);
    // The open amounts move on their columns' grid.
    auto settling = [&db](const QString &table) {
        return StoredChange(db.dialect(), table, QStringLiteral("EJS"), u'+') + QStringLiteral(", ")
               + StoredChange(db.dialect(), table, QStringLiteral("WJS"), u'-');
    };
    if (kind.contains(QStringLiteral("QCWLD"), Qt::CaseInsensitive)) {
        db.execute(QStringLiteral("update QCWLD_MX set %1 "
                                  "where ID = (select max(ID) from QCWLD_MX where DJID = ? and DWBM = ? and KXLX = ?)")
                       .arg(settling(QStringLiteral("QCWLD_MX"))),
                   {value, value, id, partner, subject});
        return;
    }
    const TableDef *settled = catalogue.table(kind + QStringLiteral("_ZB"));
    if (!settled || settled->isType != u"2" || !settled->column(u"EJS") || !settled->column(u"WJS"))
        return;
    db.execute(QStringLiteral("update %1 set %2 where ID = ?").arg(settled->name, settling(settled->name)),
               {value, value, id});
}

QString writeOffSubject(const QString &lx, int position)
{
    static const char *const first[] = {"预收账款", "预付账款", "应收账款", "应收账款", "应付账款"};
    static const char *const other[] = {"应收账款", "应付账款", "应付账款", "应收账款", "应付账款"};
    const int type = lx.toInt();
    if (type < 0 || type > 4)
        return QString();
    return QString::fromUtf8(position == 1 ? first[type] : other[type]);
}

// RepostAmortisation: the deferred expense a line amortises advances, never past its total.
void repostAmortisation(Connection &db, const RowSet &lines, int l)
{
    const QString km2 = text(lines, l, "KM2BM"), km3 = text(lines, l, "KM3BM");
    QString where = QStringLiteral("ID = ? and KM1BM = ? and WTX > 0");
    QVariantList params{text(lines, l, "DJID"), text(lines, l, "KM1BM")};
    if (!km2.isEmpty()) {
        where += QStringLiteral(" and KM2BM = ?");
        params << km2;
    }
    if (!km3.isEmpty()) {
        where += QStringLiteral(" and KM3BM = ?");
        params << km3;
    }
    const RowSet row = db.select(QStringLiteral("select XH, DTX, ETX, WTX from FSD_MX where ") + where
                                     + QStringLiteral(" order by XH"),
                                 params);
    if (row.isEmpty())
        return;
    const Decimal total = row.decimal(0, u"DTX");
    Decimal done = row.decimal(0, u"ETX") + dec(lines, l, "XTX");
    Decimal left = row.decimal(0, u"WTX") - dec(lines, l, "XTX");
    if (done > total) {
        done = total;
        left = Decimal();
    }
    db.execute(QStringLiteral("update FSD_MX set ETX = ?, WTX = ? where ID = ? and XH = ?"),
               {QVariant::fromValue(done), QVariant::fromValue(left), params[0], row.value(0, u"XH")});
}

// A receive writes many rows into large tables in one transaction per table. The file kind keeps
// up to 256 MB of the database's pages in memory meanwhile, so that the pages a table's receive
// changes in a head office of years of lines stay there until its commit rather than being
// written out to the log midway and read back (the connection's own setting again after).
class ReceivePageCache {
public:
    explicit ReceivePageCache(Connection &db) : m_db(db)
    {
        if (db.kind() != DBKind::File)
            return;
        m_before = db.scalar(QStringLiteral("pragma cache_size"));
        db.execute(QStringLiteral("pragma cache_size = -262144"));
    }
    ~ReceivePageCache()
    {
        if (!m_before.isValid())
            return;
        try {
            m_db.execute(QStringLiteral("pragma cache_size = %1").arg(m_before.toLongLong()));
        } catch (...) {
        }
    }
    ReceivePageCache(const ReceivePageCache &) = delete;
    ReceivePageCache &operator=(const ReceivePageCache &) = delete;

private:
    Connection &m_db;
    QVariant m_before;
};

// The server kind plans each statement of a table's receive for the tables as they stand: a plan
// kept from the first documents would scan the stock table that grows under it.
void PlanForTablesAsTheyStand(Connection &db)
{
    if (db.kind() == DBKind::Server)
        db.execute(QStringLiteral("set local plan_cache_mode = force_custom_plan"));
}

} // namespace

void CheckBranchFile(Connection &source, const Catalogue &catalogue, const BranchReceive &what)
{
    const std::optional<ExchangeManifest> m = ReadManifest(source);
    if (!m)
        throw ExchangeFileError(QStringLiteral("该文件不是完整的数据交换文件(没有文件说明)，不能接收！"));
    if (m->content != ExchangeContent::BusinessData || m->ztKind == 0)
        throw ExchangeFileError(QStringLiteral("该文件是[%1]，不是门店业务数据，不能接收！").arg(ExchangeContentName(*m)));
    if (m->branch != what.branch)
        throw ExchangeFileError(
            QStringLiteral("该文件是[%1]，不是门店[%2]的数据，不能接收！").arg(ExchangeContentName(*m), what.branch));
    if (!what.publicKey.isEmpty())
        CheckExchangeSignature(source, what.publicKey);
    CheckBranchDepartments(source, catalogue, what);
}

void CheckBranchDepartments(Connection &source, const Catalogue &catalogue, const BranchReceive &what)
{
    for (const QString &name : what.tables) {
        const TableDef *t = catalogue.table(name);
        if (!t || !source.tableExists(t->name))
            continue;
        const QString dept = t->name == u"DBD_ZB" ? QStringLiteral("DCBMBM") : QStringLiteral("BMBM");
        if (!t->column(dept))
            continue;
        const RowSet foreign = source.select(QStringLiteral("select ID, %1 from %2 where coalesce(%1, '') not like ?%3")
                                                 .arg(dept, t->name, kLikeEscapeClause),
                                             {PrefixPattern(what.branch)});
        if (!foreign.isEmpty())
            throw ExchangeFileError(QStringLiteral("该文件的单据[%1]的部门[%2]不属于门店[%3]，不能接收！")
                                        .arg(foreign.text(0, u"ID"), foreign.text(0, dept), what.branch));
    }
}

void ReceiveBranchData(Connection &db, Connection &source, const Catalogue &catalogue, const BranchReceive &what,
                       ExchangeLog &log)
{
    const ReceivePageCache pageCache(db);
    for (const QString &name : what.tables) {
        const TableDef *t = catalogue.table(name);
        if (!t || t->isType != u"2" || t->upDownFlag.isEmpty())
            throw ExchangeFileError(QStringLiteral("[%1]不是可交换的数据表！").arg(name));
        if (!source.tableExists(t->name))
            continue;
        const QString kind = kindOf(*t);
        const QString prefix = kind + u'_';
        const TableDef *lineTable = t->upDownFlag.startsWith(u'1') ? catalogue.table(prefix + QStringLiteral("MX")) : nullptr;
        const TableDef *settleTable =
            t->upDownFlag.size() > 1 && t->upDownFlag.at(1) == u'1' ? catalogue.table(prefix + QStringLiteral("JS")) : nullptr;
        const bool partnered = t->column(u"DWBM") != nullptr;
        const QList<Leg> legs = legsOf(kind);
        if (lineTable && !source.tableExists(lineTable->name))
            lineTable = nullptr;
        if (settleTable && !source.tableExists(settleTable->name))
            settleTable = nullptr;
        int added = 0, held = 0;
        try {
            const RowSet headers =
                what.from.isValid()
                    ? ReadSourceRows(source, *t, QStringLiteral("SH = 'T' and RQ >= ? and RQ <= ?"),
                                     {DayStartText(what.from), DayEndText(what.to)}, QStringLiteral("RQ, ID"))
                    : ReadSourceRows(source, *t, QStringLiteral("SH = 'T'"), {}, QStringLiteral("RQ, ID"));
            // The lines and settlement lines of several documents by one select each.
            const QString lineSql =
                lineTable ? SourceRowsSql(source, *lineTable, QStringLiteral("ID in (%1)"), QStringLiteral("ID, XH")) : QString();
            const QString settleSql =
                settleTable ? SourceRowsSql(source, *settleTable, QStringLiteral("ID in (%1)"), QStringLiteral("ID, XH")) : QString();
            Transaction tx(db);
            PlanForTablesAsTheyStand(db);
            PendingRows pendingLines{lineTable, {}}, pendingSettlement{settleTable, {}};
            QHash<QString, bool> partners;
            // A kind whose one leg posts its lines posts them several documents at a time.
            PendingPosting pendingStock;
            if (legs.size() == 1 && !legs.first().headerRow) {
                pendingStock.leg = &legs.first();
                pendingStock.priceDecimals = what.priceDecimals;
            }
            // The headers go in several to a statement, their settlement reset with them, unless
            // the kind's lines settle other documents: a settled one may be a header of the same
            // table, so each header goes in (and is reset) before the next document's lines run.
            const bool together = kind != u"SKD" && kind != u"FKD" && kind != u"HXD";
            for (int first = 0; first < headers.rowCount(); first += kDocumentsPerStatement) {
                const int count = std::min(kDocumentsPerStatement, headers.rowCount() - first);
                QSet<QString> fresh;
                QStringList reading;
                if (together) {
                    fresh = InsertNewRows(db, *t, headers, first, count, QStringLiteral("ID"));
                    QHash<QString, QStringList> resets;
                    for (int r = first; r < first + count; ++r) {
                        const QString id = headers.text(r, u"ID");
                        if (!fresh.contains(id))
                            continue;
                        reading << id;
                        if (partnered)
                            resets[settlementReset(db, kind, t->name, headers, r)] << id;
                    }
                    for (auto it = resets.cbegin(); it != resets.cend(); ++it)
                        resetSettlement(db, t->name, it.key(), it.value());
                } else {
                    for (int r = first; r < first + count; ++r)
                        reading << headers.text(r, u"ID");
                }
                const QHash<QString, RowSet> linesOf = readByDocument(source, lineSql, reading);
                const QHash<QString, RowSet> settlementOf = readByDocument(source, settleSql, reading);
                for (int r = first; r < first + count; ++r) {
                    const QString id = headers.text(r, u"ID");
                    // A document held already is skipped whole: the key lets one row in per ID.
                    if (together ? !fresh.remove(id) : !InsertRow(db, *t, headers, r, true)) {
                        ++held;
                        continue;
                    }
                    ++added;
                    if (partnered) {
                        if (!together)
                            resetSettlement(db, t->name, settlementReset(db, kind, t->name, headers, r), {id});
                        changeBalance(db, kind, headers, r, partners);
                    }
                    for (const Leg &leg : legs)
                        if (leg.headerRow)
                            repostHeader(db, leg, headers, r, what.priceDecimals);
                    if (lineTable) {
                        const RowSet lines = linesOf.value(id);
                        pendingLines.add(db, lines);
                        if (pendingStock.leg)
                            pendingStock.add(db, headers, r, lines);
                        else
                            for (const Leg &leg : legs)
                                if (!leg.headerRow)
                                    repost(db, leg, headers, r, lines, what.priceDecimals);
                        for (int l = 0; l < lines.rowCount(); ++l) {
                            if (kind == u"SKD" || kind == u"FKD")
                                settleSource(db, catalogue, lines, l, text(headers, r, "DWBM"),
                                             kind == u"SKD" ? QStringLiteral("应收账款") : QStringLiteral("应付账款"));
                            else if (kind == u"HXD")
                                settleSource(db, catalogue, lines, l, text(headers, r, "DWBM"),
                                             writeOffSubject(text(headers, r, "LX"), static_cast<int>(lines.integer(l, u"POS"))));
                            else if (kind == u"TXD")
                                repostAmortisation(db, lines, l);
                        }
                    }
                    if (settleTable)
                        pendingSettlement.add(db, settlementOf.value(id));
                }
            }
            pendingStock.flush(db);
            pendingLines.flush(db);
            pendingSettlement.flush(db);
            tx.commit();
        } catch (const std::exception &e) {
            throw ExchangeFileError(QStringLiteral("上传") + ExchangeCaption(*t) + QStringLiteral("失败！原因：") + FailureReason(e));
        }
        LogCount(log, ExchangeCaption(*t), added);
        if (held > 0)
            log << QStringLiteral("%1: %2 张已接收过，跳过").arg(ExchangeCaption(*t)).arg(held) << QString();
    }
    if (!what.withPartners || !source.tableExists(QStringLiteral("BM_WLDW")))
        return;
    const TableDef &partners = *catalogue.table(QStringLiteral("BM_WLDW"));
    int added = 0;
    try {
        Transaction tx(db);
        const RowSet rows = what.from.isValid()
                                ? ReadSourceRows(source, partners, QStringLiteral("DJRQ >= ? and DJRQ <= ?"),
                                                 {DayStartText(what.from), DayEndText(what.to)})
                                : ReadSourceRows(source, partners);
        added = InsertRows(db, partners, rows, true);
        tx.commit();
    } catch (const std::exception &e) {
        throw ExchangeFileError(QStringLiteral("上传往来单位资料失败！原因：") + FailureReason(e));
    }
    LogCount(log, QStringLiteral("往来单位"), added);
}

RowSet BranchList(Connection &db)
{
    RowSet rows = db.select(QStringLiteral("select BM, MC, CC, DataFile from BM_BM order by BM"));
    IndentByLevel(rows, false);
    return rows;
}

void SaveBranchDataFile(Connection &db, const QString &branch, const QString &path)
{
    db.execute(QStringLiteral("update BM_BM set DataFile = ? where BM = ?"), {path, branch});
}

bool ReceiveBranchFiles(Connection &db, const Catalogue &catalogue, const QList<BranchFile> &branches,
                        const BranchReceive &terms, ExchangeLog &log, QString *error,
                        const std::function<QByteArray(const QString &branch)> &publicKeys)
{
    for (const BranchFile &b : branches) {
        const QString name = b.code + u'-' + b.name.trimmed();
        if (!QFileInfo(b.path).isFile()) {
            log << u'<' + name + QStringLiteral("> 上传数据文件不存在！") << QString();
            continue;
        }
        std::unique_ptr<Connection> file;
        try {
            file = OpenExchangeFile(b.path);
        } catch (const std::exception &) {
            log << u'<' + name + QStringLiteral("> 打开上传数据文件失败！") << QString();
            continue;
        }
        BranchReceive what = terms;
        what.branch = b.code;
        if (publicKeys)
            what.publicKey = publicKeys(b.code);
        try {
            CheckBranchFile(*file, catalogue, what);
        } catch (const ExchangeFileError &e) {
            log << u'<' + name + QStringLiteral("> ") + e.message() << QString();
            WriteSystemLog(db, CurrentLogin(), QStringLiteral("拒收门店<") + name + QStringLiteral(">上传数据文件[") + b.path
                                                   + QStringLiteral("]：") + e.message());
            continue;
        }
        log << QStringLiteral("接收<<") + name + QStringLiteral(">>数据开始==========") << QString();
        try {
            ReceiveBranchData(db, *file, catalogue, what, log);
        } catch (const ExchangeFileError &e) {
            if (error)
                *error = e.message();
            return false;
        }
        log << QStringLiteral("接收<<") + b.name + QStringLiteral(">>数据结束==========") << QString();
    }
    return true;
}

} // namespace meddesk
