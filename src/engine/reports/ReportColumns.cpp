#include "reports/ReportColumns.h"

namespace meddesk {

ReportColumn TextColumn(const char *field, const char *caption, int size, int width)
{
    ReportColumn c;
    c.field = QString::fromLatin1(field);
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

ReportGrouping Grouping(const char *item, const char *codeExpr, const char *nameExpr)
{
    return {QString::fromUtf8(item), QString::fromLatin1(codeExpr), QString::fromLatin1(nameExpr), false, {}};
}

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

ReportComputed MarginRate(const char *field, const char *margin, const char *amount)
{
    ReportComputed c;
    c.field = QString::fromLatin1(field);
    c.ratioOf = QString::fromLatin1(margin);
    c.ratioOver = QString::fromLatin1(amount);
    return c;
}

} // namespace meddesk
