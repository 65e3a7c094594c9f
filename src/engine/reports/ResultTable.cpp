/*
 * Turns values read by a statement into typed cells, works out in memory the row order a database
 * would give, and keeps a summary's rows under a text key so that several statements can add to
 * one row. Texts and date-times read through a cursor pass a cache per column, so that a repeated
 * one is not made again. In the table, m_index maps each key text to a row number; whatever moves
 * or removes rows must bring it up to date, which reorder does by remapping and keepRows by
 * rebuilding. Totals belong after the figures, since the sums are taken once.
 */
#include "reports/ResultTable.h"

#include "reports/ReportDefinition.h"
#include "services/Pinyin.h"
#include "sql/Connection.h"

#include <QDateTime>

#include <algorithm>
#include <numeric>
#include <vector>

namespace meddesk {

namespace {

// An empty string counts as empty just as a null does, so both order first and are passed over in
// totals; a text of blanks is a value.
bool isEmptyCell(const QVariant &v)
{
    return v.isNull() || !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

QString cellText(const QVariant &v)
{
    // The type test is what makes the cast of constData valid; it also settles texts before the
    // costlier checks.
    if (v.typeId() == QMetaType::QString)
        return *static_cast<const QString *>(v.constData());
    if (isEmptyCell(v))
        return QString();
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString();
    // A fixed pattern, because this text also serves as a row key and must come out the same for
    // equal times.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return v.toString();
}

// Empty before any value; decimals and integers by value, the rest as text.
int compareCells(const QVariant &a, const QVariant &b)
{
    const bool ea = isEmptyCell(a), eb = isEmptyCell(b);
    if (ea || eb)
        return ea == eb ? 0 : (ea ? -1 : 1);
    if (a.metaType() == QMetaType::fromType<Decimal>() && b.metaType() == QMetaType::fromType<Decimal>()) {
        const auto c = a.value<Decimal>() <=> b.value<Decimal>();
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (a.typeId() == QMetaType::LongLong || a.typeId() == QMetaType::Int) {
        const long long x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Reached by texts and by pairs of other or mixed types. The comparison goes by UTF-16 unit,
    // so as text "10" comes before "9".
    return QString::compare(cellText(a), cellText(b));
}

} // namespace

QVariant ResultCellReader::cell(const QVariant &read, FieldType type)
{
    // A null that still carries a type becomes an invalid QVariant, so empty cells look alike
    // whatever column they came from.
    if (read.isNull())
        return QVariant();
    switch (type) {
    case FieldType::Number:
        // The stored type picks the constructor, so the common types are read in place; the rest
        // take the general conversion.
        switch (read.typeId()) {
        case QMetaType::QString:
            return QVariant::fromValue(Decimal::fromString(*static_cast<const QString *>(read.constData())));
        case QMetaType::LongLong:
            return QVariant::fromValue(Decimal(*static_cast<const qlonglong *>(read.constData())));
        case QMetaType::Double:
            return QVariant::fromValue(Decimal::fromDouble(*static_cast<const double *>(read.constData())));
        default:
            return QVariant::fromValue(Decimal::fromVariant(read));
        }
    case FieldType::Integer:
        return read.toLongLong();
    case FieldType::Text:
        if (read.typeId() == QMetaType::QString)
            return static_cast<const QString *>(read.constData())->trimmed();
        return read.toString().trimmed();
    case FieldType::DateTime:
        if (m_server && read.typeId() == QMetaType::QString)
            return dateTime(*static_cast<const QString *>(read.constData()));
        return read;
    default:
        return read;
    }
}

QVariant ResultCellReader::cell(const Cursor &c, int column, FieldType type)
{
    // A text's bytes are there only when it is not null.
    if (type == FieldType::Text || type == FieldType::DateTime) {
        // No bytes does not yet mean null: the steps below tell a null from a value that must be
        // fetched another way.
        if (const QByteArrayView bytes = c.textBytes(column); bytes.data())
            return textCell(m_cells, column, bytes, type);
    }
    if (c.isNull(column))
        return QVariant();
    switch (type) {
    case FieldType::Number:
        return QVariant::fromValue(c.decimal(column));
    case FieldType::Integer:
        return c.integer(column);
    case FieldType::Text:
    case FieldType::DateTime:
        // Goes through the QVariant overload, so that trimming and date parsing follow the same
        // rules on both ways in.
        return cell(c.value(column), type);
    default:
        return c.value(column);
    }
}

QVariant ResultCellReader::readText(const Cursor &c, int column)
{
    if (c.isNull(column))
        return QVariant();
    // Binary makes textCell keep the text untouched. The separate m_readTexts matters too: with
    // one shared cache, a column read both ways would change type at each read and lose its kept
    // texts every time.
    if (const QByteArrayView bytes = c.textBytes(column); bytes.data())
        return textCell(m_readTexts, column, bytes, FieldType::Binary);
    const QVariant v = c.value(column);
    return v.typeId() == QMetaType::QString ? v : QVariant(v.toString());
}

namespace {

// A column's distinct texts are kept up to this many; one whose texts seldom come back (fewer
// than one read in four of the first few hundred) is no longer kept.
constexpr int kKeptTexts = 4096;
// Reads that repeat the previous row's kept text are answered before the count, so they do not
// weigh in this trial.
constexpr qsizetype kTrialReads = 256;

} // namespace

// `type` Binary: the text as it stands.
QVariant ResultCellReader::textCell(std::vector<Texts> &byColumn, int column, QByteArrayView bytes, FieldType type)
{
    if (static_cast<size_t>(column) >= byColumn.size())
        byColumn.resize(static_cast<size_t>(column) + 1);
    Texts &t = byColumn[static_cast<size_t>(column)];
    // Cells made for another type are of no use (trimmed, parsed or as read), so the column starts
    // over, including its decision whether to keep texts.
    if (t.type != type) {
        t = Texts();
        t.type = type;
    }
    auto make = [&] {
        const QString text = QString::fromUtf8(bytes);
        return type == FieldType::Text ? QVariant(text.trimmed()) : type == FieldType::DateTime && m_server ? dateTime(text) : QVariant(text);
    };
    if (t.keeping) {
        // The previous row's text in the column, the commonest case, without a lookup.
        if (t.last >= 0 && t.seen.bytes(t.last) == bytes)
            return t.cells[static_cast<size_t>(t.last)];
        ++t.reads;
        if (const int slot = t.seen.find(bytes); slot >= 0) {
            ++t.found;
            t.last = slot;
            return t.cells[static_cast<size_t>(slot)];
        }
        // Judged on a miss only. With 256 reads counted, 64 found goes on keeping (64 * 4 = 256)
        // while 63 gives up (252).
        if (t.reads < kTrialReads || t.found * 4 >= t.reads) {
            // A full cache still serves the texts it knows; a new one is made at each read and
            // takes no slot.
            if (t.seen.size() >= kKeptTexts) {
                t.last = -1;
                return make();
            }
            // One cell is pushed per text added, so that a slot of `seen` is also the index into
            // `cells`. Adding to one without the other would return the wrong cell.
            t.last = t.seen.add(bytes);
            t.cells.push_back(make());
            return t.cells.back();
        }
        // From here on the column remembers just its previous text, until a change of type resets
        // it.
        t.keeping = false;
        t.seen.clear();
        t.cells.clear();
    }
    const std::string_view view(bytes.data(), static_cast<size_t>(bytes.size()));
    // The validity test covers the first read, when lastText is still empty and would match an
    // empty text before any cell was made.
    if (t.lastCell.isValid() && view == t.lastText)
        return t.lastCell;
    t.lastText.assign(view);
    t.lastCell = make();
    return t.lastCell;
}

QVariant ResultCellReader::dateTime(const QString &text)
{
    if (const auto it = m_dates.constFind(text); it != m_dates.constEnd())
        return *it;
    const QVariant v = ServerDateTime(text);
    // Dropping everything at once bounds the memory and costs no more than parsing some texts
    // again.
    if (m_dates.size() >= 4096)
        m_dates.clear();
    m_dates.insert(text, v);
    return v;
}

namespace {

// A unit of UTF-16 moved so that units compare as the code points they belong to: the
// surrogates, which stand for code points above the rest of the plane, go to the top.
char16_t codePointUnit(char16_t u)
{
    // 0xE000 to 0xFFFF move down to 0xD800 to 0xF7FF, and the surrogates 0xD800 to 0xDFFF up to
    // 0xF800 to 0xFFFF. No two units meet, and 0 stays 0, which the escaping in StatementOrder
    // counts on.
    return u < 0xd800 ? u : (u >= 0xe000 ? static_cast<char16_t>(u - 0x800) : static_cast<char16_t>(u + 0x2000));
}

} // namespace

QList<int> StatementOrder(const QVariantList &keys, int width, DBKind kind)
{
    // A width of 0 gives no rows instead of a division by zero; values short of a whole row at the
    // end are left out.
    const int n = width > 0 ? static_cast<int>(keys.size() / width) : 0;
    // Each row's keys as one text that compares unit by unit as the keys do in turn: per key a
    // flag (a null before or after every value), its units in code-point order with 0 written
    // as 0 1, and 0 0 to end it. The texts stand one after the other in one buffer.
    const char16_t nullFlag = kind == DBKind::File ? 1 : 3, valueFlag = 2;
    std::u16string buffer;
    std::vector<size_t> start(static_cast<size_t>(n) + 1);
    for (int r = 0; r < n; ++r) {
        start[static_cast<size_t>(r)] = buffer.size();
        for (int k = 0; k < width; ++k) {
            const QVariant &v = keys[static_cast<qsizetype>(r) * width + k];
            // A null writes its flag alone. It needs no end mark: against a value the flag already
            // decides, and after two nulls the next keys still line up.
            if (v.isNull()) {
                buffer += nullFlag;
                continue;
            }
            buffer += valueFlag;
            const QString text = v.typeId() == QMetaType::QString ? *static_cast<const QString *>(v.constData()) : v.toString();
            for (const QChar c : text) {
                const char16_t u = codePointUnit(c.unicode());
                buffer += u;
                if (u == 0)
                    buffer += char16_t(1);
            }
            // The end mark puts a shorter text first: "a" is 2 61 0 0 and "ab" is 2 61 62 0 0 in
            // hex, so 0 meets 62. A zero unit inside a text reads 0 1 and so stays above the end
            // mark.
            buffer += char16_t(0);
            buffer += char16_t(0);
        }
    }
    // One entry past the last row, so that text() finds the end of every row in the same way.
    start[static_cast<size_t>(n)] = buffer.size();
    auto text = [&](int r) {
        return std::u16string_view(buffer).substr(start[static_cast<size_t>(r)],
                                                  start[static_cast<size_t>(r) + 1] - start[static_cast<size_t>(r)]);
    };
    // The first units as numbers, so that most comparisons never reach the texts.
    constexpr size_t kWords = 6;
    // Six words of four units hold the first 24 units of a row, flags and end marks included.
    struct Key {
        quint64 prefix[kWords];
        int row;
    };
    std::vector<Key> order(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) {
        Key &key = order[static_cast<size_t>(r)];
        key.row = r;
        const std::u16string_view t = text(r);
        for (size_t w = 0; w < kWords; ++w) {
            quint64 word = 0;
            for (size_t i = 0; i < 4; ++i) {
                const size_t at = w * 4 + i;
                // The earliest unit lands in the highest bits, so comparing the numbers compares
                // the units in turn. Units past the end count as 0; rows that still look equal are
                // settled by the full texts.
                word = (word << 16) | (at < t.size() ? t[at] : 0);
            }
            key.prefix[w] = word;
        }
    }
    std::sort(order.begin(), order.end(), [&](const Key &a, const Key &b) {
        for (size_t w = 0; w < kWords; ++w)
            if (a.prefix[w] != b.prefix[w])
                return a.prefix[w] < b.prefix[w];
        const int c = text(a.row).compare(text(b.row));
        // std::sort does not keep ties in place, so the row number decides them.
        return c != 0 ? c < 0 : a.row < b.row;
    });
    QList<int> rows(n);
    for (int i = 0; i < n; ++i)
        rows[i] = order[static_cast<size_t>(i)].row;
    return rows;
}

QList<int> StatementOrderOfSlots(const QList<QVariantList> &groups, const QList<int> &widths, const std::vector<int> &rowSlots,
                                 DBKind kind)
{
    // Each group's values are sorted once and replaced by ranks, after which rows compare as short
    // lists of integers and no text is touched again.
    const size_t width = static_cast<size_t>(groups.size());
    // Each group's values ranked in their own order, equal ones (as StatementOrder sees them)
    // ranked alike.
    std::vector<std::vector<int>> rank(width);
    for (size_t g = 0; g < width; ++g) {
        const QVariantList &values = groups[static_cast<qsizetype>(g)];
        const int w = widths[static_cast<qsizetype>(g)];
        const QList<int> order = StatementOrder(values, w, kind);
        auto same = [&](int a, int b) {
            for (int k = 0; k < w; ++k) {
                const QVariant &x = values[static_cast<qsizetype>(a) * w + k], &y = values[static_cast<qsizetype>(b) * w + k];
                if (x.isNull() != y.isNull() || (!x.isNull() && x.toString() != y.toString()))
                    return false;
            }
            return true;
        };
        rank[g].resize(static_cast<size_t>(order.size()));
        int r = -1;
        for (qsizetype i = 0; i < order.size(); ++i) {
            // The rank rises only where the value changes. If equal values had different ranks,
            // this group would decide between rows that tie in it, and the later groups would
            // never be asked.
            if (i == 0 || !same(order[i - 1], order[i]))
                ++r;
            rank[g][static_cast<size_t>(order[i])] = r;
        }
    }
    const size_t n = width > 0 ? rowSlots.size() / width : 0;
    std::vector<int> ranked(n * width);
    // Slots stand row by row, so i % width is the group: with two groups, {0, 1, 2, 0} gives row 0
    // the slots 0 and 1, row 1 the slots 2 and 0. Each slot must exist in its group.
    for (size_t i = 0; i < ranked.size(); ++i)
        ranked[i] = rank[i % width][static_cast<size_t>(rowSlots[i])];
    QList<int> rows(static_cast<qsizetype>(n));
    std::iota(rows.begin(), rows.end(), 0);
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const int *x = ranked.data() + static_cast<size_t>(a) * width, *y = ranked.data() + static_cast<size_t>(b) * width;
        return std::lexicographical_compare(x, x + width, y, y + width);
    });
    return rows;
}

bool SortsByCodePoint(Connection &db)
{
    if (db.kind() == DBKind::File)
        return true;
    // PostgreSQL's catalog holds the collation per database. A locale such as en_US.UTF-8 gives
    // false, as its order is not that of the bytes.
    const QString collation =
        db.scalar(QStringLiteral("select datcollate from pg_database where datname = current_database()")).toString();
    return collation == u"C" || collation == u"POSIX";
}

ResultTable::ResultTable(QList<RowSetColumn> columns, QStringList keyColumns)
    : m_rows(std::move(columns)), m_keys(std::move(keyColumns))
{
    // Runs parallel to m_keys; a key column the table does not have is held as -1, which the users
    // of m_keyIndex test for.
    for (const QString &k : m_keys)
        m_keyIndex << m_rows.indexOf(k);
}

void ResultTable::clear()
{
    // Rows and index are emptied together, otherwise find would return numbers of rows that are
    // gone.
    m_rows.clearRows();
    m_index.clear();
}

QString ResultTable::keyOf(const QVariantList &key) const
{
    // Keys meet as text, so a null and an empty text are the same key, and so are the integer 5
    // and the text "5".
    if (key.size() == 1)
        return cellText(key.first());
    QStringList parts;
    for (const QVariant &v : key)
        parts << cellText(v);
    // The separator keeps ("ab", "c") apart from ("a", "bc").
    return parts.join(QChar(0x1f));
}

QString ResultTable::keyOfRow(int row) const
{
    QVariantList key;
    for (int c : m_keyIndex)
        key << (c >= 0 ? m_rows.value(row, c) : QVariant());
    return keyOf(key);
}

void ResultTable::reindex()
{
    m_index.clear();
    // When two rows share a key, insert overwrites and the later row is the one found.
    for (int r = 0; r < m_rows.rowCount(); ++r)
        m_index.insert(keyOfRow(r), r);
}

int ResultTable::findOrAppend(const QVariantList &key)
{
    const QString k = keyOf(key);
    if (const auto it = m_index.constFind(k); it != m_index.constEnd())
        return *it;
    const int row = m_rows.appendRow();
    // Fills the key cells only; the figures are left for add or setValue.
    for (int i = 0; i < m_keyIndex.size() && i < key.size(); ++i)
        if (m_keyIndex[i] >= 0)
            m_rows.setValue(row, m_keyIndex[i], key[i]);
    m_index.insert(k, row);
    return row;
}

int ResultTable::find(const QVariantList &key) const
{
    return m_index.value(keyOf(key), -1);
}

void ResultTable::add(int row, int column, const Decimal &amount)
{
    const QVariant &v = m_rows.value(row, column);
    // A cell of another type is converted here and is a Decimal from then on.
    const Decimal now = v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>()
                        : isEmptyCell(v)                                ? Decimal()
                                                                        : Decimal::fromVariant(v);
    m_rows.setValue(row, column, QVariant::fromValue(now + amount));
}

void ResultTable::keepRows(const std::function<bool(const RowSet &, int)> &keep)
{
    // Backwards, so that a removal does not shift rows still to be visited.
    for (int r = m_rows.rowCount() - 1; r >= 0; --r)
        if (!keep(m_rows, r))
            m_rows.removeRow(r);
    reindex();
}

// Sums every row present, so a second call would count the first total row as well.
int ResultTable::appendTotals(const ReportTotals &totals, bool labelColumnShown)
{
    if (!totals.enabled)
        return -1;
    QList<int> figures;
    // Integer columns are not summed, only those of type Number.
    for (int c = 0; c < m_rows.columnCount(); ++c)
        if (m_rows.columns()[c].type == FieldType::Number && !m_keyIndex.contains(c) &&
            !totals.skipColumns.contains(m_rows.columns()[c].name, Qt::CaseInsensitive))
            figures << c;
    QList<Decimal> sums(figures.size());
    for (int r = 0; r < m_rows.rowCount(); ++r) {
        for (int i = 0; i < figures.size(); ++i) {
            const QVariant &v = m_rows.value(r, figures[i]);
            if (isEmptyCell(v))
                continue;
            const Decimal d = Decimal::fromVariant(v);
            sums[i] += d;
            if (d.isZero() && !totals.keepZeros)
                m_rows.setValue(r, figures[i], QVariant());
        }
    }
    // Appended after the summing loop, so that it is neither summed nor blanked itself.
    const int row = m_rows.appendRow();
    const int label = m_rows.indexOf(labelColumnShown ? totals.labelColumn : totals.fallbackColumn);
    if (label >= 0)
        m_rows.setValue(row, label, totals.label);
    for (int i = 0; i < figures.size(); ++i)
        if (!sums[i].isZero())
            m_rows.setValue(row, figures[i], QVariant::fromValue(sums[i]));
    // The key is read after the label is written, since the label column may be a key column.
    m_index.insert(keyOfRow(row), row);
    return row;
}

namespace {

// The first eight UTF-16 units of a text as two numbers that order as the text does (a shorter
// text padded with zeros), so that most comparisons of a sort never reach the texts.
struct TextPrefix {
    quint64 hi = 0;
    quint64 lo = 0;
    int row = 0;
};

TextPrefix prefixOf(const QString &text, int row)
{
    TextPrefix p;
    p.row = row;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < 8; ++i) {
        // The first unit goes to the top 16 bits: "AB" gives hi 0x0041004200000000 and lo 0.
        const quint64 unit = i < n ? text.at(i).unicode() : 0;
        (i < 4 ? p.hi : p.lo) |= unit << (16 * (3 - (i % 4)));
    }
    return p;
}

} // namespace

void ResultTable::sortByKey()
{
    const int n = m_rows.rowCount();
    // The leading text keys are compared through their texts taken once per row (an empty text
    // orders first by itself), the rest by value; ties keep their order.
    QList<int> textKeys, otherKeys;
    // Once a key of another type turns up, the text keys after it go to otherKeys too, which
    // preserves the order of the keys: Text, Number, Text splits into one and two.
    for (int c : m_keyIndex)
        if (c >= 0)
            (m_rows.columns()[c].type == FieldType::Text && otherKeys.isEmpty() ? textKeys : otherKeys) << c;
    const qsizetype width = textKeys.size();
    std::vector<QString> texts(static_cast<size_t>(n * width));
    for (int r = 0; r < n; ++r)
        for (qsizetype i = 0; i < width; ++i)
            texts[static_cast<size_t>(r * width + i)] = cellText(m_rows.value(r, textKeys[i]));
    auto rest = [&](int a, int b) {
        for (qsizetype i = 0; i < width; ++i) {
            // Has to order by UTF-16 unit as the prefixes do, or the two stages of `less` would
            // contradict each other.
            const int cmp = QtPrivate::compareStrings(QStringView(texts[static_cast<size_t>(a * width + i)]),
                                                      QStringView(texts[static_cast<size_t>(b * width + i)]),
                                                      Qt::CaseSensitive);
            if (cmp != 0)
                return cmp;
        }
        for (int c : otherKeys) {
            const int cmp = compareCells(m_rows.value(a, c), m_rows.value(b, c));
            if (cmp != 0)
                return cmp;
        }
        return a < b ? -1 : (a > b ? 1 : 0);
    };
    std::vector<TextPrefix> keys(static_cast<size_t>(n));
    // Without a leading text key all prefixes are equal and `rest` decides alone.
    for (int r = 0; r < n; ++r)
        keys[static_cast<size_t>(r)] = width > 0 ? prefixOf(texts[static_cast<size_t>(r * width)], r) : TextPrefix{0, 0, r};
    auto less = [&](const TextPrefix &a, const TextPrefix &b) {
        if (a.hi != b.hi)
            return a.hi < b.hi;
        if (a.lo != b.lo)
            return a.lo < b.lo;
        return rest(a.row, b.row) < 0;
    };
    // Ties go by row number, so a sorted list means that no row has to move.
    if (std::is_sorted(keys.begin(), keys.end(), less))
        return;
    std::sort(keys.begin(), keys.end(), less);
    QList<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = keys[static_cast<size_t>(i)].row;
    reorder(order);
}

void ResultTable::reorder(const QList<int> &order)
{
    m_rows.reorderRows(order);
    // The keys stay; only their rows move.
    QList<int> place(order.size());
    // Turns the order round: order[i] is the old row that goes to place i, so {2, 0, 1} gives
    // place {1, 2, 0}, and the index entry for old row 2 becomes 0.
    for (int i = 0; i < order.size(); ++i)
        place[order[i]] = i;
    for (auto it = m_index.begin(); it != m_index.end(); ++it)
        *it = place.value(*it, *it);
}

void ResultTable::rank(const QString &valueColumn, const QString &rankColumn)
{
    const int v = m_rows.indexOf(valueColumn), k = m_rows.indexOf(rankColumn);
    if (v < 0 || k < 0)
        return;
    QList<int> order(m_rows.rowCount());
    std::iota(order.begin(), order.end(), 0);
    // Rows stay where they are and equal values get different numbers in row order: 5, 9, 5 are
    // ranked 2, 1, 3. Empty cells come last.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return compareCells(m_rows.value(a, v), m_rows.value(b, v)) > 0; });
    for (int i = 0; i < order.size(); ++i)
        m_rows.setValue(order[i], k, i + 1);
}

void ResultTable::orderBy(const QString &column)
{
    const int c = m_rows.indexOf(column);
    if (c < 0)
        return;
    QList<int> order(m_rows.rowCount());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return compareCells(m_rows.value(a, c), m_rows.value(b, c)) < 0; });
    // Through reorder, so that the key index follows the rows.
    reorder(order);
}

void ResultTable::applyRanking(const QString &valueColumn, const QString &rankColumn, const QString &sortColumn)
{
    const int v = m_rows.indexOf(valueColumn), k = m_rows.indexOf(rankColumn), s = m_rows.indexOf(sortColumn);
    QList<int> by;
    if (s >= 0)
        by << s;
    if (!valueColumn.isEmpty()) {
        // A value column that is named but missing, or a missing rank column, leaves the table as
        // it was.
        if (v < 0 || k < 0)
            return;
        by << v;
    } else {
        for (int c : m_keyIndex)
            if (c >= 0)
                by << c;
    }
    auto ordered = [this](const QList<int> &columns) {
        QList<int> order(m_rows.rowCount());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            for (int c : columns) {
                const int cmp = compareCells(m_rows.value(a, c), m_rows.value(b, c));
                if (cmp != 0)
                    return cmp < 0;
            }
            return false;
        });
        return order;
    };
    QList<int> order = ordered(by);
    if (!valueColumn.isEmpty()) {
        int counter = 0;
        for (int i = static_cast<int>(order.size()) - 1; i >= 0; --i) {
            // Counts skipped rows too. With a total row (sort 0) and values 10, 20, 30 (sort 1),
            // the walk gives 30 rank 1, 20 rank 2 and 10 rank 3; the total is visited fourth and
            // gets none. Without a sort column every row is ranked.
            ++counter;
            if (s < 0 || m_rows.value(order[i], s).toInt() == 1)
                m_rows.setValue(order[i], k, counter);
        }
        // No row has moved yet, so the numbers still fit and this order simply replaces the first.
        order = ordered({k});
    }
    reorder(order);
}

int ResultTable::gbkSize(const QString &text)
{
    // GBK takes one byte for an ASCII character and two for a Chinese one, so "中A" counts 3.
    return static_cast<int>(ToGbk(text).size());
}

} // namespace meddesk
