#include "documents/StockPosting.h"

#include "base/Messages.h"
#include "base/Rounding.h"
#include "services/StoredNumbers.h"
#include "sql/Connection.h"
#include "sql/RowBatches.h"
#include "sql/Transaction.h"

#include <QHash>
#include <QMap>
#include <QMutex>

#include <algorithm>
#include <functional>
#include <optional>

namespace meddesk {

namespace {

const QString kAverageCaption = QStringLiteral("成本均价");

// Key columns are never null: a missing value is the empty text, which matches only itself.
QString nonNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

const QString kKeyWhere =
    QStringLiteral("BMBM = ? and CKBM = ? and SPBM = ? and SCPH = ? and MJPH = ? and PSID = ? and JGBM = ?");

} // namespace

QString PostActionWord(PostAction action)
{
    return action == PostAction::Audit ? QStringLiteral("审核通过") : QStringLiteral("取消审核");
}

QString NegativeStockMessage(PostAction action, const Decimal &quantityBefore, const QString &subject)
{
    return NegativeStockMessage(PostActionWord(action), quantityBefore, subject);
}

QString NegativeStockMessage(const QString &actionWord, const Decimal &quantityBefore, const QString &subject)
{
    return actionWord + QStringLiteral("后，") + subject + QStringLiteral("的库存数量(") + quantityBefore.toString()
           + QStringLiteral(")将为负数！");
}

QString StockHeldAgainMessage(const QString &device, const QString &batch)
{
    return QStringLiteral("器械[%1]批号[%2]的库存数量已不为0，不能调整其成本差额！").arg(device, batch);
}

namespace {

// "器械[G1]批号[P1]在仓库[01]": the row a refusal names.
QString rowWords(const StockKey &row)
{
    return QStringLiteral("器械[%1]批号[%2]在仓库[%3]").arg(row.spbm, row.scph, row.ckbm);
}

} // namespace

QString StockRowNotWrittenMessage(const StockKey &row)
{
    return rowWords(row) + QStringLiteral("的库存记录没有写入，库存未变动！");
}

QString StockRowNotCreatedMessage(const StockKey &row)
{
    return rowWords(row) + QStringLiteral("的库存记录未能建立，库存未变动！");
}

namespace {

// The figures of one stock row during a posting, and what the last line that touched it wrote.
struct RowState {
    StockKey key;
    qlonglong rowid = 0; // the file kind's row id: its write goes by it
    QString warehouseName;
    Decimal kcsl, kcje, cbjj;
    int zt = 0;
    bool found = false;
    bool created = false;
    int lastLine = -1;
    // The file kind: the row's stored SCRQ, YXQZ, MJRQ, MJXQ as read.
    QVariant dates[4];
};

QString keyId(QStringView bmbm, QStringView ckbm, QStringView spbm, QStringView scph, QStringView mjph,
              QStringView psid, QStringView jgbm)
{
    // Unit separators cannot occur in codes typed or scanned into a line.
    const QChar sep(0x1f);
    QString id;
    id.reserve(bmbm.size() + ckbm.size() + spbm.size() + scph.size() + mjph.size() + psid.size() + jgbm.size() + 6);
    id.append(bmbm).append(sep).append(ckbm).append(sep).append(spbm).append(sep).append(scph).append(sep)
        .append(mjph).append(sep).append(psid).append(sep).append(jgbm);
    return id;
}

QString keyId(const StockKey &k)
{
    return keyId(k.bmbm, k.ckbm, k.spbm, k.scph, k.mjph, k.psid, k.jgbm);
}

// The id keyId gives a row read by department and warehouse: `prefix` (their two codes, each
// with its separator), then the first `columns` of the cursor's row and `empty` empty codes.
// Built as one text straight from the row's UTF-8.
QString readKeyId(const QString &prefix, const Cursor &q, int columns, int empty)
{
    const QChar sep(0x1f);
    QByteArrayView bytes[5];
    qsizetype size = prefix.size() + columns + empty;
    for (int c = 0; c < columns; ++c) {
        bytes[c] = q.textBytes(c);
        size += bytes[c].size();
    }
    QString id;
    id.reserve(size);
    id.append(prefix);
    for (int c = 0; c < columns; ++c) {
        if (c > 0)
            id.append(sep);
        const QByteArrayView b = bytes[c];
        if (b.isNull())
            id.append(q.text(c));
        else if (std::all_of(b.begin(), b.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }))
            id.append(QLatin1StringView(b.data(), b.size()));
        else
            id.append(QString::fromUtf8(b));
    }
    for (int c = 0; c < empty; ++c)
        id.append(sep);
    return id;
}

constexpr int kDevicesPerRead = 200;

// The devices one read names: a power of two up to kDevicesPerRead, so that a few statement
// texts serve every document.
int ReadWidth(int devices)
{
    int width = 1;
    while (width < devices && width < kDevicesPerRead)
        width *= 2;
    return std::min(width, kDevicesPerRead);
}

// A statement for each width of the series 1, 2, 4 ... kDevicesPerRead, made by `make` from a
// condition on SPBM.
QList<QString> WidthTexts(const std::function<QString(const QString &devices)> &make)
{
    QList<QString> texts;
    for (int w = 1;; w = std::min(w * 2, kDevicesPerRead)) {
        texts << make(QStringLiteral("SPBM in (%1)").arg(Repeated(QStringLiteral("?"), w)));
        if (w == kDevicesPerRead)
            break;
    }
    return texts;
}

// The text for `width` (a width of the series) among those WidthTexts made.
const QString &OfWidth(const QList<QString> &texts, int width)
{
    int position = 0;
    for (int w = 1; w < width; w *= 2)
        ++position;
    return texts[std::min(position, static_cast<int>(texts.size()) - 1)];
}

// The server kind's condition on the devices of a read: one array.
const QString kDeviceArray = QStringLiteral("SPBM = any(cast(? as text[]))");

// The devices of a read in chunks, each handed to `run` as the values its condition takes: on the
// file kind `width` values (the last chunk padded with its last device) for the text of that
// width, on the server kind one array of up to kMaxRowsPerArray devices (width 0).
void ForEachDeviceChunk(bool server, const QStringList &devices,
                        const std::function<void(int width, QVariantList &values)> &run)
{
    const int width = server ? kMaxRowsPerArray : ReadWidth(static_cast<int>(devices.size()));
    for (qsizetype first = 0; first < devices.size(); first += width) {
        QVariantList values;
        values.reserve(server ? 1 : width + 2);
        if (server) {
            QVariantList chunk;
            for (qsizetype i = first; i < std::min<qsizetype>(devices.size(), first + width); ++i)
                chunk << devices.at(i);
            values << ServerArrayText(chunk);
        } else {
            for (int i = 0; i < width; ++i)
                values << devices.at(std::min<qsizetype>(first + i, devices.size() - 1));
        }
        run(server ? 0 : width, values);
    }
}

const QString &StockReadSql(bool server, int width)
{
    auto make = [](bool srv) {
        return [srv](const QString &devices) {
            return QStringLiteral("select SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, CBJJ, ZT%2 from KC_KCDTB "
                                  "where BMBM = ? and CKBM = ? and %1 "
                                  "order by BMBM, CKBM, SPBM, SCPH, MJPH, PSID, JGBM%3")
                .arg(devices, srv ? QString() : QStringLiteral(", rowid, SCRQ, YXQZ, MJRQ, MJXQ"),
                     srv ? QStringLiteral(" for update") : QString());
        };
    };
    static const QList<QString> file = WidthTexts(make(false));
    // The devices as a set the planner joins to the key, one probe of (BMBM, CKBM, SPBM) each:
    // with "= any" it reads the whole warehouse's range of the key and filters it.
    static const QString srv = make(true)(QStringLiteral("SPBM in (select unnest(cast(? as text[])))"));
    return server ? srv : OfWidth(file, width);
}

// The stop-sale flag of every batch of the devices in a department: the highest of its rows'.
const QString &StopSaleReadSql(bool server, int width)
{
    auto make = [](const QString &devices) {
        return QStringLiteral("select SPBM, SCPH, max(coalesce(ZT, 0)) from KC_KCDTB where BMBM = ? and %1 "
                              "group by SPBM, SCPH")
            .arg(devices);
    };
    static const QList<QString> file = WidthTexts(make);
    static const QString srv = make(kDeviceArray);
    return server ? srv : OfWidth(file, width);
}

// What a row's write sets besides its figures.
struct StockWrite {
    bool dates = true;        // SCRQ, YXQZ
    bool sterileDates = true; // MJRQ, MJXQ
    bool supplier = false;    // DWBM, DWMC, RKRQ, BZ
    // The file kind: DWBM, DWMC and RKRQ are the header's, bound once before the rows.
    bool headerSupplier = false;
};

// The creation of missing rows: each row's key, warehouse name, stop-sale flag, figures and what
// `write` names (in the order of StockWriteSql, every value per row), handing back the key of
// each row created; a row another computer inserted meanwhile is left as it is. With
// `batchFlag` the statement finds the stop-sale flag itself, the highest of the batch's rows in
// the department (in place of the flag the file kind takes the department, device and batch
// again). The file kind takes `width` rows from a list of values, the server kind any number
// from one array per column. `plain` (the server kind): without the skip and without handing
// keys back, a row that exists failing the statement.
QString StockCreateSql(const StockWrite &write, bool batchFlag, bool server, int width, bool plain)
{
    static QMutex guard;
    static QHash<int, QString> texts;
    const QMutexLocker lock(&guard);
    const int id = (((((server ? 0 : width) * 2 + (write.dates ? 1 : 0)) * 2 + (write.sterileDates ? 1 : 0)) * 2
                     + (write.supplier ? 1 : 0)) * 2
                    + (batchFlag ? 1 : 0)) * 2
                   + (plain ? 1 : 0);
    auto it = texts.constFind(id);
    if (it != texts.constEnd())
        return *it;
    QStringList names, marks, arrays, selected;
    // A date the line leaves empty stays null, as a write keeps a new row's null date.
    auto add = [&](const char *name, const char *type, bool date = false) {
        names << QLatin1String(name);
        marks << (date ? QStringLiteral("nullif(?, '')") : QStringLiteral("?"));
        arrays << QStringLiteral("cast(? as %1)").arg(QLatin1String(type));
        selected << QStringLiteral("V.") + QLatin1String(name);
    };
    for (const char *key : {"BMBM", "CKBM", "SPBM", "SCPH", "MJPH", "PSID", "JGBM", "CKMC"})
        add(key, "text[]");
    const QString batchFlagOf = QStringLiteral("coalesce((select max(coalesce(B.ZT, 0)) from KC_KCDTB B "
                                               "where B.BMBM = %1 and B.SPBM = %2 and B.SCPH = %3), 0)");
    if (batchFlag) {
        names << QStringLiteral("ZT");
        marks << batchFlagOf.arg(QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?"));
        selected << batchFlagOf.arg(QStringLiteral("V.BMBM"), QStringLiteral("V.SPBM"), QStringLiteral("V.SCPH"));
    } else {
        add("ZT", "int4[]");
    }
    for (const char *figure : {"KCSL", "KCJE", "CBJJ"})
        add(figure, "numeric[]");
    if (write.dates) {
        add("SCRQ", "timestamp[]", true);
        add("YXQZ", "timestamp[]", true);
        if (write.sterileDates) {
            add("MJRQ", "timestamp[]", true);
            add("MJXQ", "timestamp[]", true);
        }
    }
    // The supplier stands apart from the dates, as in the writes and their values.
    if (write.supplier) {
        add("DWBM", "text[]");
        add("DWMC", "text[]");
        add("RKRQ", "timestamp[]");
        add("BZ", "text[]");
    }
    QStringList arrayNames = names;
    if (batchFlag)
        arrayNames.removeAll(QStringLiteral("ZT"));
    const QString source = server ? QStringLiteral("select %1 from unnest(%2) as V(%3)")
                                        .arg(selected.join(QStringLiteral(", ")), arrays.join(QStringLiteral(", ")),
                                             arrayNames.join(QStringLiteral(", ")))
                                  : QStringLiteral("values ")
                                        + Repeated(u'(' + marks.join(QStringLiteral(", ")) + u')', width);
    return *texts.insert(id, QStringLiteral("insert into KC_KCDTB(%1) %2%3")
                                 .arg(names.join(QStringLiteral(", ")), source,
                                      plain ? QString()
                                            : QStringLiteral(" on conflict do nothing "
                                                             "returning BMBM, CKBM, SPBM, SCPH, MJPH, PSID, JGBM")));
}

// The file kind's write of `width` rows from a list of values: each row's id, its figures and
// what `write` names, in that order (the header's supplier bound once before the rows). A single
// row is written by its row id alone, its values numbered in the same order: the list form costs
// SQLite two tables of its own, which a one-line document would pay on every audit.
QString StockWriteSql(const StockWrite &write, int width)
{
    static QMutex guard;
    static QHash<int, QString> texts;
    const QMutexLocker lock(&guard);
    const int id = ((width * 2 + (write.dates ? 1 : 0)) * 4 + (write.sterileDates ? 2 : 0) + (write.supplier ? 1 : 0)) * 2
                   + (write.headerSupplier ? 1 : 0);
    auto it = texts.constFind(id);
    if (it != texts.constEnd())
        return *it;
    QStringList marks, sets, single;
    int column = 0;
    int position = write.supplier && write.headerSupplier ? 3 : 0;
    // A date the line leaves empty keeps the batch's own.
    auto add = [&](const QString &name, bool date = false) {
        ++column;
        ++position;
        marks << QStringLiteral("?");
        if (name.isEmpty())
            return;
        if (date) {
            sets << QStringLiteral("%1 = coalesce(nullif(V.column%2, ''), %1)").arg(name).arg(column);
            single << QStringLiteral("%1 = coalesce(nullif(?%2, ''), %1)").arg(name).arg(position);
        } else {
            sets << QStringLiteral("%1 = V.column%2").arg(name).arg(column);
            single << QStringLiteral("%1 = ?%2").arg(name).arg(position);
        }
    };
    add(QString());
    const int rowidPosition = position;
    for (const char *figure : {"KCSL", "KCJE", "CBJJ"})
        add(QLatin1String(figure));
    if (write.dates) {
        add(QStringLiteral("SCRQ"), true);
        add(QStringLiteral("YXQZ"), true);
        if (write.sterileDates) {
            add(QStringLiteral("MJRQ"), true);
            add(QStringLiteral("MJXQ"), true);
        }
    }
    if (write.supplier) {
        int headerPosition = 0;
        for (const char *c : {"DWBM", "DWMC", "RKRQ"})
            if (write.headerSupplier) {
                sets << QStringLiteral("%1 = ?").arg(QLatin1String(c));
                single << QStringLiteral("%1 = ?%2").arg(QLatin1String(c)).arg(++headerPosition);
            } else {
                add(QLatin1String(c));
            }
        add(QStringLiteral("BZ"));
    }
    if (width == 1)
        return *texts.insert(id, QStringLiteral("update KC_KCDTB set %1 where rowid = ?%2")
                                     .arg(single.join(QStringLiteral(", ")))
                                     .arg(rowidPosition));
    const QString row = u'(' + marks.join(QStringLiteral(", ")) + u')';
    return *texts.insert(id, QStringLiteral("update KC_KCDTB set %1 from (values %2) as V where KC_KCDTB.rowid = V.column1")
                                 .arg(sets.join(QStringLiteral(", ")), Repeated(row, width)));
}

// The server kind's write of any number of rows from one array per column: each row's key, its
// figures and what `write` names, in the order of StockWriteSql.
QString StockWriteArraySql(const StockWrite &write)
{
    static QMutex guard;
    static QHash<int, QString> texts;
    const QMutexLocker lock(&guard);
    const int id = (write.dates ? 4 : 0) + (write.sterileDates ? 2 : 0) + (write.supplier ? 1 : 0);
    auto it = texts.constFind(id);
    if (it != texts.constEnd())
        return *it;
    QStringList arrays, names, sets, where;
    auto add = [&](const QString &name, const QString &type, bool key) {
        arrays << QStringLiteral("cast(? as %1)").arg(type);
        names << name;
        (key ? where : sets) << (key ? QStringLiteral("K.%1 = V.%1") : QStringLiteral("%1 = V.%1")).arg(name);
    };
    // A date the line leaves empty keeps the batch's own.
    auto addDate = [&](const QString &name) {
        add(name, QStringLiteral("timestamp[]"), false);
        sets.last() = QStringLiteral("%1 = coalesce(V.%1, K.%1)").arg(name);
    };
    const QString text = QStringLiteral("text[]"), number = QStringLiteral("numeric[]"),
                  date = QStringLiteral("timestamp[]");
    for (const char *key : {"BMBM", "CKBM", "SPBM", "SCPH", "MJPH", "PSID", "JGBM"})
        add(QLatin1String(key), text, true);
    for (const char *figure : {"KCSL", "KCJE", "CBJJ"})
        add(QLatin1String(figure), number, false);
    if (write.dates) {
        addDate(QStringLiteral("SCRQ"));
        addDate(QStringLiteral("YXQZ"));
        if (write.sterileDates) {
            addDate(QStringLiteral("MJRQ"));
            addDate(QStringLiteral("MJXQ"));
        }
    }
    if (write.supplier) {
        add(QStringLiteral("DWBM"), text, false);
        add(QStringLiteral("DWMC"), text, false);
        add(QStringLiteral("RKRQ"), date, false);
        add(QStringLiteral("BZ"), text, false);
    }
    return *texts.insert(id, QStringLiteral("update KC_KCDTB as K set %1 from unnest(%2) as V(%3) where %4")
                                 .arg(sets.join(QStringLiteral(", ")), arrays.join(QStringLiteral(", ")),
                                      names.join(QStringLiteral(", ")), where.join(QStringLiteral(" and "))));
}

// A device's lock key: FNV-1a of its code, the same on every computer and build.
qint32 DeviceLockKey(const QString &device)
{
    quint32 hash = 2166136261u;
    for (const char byte : device.toUtf8()) {
        hash ^= static_cast<quint8>(byte);
        hash *= 16777619u;
    }
    return static_cast<qint32>(hash);
}

// The class of the stock's advisory locks (the first of the two keys).
constexpr int kStockLockClass = 0x4B43;

} // namespace

const QString &StockRowsReadSql(bool server, int width)
{
    return StockReadSql(server, width);
}

void LockStockDevices(Connection &db, const QStringList &devices)
{
    if (db.kind() != DBKind::Server || devices.isEmpty())
        return;
    QList<qint32> keys;
    keys.reserve(devices.size());
    for (const QString &device : devices)
        keys << DeviceLockKey(device);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    QVariantList values;
    values.reserve(keys.size());
    for (const qint32 key : std::as_const(keys))
        values << key;
    // The keys ascending, each lock taken as its row comes out of the ordered subquery.
    static const QString sql = QStringLiteral("select count(pg_advisory_xact_lock(%1, K.k)) from "
                                              "(select k from unnest(cast(? as int4[])) as U(k) order by k offset 0) as K")
                                   .arg(kStockLockClass);
    Cursor &q = db.cursor(sql, {ServerArrayText(values)});
    q.finish();
}

int PostStockLines(Connection &db, const StockPostingSettings &settings, PostAction action, const RowSet &lines,
                   QStringList *notices)
{
    if (settings.direction == StockDirection::None)
        return 0;
    const bool server = db.kind() == DBKind::Server;
    // Incoming audit and outgoing cancel add; the other two subtract.
    const bool adds = (settings.direction == StockDirection::Incoming) == (action == PostAction::Audit);
    const QString valueColumn = settings.valueColumn.isEmpty() ? QStringLiteral("JE") : settings.valueColumn;

    // Column positions once; a column the lines lack reads as empty.
    // The names are usually spelled as the catalogue spells them: an exact match is tried first.
    auto col = [&lines](QStringView name) {
        const QList<RowSetColumn> &columns = lines.columns();
        for (int c = 0; c < columns.size(); ++c)
            if (columns[c].name == name)
                return c;
        return lines.indexOf(name);
    };
    const int cCB = col(u"CB"), cCKBM = col(u"CKBM"), cCKMC = col(u"CKMC"), cSPBM = col(u"SPBM"),
              cSCPH = col(u"SCPH"), cMJPH = col(u"MJPH"), cPSID = col(u"PSID"), cJGBM = col(u"JGBM"),
              cSL = col(u"SL"), cValue = col(valueColumn), cSCRQ = col(u"SCRQ"), cYXQZ = col(u"YXQZ"),
              cMJRQ = col(u"MJRQ"), cMJXQ = col(u"MJXQ"), cBZ = col(u"BZ");
    auto optionalCol = [&col](const QString &name) { return name.isEmpty() ? -1 : col(name); };
    const int cDept = optionalCol(settings.deptColumn), cSupplierCode = optionalCol(settings.supplierCodeColumn),
              cSupplierName = optionalCol(settings.supplierNameColumn),
              cStockInDate = optionalCol(settings.stockInDateColumn);
    auto text = [&lines](int row, int c) { return c < 0 ? QStringLiteral("") : nonNull(lines.value(row, c).toString()); };
    auto value = [&lines](int row, int c) { return c < 0 ? QVariant() : lines.value(row, c); };

    // The rows the document touches, in the order of the walk (last line first).
    QList<RowState> rows;
    QHash<QString, int> rowOf;
    rows.reserve(lines.rowCount());
    rowOf.reserve(lines.rowCount());
    QList<int> rowOfLine(lines.rowCount(), -1);
    for (int r = lines.rowCount() - 1; r >= 0; --r) {
        if (!settings.everyLine && text(r, cCB) == u"N")
            continue;
        StockKey key;
        key.bmbm = cDept >= 0 ? text(r, cDept) : nonNull(settings.stockDept);
        key.ckbm = settings.warehouseFromLine ? text(r, cCKBM) : nonNull(settings.headerWarehouse);
        key.spbm = text(r, cSPBM);
        key.scph = text(r, cSCPH);
        key.mjph = text(r, cMJPH);
        key.psid = text(r, cPSID);
        key.jgbm = text(r, cJGBM);
        if (settings.firstRowOfBatch)
            key.mjph = key.psid = key.jgbm = QStringLiteral("");
        const QString id = keyId(key);
        auto it = rowOf.constFind(id);
        if (it == rowOf.constEnd()) {
            RowState st;
            st.key = key;
            st.warehouseName = settings.warehouseFromLine ? text(r, cCKMC) : settings.headerWarehouseName;
            it = rowOf.insert(id, rows.size());
            rows.append(st);
        }
        rowOfLine[r] = *it;
    }
    if (rows.isEmpty())
        return 0;

    Transaction tx(db);
    if (server) {
        QStringList devices;
        devices.reserve(rows.size());
        for (const RowState &st : std::as_const(rows))
            devices << st.key.spbm;
        LockStockDevices(db, devices);
    }
    // Every row of the touched devices is read once, in key order (warehouse, device, batch...),
    // locked on the server kind so that two audits lock their rows in the same order; the file
    // kind's write transaction is immediate, so no other computer writes meanwhile.
    // By warehouse, then device: each read is a range of the key's leading columns. The
    // statements are kept prepared by the connection, so a read on the file kind takes one of a
    // few widths; the server kind's takes its devices in one array (the chunks in device order,
    // so the locks still follow the key).
    QMap<std::pair<QString, QString>, QStringList> devicesOf;
    for (const RowState &st : rows)
        devicesOf[{st.key.bmbm, st.key.ckbm}] << st.key.spbm;
    for (auto w = devicesOf.begin(); w != devicesOf.end(); ++w) {
        const QString &dept = w.key().first;
        const QString &warehouse = w.key().second;
        const QString readPrefix = keyId(dept, warehouse, u"", u"", u"", u"", u"").chopped(4);
        QStringList devices = w.value();
        devices.sort();
        devices.removeDuplicates();
        ForEachDeviceChunk(server, devices, [&](int width, QVariantList &values) {
            values.prepend(warehouse);
            values.prepend(dept);
            Cursor &q = db.cursor(StockReadSql(server, width), values);
            while (q.next()) {
                // By batch: the first row of the device and batch in key order, its own MJPH,
                // PSID and JGBM taken into the key.
                auto it = settings.firstRowOfBatch ? rowOf.constFind(readKeyId(readPrefix, q, 2, 3))
                                                   : rowOf.constFind(readKeyId(readPrefix, q, 5, 0));
                if (it == rowOf.constEnd())
                    continue;
                RowState &st = rows[*it];
                if (settings.firstRowOfBatch) {
                    if (st.found)
                        continue;
                    st.key.mjph = q.text(2);
                    st.key.psid = q.text(3);
                    st.key.jgbm = q.text(4);
                }
                st.kcsl = q.decimal(5);
                st.kcje = q.decimal(6);
                st.cbjj = q.decimal(7);
                st.zt = static_cast<int>(q.integer(8));
                if (!server) {
                    st.rowid = q.integer(9);
                    for (int d = 0; d < 4; ++d)
                        st.dates[d] = q.value(10 + d);
                }
                st.found = true;
            }
            q.finish();
        });
    }

    // A missing row starts from 0 and takes the stop-sale flag of its batch's other rows in the
    // department: read once for the devices of every missing row where a test of the walk looks
    // at it, else found by the creation itself.
    QList<int> missing;
    for (int i = 0; i < rows.size(); ++i)
        if (!rows[i].found)
            missing << i;
    const bool batchFlagOnCreation = !settings.rowTest;
    if (!missing.isEmpty() && !batchFlagOnCreation) {
        auto batchId = [](QStringView dept, QStringView device, QStringView batch) {
            return keyId(dept, u"", device, batch, u"", u"", u"");
        };
        QMap<QString, QStringList> devicesOfDept;
        for (const int i : std::as_const(missing))
            devicesOfDept[rows[i].key.bmbm] << rows[i].key.spbm;
        QHash<QString, int> stopSale;
        for (auto d = devicesOfDept.begin(); d != devicesOfDept.end(); ++d) {
            QStringList devices = d.value();
            devices.sort();
            devices.removeDuplicates();
            ForEachDeviceChunk(server, devices, [&](int width, QVariantList &values) {
                values.prepend(d.key());
                Cursor &q = db.cursor(StopSaleReadSql(server, width), values);
                while (q.next())
                    stopSale.insert(batchId(d.key(), q.text(0), q.text(1)), static_cast<int>(q.integer(2)));
                q.finish();
            });
        }
        for (const int i : std::as_const(missing)) {
            RowState &st = rows[i];
            st.zt = stopSale.value(batchId(st.key.bmbm, st.key.spbm, st.key.scph), 0);
        }
    }

    // The walk, last line first, on the figures read; nothing is written before every line passed.
    // `only`, when given, limits it to the lines of the rows it marks.
    auto walk = [&](const QList<bool> *only) {
    int posted = 0;
    for (int r = lines.rowCount() - 1; r >= 0; --r) {
        if (rowOfLine[r] < 0 || (only && !(*only)[rowOfLine[r]]))
            continue;
        RowState &st = rows[rowOfLine[r]];
        const Decimal quantity = Decimal::fromVariant(value(r, cSL));
        const Decimal amount = Decimal::fromVariant(value(r, cValue));
        const Decimal before = st.kcsl;
        if (settings.lineTest) {
            const QString refusal = settings.lineTest(r, st.key, st.kcsl);
            if (!refusal.isEmpty())
                throw StockError(refusal);
        }
        if (settings.rowTest) {
            const QString refusal = settings.rowTest(r, StockRowFigures{st.key, st.kcsl, st.cbjj, st.zt});
            if (!refusal.isEmpty())
                throw StockError(refusal);
        }
        if (settings.valueOnly) {
            // The value written off belongs to a row without stock: once stock came back, taking
            // it would move the average cost of the goods that are there now.
            if (action == PostAction::Audit && !st.kcsl.isZero())
                throw StockError(StockHeldAgainMessage(st.key.spbm, st.key.scph));
            st.kcje = adds ? st.kcje + amount : st.kcje - amount;
            if (st.kcsl.sign() > 0) {
                const Decimal average = (st.kcje / st.kcsl).rounded(settings.priceDecimals);
                st.cbjj = IsWithinRange(average) ? average : Decimal();
            }
            st.lastLine = r;
            ++posted;
            continue;
        }
        if (adds) {
            st.kcsl += quantity;
            st.kcje += amount;
        } else {
            st.kcsl -= quantity;
            st.kcje -= amount;
        }
        if (st.kcsl.sign() > 0) {
            const Decimal average = (st.kcje / st.kcsl).rounded(settings.priceDecimals);
            if (IsWithinRange(average)) {
                st.cbjj = average;
            } else {
                st.cbjj = Decimal();
                if (notices)
                    notices->append(formatMessage(kRangeMessage, {kAverageCaption, average.toString()}));
            }
        }
        if (st.kcsl.sign() < 0 && !settings.allowNegative)
            throw StockError(settings.actionWord.isEmpty()
                                 ? NegativeStockMessage(action, before, settings.negativeSubject)
                                 : NegativeStockMessage(settings.actionWord, before, settings.negativeSubject));
        st.lastLine = r;
        ++posted;
    }
    return posted;
    };
    const int posted = walk(nullptr);

    // Each row takes its figures and the dates (and supplier) of the last line posted to it.
    // The supplier's values are the same on every row: converted for binding once.
    const Dialect &dialect = db.dialect();
    const QVariant supplierCode = dialect.bindValue(settings.supplierCode);
    const QVariant supplierName = dialect.bindValue(settings.supplierName);
    const QVariant stockInDate = dialect.bindValue(settings.stockInDate);
    // The figures as the columns store them; one past its column's range refuses the posting.
    static const StoredRow figures(QStringLiteral("KC_KCDTB"),
                                   {QStringLiteral("KCSL"), QStringLiteral("KCJE"), QStringLiteral("CBJJ")});
    // A row that existed keeps its dates when only created rows take them.
    const bool headerSupplier = !server && cSupplierCode < 0 && cSupplierName < 0 && cStockInDate < 0;
    const StockWrite withDates{true, settings.writeSterileDates, settings.writeSupplier,
                               settings.writeSupplier && headerSupplier};
    // A row whose dates stay as stored: the stock-in's supplier without the dates.
    const StockWrite datesKept{false, false, withDates.supplier, withDates.headerSupplier};
    const StockWrite figuresOnly{false, false, false, false};
    // The first of rows[written[first..last)] whose stored figures are not those computed.
    auto unwrittenRow = [&](const QList<int> &written, qsizetype first, qsizetype last) {
        static const QString byKey = QStringLiteral("select KCSL, KCJE from KC_KCDTB where ") + kKeyWhere;
        for (qsizetype i = first; i < last; ++i) {
            const RowState &st = rows[written[i]];
            QSqlQuery &q = db.query(byKey, {st.key.bmbm, st.key.ckbm, st.key.spbm, st.key.scph, st.key.mjph,
                                            st.key.psid, st.key.jgbm});
            const bool held = q.next()
                              && Decimal::fromVariant(q.value(0)) == Decimal::fromVariant(figures.value(0, QVariant::fromValue(st.kcsl)))
                              && Decimal::fromVariant(q.value(1)) == Decimal::fromVariant(figures.value(1, QVariant::fromValue(st.kcje)));
            q.finish();
            if (!held)
                return written[i];
        }
        return written[first];
    };
    // The file kind: a row read whose stored dates its last line would leave as they are takes the
    // write of its figures alone, so that SQLite leaves the expiry index as it is (it rewrites an
    // index entry whenever the update names one of its columns, whatever the value).
    const int dateColumns[4] = {cSCRQ, cYXQZ, cMJRQ, cMJXQ};
    auto datesHeld = [&](const RowState &st) {
        if (server || !st.found)
            return false;
        for (int d = 0; d < (withDates.sterileDates ? 4 : 2); ++d) {
            // Held: the line gives no date (the write would keep the stored one) or the stored
            // text itself; anything else is written.
            const QVariant given = value(st.lastLine, dateColumns[d]);
            if (given.isNull())
                continue;
            const QVariant bound = dialect.bindValue(given);
            if (bound.isNull() || (bound.typeId() == QMetaType::QString && bound.toString().isEmpty()))
                continue;
            const QVariant &stored = st.dates[d];
            if (stored.typeId() != QMetaType::QString || bound.typeId() != QMetaType::QString
                || stored.toString() != bound.toString())
                return false;
        }
        return true;
    };
    // A row's figures and what `write` names, in statement order.
    auto tailValues = [&](const RowState &st, const StockWrite &write, QVariantList &params) {
        const int r = st.lastLine;
        params << figures.value(0, QVariant::fromValue(st.kcsl)) << figures.value(1, QVariant::fromValue(st.kcje))
               << figures.value(2, QVariant::fromValue(st.cbjj));
        if (write.dates) {
            params << value(r, cSCRQ) << value(r, cYXQZ);
            if (write.sterileDates)
                params << value(r, cMJRQ) << value(r, cMJXQ);
        }
        if (write.headerSupplier)
            params << value(r, cBZ);
        else if (write.supplier)
            params << (cSupplierCode >= 0 ? value(r, cSupplierCode) : supplierCode)
                   << (cSupplierName >= 0 ? value(r, cSupplierName) : supplierName)
                   << (cStockInDate >= 0 ? value(r, cStockInDate) : stockInDate) << value(r, cBZ);
    };
    // The server kind's values of rows[which[first..last)]: gathered by row, handed over by column.
    auto arrays = [&](const QList<int> &which, qsizetype first, qsizetype last,
                      const std::function<void(const RowState &, QVariantList &)> &rowValues) {
        QList<QVariantList> columns;
        for (qsizetype i = first; i < last; ++i) {
            QVariantList one;
            rowValues(rows[which[i]], one);
            columns.resize(one.size());
            for (qsizetype c = 0; c < one.size(); ++c)
                columns[c] << dialect.bindValue(one[c]);
        }
        QVariantList params;
        for (const QVariantList &column : std::as_const(columns))
            params << ServerArrayText(column);
        return params;
    };

    // The missing rows go in with their figures, several to a statement, each row created handed
    // back and a row that exists (another computer's, inserted meanwhile) left as it is. The
    // server kind first puts all of them in plainly under one savepoint, every statement creating
    // each of its rows or failing, and only when a key was taken or a row stayed out runs that
    // form: its check for rows to skip costs the server a fifth of the insert. (On the file kind a
    // savepoint over many statements keeps every page they change a second time, in a file once
    // it grows, which costs more than the check.)
    const StockWrite creation{true, settings.writeSterileDates, settings.writeSupplier, false};
    if (!missing.isEmpty()) {
        auto rowValues = [&](const RowState &st, QVariantList &params) {
            params << st.key.bmbm << st.key.ckbm << st.key.spbm << st.key.scph << st.key.mjph << st.key.psid
                   << st.key.jgbm << st.warehouseName;
            if (!batchFlagOnCreation)
                params << st.zt;
            else if (!server)
                params << st.key.bmbm << st.key.spbm << st.key.scph;
            tailValues(st, creation, params);
        };
        struct RowLeftOut {};
        auto create = [&](bool plain) {
            // rows[missing[first..last)] by one statement.
            auto run = [&](const QString &sql, const QVariantList &params, qsizetype first, qsizetype last) {
                Cursor &ins = db.cursor(sql, params);
                if (plain) {
                    const int created = ins.rowsAffected();
                    ins.finish();
                    if (created != last - first)
                        throw RowLeftOut{};
                    for (qsizetype i = first; i < last; ++i)
                        rows[missing[i]].created = true;
                    return;
                }
                while (ins.next()) {
                    const StockKey key{ins.text(0), ins.text(1), ins.text(2), ins.text(3),
                                       ins.text(4), ins.text(5), ins.text(6)};
                    auto it = rowOf.constFind(keyId(key));
                    if (it == rowOf.constEnd())
                        throw StockError(StockRowNotCreatedMessage(key));
                    rows[*it].created = true;
                }
                ins.finish();
            };
            if (server) {
                for (qsizetype first = 0; first < missing.size(); first += kMaxRowsPerArray) {
                    const qsizetype last = std::min<qsizetype>(missing.size(), first + kMaxRowsPerArray);
                    run(StockCreateSql(creation, batchFlagOnCreation, true, 0, plain),
                        arrays(missing, first, last, rowValues), first, last);
                }
                return;
            }
            ForEachBatch(static_cast<int>(missing.size()), [&](int first, int width) {
                QVariantList params;
                params.reserve(width * 22);
                for (int i = first; i < first + width; ++i)
                    rowValues(rows[missing[i]], params);
                run(StockCreateSql(creation, batchFlagOnCreation, false, width, plain), params, first, first + width);
            });
        };
        // The file kind goes in by the skipping form at once.
        bool skipping = !server;
        if (server) {
            try {
                Savepoint plainly(db);
                create(true);
                plainly.release();
            } catch (const DbError &e) {
                // A key taken: the server's unique violation.
                if (e.code() != u"23505")
                    throw;
                skipping = true;
            } catch (const RowLeftOut &) {
                skipping = true;
            }
        }
        if (skipping) {
            for (const int i : std::as_const(missing))
                rows[i].created = false;
            create(false);
        }
    }
    // A row not created is read locked and its lines walked again on its figures.
    QList<int> toWrite;
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].found)
            toWrite << i;
    QList<bool> again(rows.size(), false);
    bool readAgain = false;
    for (const int i : std::as_const(missing)) {
        RowState &st = rows[i];
        if (st.created)
            continue;
        const QVariantList keyParams{st.key.bmbm, st.key.ckbm, st.key.spbm, st.key.scph,
                                     st.key.mjph, st.key.psid, st.key.jgbm};
        static const QString findFile =
            QStringLiteral("select KCSL, KCJE, CBJJ, ZT, rowid from KC_KCDTB where ") + kKeyWhere;
        static const QString findServer =
            QStringLiteral("select KCSL, KCJE, CBJJ, ZT from KC_KCDTB where ") + kKeyWhere + QStringLiteral(" for update");
        Cursor &q = db.cursor(server ? findServer : findFile, keyParams);
        if (!q.next())
            throw StockError(StockRowNotCreatedMessage(st.key));
        st.kcsl = q.decimal(0);
        st.kcje = q.decimal(1);
        st.cbjj = q.decimal(2);
        st.zt = static_cast<int>(q.integer(3));
        if (!server)
            st.rowid = q.integer(4);
        q.finish();
        again[i] = readAgain = true;
        toWrite << i;
    }
    if (readAgain)
        walk(&again);

    // The rows that exist: one write per row, several rows to a statement, each row taking the
    // least of the three writes that leaves it as its last line gives it.
    auto writeOf = [&](const RowState &st) {
        if (settings.datesOnlyIntoNewRows)
            return &figuresOnly;
        if (!datesHeld(st))
            return &withDates;
        return withDates.supplier ? &datesKept : &figuresOnly;
    };
    for (const StockWrite *kind : {&withDates, &datesKept, &figuresOnly}) {
        const StockWrite &write = *kind;
        QList<int> written;
        for (const int i : std::as_const(toWrite))
            if (writeOf(rows[i]) == kind)
                written << i;
        if (written.isEmpty())
            continue;
        // One row's values in statement order (the file kind's key: its row id).
        auto rowValues = [&](const RowState &st, QVariantList &params) {
            if (server)
                params << st.key.bmbm << st.key.ckbm << st.key.spbm << st.key.scph << st.key.mjph << st.key.psid
                       << st.key.jgbm;
            else
                params << st.rowid;
            tailValues(st, write, params);
        };
        // A statement that wrote fewer rows than it names refuses the posting with the first of
        // them that does not hold its new figures.
        auto run = [&](const QString &sql, const QVariantList &params, qsizetype first, qsizetype last) {
            Cursor &q = db.cursor(sql, params);
            const int touched = q.rowsAffected();
            q.finish();
            if (touched == last - first)
                return;
            throw StockError(StockRowNotWrittenMessage(rows[unwrittenRow(written, first, last)].key));
        };
        if (server) {
            for (qsizetype first = 0; first < written.size(); first += kMaxRowsPerArray) {
                const qsizetype last = std::min<qsizetype>(written.size(), first + kMaxRowsPerArray);
                run(StockWriteArraySql(write), arrays(written, first, last, rowValues), first, last);
            }
            continue;
        }
        ForEachBatch(static_cast<int>(written.size()), [&](int first, int width) {
            QVariantList params;
            params.reserve(width * 18 + 3);
            if (write.headerSupplier)
                params << supplierCode << supplierName << stockInDate;
            for (int i = first; i < first + width; ++i)
                rowValues(rows[written[i]], params);
            run(StockWriteSql(write, width), params, first, first + width);
        });
    }
    tx.commit();
    return posted;
}

} // namespace meddesk
