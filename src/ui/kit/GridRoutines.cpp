/*
 * Sets up grids and their models for the forms: decimals, layouts, read-only flags, visibility,
 * sorting, paging, footers and added fields. The one piece of shared state is a GridContext, which
 * SetGridContext replaces and the overloads without a context or cost argument read at call time.
 * The column routines return quietly without a model, then loop over its columns and change them
 * through updateColumn. ApplyGridLayout assigns the visibility of every column, so a visibility
 * routine run after it has the last word.
 */
#include "ui/kit/GridRoutines.h"

#include "services/GridLayout.h"
#include "sql/Connection.h"
#include "ui/kit/SetDisplayStyleForm.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

namespace meddesk {

namespace {

// The static is built on the first call. Until SetGridContext runs it holds a null db and empty
// callbacks, which costHidden() and denied() answer with true.
GridContext &gridContextStorage()
{
    static GridContext context;
    return context;
}

} // namespace

void SetGridContext(GridContext context)
{
    gridContextStorage() = std::move(context);
}

const GridContext &CurrentGridContext()
{
    return gridContextStorage();
}

void ApplyGridLayout(DataGrid *grid, const QString &gridKey, const QString &extraCostColumns)
{
    ApplyGridLayout(grid, CurrentGridContext(), gridKey, extraCostColumns);
}

// Works in three steps: load the formats and the user's rows, describe the present columns as a
// design list, then copy back what ResolveGridLayout decides. Without a connection it goes on with
// default formats and no stored rows, and the cost flag is still passed on.
void ApplyGridLayout(DataGrid *grid, const GridContext &context, const QString &gridKey, const QString &extraCostColumns)
{
    GridModel *model = grid ? grid->gridModel() : nullptr;
    if (!model)
        return;
    DecimalFormats formats;
    std::optional<int> frozen;
    QList<GridLayoutRow> rows;
    if (context.db) {
        formats = DecimalFormats::load(*context.db);
        if (!gridKey.isEmpty()) {
            frozen = LoadFrozenColumns(*context.db, context.userCode, gridKey);
            rows = LoadGridLayout(*context.db, context.userCode, gridKey);
        }
    }
    QList<GridColumnDesign> design;
    // The design is appended in model column order because the loop below pairs
    // resolved.columns[c] with column c; skipping a column here would shift every later outcome.
    for (int c = 0; c < model->columnCount(); ++c) {
        const GridColumn &col = model->column(c);
        design.append({col.field, model->kindOf(c), !model->isStored(c), col.caption, col.width, col.visible});
    }
    const ResolvedGridLayout resolved =
        ResolveGridLayout(design, formats, !gridKey.isEmpty(), rows, frozen, context.costHidden(), extraCostColumns);

    // One batch: the grid repaints once.
    grid->setUpdatesEnabled(false);
    const bool client = model->isClientDataSet();
    for (int c = 0; c < model->columnCount(); ++c) {
        const GridColumnOutcome &o = resolved.columns[c];
        model->updateColumn(c, [&](GridColumn &g) {
            // Empty or unset outcomes leave the column's present value alone; only visibility is
            // assigned unconditionally.
            if (!o.displayFormat.isEmpty())
                g.displayFormat = o.displayFormat;
            if (o.decimals) {
                g.decimals = o.decimals;
                // storeDecimals is written only when the model is not a client data set; otherwise
                // just the display side changes.
                if (!client)
                    g.storeDecimals = o.decimals;
            }
            if (o.rightAlignTitle)
                g.rightAlignTitle = true;
            if (o.caption)
                g.caption = *o.caption;
            // A resolved width of 0 or less is ignored and the old width stays. A positive one,
            // say 120, also sets widthFixed.
            if (o.width && *o.width > 0) {
                g.width = *o.width;
                g.widthFixed = true;
            }
            g.visible = o.visible;
        });
    }
    if (resolved.frozenColumns)
        grid->setFrozenColumns(*resolved.frozenColumns);
    grid->syncColumns();
    grid->setUpdatesEnabled(true);
}

void ApplyDecimalFormats(GridModel *model)
{
    const GridContext &context = CurrentGridContext();
    ApplyDecimalFormats(model, context.db ? DecimalFormats::load(*context.db) : DecimalFormats());
}

// Gives the display format, shown decimals and stored decimals the same number of places, so a
// field with 2 display decimals gets 2 in both counts. Unlike ApplyGridLayout it sets
// storeDecimals without asking isClientDataSet().
void ApplyDecimalFormats(GridModel *model, const DecimalFormats &formats)
{
    if (!model)
        return;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->kindOf(c) != ColumnKind::Decimal)
            continue;
        const int places = formats.displayDecimals(model->column(c).field);
        model->updateColumn(c, [&](GridColumn &g) {
            g.displayFormat = DecimalFormats::formatFor(places);
            g.decimals = places;
            g.storeDecimals = places;
        });
    }
}

void ShowColumnSettings(DataGrid *grid, const QString &gridKey, const QString &extraProtectedColumns)
{
    if (!grid || !grid->gridModel())
        return;
    std::unique_ptr<TFormSetDisplayStyle> form(TFormSetDisplayStyle::CreateForGrid(grid, gridKey, extraProtectedColumns));
    form->exec();
}

void SortGridByTitle(DataGrid *grid, int column)
{
    GridModel *model = grid ? grid->gridModel() : nullptr;
    if (!model || model->rowSet().columnCount() == 0 || !model->isStored(column))
        return;
    // The flag doubles as sortBy's descending argument. A first click on column 3 finds no
    // ascending marker there and sorts ascending, the second finds it and sorts descending, and
    // the third returns to ascending.
    const bool ascendingShown = grid->sortMarkerColumn() == column && grid->sortMarkerOrder() == Qt::AscendingOrder;
    model->sortBy(column, ascendingShown);
    grid->setSortMarker(column, ascendingShown ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void OpenFetchedList(GridModel *model, Connection &db, const QString &table, const QString &columnList,
                     const SqlCondition &condition, const QString &keyColumn, int chunk)
{
    if (!model)
        return;
    const int total = CountListRows(db, table, condition);
    // The texts and the condition are captured by value because the fetcher runs after this call
    // has returned. db is captured by reference, so the connection must stay alive as long as the
    // model can still fetch.
    model->setFetcher(
        [&db, table, columnList, condition, keyColumn](int offset, int limit, const QString &orderField, bool descending) {
            return FetchListRows(db, table, columnList, condition, orderField, descending, keyColumn, offset, limit);
        },
        total, chunk);
}

QStringList FieldList(const QString &commaText)
{
    QStringList out;
    // SkipEmptyParts drops the gap in "SPBM,,SL", and the trimmed test drops one made of spaces,
    // so "SPBM, ,SL" gives SPBM and SL. Order, case and duplicates are kept.
    for (const QString &part : commaText.split(u',', Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    return out;
}

namespace {

bool listed(const QStringList &fields, const QString &field)
{
    return !field.isEmpty() && fields.contains(field, Qt::CaseInsensitive);
}

} // namespace

void SetColumnsReadOnly(DataGrid *grid, const QString &fields, bool readOnly, const QColor &titleColor)
{
    GridModel *model = grid ? grid->gridModel() : nullptr;
    if (!model)
        return;
    const QStringList list = FieldList(fields);
    for (int c = 0; c < model->columnCount(); ++c) {
        if (!listed(list, model->column(c).field))
            continue;
        model->updateColumn(c, [&](GridColumn &g) {
            g.readOnly = readOnly;
            g.titleColor = titleColor;
            // The button flags are switched on whichever way readOnly goes and are not cleared
            // again here.
            if (g.field.compare(u"CKBM", Qt::CaseInsensitive) == 0) {
                g.editButton = true;
                g.editButtonAlways = true;
            }
        });
    }
}

void SetBlueColumnsReadOnly(DataGrid *grid, bool readOnly)
{
    GridModel *model = grid ? grid->gridModel() : nullptr;
    if (!model)
        return;
    // The title colour serves as the marker: columns that SetColumnsReadOnly coloured with
    // Qt::blue are found here, another shade of blue is not.
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->column(c).titleColor == QColor(Qt::blue))
            model->updateColumn(c, [readOnly](GridColumn &g) { g.readOnly = readOnly; });
}

void ShowWarehouseColumns(DataGrid *grid, bool visible)
{
    GridModel *model = grid ? grid->gridModel() : nullptr;
    if (!model)
        return;
    const QStringList list{QStringLiteral("CKBM"), QStringLiteral("CKMC")};
    for (int c = 0; c < model->columnCount(); ++c)
        if (listed(list, model->column(c).field))
            model->updateColumn(c, [visible](GridColumn &g) { g.visible = visible; });
}

void ShowPriceFields(GridModel *model, const QString &allowed, bool hideCost)
{
    if (!model)
        return;
    static const QStringList prices{QStringLiteral("PFJ"), QStringLiteral("LSJ"), QStringLiteral("P1"), QStringLiteral("P2"),
                                    QStringLiteral("P3"),  QStringLiteral("P4"),  QStringLiteral("P5"), QStringLiteral("JJ")};
    const QStringList allowedList = FieldList(allowed);
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString field = model->column(c).field;
        if (!listed(prices, field))
            continue;
        // JJ follows hideCost alone: naming it in the allowed list does not show it, and a false
        // hideCost does not bring back a column hidden earlier.
        if (field.compare(u"JJ", Qt::CaseInsensitive) == 0) {
            if (hideCost)
                model->updateColumn(c, [](GridColumn &g) { g.visible = false; });
            continue;
        }
        if (allowedList.isEmpty())
            continue;
        // With "LSJ,P1" allowed, LSJ and P1 are shown while PFJ and P2 to P5 are hidden.
        const bool show = listed(allowedList, field);
        model->updateColumn(c, [show](GridColumn &g) { g.visible = show; });
    }
}

void ShowPriceColumns(DataGrid *grid, const QString &allowed, bool hideCost)
{
    if (grid)
        ShowPriceFields(grid->gridModel(), allowed, hideCost);
}

void ShowPriceColumns(DataGrid *grid, const QString &allowed)
{
    // costHidden() is true while no hideCost callback is installed, so JJ is hidden until a
    // context arrives.
    ShowPriceColumns(grid, allowed, CurrentGridContext().costHidden());
}

void ShowPriceFields(GridModel *model, const QString &allowed)
{
    ShowPriceFields(model, allowed, CurrentGridContext().costHidden());
}

void EnableEditControls(QWidget *form, bool enabled, int threshold)
{
    if (!form)
        return;
    // The search also descends into nested panels. A widget without a Tag property reads as 0, so
    // it is skipped from threshold 1 upwards but included at 0.
    for (QWidget *w : form->findChildren<QWidget *>()) {
        if (w->property("Tag").toInt() < threshold)
            continue;
        // QAbstractSpinBox covers the date and time editors, which derive from it. Other controls,
        // such as check boxes, keep their state even with a high Tag.
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QTextEdit *>(w)
            || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QPushButton *>(w) || qobject_cast<QAbstractSpinBox *>(w))
            w->setEnabled(enabled);
    }
}

void SetGridFooter(DataGrid *grid, const QString &labelField, const QString &sumFields)
{
    GridModel *model = grid ? grid->gridModel() : nullptr;
    if (!model)
        return;
    const QStringList sums = FieldList(sumFields);
    const QString label = QStringLiteral("合计(记录:%1)").arg(model->rowCount());
    for (int c = 0; c < model->columnCount(); ++c) {
        // Each column gets a fresh cell, so a footer from an earlier call is cleared where nothing
        // applies now. The label is tested first and wins if its field is also in sumFields; a
        // listed column that is not decimal gets no sum.
        GridFooterCell cell;
        const QString field = model->column(c).field;
        if (!labelField.isEmpty() && field.compare(labelField, Qt::CaseInsensitive) == 0)
            cell = {GridFooterCell::Text, label};
        else if (model->kindOf(c) == ColumnKind::Decimal && listed(sums, field))
            cell = {GridFooterCell::Sum, {}};
        model->updateColumn(c, [&](GridColumn &g) { g.footer = cell; });
    }
    grid->footer()->setFont(QFont(QStringLiteral("宋体"), 9));
    grid->setFooterVisible(true);
}

int AddDataField(GridModel *model, const QString &fieldName, const QString &label, bool visible, int displayWidth,
                 int size, int kind)
{
    if (!model)
        return -1;
    GridColumn column;
    column.field = fieldName;
    column.caption = label.isEmpty() ? fieldName : label;
    column.visible = visible;
    FieldType type = FieldType::Text;
    switch (kind) {
    case 1:
        column.kind = ColumnKind::Text;
        break;
    case 3:
        type = FieldType::Integer;
        column.kind = ColumnKind::Integer;
        break;
    case 8:
        type = FieldType::Number;
        column.kind = ColumnKind::Decimal;
        column.storeDecimals = 4;
        break;
    case 9:
        type = FieldType::DateTime;
        column.kind = ColumnKind::Date;
        break;
    case 11:
        type = FieldType::DateTime;
        column.kind = ColumnKind::DateTime;
        // The width passed in is replaced by 10 characters, the length of YYYY-MM-DD.
        if (size == 10) {
            displayWidth = 10;
            column.displayFormat = QStringLiteral("YYYY-MM-DD");
        }
        break;
    default:
        return -1;
    }
    // With an average character 7 pixels wide, displayWidth 10 gives 10 * 7 + 8 = 78 pixels. At 0
    // or below the column keeps its default width.
    if (displayWidth > 0)
        column.width = QFontMetrics(QApplication::font()).averageCharWidth() * displayWidth + 8;
    return model->addColumn(column, type);
}

} // namespace meddesk
