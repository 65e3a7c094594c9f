#include "reports/StockAnalysis.h"

#include "base/Rounding.h"
#include "reports/ReportQuery.h"
#include "reports/StockLedger.h"
#include "reports/StockMoves.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "sql/SideReads.h"

#include <QHash>
#include <QDateTime>
#include <QSqlQuery>

#include <iterator>
#include <string>
#include <vector>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <optional>

namespace meddesk {

namespace {

const QStringList kGoodsColumns = {QStringLiteral("SPBM"), QStringLiteral("SPMC"), QStringLiteral("XHGG"),
                                   QStringLiteral("CLMC"), QStringLiteral("SCCJ"), QStringLiteral("ZCZH"),
                                   QStringLiteral("JLDW")};
const QStringList kFigures = {QStringLiteral("QCSL"), QStringLiteral("QCJE"), QStringLiteral("RKSL"), QStringLiteral("RKJE"),
                              QStringLiteral("CKSL"), QStringLiteral("CKJE"), QStringLiteral("JCSL"), QStringLiteral("CBJJ"),
                              QStringLiteral("JCJE"), QStringLiteral("KCSL"), QStringLiteral("KCCY")};

RowSet emptyResult()
{
    QList<RowSetColumn> columns;
    for (const QString &c : kGoodsColumns)
        columns << RowSetColumn{c, FieldType::Text};
    for (const QString &c : kFigures)
        columns << RowSetColumn{c, FieldType::Number};
    columns << RowSetColumn{QStringLiteral("BZ"), FieldType::Text};
    return RowSet(columns);
}

// The result while it is built: rows found by the device's code as the master spells it.
struct Builder {
    RowSet rows = emptyResult();
    QHash<QString, int> byCode;

    int row(QSqlQuery &q)
    {
        return row([&q](int c) { return q.value(c); });
    }
    int row(const QVariantList &values)
    {
        return row([&values](int c) { return values.value(c); });
    }
    // The row of the device whose columns `value` gives, made on its first read.
    template <typename Value>
    int row(const Value &value)
    {
        const QString key = value(0).toString().toCaseFolded();
        auto it = byCode.constFind(key);
        if (it != byCode.constEnd())
            return *it;
        QVariantList values;
        for (int c = 0; c < kGoodsColumns.size(); ++c)
            values << value(c).toString();
        const int r = rows.appendRow(values);
        byCode.insert(key, r);
        return r;
    }
    void add(int r, const char *column, const QVariant &v)
    {
        if (v.isNull())
            return;
        // Tens of thousands of rows take their figures by a few fixed names.
        auto it = columns.constFind(column);
        if (it == columns.constEnd())
            it = columns.insert(column, rows.indexOf(QString::fromLatin1(column)));
        const QVariant &cell = rows.value(r, *it);
        rows.setValue(r, *it, QVariant::fromValue(cell.isNull() ? Decimal::fromVariant(v) : Decimal::fromVariant(cell) + Decimal::fromVariant(v)));
    }

    QHash<const char *, int> columns;
};

struct Conditions {
    SqlCondition linePlace;     // Z.BMBM and M.CKBM
    SqlCondition headerPlace;   // Z.BMBM and Z.CKBM
    SqlCondition goods;         // on S
};

SqlCondition place(const QString &dept, const QString &warehouse, const QString &deptColumn, const QString &warehouseColumn,
                   const ReportEnv &env)
{
    const bool byDept = !dept.isEmpty() && dept != u"%";
    SqlCondition c = DeptCondition(deptColumn, byDept ? dept : QStringLiteral("%"), env);
    if (byDept && !warehouse.isEmpty() && warehouse != u"%")
        c = c && SqlCondition{warehouseColumn + QStringLiteral(" = ?"), {warehouse}};
    return c;
}

Conditions conditions(const ReportEnv &env, const StockAnalysisRequest &r)
{
    Conditions c;
    c.linePlace = place(r.dept, r.warehouse, QStringLiteral("Z.BMBM"), QStringLiteral("M.CKBM"), env);
    c.headerPlace = place(r.dept, r.warehouse, QStringLiteral("Z.BMBM"), QStringLiteral("Z.CKBM"), env);
    c.goods = SqlCondition{QStringLiteral("S.CB_FLAG in ('A','M')"), {}};
    c.goods = c.goods && GoodsMarkCondition(QStringLiteral("S.BJ"), env);
    if (!r.category.isEmpty() && r.category != u"%")
        c.goods = c.goods && PrefixRangeCondition(QStringLiteral("S.LB"), r.category);
    return c;
}

const QString kGoodsSelect = QStringLiteral("select S.BM,S.MC,S.XHGG,S.CLMC,S.SCCJ,S.ZCZH,S.JLDW");

// Sums grouped by the code as written (a plain column), joined to the devices by the code in
// capitals; the builder merges a device's rows.
QString joined(const QString &grouped, const QString &sums, const SqlCondition &goods)
{
    return kGoodsSelect + u',' + sums + QStringLiteral(" from (") + grouped +
           QStringLiteral(") G,BM_SP S where upper(S.BM)=upper(G.CODE) and ") + goods.text;
}

// The opening's rows (the device columns, the quantity and the value sums) into quantityColumn
// and valueColumn (either may be left out).
void addOpening(Builder &b, QSqlQuery &q, const char *quantityColumn, const char *valueColumn)
{
    while (q.next()) {
        const int r = b.row(q);
        if (quantityColumn)
            b.add(r, quantityColumn, q.value(7));
        if (valueColumn)
            b.add(r, valueColumn, q.value(8));
    }
    q.finish();
}

// The current stock's rows (the code, then the sum in `column`) into KCSL; a code without a row
// gets one of its own with kCodeNotInDocuments.
// One row's code and sum (`value` gives its columns).
template <typename Value>
void addCurrentStockRow(Builder &b, const Value &value, int column)
{
    const QString key = value(0).toString().toCaseFolded();
    const bool known = b.byCode.contains(key);
    const int r = known ? b.byCode.value(key) : b.rows.appendRow({value(0).toString()});
    if (!known) {
        b.byCode.insert(key, r);
        b.rows.setValue(r, u"BZ", kCodeNotInDocuments);
    }
    b.add(r, "KCSL", value(column));
}

void addCurrentStock(Builder &b, QSqlQuery &q, int column)
{
    while (q.next())
        addCurrentStockRow(b, [&q](int c) { return q.value(c); }, column);
    q.finish();
}

void addCurrentStock(Builder &b, const SideRows &rows, int column)
{
    for (const QVariantList &row : rows)
        addCurrentStockRow(b, [&row](int c) { return row.value(c); }, column);
}

// The opening documents' read: the to date's year, or every earlier year.
SqlCondition openingYears(bool opened, int year)
{
    const QDateTime start(QDate(year, 1, 1), QTime(0, 0)), next(QDate(year + 1, 1, 1), QTime(0, 0));
    if (opened)
        return {QStringLiteral("Z.RQ >= ? and Z.RQ < ?"), {start, next}};
    return {QStringLiteral("Z.RQ < ?"), {start}};
}

// The opening documents' quantity into quantityColumn and value into valueColumn (either may be
// left out).
void readOpening(Connection &db, Builder &b, const Conditions &c, bool opened, int year, const char *quantityColumn = "QCSL",
                 const char *valueColumn = "QCJE")
{
    const SqlCondition where = SqlCondition{QStringLiteral("Z.ID=M.ID and Z.SH='T'"), {}} && openingYears(opened, year) && c.linePlace;
    // The few headers first: the file kind would otherwise walk every line in code order.
    const QString grouped = QStringLiteral("select M.SPBM as CODE,sum(M.SL) as SL,sum(M.JE) as JE from QCKCD_ZB Z cross join QCKCD_MX M where ") +
                            where.text + QStringLiteral(" group by M.SPBM");
    addOpening(b, db.query(joined(grouped, QStringLiteral("G.SL,G.JE"), c.goods), where.params + c.goods.params), quantityColumn,
               valueColumn);
}

// The current stock's read: the device columns, then KCSL (addCurrentStock's column 7).
SideRead currentStockRead(const Conditions &c)
{
    const QString grouped = QStringLiteral("select Z.SPBM as CODE,sum(Z.KCSL) as KCSL from KC_KCDTB Z") +
                            MakeWhereClause(c.headerPlace.text) + QStringLiteral(" group by Z.SPBM having sum(Z.KCSL)<>0");
    return {joined(grouped, QStringLiteral("G.KCSL"), c.goods), c.headerPlace.params + c.goods.params, {}};
}

// The rows by device code (the totals row, without one, goes first), each code read once.
QList<int> byCode(const RowSet &rows)
{
    const int column = rows.indexOf(u"SPBM");
    QStringList codes;
    codes.reserve(rows.rowCount());
    for (int r = 0; r < rows.rowCount(); ++r)
        codes << rows.value(r, column).toString();
    QList<int> order(rows.rowCount());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int c) { return codes[a] < codes[c]; });
    return order;
}

RowSet finish(Builder &b, const StockAnalysisRequest &r, bool current)
{
    RowSet &rows = b.rows;
    QHash<QString, int> at;
    for (const QString &f : kFigures)
        at.insert(f, rows.indexOf(f));
    auto dec = [&](int row, const char *c) { return Decimal::fromVariant(rows.value(row, at.value(QString::fromLatin1(c)))); };
    auto set = [&](int row, const char *c, const Decimal &d) { rows.setValue(row, at.value(QString::fromLatin1(c)), QVariant::fromValue(d)); };
    const int qcsl = at.value(QStringLiteral("QCSL")), rksl = at.value(QStringLiteral("RKSL")), cksl = at.value(QStringLiteral("CKSL"));
    const int qcje = at.value(QStringLiteral("QCJE")), rkje = at.value(QStringLiteral("RKJE")), ckje = at.value(QStringLiteral("CKJE"));
    auto cell = [&](int row, int c) { return Decimal::fromVariant(rows.value(row, c)); };
    QList<int> figures;
    for (const QString &f : kFigures)
        figures << at.value(f);
    QList<Decimal> sums(kFigures.size());
    for (int row = 0; row < rows.rowCount(); ++row) {
        const Decimal jcsl = cell(row, qcsl) + cell(row, rksl) - cell(row, cksl);
        const Decimal jcje = cell(row, qcje) + cell(row, rkje) - cell(row, ckje);
        set(row, "JCSL", jcsl);
        set(row, "JCJE", jcje);
        if (jcsl.sign() > 0)
            set(row, "CBJJ", RoundAddingHalf(jcje / jcsl, r.priceDecimals));
        if (current) {
            const Decimal d = RoundChecked(r.qtyDecimals, QString(), dec(row, "KCSL") - jcsl);
            if (!d.isZero())
                set(row, "KCCY", d);
        }
        for (int f = 0; f < figures.size(); ++f)
            sums[f] += cell(row, figures[f]);
    }
    RowSet out = emptyResult();
    const int total = out.appendRow();
    out.setValue(total, u"SPMC", kLedgerTotalsCaption);
    for (int f = 0; f < kFigures.size(); ++f)
        if (kFigures[f] != u"CBJJ" && !sums[f].isZero())
            out.setValue(total, kFigures[f], QVariant::fromValue(sums[f]));
    for (int row : byCode(rows))
        out.appendRow(rows.row(row));
    return out;
}

struct Run {
    QDate baseStart;
    bool opened = false;
    bool current = false;
    int sent = 0;
    int total = 0;

    // One more statement sent, told to the request's progress.
    void step(const StockAnalysisRequest &r)
    {
        ++sent;
        if (r.progress)
            r.progress(sent, std::max(sent, total));
    }
};

bool readsCurrentStock(const ReportEnv &env, const StockAnalysisRequest &r)
{
    return r.to == env.workingDate;
}

// The opening test, `statements` more to follow.
Run begin(Connection &db, const ReportEnv &env, const StockAnalysisRequest &r, int statements)
{
    Run run;
    run.current = readsCurrentStock(env, r);
    run.total = 1 + statements;
    run.baseStart = LedgerBaseStart(db, r.from, r.to);
    run.opened = run.baseStart.year() == r.to.year();
    run.step(r);
    return run;
}

// A figure a movement read sums per device code: the rows of one tag (0 those before the from
// date, the others as its shape assigns them), their quantity or their amount.
struct MoveFigure {
    QString name;
    int tag;
    bool amount;
};

// What a movement read takes: the sources, the figures it sums and the tag a source's increase
// (true) or decrease (false) within the range goes to, -1 for none.
struct MoveShape {
    std::function<bool(const StockMoveSource &)> takes;
    QList<MoveFigure> figures;
    std::function<int(const StockMoveSource &, bool incoming)> tag;

    bool reads(bool amount) const
    {
        return std::any_of(figures.begin(), figures.end(), [&](const MoveFigure &f) { return f.amount == amount; });
    }
};

// A source's signed figures by direction: increase and decrease, each its quantity then its
// amount, the kind's typed empty figure where the source has none.
struct SourceFigures {
    QString none;
    QString in[2];
    QString out[2];

    SourceFigures(const StockMoveSource &s, DBKind kind)
        : none(StockMoveNoFigure(kind))
    {
        const QStringList v = StockMoveFigures(s, kind);
        in[0] = v[0], in[1] = v[2], out[0] = v[3], out[1] = v[5];
    }
    bool has(bool incoming) const
    {
        const QString *f = incoming ? in : out;
        return f[0] != none || f[1] != none;
    }
    // A row's increase less its decrease: how it moves the opening.
    QString net(int figure) const
    {
        if (in[figure] == none && out[figure] == none)
            return QStringLiteral("0");
        QStringList terms;
        if (in[figure] != none)
            terms << QStringLiteral("coalesce(%1,0)").arg(in[figure]);
        if (out[figure] != none)
            terms << QStringLiteral("-coalesce(%1,0)").arg(out[figure]);
        return terms.join(QString());
    }
};

// The stock figures are numeric(18,4): the file kind sums them as whole ten-thousandths in 64-bit
// integers, exact where the stored doubles' sum could end off the fourth place.
constexpr int kFigureScale = 4;

// The file kind: a part per source before the from date (from the base start, when the range
// starts later) and one within the range, each read by its header's date range and giving a row
// per line: the code as written, its tag and its figures (Q, then A, as the shape reads them),
// summed by fileMoveSums. Empty when the shape takes nothing of the range.
QString fileMovesRead(const StockAnalysisRequest &r, const ReportEnv &env, const Run &run, const MoveShape &shape,
                      QVariantList &params)
{
    const bool quantities = shape.reads(false), amounts = shape.reads(true);
    QStringList parts;
    for (const bool before : {true, false}) {
        if (before && r.from <= run.baseStart)
            continue;
        const SqlCondition range = before ? DateRangeCondition(QStringLiteral("Z.RQ"), run.baseStart, r.from.addDays(-1),
                                                               ReportDateMode::FullDay)
                                          : DateRangeCondition(QStringLiteral("Z.RQ"), r.from, r.to, ReportDateMode::FullDay);
        for (const StockMoveSource &s : StockMoveSources()) {
            if (!shape.takes(s))
                continue;
            const SourceFigures f(s, DBKind::File);
            QString tag, values[2];
            if (before) {
                tag = QStringLiteral("0");
                values[0] = f.net(0), values[1] = f.net(1);
            } else {
                const int in = f.has(true) ? shape.tag(s, true) : -1, out = f.has(false) ? shape.tag(s, false) : -1;
                if (in < 0 && out < 0)
                    continue;
                if (in >= 0 && out >= 0) {
                    tag = QStringLiteral("case when %1 then %2 else %3 end").arg(StockMoveGain(s)).arg(in).arg(out);
                    for (int v = 0; v < 2; ++v)
                        values[v] = QStringLiteral("coalesce(%1,%2)").arg(f.in[v], f.out[v]);
                } else {
                    tag = QString::number(in >= 0 ? in : out);
                    for (int v = 0; v < 2; ++v)
                        values[v] = in >= 0 ? f.in[v] : f.out[v];
                }
            }
            const SqlCondition where = range && place(r.dept, r.warehouse, s.deptColumn(), s.warehouseColumn(), env);
            parts << QStringLiteral("select %1 as CODE,%2 as T").arg(s.goodsColumn(), tag) +
                         (quantities ? u',' + values[0] + QStringLiteral(" as Q") : QString()) +
                         (amounts ? u',' + values[1] + QStringLiteral(" as A") : QString()) + QStringLiteral(" from ") +
                         StockMoveTables(s) + QStringLiteral(" and ") + where.text;
            params << where.params;
        }
    }
    return parts.join(QStringLiteral(" union all "));
}

// A number column of the cursor's row in whole ten-thousandths into `units` (rounded half away
// from zero); false for a null. The file kind gives its stored integers and doubles as they are.
bool figureUnits(const Cursor &q, int column, Int128 &units)
{
    if (q.isNull(column))
        return false;
    constexpr qint64 unit = 10000;
    static_assert(kFigureScale == 4);
    const QVariant v = q.value(column);
    if (v.typeId() == QMetaType::LongLong) {
        units = Int128(v.toLongLong()) * unit;
        return true;
    }
    if (v.typeId() == QMetaType::Double) {
        // Exact while the scaled value keeps its fraction well inside a double's digits.
        const double scaled = v.toDouble() * double(unit);
        if (std::fabs(scaled) < 1e15) {
            units = std::llround(scaled);
            return true;
        }
    }
    const Decimal d = Decimal::fromVariant(v).rounded(kFigureScale);
    Int128 m = d.mantissa();
    for (int i = d.scale(); i < kFigureScale; ++i)
        m *= 10;
    units = m;
    return true;
}

// Codes (UTF-8) numbered in the order they first come, found again through an open-addressed
// table: a read looks one up per line, and a node per code of a standard map costs a cache miss
// at nearly every line.
class CodeNumbers {
public:
    // The code's number, a new one (the count before) when it is new.
    int of(QByteArrayView code)
    {
        if ((m_count + 1) * 2 > int(m_slots.size()))
            grow();
        const size_t hash = qHash(code);
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const int n = m_slots[i];
            if (n < 0) {
                m_slots[i] = m_count;
                m_hashes.push_back(hash);
                m_starts.push_back(m_bytes.size());
                m_bytes.append(code.data(), size_t(code.size()));
                return m_count++;
            }
            if (m_hashes[size_t(n)] == hash && code == this->code(n))
                return n;
        }
    }
    int count() const { return m_count; }
    QByteArrayView code(int n) const
    {
        const size_t start = m_starts[size_t(n)];
        const size_t end = size_t(n) + 1 < m_starts.size() ? m_starts[size_t(n) + 1] : m_bytes.size();
        return QByteArrayView(m_bytes.data() + start, qsizetype(end - start));
    }

private:
    void grow()
    {
        std::vector<int> table(std::max<size_t>(1024, m_slots.size() * 2), -1);
        const size_t mask = table.size() - 1;
        for (int n = 0; n < m_count; ++n) {
            size_t i = m_hashes[size_t(n)] & mask;
            while (table[i] >= 0)
                i = (i + 1) & mask;
            table[i] = n;
        }
        m_slots = std::move(table);
    }

    std::vector<int> m_slots;
    std::vector<size_t> m_hashes;
    std::vector<size_t> m_starts;
    std::string m_bytes;
    int m_count = 0;
};

// A file-kind movement read's rows summed by the code as written, in the order each code first
// came: per code the code, then the shape's figures, each the sum of its tag's Q or A in whole
// ten-thousandths (exact), null where no row gave one. SQLite's own grouping sorts every line of
// the read in a temporary b-tree; a hash of the codes costs a small part of that.
SideRows fileMoveSums(Connection &db, const SideRead &read, const MoveShape &shape)
{
    const bool quantities = shape.reads(false);
    const int figures = int(shape.figures.size());
    // Per tag the figures it feeds and the column each takes.
    std::vector<std::vector<std::pair<int, int>>> byTag;
    for (int f = 0; f < figures; ++f) {
        const MoveFigure &m = shape.figures[f];
        if (int(byTag.size()) <= m.tag)
            byTag.resize(size_t(m.tag) + 1);
        byTag[size_t(m.tag)].push_back({f, m.amount && quantities ? 3 : 2});
    }
    CodeNumbers codes;
    std::vector<Int128> sums;
    std::vector<char> given;
    Cursor &q = db.cursor(read.sql, read.params);
    while (q.next()) {
        if (q.isNull(0))
            continue;   // matches no device
        const qlonglong tag = q.integer(1);
        if (tag < 0 || tag >= qlonglong(byTag.size()))
            continue;
        QByteArrayView code = q.textBytes(0);
        QByteArray other;
        if (code.isNull()) {
            other = q.text(0).toUtf8();
            code = other;
        }
        const int n = codes.of(code);
        if (n * size_t(figures) == sums.size()) {
            sums.resize(sums.size() + size_t(figures));
            given.resize(given.size() + size_t(figures));
        }
        const size_t base = size_t(n) * size_t(figures);
        for (const auto &[figure, column] : byTag[size_t(tag)]) {
            Int128 v = 0;
            if (figureUnits(q, column, v)) {
                sums[base + size_t(figure)] += v;
                given[base + size_t(figure)] = 1;
            }
        }
    }
    q.finish();
    SideRows rows;
    rows.reserve(codes.count());
    for (int c = 0; c < codes.count(); ++c) {
        QVariantList row;
        row.reserve(1 + figures);
        row << QString::fromUtf8(codes.code(c));
        for (int f = 0; f < figures; ++f) {
            const size_t i = size_t(c) * size_t(figures) + size_t(f);
            row << (given[i] ? QVariant::fromValue(Decimal::fromParts(sums[i], kFigureScale)) : QVariant());
        }
        rows << std::move(row);
    }
    return rows;
}

// The file kind's devices of a code as written (upper(S.BM)=upper(code), the join of the
// server's form) that the goods condition keeps: their columns as kGoodsSelect gives them, each
// code read once a run.
class FileGoods {
public:
    FileGoods(Connection &db, const SqlCondition &goods)
        : m_db(db), m_sql(kGoodsSelect + QStringLiteral(" from BM_SP S where upper(S.BM)=upper(?) and ") + goods.text),
          m_params(goods.params)
    {
    }
    const QList<QVariantList> &of(const QString &code)
    {
        auto it = m_found.constFind(code);
        if (it != m_found.constEnd())
            return *it;
        QList<QVariantList> devices;
        Cursor &q = m_db.cursor(m_sql, QVariantList{code} + m_params);
        while (q.next()) {
            QVariantList device;
            for (int c = 0; c < kGoodsColumns.size(); ++c)
                device << q.text(c);
            devices << std::move(device);
        }
        q.finish();
        return *m_found.insert(code, devices);
    }

private:
    Connection &m_db;
    QString m_sql;
    QVariantList m_params;
    QHash<QString, QList<QVariantList>> m_found;
};

// The server kind: one part per source from the base start (or the from date) to the to date,
// each figure of the shape a sum of its own by code, over the rows before or within the range by
// the row's date. Decimal sums over the rows a filter lets through: the server's per-line work
// is the figure itself (a case expression or a cast per line cost it more than the sum).
QString serverMovesRead(const StockAnalysisRequest &r, const ReportEnv &env, const Run &run, const MoveShape &shape,
                        QVariantList &params)
{
    const bool before = r.from > run.baseStart;
    const SqlCondition range =
        DateRangeCondition(QStringLiteral("Z.RQ"), before ? run.baseStart : r.from, r.to, ReportDateMode::FullDay);
    const QDateTime beforeEnd(r.from.addDays(-1), QTime(23, 59, 59)), withinStart(r.from, QTime(0, 0));
    QStringList parts;
    for (const StockMoveSource &s : StockMoveSources()) {
        if (!shape.takes(s))
            continue;
        const SourceFigures f(s, DBKind::Server);
        const int in = f.has(true) ? shape.tag(s, true) : -1, out = f.has(false) ? shape.tag(s, false) : -1;
        QStringList columns;
        for (const MoveFigure &m : shape.figures) {
            const int v = m.amount ? 1 : 0;
            QString figure = m.tag == 0 ? (before ? f.net(v) : QString()) : m.tag == in ? f.in[v] : m.tag == out ? f.out[v] : QString();
            if (figure == f.none)
                figure.clear();
            QString sum = figure.isEmpty() ? f.none : QStringLiteral("sum(%1)").arg(figure);
            if (!figure.isEmpty() && before) {
                sum += QStringLiteral(" filter (where Z.RQ %1 ?)").arg(m.tag == 0 ? QStringLiteral("<=") : QStringLiteral(">="));
                params << (m.tag == 0 ? beforeEnd : withinStart);
            }
            columns << sum + QStringLiteral(" as ") + m.name;
        }
        const SqlCondition where = range && place(r.dept, r.warehouse, s.deptColumn(), s.warehouseColumn(), env);
        parts << QStringLiteral("select %1 as CODE,%2 from %3 and %4 group by %1")
                     .arg(s.goodsColumn(), columns.join(u','), StockMoveTables(s), where.text);
        params << where.params;
    }
    if (parts.size() == 1)
        return parts.first();
    // Several sources: their sums by code summed again.
    QStringList sums;
    for (const MoveFigure &m : shape.figures)
        sums << QStringLiteral("sum(H.%1) as %1").arg(m.name);
    return QStringLiteral("select H.CODE as CODE,") + sums.join(u',') + QStringLiteral(" from (") +
           parts.join(QStringLiteral(" union all ")) + QStringLiteral(") H group by H.CODE");
}

// The server's settings for a run's statements: the sums of 20,000 codes stay in memory, and a
// statement takes one helper process beside its own, as six of them run side by side (with two,
// each statement spent about as much on handing its partial sums over as the helpers saved).
const QStringList kMoveReadSettings = {kReportWorkMemory, QStringLiteral("max_parallel_workers_per_gather = 1")};

// A server movement read's rows through a whole cursor, read on the side connection's own thread:
// the device columns as the driver gives them, then `figures` sums as Decimal (a null kept).
SideRows serverMoveRows(Connection &db, const SideRead &read, int figures)
{
    SideRows rows;
    const int goods = int(kGoodsColumns.size());
    Cursor &q = db.wholeCursor(read.sql, read.params);
    while (q.next()) {
        QVariantList row;
        row.reserve(goods + figures);
        for (int c = 0; c < goods; ++c)
            row << q.value(c);
        for (int c = goods; c < goods + figures; ++c)
            row << (q.isNull(c) ? QVariant() : QVariant::fromValue(q.decimal(c)));
        rows << std::move(row);
    }
    q.finish();
    return rows;
}

// The sources a shape's movement reads take, in the declaration's order.
QList<const StockMoveSource *> moveSources(const MoveShape &shape)
{
    QList<const StockMoveSource *> sources;
    for (const StockMoveSource &s : StockMoveSources())
        if (shape.takes(s))
            sources << &s;
    return sources;
}

// The movement statements of a shape, one per source, read side by side on connections of their
// own: each row the device columns, then the shape's figures, handed to `add` source by source
// (the sources of lines in their order, then the header-only ones), the run stepped after each.
// A `trailing` read (the current stock) runs beside them, its rows handed to `takeTrailing` after
// the last source's. The reads of lines start first, the trailing one next, the few headers of
// the header-only sources last; their rows are taken as the reads end, in the order above.
void readMoves(Connection &db, const StockAnalysisRequest &r, const ReportEnv &env, Run &run, const MoveShape &shape,
               const Conditions &c, const std::function<void(const QVariantList &row)> &add,
               const std::optional<SideRead> &trailing = {}, const std::function<void(const SideRows &rows)> &takeTrailing = {})
{
    const bool file = db.kind() == DBKind::File;
    QStringList columns;
    for (const MoveFigure &m : shape.figures)
        columns << QStringLiteral("G.") + m.name;
    QList<SideRead> reads, headerOnly;
    for (const StockMoveSource *source : moveSources(shape)) {
        MoveShape one = shape;
        one.takes = [source](const StockMoveSource &s) { return &s == source; };
        SideRead read;
        const QString grouped = file ? fileMovesRead(r, env, run, one, read.params) : serverMovesRead(r, env, run, one, read.params);
        if (grouped.isEmpty()) {
            run.total -= 1;
            continue;
        }
        if (file) {
            read.sql = grouped;
            read.read = [shape](Connection &side, const SideRead &self) { return fileMoveSums(side, self, shape); };
        } else {
            read.params << c.goods.params;
            read.sql = joined(grouped, columns.join(u','), c.goods);
            const int figures = int(shape.figures.size());
            read.read = [figures](Connection &side, const SideRead &self) { return serverMoveRows(side, self, figures); };
        }
        (source->headerOnly ? headerOnly : reads) << read;
    }
    const int lines = int(reads.size());
    reads << headerOnly;
    const int moves = int(reads.size());
    QList<int> start(moves);
    std::iota(start.begin(), start.end(), 0);
    if (trailing) {
        reads << *trailing;
        start.insert(lines, moves);
    }
    // The file kind's sums of every source by the code as written, handed on once per code and
    // device named when the moves are read (or the trailing read's rows come).
    std::optional<FileGoods> goods;
    QHash<QString, int> sumsOf;
    QList<QString> codes;
    QList<QList<std::optional<Decimal>>> sums;
    if (file)
        goods.emplace(db, c.goods);
    auto handOn = [&] {
        for (int i = 0; i < codes.size(); ++i) {
            QVariantList figures;
            for (const std::optional<Decimal> &d : sums[i])
                figures << (d ? QVariant::fromValue(*d) : QVariant());
            for (const QVariantList &device : goods->of(codes[i]))
                add(device + figures);
        }
        codes.clear();
        sums.clear();
        sumsOf.clear();
    };
    ReadSideBySide(
        db, reads, SideReadWidth(db.kind()),
        [&](int i, const SideRows &rows) {
            if (i == moves) {
                if (goods)
                    handOn();
                takeTrailing(rows);
            } else if (goods) {
                for (const QVariantList &row : rows) {
                    const QString code = row.first().toString();
                    auto at = sumsOf.constFind(code);
                    if (at == sumsOf.constEnd()) {
                        at = sumsOf.insert(code, int(codes.size()));
                        codes << code;
                        sums << QList<std::optional<Decimal>>(row.size() - 1);
                    }
                    QList<std::optional<Decimal>> &to = sums[*at];
                    for (int f = 1; f < row.size(); ++f) {
                        const QVariant &v = row[f];
                        if (v.isNull())
                            continue;
                        const Decimal d = v.value<Decimal>();
                        to[f - 1] = to[f - 1] ? *to[f - 1] + d : d;
                    }
                }
            } else {
                for (const QVariantList &row : rows)
                    add(row);
            }
            run.step(r);
        },
        start);
    if (goods)
        handOn();
}

} // namespace

RowSet RunStockAnalysis(Connection &db, const ReportEnv &env, const StockAnalysisRequest &request, int *statements)
{
    MoveShape shape;
    shape.takes = [](const StockMoveSource &s) { return s.sort > 1; };
    shape.figures = {{QStringLiteral("PSL"), 0, false}, {QStringLiteral("PJE"), 0, true},  {QStringLiteral("RKSL"), 1, false},
                     {QStringLiteral("RKJE"), 1, true}, {QStringLiteral("CKSL"), 2, false}, {QStringLiteral("CKJE"), 2, true}};
    shape.tag = [](const StockMoveSource &, bool incoming) { return incoming ? 1 : 2; };
    const SharedRead read(db, kMoveReadSettings);
    Run run = begin(db, env, request, 1 + int(moveSources(shape).size()) + (readsCurrentStock(env, request) ? 1 : 0));
    const Conditions c = conditions(env, request);
    Builder b;
    readOpening(db, b, c, run.opened, request.to.year());
    run.step(request);
    // Every source but the opening stock: before the from date into the opening, within the
    // range into the movements.
    // The current stock read beside them, its rows taken after theirs.
    std::optional<SideRead> current;
    if (run.current)
        current = currentStockRead(c);
    readMoves(
        db, request, env, run, shape, c,
        [&b](const QVariantList &v) {
            const int r = b.row(v);
            const char *figures[] = {"QCSL", "QCJE", "RKSL", "RKJE", "CKSL", "CKJE"};
            for (int f = 0; f < 6; ++f)
                b.add(r, figures[f], v.value(7 + f));
        },
        current, [&b](const SideRows &rows) { addCurrentStock(b, rows, 7); });
    if (statements)
        *statements = run.sent;
    return finish(b, request, run.current);
}

namespace {

// The kind columns: the movement view's SORT and whether the column takes its increase or its
// decrease (a stocktake line is one or the other by its sign).
struct KindColumn {
    const char *field;
    int sort;
    bool incoming;
};
const KindColumn kKindColumns[] = {
    {"RK", 2, true},   {"XT", 5, true},   {"DR", 6, true},   {"BY", 7, true},   {"PY", 10, true},
    {"CR", 3, true},   {"ZR", 4, true},   {"XS", 8, false},  {"TH", 9, false},  {"DC", 15, false},
    {"BS", 11, false}, {"LL", 12, false}, {"PK", 10, false}, {"CC", 13, false}, {"ZC", 14, false},
};

RowSet emptyMovement()
{
    QList<RowSetColumn> columns;
    for (const QString &c : kGoodsColumns)
        columns << RowSetColumn{c, FieldType::Text};
    for (const QString &c : StockMovementFigures())
        columns << RowSetColumn{c, FieldType::Number};
    return RowSet(columns);
}

} // namespace

const QStringList &StockMovementFigures()
{
    static const QStringList figures = [] {
        QStringList f{QStringLiteral("QC")};
        for (const KindColumn &k : kKindColumns)
            f << QString::fromLatin1(k.field);
        f << QStringLiteral("QM");
        return f;
    }();
    return figures;
}

namespace {

bool movesByKind(const StockMoveSource &s)
{
    return s.sort > 1 && s.sign != StockMoveSign::ValueOut;
}

// The movement's refusal of amounts without the cost right and its empty result. Its opening is
// the analysis's: with no opening document in the to date's year every earlier year's, and so
// also one dated inside the range, which no kind column would take.
void startMovement(const ReportEnv &env, bool amounts, Builder &b)
{
    if (amounts && env.hideCost)
        throw ServiceError(kNoCostForAmountsMessage);
    b.rows = emptyMovement();
    b.columns.clear();
}

// QM of every row, the totals row first, then by code.
RowSet finishMovement(Builder &b)
{
    RowSet &rows = b.rows;
    const QStringList &figures = StockMovementFigures();
    QList<int> at;
    for (const QString &f : figures)
        at << rows.indexOf(f);
    auto cell = [&](int row, int f) { return Decimal::fromVariant(rows.value(row, at[f])); };
    QList<Decimal> totals(figures.size());
    for (int r = 0; r < rows.rowCount(); ++r) {
        // QC, the seven increases, the eight decreases, QM: the kind columns in their order.
        Decimal qm = cell(r, 0);
        for (int k = 0; k < int(std::size(kKindColumns)); ++k)
            qm += kKindColumns[k].incoming ? cell(r, k + 1) : -cell(r, k + 1);
        rows.setValue(r, at.last(), QVariant::fromValue(qm));
        for (int f = 0; f < figures.size(); ++f)
            totals[f] += cell(r, f);
    }
    const QList<int> order = byCode(rows);
    RowSet result = emptyMovement();
    const int total = result.appendRow();
    result.setValue(total, u"SPMC", kLedgerTotalsCaption);
    for (int f = 0; f < figures.size(); ++f)
        if (!totals[f].isZero())
            result.setValue(total, figures[f], QVariant::fromValue(totals[f]));
    for (int r : order)
        result.appendRow(rows.row(r));
    return result;
}

} // namespace

RowSet RunStockMovement(Connection &db, const ReportEnv &env, const StockAnalysisRequest &request, bool amounts, int *statements)
{
    const Conditions c = conditions(env, request);
    Builder b;
    startMovement(env, amounts, b);
    MoveShape shape;
    shape.takes = movesByKind;
    shape.figures = {{QStringLiteral("PRE"), 0, amounts}};
    for (const KindColumn &k : kKindColumns)
        shape.figures.append({QString::fromLatin1(k.field), int(shape.figures.size()), amounts});
    shape.tag = [](const StockMoveSource &s, bool incoming) {
        for (int k = 0; k < int(std::size(kKindColumns)); ++k)
            if (kKindColumns[k].sort == s.sort && kKindColumns[k].incoming == incoming)
                return k + 1;
        return -1;
    };
    const SharedRead read(db, kMoveReadSettings);
    Run run = begin(db, env, request, 1 + int(moveSources(shape).size()));
    readOpening(db, b, c, run.opened, request.to.year(), amounts ? nullptr : "QC", amounts ? "QC" : nullptr);
    run.step(request);
    // Every source but the opening stock and the value adjustments: before the from date into
    // the opening, within the range into its kind's column.
    readMoves(db, request, env, run, shape, c, [&b](const QVariantList &v) {
        const int r = b.row(v);
        b.add(r, "QC", v.value(7));
        for (int k = 0; k < int(std::size(kKindColumns)); ++k)
            b.add(r, kKindColumns[k].field, v.value(8 + k));
    });
    if (statements)
        *statements = run.sent;
    return finishMovement(b);
}

namespace {

// The window's own reads, one statement each: the opening test ("select top 1" an audited
// opening document of the to date's year), the opening by the year of its date, and per source
// and pass the lines joined to their header and to BM_SP line by line, grouped by the device's
// columns; a department and a category by a LIKE on their code, device codes compared in
// capitals. The results are added up here the way the window added them.
const QString kGoodsGroup = QStringLiteral(" group by S.BM,S.MC,S.XHGG,S.CLMC,S.SCCJ,S.ZCZH,S.JLDW");

SqlCondition placeAsWritten(const StockAnalysisRequest &r, const QString &deptColumn, const QString &warehouseColumn,
                            const ReportEnv &env)
{
    if (r.dept.isEmpty() || r.dept == u"%")
        return DeptCondition(deptColumn, QStringLiteral("%"), env);
    SqlCondition c{deptColumn + QStringLiteral(" like ?"), {r.dept + u'%'}};
    if (!r.warehouse.isEmpty() && r.warehouse != u"%")
        c = c && SqlCondition{warehouseColumn + QStringLiteral(" = ?"), {r.warehouse}};
    return c;
}

SqlCondition goodsAsWritten(const StockAnalysisRequest &r, const QString &goodsColumn, const ReportEnv &env)
{
    SqlCondition c{QStringLiteral("upper(%1)=upper(S.BM) and S.CB_FLAG in ('A','M')").arg(goodsColumn), {}};
    c = c && GoodsMarkCondition(QStringLiteral("S.BJ"), env);
    if (!r.category.isEmpty() && r.category != u"%")
        c = c && SqlCondition{QStringLiteral("S.LB like ?"), {r.category + u'%'}};
    return c;
}

// The opening test, `statements` more to follow; a range across years refused when the to date's
// year has an opening document.
Run beginAsWritten(Connection &db, const ReportEnv &env, const StockAnalysisRequest &r, int statements)
{
    Run run;
    run.current = readsCurrentStock(env, r);
    run.total = 1 + statements;
    const Dialect &d = Dialect::forKind(db.kind());
    run.opened = db.exists(QStringLiteral("select 1 from QCKCD_ZB where ") + d.yearOf(QStringLiteral("RQ")) +
                               QStringLiteral("=? and SH='T'") + d.limit(1),
                           {r.to.year()});
    if (run.opened && r.from.year() != r.to.year())
        throw ServiceError(kCrossYearMessage);
    run.baseStart = run.opened ? QDate(r.to.year(), 1, 1) : QDate(1899, 1, 1);
    run.step(r);
    return run;
}

void readOpeningAsWritten(Connection &db, const ReportEnv &env, const StockAnalysisRequest &r, Run &run, Builder &b,
                          const char *quantityColumn, const char *valueColumn)
{
    const SqlCondition where =
        SqlCondition{QStringLiteral("Z.ID=M.ID and Z.SH='T' and ") + Dialect::forKind(db.kind()).yearOf(QStringLiteral("Z.RQ")) +
                         (run.opened ? QStringLiteral("=?") : QStringLiteral("<?")),
                     {r.to.year()}} &&
        placeAsWritten(r, QStringLiteral("Z.BMBM"), QStringLiteral("M.CKBM"), env) && goodsAsWritten(r, QStringLiteral("M.SPBM"), env);
    addOpening(b,
               db.query(kGoodsSelect + QStringLiteral(",sum(M.SL),sum(M.JE) from QCKCD_ZB Z,QCKCD_MX M,BM_SP S where ") + where.text +
                            kGoodsGroup,
                        where.params),
               quantityColumn, valueColumn);
    run.step(r);
}

void readCurrentStockAsWritten(Connection &db, const ReportEnv &env, const StockAnalysisRequest &r, Run &run, Builder &b)
{
    const SqlCondition where =
        placeAsWritten(r, QStringLiteral("Z.BMBM"), QStringLiteral("Z.CKBM"), env) && goodsAsWritten(r, QStringLiteral("Z.SPBM"), env);
    addCurrentStock(b,
                    db.query(QStringLiteral("select S.BM,sum(Z.KCSL) from KC_KCDTB Z,BM_SP S where ") + where.text +
                                 QStringLiteral(" group by Z.SPBM,S.BM having sum(Z.KCSL)<>0"),
                             where.params),
                    1);
    run.step(r);
}

// One movement read of the window: a source, for a stocktake its gains (1, M.SL > 0) or its losses
// (-1, M.SL < 0).
struct WindowRead {
    const StockMoveSource *source;
    int stocktake;
};

QList<WindowRead> windowReads(const std::function<bool(const StockMoveSource &)> &takes)
{
    QList<WindowRead> reads;
    for (const StockMoveSource &s : StockMoveSources()) {
        if (!takes(s))
            continue;
        if (s.sign == StockMoveSign::BySign)
            reads << WindowRead{&s, 1} << WindowRead{&s, -1};
        else
            reads << WindowRead{&s, 0};
    }
    return reads;
}

// A result row's quantity sum (null for a read of values alone) and amount sum.
using ReadSums = std::function<void(const WindowRead &read, int row, const QVariant &quantity, const QVariant &amount)>;

// The window's Calculate: every read over from..to, each row's sums handed to `add`.
void calculateAsWritten(Connection &db, const ReportEnv &env, const StockAnalysisRequest &r, Run &run, Builder &b,
                        const QList<WindowRead> &reads, const QDate &from, const QDate &to, const ReadSums &add)
{
    for (const WindowRead &read : reads) {
        const StockMoveSource &s = *read.source;
        const QString row = s.rowAlias() + u'.';
        SqlCondition where{s.headerOnly ? QStringLiteral("Z.SH='T'") : QStringLiteral("Z.ID=M.ID and Z.SH='T'"), {}};
        if (s.acceptedOnly)
            where = where && SqlCondition{QStringLiteral("Z.YS='T'"), {}};
        where = where && SqlCondition{QStringLiteral("Z.RQ between ? and ?"),
                                      {QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(23, 59, 59))}};
        if (read.stocktake)
            where = where && SqlCondition{row + s.quantity + (read.stocktake > 0 ? QStringLiteral(">0") : QStringLiteral("<0")), {}};
        where = where && placeAsWritten(r, s.deptColumn(), s.warehouseColumn(), env) && goodsAsWritten(r, s.goodsColumn(), env);
        const bool quantity = !s.quantity.isEmpty();
        const QString sums = (quantity ? QStringLiteral(",sum(%1%2)").arg(row, s.quantity) : QString()) +
                             QStringLiteral(",sum(%1%2)").arg(row, s.amount);
        const QString tables = s.headerTable() + QStringLiteral(" Z") +
                               (s.headerOnly ? QString() : u',' + s.lineTable() + QStringLiteral(" M")) + QStringLiteral(",BM_SP S");
        QSqlQuery &q = db.query(kGoodsSelect + sums + QStringLiteral(" from ") + tables + QStringLiteral(" where ") + where.text +
                                    kGoodsGroup,
                                where.params);
        while (q.next())
            add(read, b.row(q), quantity ? q.value(7) : QVariant(), q.value(quantity ? 8 : 7));
        q.finish();
        run.step(r);
    }
}

QVariant negated(const QVariant &v)
{
    return v.isNull() ? v : QVariant::fromValue(-Decimal::fromVariant(v));
}

// Every row's `from` columns added to (true) or taken from (false) `into`, then emptied: the
// movements before the from date folded into the opening.
void foldInto(Builder &b, const char *into, const QList<std::pair<const char *, bool>> &from)
{
    for (int r = 0; r < b.rows.rowCount(); ++r)
        for (const auto &[column, adds] : from) {
            const int c = b.rows.indexOf(QString::fromLatin1(column));
            const QVariant v = b.rows.value(r, c);
            b.add(r, into, adds ? v : negated(v));
            b.rows.setValue(r, c, QVariant());
        }
}

} // namespace

RowSet RunStockAnalysisPerSource(Connection &db, const ReportEnv &env, const StockAnalysisRequest &request, int *statements)
{
    const QList<WindowRead> reads = windowReads([](const StockMoveSource &s) { return s.sort > 1; });
    Run run = beginAsWritten(db, env, request, 1 + int(reads.size()) + (readsCurrentStock(env, request) ? 1 : 0));
    const bool before = request.from > run.baseStart;
    if (before)
        run.total += int(reads.size());
    Builder b;
    readOpeningAsWritten(db, env, request, run, b, "QCSL", "QCJE");
    const ReadSums add = [&](const WindowRead &read, int row, const QVariant &quantity, const QVariant &amount) {
        const bool in = read.stocktake ? read.stocktake > 0 : read.source->sign == StockMoveSign::Incoming;
        b.add(row, in ? "RKSL" : "CKSL", read.stocktake < 0 ? negated(quantity) : quantity);
        b.add(row, in ? "RKJE" : "CKJE", read.stocktake < 0 ? negated(amount) : amount);
    };
    if (before) {
        calculateAsWritten(db, env, request, run, b, reads, run.baseStart, request.from.addDays(-1), add);
        foldInto(b, "QCSL", {{"RKSL", true}, {"CKSL", false}});
        foldInto(b, "QCJE", {{"RKJE", true}, {"CKJE", false}});
    }
    calculateAsWritten(db, env, request, run, b, reads, request.from, request.to, add);
    if (run.current)
        readCurrentStockAsWritten(db, env, request, run, b);
    if (statements)
        *statements = run.sent;
    return finish(b, request, run.current);
}

RowSet RunStockMovementPerSource(Connection &db, const ReportEnv &env, const StockAnalysisRequest &request, bool amounts,
                                 int *statements)
{
    Builder b;
    startMovement(env, amounts, b);
    const QList<WindowRead> reads = windowReads(movesByKind);
    // Both passes always: from the first day of a year with its opening document the one before
    // the range finds nothing.
    Run run = beginAsWritten(db, env, request, 1 + 2 * int(reads.size()));
    readOpeningAsWritten(db, env, request, run, b, amounts ? nullptr : "QC", amounts ? "QC" : nullptr);
    const ReadSums add = [&](const WindowRead &read, int row, const QVariant &quantity, const QVariant &amount) {
        const StockMoveSource &s = *read.source;
        const bool in = read.stocktake ? read.stocktake > 0 : s.sign == StockMoveSign::Incoming;
        const QVariant &v = amounts ? amount : quantity;
        for (const KindColumn &k : kKindColumns)
            if (k.sort == s.sort && k.incoming == in)
                b.add(row, k.field, read.stocktake < 0 ? negated(v) : v);
    };
    calculateAsWritten(db, env, request, run, b, reads, run.baseStart, request.from.addDays(-1), add);
    QList<std::pair<const char *, bool>> kinds;
    for (const KindColumn &k : kKindColumns)
        kinds.append({k.field, k.incoming});
    foldInto(b, "QC", kinds);
    calculateAsWritten(db, env, request, run, b, reads, request.from, request.to, add);
    if (statements)
        *statements = run.sent;
    return finishMovement(b);
}

QList<int> StockAnalysisShownRows(const RowSet &rows, int displayType)
{
    QList<int> shown;
    const QString column = displayType == 2 ? QStringLiteral("KCCY") : QStringLiteral("JCSL");
    for (int r = 0; r < rows.rowCount(); ++r)
        if (displayType == 0 || !rows.decimal(r, column).isZero())
            shown << r;
    return shown;
}

} // namespace meddesk
