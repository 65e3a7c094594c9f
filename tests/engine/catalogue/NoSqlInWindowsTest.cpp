// Windows hold no SQL: every statement lives in the engine. The scan reads each source file under
// src/ui, takes its string literals (comments skipped, adjacent literals joined, raw strings
// included) and fails naming file and line of every literal that reads as a statement or a
// piece of one.
#include "SourceLiterals.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

using namespace meddesk::test;

namespace {

bool ReadsAsSql(const QString &text)
{
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral(R"(\b(select\s.*\sfrom|insert\s+into|update\s+\w+\s+set|delete\s+from)\b)"),
                           QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption),
        QRegularExpression(QStringLiteral(R"(\b(create|drop|alter)\s+(unique\s+)?(table|index|view)\b)"),
                           QRegularExpression::CaseInsensitiveOption),
        // "select " + an expression of the dialect, a piece of a condition or an order.
        QRegularExpression(QStringLiteral(R"(^\s*select\s)"), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral(R"(\b\w+\s*(=|<>|<|>|like)\s*\?)"), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral(R"(\border\s+by\s+\w)"), QRegularExpression::CaseInsensitiveOption),
    };
    for (const QRegularExpression &re : patterns)
        if (re.match(text).hasMatch())
            return true;
    return false;
}

// The line of the first literal of a source that reads as SQL; 0 when none does.
int FirstSqlLine(const QString &source)
{
    for (const Literal &lit : StringLiterals(source))
        if (ReadsAsSql(lit.text))
            return lit.line;
    return 0;
}

TEST(NoSqlInWindows, TheScanFindsStatementsAndTheirPiecesInLiteralsOnly)
{
    const struct {
        const char *source;
        int sqlLine; // 0: nothing to report
    } cases[] = {
        {R"c(db.select(QStringLiteral("select * from BM_SP where BM = ?"), {code});)c", 1},
        {"x();\ndb.scalar(QStringLiteral(\"SELECT MC \"\n  \"FROM BM_YG\"));", 2},
        {R"c(db.scalar(QStringLiteral("select ") + db.dialect().now());)c", 1},
        {R"c(db.execute(u"insert into GG_LOG(A) values(1)");)c", 1},
        {R"c(db.execute("update BM_SP set HWBH = 1");)c", 1},
        {R"c(db.execute("delete from KC_KCDTB");)c", 1},
        {R"c(db.execute("create index IX on T(A)");)c", 1},
        {"a();\nb();\nsql += QStringLiteral(\" and SCPH = ?\");", 3},
        {R"c(SqlCondition{QStringLiteral("DWLX = ?"), {1}};)c", 1},
        {R"c(sql += " order by BM";)c", 1},
        {"q(R\"x(\nselect 1\nfrom T)x\");", 1},
        {"// select * from BM_SP in a comment\nf(\"普通文本\");", 0},
        {"/* delete from T\n update T set A */ f(\"a\");", 0},
        {R"c(button->setObjectName(QStringLiteral("btSelectAll")); m_grid->selectRow(0);)c", 0},
        {R"c(IsDocRightDenied(kind, QStringLiteral("Delete")); f(QStringLiteral("Update"));)c", 0},
        {R"c(QLabel(QStringLiteral("选择(&S)")); c = '"'; d = "select";)c", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FirstSqlLine(QString::fromUtf8(c.source)), c.sqlLine) << c.source;
}

TEST(NoSqlInWindows, NoWindowSourceHoldsSql)
{
    const QDir root(SourceFolder(QString()));
    const QString ui = SourceFolder(QStringLiteral("src/ui"));
    ASSERT_TRUE(QFileInfo(ui + QStringLiteral("/kit/DocumentWindow.h")).exists()) << ui.toStdString();
    QStringList found;
    QDirIterator it(ui, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        for (const Literal &lit : StringLiterals(QString::fromUtf8(f.readAll())))
            if (ReadsAsSql(lit.text))
                found << QStringLiteral("%1:%2: \"%3\"").arg(root.relativeFilePath(path)).arg(lit.line).arg(lit.text);
    }
    EXPECT_TRUE(found.isEmpty()) << "SQL belongs in src/engine:\n" << found.join(u'\n').toStdString();
}

} // namespace
