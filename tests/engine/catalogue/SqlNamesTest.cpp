// The engine's SQL may name only catalogued tables and columns. This scan reads the string
// literals of src/engine/**/*.cpp, takes every table name that follows from, join, into, update
// or table, and the column lists of "insert into T(...)" and "update T set a=..., b=...", and
// looks them up in the account-set and the system catalogue. Names built at run time (%1
// placeholders, names added to a literal's end) are not seen and not checked.

#include "SourceLiterals.h"
#include "sql/Catalogue.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Tables that are not account-set or system-database tables, so no catalogue lists them.
const QHash<QString, QString> kAllowedTables = {
    {QStringLiteral("SQLITE_MASTER"), QStringLiteral("SQLite's own schema table")},
    {QStringLiteral("PG_DATABASE"), QStringLiteral("PostgreSQL's list of databases")},
    {QStringLiteral("PG_ROLES"), QStringLiteral("PostgreSQL's list of roles (server logins)")},
    {QStringLiteral("PG_SETTINGS"), QStringLiteral("PostgreSQL's session settings (the statement time-out)")},
    {QStringLiteral("PG_STAT_ACTIVITY"), QStringLiteral("PostgreSQL's list of sessions (the restore refuses while others use the database)")},
    {QStringLiteral("CODEBAR"), QStringLiteral("the table of the separate barcode-library database file")},
    {QStringLiteral("BM_SP_TJ"), QStringLiteral("the device list's kept counts, made with their triggers (master/DeviceCounts)")},
    {QStringLiteral("BM_SP_SS"), QStringLiteral("the file kind's FTS5 index of the device search (master/DeviceSearch)")},
    {QStringLiteral("BM_SP_SS_V"), QStringLiteral("the trigrams of BM_SP_SS (master/DeviceSearch)")},
};

// Name covers keywords as well as identifiers, Punct is a single character, and Other holds quoted
// text, numbers and placeholders, which the scan never takes for a name.
struct Token {
    enum Kind { Name, Punct, Other } kind;
    QString text;
};

// Splits SQL from left to right and drops white space. "A.X=?" becomes the names A and X with the
// marks ".", "=" and "?" as separate Punct tokens, so a qualified name is recognised by the dot
// after its first part.
QList<Token> Tokens(const QString &s)
{
    QList<Token> out;
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
        } else if (c.isLetter() || c == u'_') {
            qsizetype j = i;
            while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == u'_'))
                ++j;
            out.append({Token::Name, s.mid(i, j - i)});
            i = j;
        } else if (c == u'\'' || c == u'"') {
            // A quoted text ends at the next quote of the same kind, so 'it''s' gives two
            // neighbouring Other tokens. Without a closing quote the rest of the text becomes one
            // token and the loop ends.
            const qsizetype j = s.indexOf(c, i + 1);
            out.append({Token::Other, s.mid(i, j < 0 ? -1 : j - i + 1)});
            i = j < 0 ? s.size() : j + 1;
        } else if (c == u'%' || c.isDigit()) {
            // Letters and digits directly after a placeholder belong to it: "%1_ZB" is one Other
            // token, so its tail is not mistaken for a table name.
            qsizetype j = i + 1;
            while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == u'_'))
                ++j;
            out.append({Token::Other, s.mid(i, j - i)}); // placeholders and numbers
            i = j;
        } else {
            out.append({Token::Punct, QString(c)});
            ++i;
        }
    }
    return out;
}

// These words can be neither a table nor an alias for the scan. In "from T_C left join T_D" this
// keeps "left" from being skipped as the alias of T_C. A clause word added to the engine's SQL may
// have to be added here as well.
bool IsKeyword(const QString &word)
{
    static const QStringList keywords = {
        QStringLiteral("select"), QStringLiteral("where"), QStringLiteral("set"), QStringLiteral("if"),
        QStringLiteral("not"), QStringLiteral("exists"), QStringLiteral("only"), QStringLiteral("values"),
        QStringLiteral("on"), QStringLiteral("as"), QStringLiteral("left"), QStringLiteral("right"),
        QStringLiteral("inner"), QStringLiteral("outer"), QStringLiteral("join"), QStringLiteral("cross"),
        QStringLiteral("lateral"), QStringLiteral("order"), QStringLiteral("group"), QStringLiteral("union"),
        QStringLiteral("having"), QStringLiteral("limit"), QStringLiteral("offset"), QStringLiteral("and"),
        QStringLiteral("or"), QStringLiteral("returning"), QStringLiteral("do"), QStringLiteral("nothing"),
        QStringLiteral("conflict"), QStringLiteral("default"), QStringLiteral("using"), QStringLiteral("natural"),
        QStringLiteral("full"), QStringLiteral("with"), QStringLiteral("from"), QStringLiteral("distinct"),
    };
    return keywords.contains(word, Qt::CaseInsensitive);
}

// A name the SQL uses: a table, or a column of a table.
struct SqlName {
    QString table;
    QString column; // empty for a table
};

// Lists names in the order the scan meets them, repeats included. The outer loop advances one
// token at a time and does not jump over what a branch has read, so the "from" of a nested select
// gets its own turn.
QList<SqlName> NamesInSql(const QString &sql)
{
    QList<SqlName> out;
    const QList<Token> t = Tokens(sql);
    auto nameAt = [&](qsizetype i) { return i < t.size() && t[i].kind == Token::Name && !IsKeyword(t[i].text); };
    auto punctAt = [&](qsizetype i, QChar p) { return i < t.size() && t[i].kind == Token::Punct && t[i].text == p; };
    // Index -1 answers false, because the update branch asks for the word before a statement's
    // first token.
    auto wordAt = [&](qsizetype i, const char *w) {
        return i >= 0 && i < t.size() && t[i].kind == Token::Name && t[i].text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    };
    // The names of a statement's own parts ("with X as (...)") are no tables.
    QStringList parts;
    for (qsizetype i = 0; i + 2 < t.size(); ++i)
        if (t[i].kind == Token::Name && (wordAt(i - 1, "with") || punctAt(i - 1, u',')) && wordAt(i + 1, "as") && punctAt(i + 2, u'('))
            parts << t[i].text;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i].kind != Token::Name)
            continue;
        const QString word = t[i].text.toLower();
        if (word == u"from" || word == u"join") {
            // Walks a comma list. For "from T_A A, T_B B left join" it records T_A, skips A,
            // passes the comma, records T_B, skips B and stops at "left". When a "(" follows
            // "from", nothing is recorded here and the inner select is read later.
            qsizetype j = i + 1;
            while (nameAt(j)) {
                if (punctAt(j + 1, u'(') || punctAt(j + 1, u'.'))
                    break; // a function or a schema-qualified name
                // A name defined by the statement itself is stepped over like a table, alias
                // included, but not recorded, so tables after it in the list are still read.
                if (!parts.contains(t[j].text, Qt::CaseInsensitive))
                    out.append({t[j].text, {}});
                ++j;
                // "as" counts as a keyword, so nameAt would stop at it. It is stepped over here to
                // let the K of "T_K as K" be taken as the alias.
                if (j < t.size() && t[j].kind == Token::Name && t[j].text.compare(u"as", Qt::CaseInsensitive) == 0)
                    ++j;
                if (nameAt(j))
                    ++j; // the alias
                // Only "from" takes a comma list; "join" names one table.
                if (word == u"from" && punctAt(j, u',')) {
                    ++j;
                    continue;
                }
                break;
            }
        } else if (word == u"into" || word == u"table") {
            qsizetype j = i + 1;
            auto isWord = [&](qsizetype k, const char *w) {
                return k < t.size() && t[k].kind == Token::Name && t[k].text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
            };
            // These words are keywords too, so nameAt would refuse them. For "drop table if exists
            // T_H" the index moves past "if" and "exists" to T_H.
            if (word == u"table" && isWord(j, "if")) { // "if exists", "if not exists"
                ++j;
                if (isWord(j, "not"))
                    ++j;
                if (isWord(j, "exists"))
                    ++j;
            }
            // A table name filled in at run time is an Other token, so the statement is passed
            // over here together with its columns.
            if (!nameAt(j) || punctAt(j + 1, u'.'))
                continue;
            const QString table = t[j].text;
            out.append({table, {}});
            // Only an insert has a plain column list. The parentheses of "create table T(A int)"
            // hold types as well, and "int" would be taken for a column.
            if (word == u"into" && punctAt(j + 1, u'(')) {
                // Starts after the opening parenthesis and ends at the first closing one. "(A,
                // B,%1,C)" yields A, B and C, because commas and the placeholder are not Name
                // tokens.
                for (j += 2; j < t.size() && !punctAt(j, u')'); ++j)
                    if (t[j].kind == Token::Name)
                        out.append({table, t[j].text});
            }
        } else if (word == u"update") {
            // "for update" locks rows; "after update on" names a trigger's event.
            if (wordAt(i - 1, "for") || wordAt(i + 1, "on") || !nameAt(i + 1) || punctAt(i + 2, u'.'))
                continue;
            // The upsert form "do update set L=..." does not get this far, since "set" is a
            // keyword and no table name. That is why the T_J case below expects K but not L.
            const QString table = t[i + 1].text;
            out.append({table, {}});
            qsizetype j = i + 2;
            // Assignments are read only when "set" directly follows the table name.
            if (!(j < t.size() && t[j].kind == Token::Name && t[j].text.compare(u"set", Qt::CaseInsensitive) == 0))
                continue;
            ++j;
            bool expectColumn = true;
            // Parenthesis depth tells the commas between assignments from those inside calls. In
            // "A=coalesce(A,0)+?, B=round(?, 2)" the comma before 0 is at depth 1 and ignored,
            // while the one before B is at depth 0 and announces a column.
            int depth = 0;
            for (; j < t.size(); ++j) {
                // The list ends at these words only outside parentheses, so the "where" of a
                // subquery used as a value does not cut off later assignments.
                if (depth == 0 && t[j].kind == Token::Name
                    && (t[j].text.compare(u"where", Qt::CaseInsensitive) == 0
                        || t[j].text.compare(u"from", Qt::CaseInsensitive) == 0
                        || t[j].text.compare(u"returning", Qt::CaseInsensitive) == 0))
                    break;
                if (expectColumn) {
                    // A placeholder in the column's position records nothing, and the next comma
                    // at depth 0 starts afresh with the following column.
                    if (t[j].kind == Token::Name && punctAt(j + 1, u'='))
                        out.append({table, t[j].text});
                    expectColumn = false;
                    continue;
                }
                if (punctAt(j, u'('))
                    ++depth;
                else if (punctAt(j, u')'))
                    --depth;
                else if (depth == 0 && punctAt(j, u','))
                    expectColumn = true;
            }
        }
    }
    return out;
}

// The account-set catalogue is asked first, so a name found in both is checked against the
// account-set columns. The result is null when neither has it.
const TableDef *FindTable(const QString &name)
{
    if (const TableDef *t = Catalogue::builtIn().table(name))
        return t;
    return Catalogue::system().table(name);
}

QString EngineSourceFolder()
{
    return SourceFolder(QStringLiteral("src/engine"));
}

} // namespace

TEST(CatalogueSqlNames, ScannerFindsTablesAndColumnsOfEveryStatementForm)
{
    struct Case {
        const char *sql;
        const char *names; // table or table.column, joined by blanks
    } cases[] = {
        {"select A.X from T_A A, T_B B left join T_C C on C.ID=A.ID where A.ID in (select ID from T_D)", "T_A T_B T_C T_D"},
        {"insert into T_E(A, B,%1,C) values(?,?,?,?)", "T_E T_E.A T_E.B T_E.C"},
        {"update T_F set A=coalesce(A,0)+?, B=round(?, 2), C = ? where D=?", "T_F T_F.A T_F.B T_F.C"},
        {"delete from T_G where X=?", "T_G"},
        {"drop table if exists T_H", "T_H"},
        {"alter table T_I add ZZ int null", "T_I"},
        {"select * from %1 where BM=?", ""},
        {"select 1 from pragma_table_info(?) join information_schema.tables X on 1=1", ""},
        {"insert into T_J(K) values(?) on conflict(K) do update set L=excluded.L", "T_J T_J.K"},
        {"select count(*) from T_K as K", "T_K"},
        {"with P as (delete from T_L where ID in (select ID from T_L for update skip locked) returning A) "
         "insert into T_L(A) select sum(A) from P", "T_L T_L T_L T_L.A"},
    };
    // The whole list is compared, so a name too many fails like a missing one. The last case
    // expects T_L three times, for the delete, the nested select and the insert, while P and the
    // "for update" lock add nothing.
    for (const Case &c : cases) {
        QStringList got;
        for (const SqlName &n : NamesInSql(QString::fromLatin1(c.sql)))
            got << (n.column.isEmpty() ? n.table : n.table + u'.' + n.column);
        EXPECT_EQ(got.join(u' '), QString::fromLatin1(c.names)) << c.sql;
    }
    // Literals split over lines are joined; comments and character literals do not count.
    const QList<Literal> lits = StringLiterals(QStringLiteral(
        "auto a = QStringLiteral(\"select X \"\n    \"from T_L\"); // \"from T_M\"\nchar q = '\"'; auto b = R\"(update T_N set Y=1)\";"));
    // Fatal, because the lines below index both entries. A third literal would mean that the
    // comment or the quote character had been read as a string.
    ASSERT_EQ(lits.size(), 2);
    EXPECT_EQ(lits[0].text, QStringLiteral("select X from T_L"));
    EXPECT_EQ(lits[1].text, QStringLiteral("update T_N set Y=1"));
    EXPECT_EQ(lits[1].line, 3);
}

TEST(CatalogueSqlNames, EngineSqlNamesOnlyCataloguedTablesAndColumns)
{
    const QString root = EngineSourceFolder();
    // Shows that the folder is the real source tree before it is scanned; a wrong path would
    // simply yield no files.
    ASSERT_TRUE(QFileInfo(root + QStringLiteral("/sql/Schema.cpp")).exists()) << root.toStdString();
    QStringList problems;
    int statements = 0;
    QDirIterator it(root, {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString where = QDir(root).relativeFilePath(path);
        for (const Literal &lit : StringLiterals(QString::fromUtf8(f.readAll()))) {
            if (!LooksLikeSql(lit.text))
                continue;
            ++statements;
            for (const SqlName &n : NamesInSql(lit.text)) {
                // The allowed names are stored in upper case, hence the conversion. Skipping also
                // leaves the columns of such a table unchecked, as no catalogue describes them.
                if (kAllowedTables.contains(n.table.toUpper()))
                    continue;
                const TableDef *t = FindTable(n.table);
                // The line reported is where the literal starts; in SQL joined from several lines
                // the name may stand further down.
                if (!t)
                    problems << QStringLiteral("%1:%2: no table %3").arg(where).arg(lit.line).arg(n.table);
                else if (!n.column.isEmpty() && !t->column(n.column))
                    problems << QStringLiteral("%1:%2: no column %3.%4").arg(where).arg(lit.line).arg(t->name, n.column);
            }
        }
    }
    // An empty problem list means little if hardly any SQL was recognised, so more than twenty
    // literals must have been examined.
    EXPECT_GT(statements, 20) << "the scan found almost no SQL";
    // Each column of an unknown table repeats the message for the table: an insert with three
    // columns gives four equal lines, reduced here to one.
    problems.removeDuplicates();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}
