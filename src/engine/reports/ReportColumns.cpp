/*
 * Builds the small value objects that report declarations are assembled from, and derives a
 * summary's alternative statements for the file database. The builders only fill in fields and
 * check nothing; CheckReportDefinition tests the finished definition. GoodsColumns, GoodsSelect
 * and GoodsTargets describe the same seven device columns in the same order, so a change to one
 * needs the other two.
 */
#include "reports/ReportColumns.h"

namespace meddesk {

ReportColumn TextColumn(const char *field, const char *caption, int size, int width)
{
    ReportColumn c;
    c.field = QString::fromLatin1(field);
    // Captions hold Chinese text and are decoded as UTF-8; field names are plain ASCII.
    c.caption = QString::fromUtf8(caption);
    c.type = ReportColumnType::Text;
    c.size = size;
    c.width = width;
    return c;
}

ReportColumn FigureColumn(const char *field, const char *caption, int width, bool cost)
{
    ReportColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = QString::fromUtf8(caption);
    c.width = width;
    c.cost = cost;
    return c;
}

ReportColumn IntegerColumn(const char *field, const char *caption, bool hidden)
{
    ReportColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = QString::fromUtf8(caption);
    c.type = ReportColumnType::Integer;
    c.width = 4;
    c.hidden = hidden;
    return c;
}

QList<ReportColumn> GoodsColumns(int textSize)
{
    return {TextColumn("SPBM", "器械编码", 30, 10),        TextColumn("SPMC", "器械名称", textSize, 20),
            TextColumn("XHGG", "规格型号", textSize, 20),  TextColumn("CLMC", "材料名称", textSize, 20),
            TextColumn("SCCJ", "生产企业", textSize, 20),  TextColumn("ZCZH", "注册证号", textSize, 20),
            TextColumn("JLDW", "单位", 10, 4)};
}

QString GoodsSelect()
{
    return QStringLiteral("S.BM,S.MC,S.XHGG,S.CLMC,S.SCCJ,S.ZCZH,S.JLDW");
}

QStringList GoodsTargets()
{
    return Targets({"SPBM", "SPMC", "XHGG", "CLMC", "SCCJ", "ZCZH", "JLDW"});
}

QStringList Targets(std::initializer_list<const char *> fields)
{
    QStringList out;
    for (const char *f : fields)
        out << QString::fromLatin1(f);
    return out;
}

ReportGrouping Grouping(const char *item, const char *codeExpr, const char *nameExpr, GroupingReads reads)
{
    return {QString::fromUtf8(item), QString::fromLatin1(codeExpr), QString::fromLatin1(nameExpr), false, {}, {}, reads};
}

// Code and name are the same expression, so a day has one text for both. The braces stay in the
// text for the code that runs the statement to expand.
ReportGrouping DayGrouping()
{
    return {QStringLiteral("日期"), QStringLiteral("{DAY(Z.RQ)}"), QStringLiteral("{DAY(Z.RQ)}"), true, {}};
}

ReportGrouping MonthGrouping()
{
    return {QStringLiteral("年月"), QStringLiteral("{YM(Z.RQ)}"), QStringLiteral("{YM(Z.RQ)}"), true, QStringLiteral("上旬")};
}

ReportComputed Difference(const char *field, const char *plus, const char *minus)
{
    ReportComputed c;
    c.field = QString::fromLatin1(field);
    c.plus = {QString::fromLatin1(plus)};
    c.minus = {QString::fromLatin1(minus)};
    return c;
}

ReportComputed Sum(const char *field, const char *a, const char *b)
{
    ReportComputed c;
    c.field = QString::fromLatin1(field);
    c.plus = {QString::fromLatin1(a), QString::fromLatin1(b)};
    return c;
}

// Names only the ratio pair; plus and minus stay empty.
ReportComputed MarginRate(const char *field, const char *margin, const char *amount)
{
    ReportComputed c;
    c.field = QString::fromLatin1(field);
    c.ratioOf = QString::fromLatin1(margin);
    c.ratioOver = QString::fromLatin1(amount);
    return c;
}

// Leaves source.sql as it is. With sums JE and SE, inner becomes "sum(M.JE) JE,sum(M.SE) SE" and
// outer "sum(X.JE),sum(X.SE)"; a document with lines of 100 and 50 gives one X row of 150, which
// the outer sum adds to its group.
void SetFileSummaryForms(ReportSource &source, const QString &kind, const QString &partnerTable, const QString &partnerJoin,
                         const QStringList &sums)
{
    QStringList inner, outer;
    for (const QString &c : sums) {
        inner << QStringLiteral("sum(M.%1) %1").arg(c);
        outer << QStringLiteral("sum(X.%1)").arg(c);
    }
    // %3 is an index hint, empty except in fileDeviceSql. The partner table is joined at this
    // level so that {WHERE} can name it.
    const QString lines = QStringLiteral("%1 from %2_ZB Z%3,%2_MX M%4,BM_SP S where Z.ID=M.ID%5 and M.SPBM=S.BM and Z.SH='T'{WHERE}");
    const QString select = QStringLiteral("select {GROUP},") + outer.join(u',');
    // Each document's lines summed first, in the order of the document key, so that the grouping
    // sorts documents, not lines.
    auto byDocument = [&](const QString &lines) {
        // The partner is joined again outside the inner select because {GROUP} stands there. S and
        // M are out of reach at this level, so this shape suits groupings on the header or
        // partner.
        return select + QStringLiteral(" from %1_ZB Z%2{TABLES},(select Z.ID,").arg(kind, partnerTable) +
               lines.arg(inner.join(u','), kind, QString(), partnerTable, partnerJoin) +
               QStringLiteral(" group by Z.ID) X where Z.ID=X.ID%1{JOIN} group by {GROUPBY}").arg(partnerJoin);
    };
    // The join to BM_SP drops lines whose SPBM has no device row. fileKnownSql below keeps them,
    // so the two agree only when every line's device exists, and its {WHERE} must not name S.
    source.fileSql = byDocument(lines);
    // Without the device's row looked up at each of millions of lines.
    source.fileKnownSql =
        byDocument(QStringLiteral("%1 from %2_ZB Z%3,%2_MX M%4 where Z.ID=M.ID%5 and Z.SH='T'{WHERE}"));
    source.fileLines = kind + QStringLiteral("_MX");
    // Each device's lines summed first; the headers read whole in their stored order, since a long
    // range through the date index visits the lines all over the file.
    source.fileHeader = kind + QStringLiteral("_ZB");
    // S is joined outside, which lets a grouping reach S.LB through {JOIN}; header columns are not
    // visible there.
    source.fileDeviceSql = select + QStringLiteral(" from BM_SP S{TABLES},(select M.SPBM,") +
                           lines.arg(inner.join(u','), kind, QStringLiteral(" not indexed"), partnerTable, partnerJoin) +
                           QStringLiteral(" group by M.SPBM) X where X.SPBM=S.BM{JOIN} group by {GROUPBY}");
}

} // namespace meddesk
