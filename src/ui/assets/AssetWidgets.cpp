/*
 * Shared pieces of the fixed-asset windows: the year, month and filter boxes, grid columns, row
 * filtering, printing and error text. A window builds the boxes with AddAssetPeriodBoxes, takes
 * the period from them through takePeriod, and narrows its grid through applyFilter. Filtering
 * leaves the row set itself untouched, so code that reads shown rows has to translate their
 * numbers first.
 */
#include "ui/assets/AssetWidgets.h"

#include "assets/Depreciation.h"
#include "assets/FixedAssets.h"
#include "base/DateText.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/PrintTable.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "services/ServiceError.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"

#include <QBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace meddesk {

GridColumn AssetColumn(const char *field, const QString &caption, int width, bool readOnly)
{
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = caption;
    c.width = width;
    c.readOnly = readOnly;
    return c;
}

// Returns an empty string after telling the user which box is blank and moving the focus there;
// callers treat empty as "stop".
QString AssetPeriodBoxes::period() const
{
    if (year->text().trimmed().isEmpty()) {
        ShowMessageBox(QStringLiteral("请输入年度！"));
        year->setFocus();
        return {};
    }
    // The text is tested because a spin box still reports a number from value() after its text has
    // been erased.
    if (month->text().trimmed().isEmpty()) {
        ShowMessageBox(QStringLiteral("请输入月份！"));
        month->setFocus();
        return {};
    }
    return DepreciationPeriod(year->text().trimmed().toInt(), month->value());
}

// The stored period changes only when the boxes give a valid one, so a failed attempt keeps the
// previous period.
bool AssetPeriodList::takePeriod()
{
    const QString p = boxes.period();
    if (p.isEmpty())
        return false;
    period = p;
    return true;
}

void AssetPeriodList::applyFilter()
{
    FilterAssetRows(model, {QStringLiteral("FaCode"), QStringLiteral("FaName")}, boxes.filter->text());
}

AssetPeriodBoxes AddAssetPeriodBoxes(QWidget *owner, QBoxLayout *row)
{
    // The login's working date sets the starting year and month; today's date stands in when it is
    // not valid.
    const QDate working = CurrentLogin().WorkingDate.isValid() ? CurrentLogin().WorkingDate : QDate::currentDate();
    AssetPeriodBoxes b;
    b.year = new QLineEdit(QString::number(working.year()), owner);
    b.year->setObjectName(QStringLiteral("Edit_Year"));
    b.year->setValidator(new QIntValidator(1900, 9999, b.year));
    b.year->setMaximumWidth(60);
    b.month = new QSpinBox(owner);
    b.month->setObjectName(QStringLiteral("Edit_Month"));
    b.month->setRange(1, 12);
    b.month->setValue(working.month());
    row->addWidget(new QLabel(QStringLiteral("年度："), owner));
    row->addWidget(b.year);
    row->addWidget(new QLabel(QStringLiteral("月份："), owner));
    row->addWidget(b.month);
    row->addSpacing(16);
    row->addWidget(new QLabel(QStringLiteral("过滤(F1)："), owner));
    b.filter = new QLineEdit(owner);
    b.filter->setObjectName(QStringLiteral("Edit_Filter"));
    row->addWidget(b.filter, 1);
    return b;
}

// The table must exist in the built-in catalogue, since the lookup result is dereferenced at once.
QList<GridColumn> AssetTableColumns(const QString &table)
{
    QList<GridColumn> columns;
    for (const ColumnDef &c : Catalogue::builtIn().table(table)->columns) {
        GridColumn g;
        g.field = c.name;
        g.caption = c.caption;
        g.width = c.fieldType() == FieldType::Number ? 80 : 100;
        g.readOnly = true;
        if (c.fieldType() == FieldType::Number)
            g.decimals = 2;
        columns << g;
    }
    return columns;
}

// The two known error types are tried first because they carry their own message text; other
// exceptions fall back to what(), read as UTF-8.
QString AssetErrorText(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const DbError *>(&e))
        return db->message();
    if (const auto *se = dynamic_cast<const ServiceError *>(&e))
        return se->message();
    return QString::fromUtf8(e.what());
}

// Expects four year digits followed by the month. "202403" gives 2024年3月 and then the text of
// what, as toInt drops the leading zero.
QString AssetPeriodTitle(const QString &period, const QString &what)
{
    return period.left(4) + QStringLiteral("年") + QString::number(period.mid(4).toInt()) + QStringLiteral("月") + what;
}

void FilterAssetRows(GridModel *model, const QStringList &columns, const QString &text)
{
    // No value means no filter at all, whereas an empty list means that nothing matched and hides
    // every row. The search covers the full row set, so shortening the text brings rows back.
    model->setRowFilter(text.isEmpty() ? std::optional<QList<int>>()
                                       : std::optional<QList<int>>(RowsContaining(model->rowSet(), columns, text)));
}

void PrintAssetGrid(QWidget *owner, DataGrid *grid, const QString &title)
{
    const QDate working = CurrentLogin().WorkingDate.isValid() ? CurrentLogin().WorkingDate : QDate::currentDate();
    PrintTableSpec table;
    table.title = title;
    table.pageFooter = QStringLiteral("制表日期：") + DateText(working);
    PrintTable(owner, table, *grid);
}

QStringList ShownAssetCodes(const GridModel *model, const QString &column)
{
    QStringList codes;
    // Walks the shown rows in their order; sourceRow turns each position into the row's index in
    // the unfiltered set.
    for (int r = 0; r < model->rowCount(); ++r)
        codes << model->rowSet().text(model->sourceRow(r), column);
    return codes;
}

} // namespace meddesk
