/*
 * Takes the text typed into a console and either evaluates it as arithmetic in memory or runs it
 * as SQL on the open database. RunConsoleText sorts the text by how it begins, then sends an
 * expression through the refusal test to the evaluator, and a statement through the login test to
 * the connection. The outcome comes back in one ConsoleRun; a failing expression or statement is
 * reported there as a message, not as an exception.
 */
#include "accounts/SqlConsole.h"

#include "base/DateText.h"
#include "base/Decimal.h"
#include "sql/Connection.h"

#include <QElapsedTimer>
#include <QStringList>

#include <stdexcept>
#include <variant>

namespace meddesk {

// Only the beginning of the text is tested. A statement word outside both lists falls through to
// Expression, so "exec p" does not reach the database: IsRefusedExpression then finds "exec" and
// the run ends with kConsoleBadCommand.
ConsoleTextKind ClassifyConsoleText(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t.isEmpty())
        return ConsoleTextKind::Empty;
    if (t.startsWith(QStringLiteral("select")))
        return ConsoleTextKind::Select;
    for (const char *word : {"update", "delete", "insert", "alter", "drop"})
        if (t.startsWith(QLatin1String(word)))
            return ConsoleTextKind::Command;
    return ConsoleTextKind::Expression;
}

bool MayRunStatements(const QString &loginName)
{
    return loginName.toLower() == QStringLiteral("admin");
}

// The words are looked for anywhere in the text, not just at its start as in ClassifyConsoleText,
// so "1+(select 2)" is classified as an expression but refused here.
bool IsRefusedExpression(const QString &text)
{
    if (text.contains(u';'))
        return true;
    const QString t = text.toLower();
    for (const char *word : {"select", "from", "into", "exec", "update", "delete", "insert", "alter", "drop"})
        if (t.contains(QLatin1String(word)))
            return true;
    return false;
}

namespace {

struct BadExpression : std::runtime_error {
    BadExpression() : std::runtime_error("bad expression") {}
};

using Value = std::variant<Decimal, QString>;

// A recursive-descent reader over the text.
class Evaluator {
public:
    Evaluator(const QString &text, const std::function<QDateTime()> &clock) : m_text(text), m_clock(clock) {}

    // Reads one expression and insists that nothing but blanks follows it: "2 3" yields 2, stops
    // before the 3 and is rejected.
    Value run()
    {
        Value v = expression();
        skipBlanks();
        if (m_pos != m_text.size())
            throw BadExpression();
        return v;
    }

private:
    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }
    // Skips blanks but consumes the character only when it matches, so a caller can try one
    // operator after another at the same place.
    bool take(QChar c)
    {
        skipBlanks();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // Lets a value into arithmetic only if it is a decimal. The text that now() yields can stand
    // alone, but now()+1 throws.
    static Decimal number(const Value &v)
    {
        if (const Decimal *d = std::get_if<Decimal>(&v))
            return *d;
        throw BadExpression();
    }
    // Sums terms from left to right, so 10-4-3 is (10-4)-3 = 3. Each term takes in its own
    // products first: in 2+3*4 the second term is already 12 and the sum is 14.
    Value expression()
    {
        Value left = term();
        for (;;) {
            if (take(u'+'))
                left = number(left) + number(term());
            else if (take(u'-'))
                left = number(left) - number(term());
            else
                return left;
        }
    }
    Value term()
    {
        Value left = factor();
        for (;;) {
            if (take(u'*')) {
                left = number(left) * number(factor());
            } else if (take(u'/')) {
                const Decimal divisor = number(factor());
                if (divisor.isZero())
                    throw BadExpression();
                left = number(left) / divisor;
            } else {
                return left;
            }
        }
    }
    // A sign calls factor again, so it binds tighter than * and / and may be repeated: 2*-3 is -6
    // and --5 is 5. A parenthesis starts over at expression.
    Value factor()
    {
        if (take(u'-'))
            return -number(factor());
        if (take(u'+'))
            return number(factor());
        if (take(u'(')) {
            Value v = expression();
            if (!take(u')'))
                throw BadExpression();
            return v;
        }
        skipBlanks();
        const qsizetype start = m_pos;
        if (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == u'.')) {
            while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == u'.'))
                ++m_pos;
            bool ok = false;
            // The whole run of digits and dots is collected before it is parsed, so "1.2.3" is one
            // token for fromString to judge, not 1.2 followed by .3.
            const Decimal d = Decimal::fromString(QStringView(m_text).mid(start, m_pos - start), &ok);
            if (!ok)
                throw BadExpression();
            return d;
        }
        while (m_pos < m_text.size() && (m_text[m_pos].isLetter() || m_text[m_pos] == u'_'))
            ++m_pos;
        const QString name = m_text.mid(start, m_pos - start).toLower();
        // Where neither a number nor a letter stood, the name is empty, matches neither function
        // and falls to the throw below.
        if ((name == u"now" || name == u"getdate") && take(u'(') && take(u')'))
            return DateTimeText(m_clock ? m_clock() : QDateTime::currentDateTime());
        throw BadExpression();
    }

    QString m_text;
    std::function<QDateTime()> m_clock;
    qsizetype m_pos = 0;
};

QString cellText(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.canConvert<Decimal>() && v.userType() == qMetaTypeId<Decimal>())
        return v.value<Decimal>().toString();
    if (v.userType() == QMetaType::QDateTime)
        return DateTimeText(v.toDateTime());
    if (v.userType() == QMetaType::QByteArray)
        return QStringLiteral("(BLOB)");
    return v.toString();
}

// Padded to the width plus one blank; a longer value is written in full, still followed by one.
QString padded(const QString &text, int width)
{
    return text.leftJustified(width, u' ') + u' ';
}

} // namespace

std::optional<QString> EvaluateExpression(const QString &text, const std::function<QDateTime()> &clock)
{
    try {
        const Value v = Evaluator(text, clock).run();
        if (const Decimal *d = std::get_if<Decimal>(&v))
            return d->toString();
        return std::get<QString>(v);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

int ConsoleColumnWidth(const RowSetColumn &column)
{
    int width = 20;
    switch (column.type) {
    case FieldType::Number: width = 16; break;
    case FieldType::Integer: width = 10; break;
    case FieldType::DateTime: width = 19; break;
    case FieldType::Binary: width = 10; break;
    case FieldType::Text: width = 20; break;
    }
    return std::max(width, static_cast<int>(column.name.size()));
}

QString FormatSelectLog(const RowSet &rows, qint64 seconds)
{
    QString heading;
    for (const RowSetColumn &c : rows.columns())
        heading += padded(c.name, ConsoleColumnWidth(c));
    QStringList lines;
    const QString ruler(heading.size(), u'-');
    lines << ruler << heading << ruler;
    QString last;
    for (int r = 0; r < rows.rowCount(); ++r) {
        last.clear();
        for (int c = 0; c < rows.columnCount(); ++c)
            last += padded(cellText(rows.value(r, c)), ConsoleColumnWidth(rows.columns()[c]));
        lines << last;
    }
    // Here last still holds the final row's line, which is longer than the heading when a value
    // overflows its column.
    lines << QString(last.size(), u'-');
    lines << QStringLiteral("本次查询耗时%1秒,共%2条记录").arg(seconds).arg(rows.rowCount());
    return lines.join(u'\n');
}

ConsoleRun RunConsoleText(Connection &db, const QString &text, const QString &loginName,
                          const std::function<QDateTime()> &clock)
{
    ConsoleRun run;
    const ConsoleTextKind kind = ClassifyConsoleText(text);
    if (kind == ConsoleTextKind::Empty)
        return run;
    if (kind == ConsoleTextKind::Expression) {
        const std::optional<QString> value = IsRefusedExpression(text) ? std::nullopt : EvaluateExpression(text, clock);
        if (!value)
            run.message = kConsoleBadCommand;
        else
            run.log = text + QStringLiteral("=") + *value;
        return run;
    }
    if (!MayRunStatements(loginName)) {
        run.message = kConsoleNotAdministrator;
        return run;
    }
    try {
        QElapsedTimer timer;
        timer.start();
        if (kind == ConsoleTextKind::Command) {
            db.execute(text);
            run.message = QStringLiteral("操作成功(耗时%1秒)！").arg(timer.elapsed() / 1000);
            return run;
        }
        RowSet rows = db.select(text);
        // Taken before the log is formatted, so only the query is timed. The division drops
        // fractions: 1999 ms shows as 1.
        const qint64 seconds = timer.elapsed() / 1000;
        if (rows.isEmpty()) {
            run.message = kConsoleNoRows;
            return run;
        }
        run.log = FormatSelectLog(rows, seconds);
        // Moved only after the log is built, since FormatSelectLog still reads the rows.
        run.rows = std::move(rows);
    } catch (const std::exception &) {
        run.message = kConsoleBadCommand;
    }
    return run;
}

} // namespace meddesk
