/*
 * Builds an in-memory description of database tables and their columns, either from pipe-separated
 * text or from two catalogue tables in a database, and can write it back to such tables. Text goes
 * through parse, which checks it and reports the source and line of an error; fromFolder joins
 * several parsed files into one catalogue. The load path takes database rows largely as they
 * stand. Name lookups ignore case and go through an index of positions in the table list, so list
 * and index must grow together.
 */
#include "sql/Catalogue.h"

#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace meddesk {

FieldType ColumnDef::fieldType() const
{
    // Asked for every value a save or a posting stores: the length and the first letter sort out
    // most names before a compare ("varchar" and "numeric" are of one length), and nothing is
    // copied.
    const QChar first = type.isEmpty() ? QChar() : type.front().toLower();
    // The first letter has been lower-cased, so the names passed in must be lower case. An empty
    // type yields a null character, which matches none of them.
    const auto is = [this, first](QLatin1StringView name) {
        return type.size() == name.size() && first == QLatin1Char(name.front())
               && type.compare(name, Qt::CaseInsensitive) == 0;
    };
    if (is(QLatin1StringView("numeric")))
        return FieldType::Number;
    if (is(QLatin1StringView("int")) || is(QLatin1StringView("integer")) || is(QLatin1StringView("identity")))
        return FieldType::Integer;
    if (is(QLatin1StringView("datetime")))
        return FieldType::DateTime;
    if (is(QLatin1StringView("image")))
        return FieldType::Binary;
    // Besides varchar and text, this also covers a type name that is not known here, which can
    // arrive through load.
    return FieldType::Text;
}

// The result points into the table's own column list, so it must not be kept across an append to
// that list.
const ColumnDef *TableDef::column(QStringView columnName) const
{
    for (const auto &c : columns)
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// There is no separate key mark: a column belongs to the key exactly when it does not allow null.
// Making a column nullable in the catalogue therefore also takes it out of the key.
QStringList TableDef::keyColumns() const
{
    QStringList keys;
    for (const auto &c : columns)
        if (!c.allowNull)
            keys << c.name;
    return keys;
}

namespace {

[[noreturn]] void fail(const QString &source, int line, const QString &what)
{
    throw CatalogueError(QStringLiteral("%1:%2: %3").arg(source).arg(line).arg(what).toStdString());
}

// An empty flag means false here. Callers whose field defaults to true test for empty before
// calling.
bool parseFlag(const QString &v, const QString &source, int line)
{
    if (v == u"T")
        return true;
    if (v == u"F" || v.isEmpty())
        return false;
    fail(source, line, QStringLiteral("flag must be T or F: ") + v);
}

void parseType(const QString &text, ColumnDef &c, const QString &source, int line)
{
    // Captures the type name, then an optional width and scale: "numeric(12,2)" gives numeric, 12
    // and 2. Without parentheses the captures are empty and toInt makes both 0.
    static const QRegularExpression re(QStringLiteral(R"(^\s*(\w+)\s*(?:\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))?\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        fail(source, line, QStringLiteral("bad type: ") + text);
    c.type = m.captured(1).toLower();
    // Folded before the check against the known names, so that parsed columns carry only the one
    // spelling.
    if (c.type == u"integer")
        c.type = QStringLiteral("int");
    static const QStringList known = {QStringLiteral("varchar"), QStringLiteral("numeric"), QStringLiteral("int"),
                                      QStringLiteral("datetime"), QStringLiteral("text"), QStringLiteral("image"),
                                      QStringLiteral("identity")};
    if (!known.contains(c.type))
        fail(source, line, QStringLiteral("unknown type: ") + text);
    c.width = m.captured(2).toInt();
    c.scale = m.captured(3).toInt();
    if (c.type == u"varchar" && c.width <= 0)
        fail(source, line, QStringLiteral("varchar needs a width"));
    // The scale is part of the precision, so numeric(4,4) passes and leaves no digits before the
    // point, while numeric(4) has scale 0.
    if (c.type == u"numeric" && (c.width <= 0 || c.scale > c.width))
        fail(source, line, QStringLiteral("numeric needs precision and scale"));
}

} // namespace

// A line starting with "=" opens a table, and the column lines after it belong to that table until
// the next such line. Blank lines and lines starting with "#" are skipped but still counted, so
// reported line numbers match the text.
Catalogue Catalogue::parse(const QString &text, const QString &source, int firstId)
{
    Catalogue cat;
    TableDef *current = nullptr;
    int nextId = firstId;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'=')) {
            QStringList f = line.mid(1).split(u'|');
            for (auto &s : f)
                s = s.trimmed();
            // Missing trailing fields are filled with empty ones and so take their defaults; only
            // surplus fields are an error.
            while (f.size() < 8)
                f << QString();
            if (f.size() > 8 || f[0].isEmpty())
                fail(source, lineNo, QStringLiteral("table header needs 8 fields"));
            TableDef t;
            // Zero-padded to five digits, as in 00007, so that sorting the IDs as text keeps their
            // numeric order.
            t.id = QStringLiteral("%1").arg(nextId++, 5, 10, QLatin1Char('0'));
            t.name = f[0];
            t.displayName = f[1];
            t.isType = f[2].isEmpty() ? QStringLiteral("9") : f[2];
            t.isUse = f[3].isEmpty() ? true : parseFlag(f[3], source, lineNo);
            t.isExecute = f[4].isEmpty() ? true : parseFlag(f[4], source, lineNo);
            t.isEnd = parseFlag(f[5], source, lineNo);
            t.upDownFlag = f[6];
            t.billName = f[7];
            if (cat.table(t.name))
                fail(source, lineNo, QStringLiteral("table listed twice: ") + t.name);
            cat.addTable(t);
            // Adding a table can move the list's storage, so the pointer is taken afresh after
            // each addition and stays good for the column lines that follow.
            current = &cat.m_tables.last();
            continue;
        }
        if (!current)
            fail(source, lineNo, QStringLiteral("column before any table"));
        // The split knows no quoting, so neither a default clause nor a caption may contain "|".
        QStringList f = line.split(u'|');
        for (auto &s : f)
            s = s.trimmed();
        while (f.size() < 5)
            f << QString();
        if (f.size() > 5 || f[0].isEmpty())
            fail(source, lineNo, QStringLiteral("column line needs 5 fields"));
        ColumnDef c;
        c.name = f[0];
        parseType(f[1], c, source, lineNo);
        c.allowNull = f[2].isEmpty() ? true : parseFlag(f[2], source, lineNo);
        c.defaultClause = f[3];
        c.caption = f[4];
        if (current->column(c.name))
            fail(source, lineNo, QStringLiteral("column listed twice: ") + current->name + u'.' + c.name);
        // Columns are numbered from 1 in the order of their lines.
        c.xh = static_cast<int>(current->columns.size()) + 1;
        current->columns.append(c);
    }
    // This can be checked only at the end, when all column lines have been read, so the message
    // names the table and no line.
    for (const auto &t : cat.m_tables)
        if (t.keyColumns().isEmpty())
            throw CatalogueError(QStringLiteral("%1: table %2 has no key column").arg(source, t.name).toStdString());
    return cat;
}

Catalogue Catalogue::fromFolder(const QString &folder)
{
    Catalogue cat;
    QDir dir(folder);
    // Sorting by name fixes the order of the files and with it the table IDs.
    QStringList files = dir.entryList({QStringLiteral("*.cat")}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        // These tables form a catalogue of their own, served by system().
        if (name == u"system.cat")
            continue;
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            throw CatalogueError(("cannot read " + dir.filePath(name)).toStdString());
        // Numbering continues across files: after 40 tables the next file starts at 00041. A table
        // that also appears in an earlier file makes append throw.
        cat.append(parse(QString::fromUtf8(f.readAll()), name, static_cast<int>(cat.m_tables.size()) + 1));
    }
    return cat;
}

const Catalogue &Catalogue::builtIn()
{
    // Read from the program's Qt resources on first use and kept until exit, so pointers to its
    // tables and columns remain valid; StoredRow relies on this. If loading throws, the next call
    // tries again.
    static const Catalogue cat = fromFolder(QStringLiteral(":/catalogue"));
    return cat;
}

const Catalogue &Catalogue::system()
{
    static const Catalogue cat = [] {
        QFile f(QStringLiteral(":/catalogue/system.cat"));
        if (!f.open(QIODevice::ReadOnly))
            throw CatalogueError("the system catalogue is missing from the program");
        return parse(QString::fromUtf8(f.readAll()), QStringLiteral("system.cat"));
    }();
    return cat;
}

// The pointer refers into the table list, and a later addTable on the same catalogue can
// invalidate it.
const TableDef *Catalogue::table(QStringView name) const
{
    const auto it = m_index.constFind(name.toString().toUpper());
    return it == m_index.constEnd() ? nullptr : &m_tables[*it];
}

void Catalogue::addTable(TableDef table)
{
    // The index is filled before the append, while the list's size still equals the position the
    // new table will get. Duplicates are not looked for here; parse and append test for them
    // beforehand.
    m_index.insert(table.name.toUpper(), static_cast<int>(m_tables.size()));
    m_tables.append(std::move(table));
}

void Catalogue::append(const Catalogue &other)
{
    for (const auto &t : other.m_tables) {
        if (table(t.name))
            throw CatalogueError(("table listed twice: " + t.name).toStdString());
        addTable(t);
    }
}

Catalogue Catalogue::load(Connection &db, const QString &tablesTable, const QString &columnsTable)
{
    Catalogue cat;
    // A catalogue table without an IsUse column is accepted, and its tables then all count as in
    // use.
    const bool hasIsUse = db.columnNames(tablesTable).contains(QStringLiteral("IsUse"), Qt::CaseInsensitive);
    const RowSet zb = db.select(QStringLiteral("select * from %1 order by ID").arg(tablesTable));
    for (int r = 0; r < zb.rowCount(); ++r) {
        TableDef t;
        t.id = zb.text(r, u"ID");
        t.name = zb.text(r, u"TableName");
        t.displayName = zb.text(r, u"DisplayName");
        t.isType = zb.text(r, u"IsType");
        t.isUse = hasIsUse ? zb.text(r, u"IsUse") == u"T" : true;
        t.isExecute = zb.text(r, u"IsExecute") == u"T";
        t.isEnd = zb.text(r, u"IsEnd") == u"T";
        t.upDownFlag = zb.text(r, u"UpDownFlag");
        t.billName = zb.text(r, u"BillName");
        cat.addTable(t);
    }
    // Ordering by XH within each table lets the columns simply be appended in their proper
    // sequence.
    const RowSet mx = db.select(QStringLiteral("select * from %1 order by TableName, XH").arg(columnsTable));
    for (int r = 0; r < mx.rowCount(); ++r) {
        const auto it = cat.m_index.constFind(mx.text(r, u"TableName").toUpper());
        // Column rows whose table is not listed are passed over without an error.
        if (it == cat.m_index.constEnd())
            continue;
        ColumnDef c;
        c.xh = static_cast<int>(mx.integer(r, u"XH"));
        c.name = mx.text(r, u"MC");
        c.type = mx.text(r, u"LX");
        c.width = static_cast<int>(mx.integer(r, u"KD"));
        c.scale = static_cast<int>(mx.integer(r, u"XSW"));
        // Only "F" forbids null, so an empty value means nullable; the table flags above work the
        // other way and need an explicit "T".
        c.allowNull = mx.text(r, u"AllowNull") != u"F";
        c.defaultClause = mx.text(r, u"MR");
        c.caption = mx.text(r, u"SM");
        cat.m_tables[*it].columns.append(c);
    }
    return cat;
}

// Only inserts rows and removes none, so the caller sees to what the two target tables already
// hold. Their names become part of the SQL text, since identifiers cannot be bound, and must come
// from fixed names.
void Catalogue::store(Connection &db, const QString &tablesTable, const QString &columnsTable, bool withIsUse) const
{
    auto flag = [](bool b) { return b ? QStringLiteral("T") : QStringLiteral("F"); };
    Transaction tx(db);
    const QString zbSql = withIsUse
        ? QStringLiteral("insert into %1(ID,TableName,DisplayName,IsType,IsUse,IsExecute,IsEnd,UpDownFlag,BillName) "
                         "values(?,?,?,?,?,?,?,?,?)").arg(tablesTable)
        : QStringLiteral("insert into %1(ID,TableName,DisplayName,IsType,IsExecute,IsEnd,UpDownFlag,BillName) "
                         "values(?,?,?,?,?,?,?,?)").arg(tablesTable);
    const QString mxSql = QStringLiteral("insert into %1(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) "
                                         "values(?,?,?,?,?,?,?,?,?)").arg(columnsTable);
    for (const auto &t : m_tables) {
        // The values must follow the column list of the chosen insert: nine with IsUse, eight
        // without.
        QVariantList p{t.id, t.name, t.displayName, t.isType};
        if (withIsUse)
            p << flag(t.isUse);
        p << flag(t.isExecute) << flag(t.isEnd) << t.upDownFlag << t.billName;
        db.execute(zbSql, p);
    }
    for (const auto &t : m_tables)
        for (const auto &c : t.columns)
            db.execute(mxSql, {t.name, c.xh, c.name, c.type, c.width, c.scale, flag(c.allowNull), c.defaultClause,
                               c.caption});
    // A single commit covers both loops, so table rows are not stored without their column rows.
    tx.commit();
}

} // namespace meddesk
