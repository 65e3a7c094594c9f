/*
 * Builds a report with one row per name and one figure column per code in BM_JSFS, amounts from
 * the XTD tables being taken off those from XSD. The definition carries both steps as hooks:
 * PrepareMethodColumns adds the columns, and FillReceiptsByMethod looks them up by name, so they
 * must be in the table before it runs. The link between the two is the column name, "J" followed
 * by the code.
 */
#include "reports/SalesReceiptReport.h"

#include "base/IniFile.h"
#include "base/ProgramFolder.h"
#include "reports/ReportColumns.h"
#include "reports/ReportQuery.h"
#include "services/Conditions.h"
#include "sql/Connection.h"

#include <QSqlQuery>

namespace meddesk {

namespace {

// Must match the field name PrepareMethodColumns gives its last column.
const QString kOtherColumn = QStringLiteral("QT");

} // namespace

void PrepareMethodColumns(Connection &db, ReportDefinition &def)
{
    // The order by BM sets the order of the columns. They are appended to `def`, so a definition
    // prepared twice would hold them twice.
    const RowSet methods =
        db.select(QStringLiteral("select BM,MC from BM_JSFS where LX<9 and QY_FLAG=? order by BM"), {QStringLiteral("T")});
    ReportComputed total;
    total.field = QStringLiteral("HJ");
    for (int r = 0; r < methods.rowCount(); ++r) {
        const QString code = methods.text(r, u"BM");
        if (!IsConditionColumn(QStringLiteral("J") + code))
            continue;   // a code that cannot name a column keeps to "其他"
        ReportColumn c = FigureColumn("", "", 12);
        c.field = QStringLiteral("J") + code;
        c.caption = methods.text(r, u"MC");
        def.columns << c;
        total.plus << c.field;
    }
    // Added whatever the select returned, and part of the total, so amounts without a column of
    // their own still count in HJ.
    ReportColumn other = FigureColumn("QT", "其他", 12);
    def.columns << other;
    total.plus << other.field;
    def.computed = {total};
}

void FillReceiptsByMethod(const ReportEnv &env, const ReportRequest &request, ResultTable &table)
{
    static const char *const kNames[] = {"Z.JBRMC", "Z.ZDR", "Z.SHR", "Z.BMMC"};
    // The same order as the groupings in SalesReceiptReports; the bound keeps an index such as 7
    // at the last name.
    const QString name = QString::fromLatin1(kNames[qBound(0, request.grouping, 3)]);
    const SqlCondition where = ReportWhere(*FindReport(u"TFormXS109"), env, request);
    Connection &db = *env.db;
    RowSet &rows = table.rows();
    for (const char *kind : {"XSD", "XTD"}) {
        const bool refund = kind[1] == 'T';
        // The three-argument arg replaces its markers in one pass, so a percent sign inside the
        // condition is left alone.
        QSqlQuery &q = db.query(QStringLiteral("select %1,J.BM,sum(J.JSJE) from %2_ZB Z,%2_JS J where Z.ID=J.ID and Z.SH='T'%3 "
                                               "group by %1,J.BM")
                                    .arg(name, QString::fromLatin1(kind),
                                         where.isEmpty() ? QString() : QStringLiteral(" and ") + where.text),
                                where.params);
        while (q.next()) {
            // Names that differ only in outer blanks are separate groups in the SQL but share a
            // row here, where add sums them.
            const int row = table.findOrAppend({q.value(0).toString().trimmed()});
            int column = rows.indexOf(QStringLiteral("J") + q.value(1).toString().trimmed());
            if (column < 0)
                column = rows.indexOf(kOtherColumn);
            const Decimal amount = Decimal::fromVariant(q.value(2));
            // 100 from XSD and 30 from XTD leave 70 in the cell.
            table.add(row, column, refund ? -amount : amount);
        }
        q.finish();
    }
}

QList<ReportDefinition> SalesReceiptReports()
{
    ReportDefinition d;
    d.frame.formName = QStringLiteral("TFormXS109");
    d.frame.caption = QStringLiteral("销售收款明细表");
    d.frame.menuItem = QStringLiteral("XS_SK_MXB");
    d.frame.gridPrintLabel = QStringLiteral("开单日期:");
    d.columns << TextColumn("MC", "名称", 10, 10) << FigureColumn("HJ", "合计", 12);
    d.keyColumns = {QStringLiteral("MC")};
    d.groupings = {Grouping("按经办人汇总", "Z.JBRMC", "J.BM"), Grouping("按制单人汇总", "Z.ZDR", "J.BM"),
                   Grouping("按审核人汇总", "Z.SHR", "J.BM"), Grouping("按部门汇总", "Z.BMMC", "J.BM")};
    d.groupingButtons = {QStringLiteral("RB1"), QStringLiteral("RB2"), QStringLiteral("RB3"), QStringLiteral("RB4")};
    d.groupingCaptions = {QStringLiteral("经办人"), QStringLiteral("制单人"), QStringLiteral("审核人"), QStringLiteral("部门")};
    d.defaultGrouping = 1;
    // [XS109] SumType: opened by handler when it was chosen at the last closing (and at first).
    d.openingGrouping = [](int byMaker) { return DefaultIni().readBool(QStringLiteral("XS109"), QStringLiteral("SumType"), true) ? 0 : byMaker; };
    // Only grouping 0 is told apart: closing with 1, 2 or 3 stores false, and the next opening
    // then takes the value passed as byMaker.
    d.closingGrouping = [](int grouping) { DefaultIni().writeBool(QStringLiteral("XS109"), QStringLiteral("SumType"), grouping == 0); };
    d.dateMode = ReportDateMode::FullDay;
    d.totals.labelColumn = d.totals.fallbackColumn = QStringLiteral("MC");
    d.totals.label = QStringLiteral("合  计");
    d.prepare = PrepareMethodColumns;
    d.runHook = FillReceiptsByMethod;
    d.resultOrder = QStringLiteral("HJ");
    d.printVariables.clear();
    return {d};
}

} // namespace meddesk
