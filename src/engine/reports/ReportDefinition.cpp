/*
 * Holds the one list of report definitions and checks them against the database catalogue. The
 * list is built on first use by asking each report family for its definitions; RegisterReport can
 * add more, and Reports and FindReport read it. CheckReportDefinition tests one definition for
 * consistency among its own fields, then parses the SQL texts it carries, with aliasesOf mapping
 * aliases to tables and checkReferences testing each alias.column against that map. Findings are
 * collected as text, not thrown, so one run shows them together and an empty list means that none
 * was found.
 */
#include "reports/ReportDefinition.h"

#include "reports/JournalReports.h"
#include "reports/PartnerAccountReports.h"
#include "reports/PurchaseOrderReports.h"
#include "reports/PurchaseReports.h"
#include "reports/SalesReceiptReport.h"
#include "reports/SalesReports.h"
#include "reports/SettlementReports.h"
#include "reports/SlowMovingReport.h"
#include "reports/StockReports.h"
#include "reports/DocumentFinder.h"
#include "reports/CommissionReport.h"
#include "sql/Catalogue.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>

#include <stdexcept>

namespace meddesk {

// Null when no column has that name. The pointer leads into columns, so it lasts only until that
// list changes.
const ReportColumn *ReportDefinition::column(QStringView field) const
{
    for (const ReportColumn &c : columns)
        if (field.compare(c.field, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Null both for an index outside the groupings and for a grouping without a join entry, so callers
// must test the result. The link is the item text, compared exactly.
const ReportGroupingJoin *ReportDefinition::groupingJoin(int grouping) const
{
    if (grouping < 0 || grouping >= groupings.size())
        return nullptr;
    for (const ReportGroupingJoin &j : groupingJoins)
        if (j.item == groupings[grouping].item)
            return &j;
    return nullptr;
}

namespace {

QList<ReportDefinition> &registry()
{
    // Initialised once, on the first call, in the order written here. The functions called in the
    // initialiser must not come back to Reports or FindReport, since the list is still being built
    // then.
    static QList<ReportDefinition> reports = [] {
        QList<ReportDefinition> out;
        out << PurchaseOrderReports();
        out << PurchaseReports() << SalesReports() << JournalReports() << SalesReceiptReports() << SlowMovingReports();
        out << SettlementReports();
        out << StockReports();
        out << TraceReports();
        out << CommissionReports();
        out << PartnerAccountReports();
        return out;
    }();
    return reports;
}

// Alias → table of a statement's from-clauses ("from DHD_ZB Z,DHD_MX M", "join BM_SP S on").
QHash<QString, QString> aliasesOf(const QString &sql)
{
    QHash<QString, QString> out;
    // A clause ends at the first where, group, order, closing bracket or opening brace. In the
    // purchase-order fileSql the outer clause therefore stops inside "sum(M.SL", leaving DHD_ZB Z
    // as its only usable piece, and the search goes on to the inner from, which gives Z, M and S.
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+(.*?)(?=\\bwhere\\b|\\bgroup\\b|\\border\\b|\\)|\\{|$)"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::DotMatchesEverythingOption);
    // Takes a table name and alias at the start of a piece and ignores what follows, so "RKD_ZB Z
    // not indexed" still gives Z.
    static const QRegularExpression piece(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s+([A-Za-z][A-Za-z0-9_]*)"));
    static const QRegularExpression split(QStringLiteral(",|\\b(?:left|inner|right)?\\s*join\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    auto it = from.globalMatch(sql);
    while (it.hasNext()) {
        const QString clause = it.next().captured(1);
        for (const QString &part : clause.split(split)) {
            const QRegularExpressionMatch m = piece.match(part);
            // A table joined without an alias would read "on" as its alias, so such a piece is
            // skipped. A repeated alias takes the last table seen, so an alias must mean one table
            // throughout a statement.
            if (m.hasMatch() && m.captured(2).compare(u"on", Qt::CaseInsensitive) != 0)
                out.insert(m.captured(2).toUpper(), m.captured(1));
        }
    }
    // A derived table's alias ("(select …) L where"), mapped to no table: its columns go unchecked.
    static const QRegularExpression derived(QStringLiteral("\\)\\s+([A-Za-z][A-Za-z0-9_]*)\\s+(?=where\\b|on\\b|group\\b|order\\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    auto d = derived.globalMatch(sql);
    while (d.hasNext()) {
        const QString alias = d.next().captured(1).toUpper();
        if (!out.contains(alias))
            out.insert(alias, QString());
    }
    return out;
}

void checkReferences(const QString &text, const QHash<QString, QString> &aliases, const Catalogue &catalogue,
                     const QString &where, QStringList &problems)
{
    static const QRegularExpression ref(QStringLiteral("\\b([A-Za-z][A-Za-z0-9_]*)\\.([A-Za-z_][A-Za-z0-9_]*)\\b"));
    auto it = ref.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString alias = m.captured(1).toUpper();
        if (!aliases.contains(alias)) {
            problems << where + QStringLiteral(": unknown alias ") + m.captured(1);
            continue;
        }
        const TableDef *t = catalogue.table(aliases.value(alias));
        // A table the catalogue lacks gives no column messages here; CheckReportDefinition reports
        // it by name.
        if (t && !t->column(m.captured(2)))
            problems << where + QStringLiteral(": ") + t->name + QStringLiteral(" has no column ") + m.captured(2);
    }
}

} // namespace

// Throws before the list is touched, so a refused definition changes nothing. A successful append
// may move the list's storage: pointers from FindReport must not be kept across it.
void RegisterReport(ReportDefinition definition)
{
    if (FindReport(definition.frame.formName))
        throw std::logic_error("report registered twice: " + definition.frame.formName.toStdString());
    registry().append(std::move(definition));
}

const QList<ReportDefinition> &Reports()
{
    return registry();
}

const ReportDefinition *FindReport(QStringView formName)
{
    for (const ReportDefinition &d : registry())
        if (d.frame.formName == formName)
            return &d;
    return nullptr;
}

QStringList CheckReportDefinition(const ReportDefinition &def, const Catalogue &catalogue)
{
    QStringList problems;
    const QString name = def.frame.formName.isEmpty() ? QStringLiteral("(unnamed report)") : def.frame.formName;
    if (def.frame.caption.isEmpty())
        problems << name + QStringLiteral(": no caption");
    // Upper case matches column(), which ignores case: BM and bm would be one column to it.
    QSet<QString> fields;
    for (const ReportColumn &c : def.columns) {
        if (c.field.isEmpty() || fields.contains(c.field.toUpper()))
            problems << name + QStringLiteral(": empty or repeated column ") + c.field;
        fields.insert(c.field.toUpper());
    }
    for (const QString &k : def.keyColumns)
        if (!def.column(k))
            problems << name + QStringLiteral(": key column ") + k + QStringLiteral(" is not a result column");
    if (def.totals.enabled && (!def.column(def.totals.labelColumn) || !def.column(def.totals.fallbackColumn)))
        problems << name + QStringLiteral(": total label column missing");
    if (def.hasGroupings() && (def.defaultGrouping < 0 || def.defaultGrouping >= def.groupings.size()))
        problems << name + QStringLiteral(": default grouping out of range");
    if (!def.frame.chartColumn.isEmpty() && !def.column(def.frame.chartColumn))
        problems << name + QStringLiteral(": chart column ") + def.frame.chartColumn + QStringLiteral(" is not a result column");
    if (def.opens == RowOpens::Document) {
        if (!def.column(def.openNumberColumn))
            problems << name + QStringLiteral(": document number column ") + def.openNumberColumn +
                            QStringLiteral(" is not a result column");
        // Without a kind column a fixed openKind is needed; with one, that column must exist.
        if (def.openKindColumn.isEmpty() ? def.openKind.isEmpty() : !def.column(def.openKindColumn))
            problems << name + QStringLiteral(": no document kind to open");
    }
    // Unused parts are empty and skipped: a Difference has no ratio, a MarginRate no plus or
    // minus.
    for (const ReportComputed &c : def.computed)
        for (const QString &f : QStringList{c.field} + c.plus + c.minus + QStringList{c.ratioOf, c.ratioOver})
            if (!f.isEmpty() && !def.column(f))
                problems << name + QStringLiteral(": computed column ") + c.field + QStringLiteral(" names ") + f +
                                QStringLiteral(", not a result column");
    if (def.hasRankings()) {
        for (const QString &f : QStringList{def.rankColumn, def.sortColumn})
            if (!def.column(f))
                problems << name + QStringLiteral(": ranking column ") + f + QStringLiteral(" is not a result column");
        for (const ReportRanking &r : def.rankings)
            if (!r.valueColumn.isEmpty() && !def.column(r.valueColumn))
                problems << name + QStringLiteral(": ranking by ") + r.valueColumn + QStringLiteral(", not a result column");
        if (def.defaultRanking < 0 || def.defaultRanking >= def.rankings.size())
            problems << name + QStringLiteral(": default ranking out of range");
    }
    if (def.sources.isEmpty() && def.listParts.isEmpty() && !def.runHook && !def.statementHook)
        problems << name + QStringLiteral(": no statement");
    // Positions in this list number the messages: sources first, then their file forms, then list
    // parts. For TFormCG101 statements 1 and 2 are the sources, 3 to 5 the fileSql, fileDeviceSql
    // and fileKnownSql of RKD, 6 to 8 those of THD.
    QList<ReportSource> statements = def.sources;
    // The form without BM_SP per line serves the groupings of the documents only: it is checked
    // with the aliases of the form it stands in for.
    QHash<int, QString> aliasesAlso;
    for (const ReportSource &source : def.sources)
        for (const QString *form : {&source.fileSql, &source.fileDeviceSql, &source.fileKnownSql})
            if (!form->isEmpty()) {
                ReportSource s = source;
                s.sql = *form;
                // The size before appending is the index this form will get.
                if (form == &source.fileKnownSql)
                    aliasesAlso.insert(int(statements.size()), source.fileSql);
                statements << s;
            }
    for (const ReportListPart &part : def.listParts) {
        ReportSource s;
        s.sql = part.sql;
        s.targets = def.keyColumns;
        statements << s;
    }
    // The suffix " desc" is five characters long: "RQ desc" is looked up as RQ.
    for (const QString &c : def.listOrder)
        if (!def.column(c.endsWith(QStringLiteral(" desc")) ? c.chopped(5) : c))
            problems << name + QStringLiteral(": list order column ") + c + QStringLiteral(" is not a result column");
    for (int i = 0; i < statements.size(); ++i) {
        const ReportSource &s = statements[i];
        const QString where = name + QStringLiteral(" statement ") + QString::number(i + 1);
        QHash<QString, QString> aliases = aliasesOf(s.sql);
        if (aliasesAlso.contains(i))
            aliases.insert(aliasesOf(aliasesAlso.value(i)));
        for (const ReportGroupingJoin &j : def.groupingJoins) {
            if (!j.tables.isEmpty() && !s.sql.contains(u"{TABLES}"))
                problems << where + QStringLiteral(": no {TABLES} for the grouping ") + j.item;
            // Drops the leading comma, so ",BM_SPLB L" becomes "from BM_SPLB L"; empty tables
            // leave "from " and add nothing. The joins of all groupings go in at once, since any
            // of them may be chosen.
            aliases.insert(aliasesOf(QStringLiteral("from ") + QString(j.tables).remove(0, j.tables.indexOf(u',') + 1)));
        }
        if (aliases.isEmpty())
            problems << where + QStringLiteral(": no table");
        for (auto it = aliases.constBegin(); it != aliases.constEnd(); ++it)
            if (!it.value().isEmpty() && !catalogue.table(it.value()))
                problems << where + QStringLiteral(": unknown table ") + it.value();
        checkReferences(s.sql, aliases, catalogue, where, problems);
        // Columns that the filters can bring into {WHERE}; one whose box is off, or a date on an
        // undated source, goes in as empty text and yields no reference. They are tested against
        // each statement, because a filter can name an alias that one of them lacks.
        QStringList conditionColumns{s.undated ? QString() : def.dateColumn, def.deptBox() ? def.deptColumn : QString(),
                                     s.byMethod && def.frame.methodBox ? def.methodColumn : QString(),
                                     def.frame.partnerBox ? def.partnerColumn : QString(),
                                     def.frame.categoryBox ? def.categoryColumn : QString(), def.goodsMarkColumn};
        for (const ReportGrouping &g : def.groupings)
            conditionColumns << g.codeExpr << g.nameExpr << g.columns;
        for (const ReportGroupingJoin &j : def.groupingJoins)
            conditionColumns << j.join;
        checkReferences(conditionColumns.join(u' '), aliases, catalogue, where, problems);
        // The text without its closing brace catches {GROUP} and {GROUPBY} alike.
        if (s.sql.contains(u"{GROUP") && !def.hasGroupings())
            problems << where + QStringLiteral(": {GROUP} without groupings");
        for (const QString &t : s.targets)
            if (!def.column(t))
                problems << where + QStringLiteral(": target ") + t + QStringLiteral(" is not a result column");
        // Each statement must fill the key by itself, as rows from several statements are brought
        // together by it.
        for (const QString &k : def.keyColumns)
            if (!s.targets.contains(k, Qt::CaseInsensitive))
                problems << where + QStringLiteral(": key column ") + k + QStringLiteral(" not among its targets");
    }
    return problems;
}

// Covers the built-in definitions and those added by RegisterReport, in list order.
QStringList CheckReportDefinitions(const Catalogue &catalogue)
{
    QStringList problems;
    for (const ReportDefinition &d : registry())
        problems << CheckReportDefinition(d, catalogue);
    return problems;
}

} // namespace meddesk
