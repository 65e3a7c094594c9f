/*
 * Edits a working copy of a grid's column settings: the constructor fills the rows from the stored
 * layout or, without one, from the live grid. Saving writes the rows and the frozen count to the
 * database and leaves the live grid alone. The live grid changes when the dialog closes, since
 * done() runs closeQuery(), which may refuse, and then formClose(). Both read the rows through
 * currentRows(), and XH in a row is the index of the grid column it belongs to.
 */
#include "ui/kit/SetDisplayStyleForm.h"

#include "base/Messages.h"
#include "services/GridLayout.h"
#include "sql/Connection.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {

const QString kCaptionColon = QStringLiteral("提示：");
const QString kSetupRight = QStringLiteral("SetupBL");

// The values index both the columns given to setColumns() and the fields of the RowSet, so all
// three lists must keep the same order.
enum RowColumn { ColXH, ColOld, ColNew, ColWidth, ColShow };

} // namespace

TFormSetDisplayStyle *TFormSetDisplayStyle::CreateForGrid(DataGrid *grid, const QString &gridKey,
                                                          const QString &extraProtectedColumns, QWidget *owner)
{
    return new TFormSetDisplayStyle(grid, gridKey, extraProtectedColumns, CurrentGridContext(),
                                    owner ? owner : QApplication::activeWindow());
}

TFormSetDisplayStyle::TFormSetDisplayStyle(DataGrid *grid, const QString &gridKey, const QString &extraProtectedColumns,
                                           const GridContext &context, QWidget *owner)
    : QDialog(owner), m_grid(grid), m_key(gridKey), m_extraProtected(extraProtectedColumns), m_context(context)
{
    setObjectName(QStringLiteral("FormSetDisplayStyle"));
    setWindowTitle(QStringLiteral("表栏设置"));
    setModal(true);

    auto *tools = new QHBoxLayout;
    const auto tool = [&](const char *name, const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        tools->addWidget(b);
        return b;
    };
    m_save = tool("tbSave", QStringLiteral("保存[&S]"));
    m_delete = tool("tbDelete", QStringLiteral("清空[&D]"));
    m_exit = tool("tbExit", QStringLiteral("退出[&E]"));
    tools->addStretch();

    m_model = new GridModel(this);
    m_model->setObjectName(QStringLiteral("SQL_TB_GS"));
    const auto column = [](const char *field, const QString &caption, int width) {
        GridColumn c;
        c.field = QLatin1String(field);
        c.caption = caption;
        c.width = width;
        return c;
    };
    GridColumn xh = column("XH", QStringLiteral("序号"), 40);
    xh.readOnly = true;
    GridColumn old = column("DisplayName_Old", QStringLiteral("栏名|默认"), 120);
    old.readOnly = true;
    GridColumn custom = column("DisplayName_New", QStringLiteral("栏名|自定义"), 120);
    custom.titleColor = Qt::blue;
    GridColumn width = column("DisplayWidth", QStringLiteral("栏宽"), 50);
    width.titleColor = Qt::blue;
    GridColumn show = column("AllowDisplay", QStringLiteral("显示"), 40);
    show.checkBox = true;
    show.titleColor = Qt::blue;
    m_model->setColumns({xh, old, custom, width, show});

    // The user's rows of the grid key; the first opening seeds one per column.
    RowSet rows({{QStringLiteral("XH"), FieldType::Integer},
                 {QStringLiteral("DisplayName_Old"), FieldType::Text},
                 {QStringLiteral("DisplayName_New"), FieldType::Text},
                 {QStringLiteral("DisplayWidth"), FieldType::Integer},
                 {QStringLiteral("AllowDisplay"), FieldType::Text}});
    const QList<GridLayoutRow> stored =
        m_context.db ? LoadGridLayout(*m_context.db, m_context.userCode, m_key) : QList<GridLayoutRow>();
    for (const GridLayoutRow &r : stored)
        rows.appendRow({r.xh, r.displayNameOld, r.displayNameNew, r.displayWidth,
                        r.allowDisplay ? QStringLiteral("T") : QStringLiteral("F")});
    GridModel *target = m_grid->gridModel();
    int next = 0;
    for (int c = 0; c < target->columnCount(); ++c) {
        const GridColumn &col = target->column(c);
        // Columns tagged 1 get no row, so row and column numbers can differ: with column 1 of four
        // tagged, the seeded XH values are 0, 2 and 3.
        if (col.tag == 1)
            continue;
        // A Qt view reports width 0 for a hidden column, so its width comes from the column
        // definition instead.
        const int width = m_grid->isColumnHidden(c) ? col.width : m_grid->columnWidth(c);
        if (stored.isEmpty()) {
            rows.appendRow({c, col.caption, QString(), width, col.visible ? QStringLiteral("T") : QStringLiteral("F")});
        } else if (next < rows.rowCount()) {
            // The grid's current widths go into the rows in order.
            rows.setValue(next++, ColWidth, width);
        }
    }
    m_model->setRowSet(std::move(rows));
    m_model->setInsertAllowed(false);
    // While costs are hidden, the tick of a cost column cannot be changed. The row is matched to
    // its grid column through XH, not through its position.
    m_model->setEditFilter([this](int row, int column, const QVariant &) {
        if (column != ColShow || !m_context.costHidden())
            return true;
        return !isProtected(static_cast<int>(m_model->value(row, ColXH).toLongLong()));
    });

    m_rowsGrid = new DataGrid(this);
    m_rowsGrid->setObjectName(QStringLiteral("DBGridEh1"));
    m_rowsGrid->setGridModel(m_model);

    auto *frozenRow = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("锁定栏数："), this);
    m_frozenEdit = new QLineEdit(this);
    m_frozenEdit->setObjectName(QStringLiteral("DBEdit1"));
    // The box can still be emptied; toInt() then reads it as 0, which means no frozen columns.
    m_frozenEdit->setValidator(new QIntValidator(0, 999, m_frozenEdit));
    const std::optional<int> ls = m_context.db ? LoadFrozenColumns(*m_context.db, m_context.userCode, m_key) : std::nullopt;
    m_frozenEdit->setText(QString::number(ls ? *ls : m_grid->frozenColumns()));
    label->setBuddy(m_frozenEdit);
    frozenRow->addWidget(label);
    frozenRow->addWidget(m_frozenEdit);
    frozenRow->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(m_rowsGrid);
    layout->addLayout(frozenRow);
    resize(460, 420);

    connect(m_save, &QToolButton::clicked, this, &TFormSetDisplayStyle::tbSaveClick);
    connect(m_delete, &QToolButton::clicked, this, &TFormSetDisplayStyle::tbDeleteClick);
    connect(m_exit, &QToolButton::clicked, this, &QDialog::reject);
}

// A stored XH may point past the end of a grid that now has fewer columns; such a row belongs to
// no column and counts as unprotected.
bool TFormSetDisplayStyle::isProtected(int gridColumn) const
{
    GridModel *target = m_grid->gridModel();
    if (gridColumn < 0 || gridColumn >= target->columnCount())
        return false;
    return IsCostColumn(target->column(gridColumn).field, m_extraProtected);
}

// Only a granted right is remembered. After a refusal the next click asks again, and a grant here
// also spares formClose() its own check.
bool TFormSetDisplayStyle::passRightCheck()
{
    if (m_rightPassed)
        return true;
    if (m_context.denied(this, kSetupRight))
        return false;
    m_rightPassed = true;
    return true;
}

QList<GridLayoutRow> TFormSetDisplayStyle::currentRows() const
{
    QList<GridLayoutRow> rows;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        GridLayoutRow row;
        row.xh = static_cast<int>(m_model->value(r, ColXH).toLongLong());
        row.displayNameOld = m_model->value(r, ColOld).toString();
        row.displayNameNew = m_model->value(r, ColNew).toString();
        row.displayWidth = static_cast<int>(m_model->value(r, ColWidth).toLongLong());
        row.allowDisplay = m_model->value(r, ColShow).toString() == u"T";
        rows.append(row);
    }
    return rows;
}

void TFormSetDisplayStyle::tbSaveClick()
{
    if (!passRightCheck())
        return;
    if (!m_context.db)
        return;
    try {
        // The pending marks are cleared only after the save has returned; a DbError skips that
        // step, and the rows remain pending.
        SaveGridLayout(*m_context.db, m_context.userCode, m_key, currentRows(), m_frozenEdit->text().toInt());
        m_model->clearPending();
        showInformation(QStringLiteral("保存成功！"), kCaptionColon);
    } catch (const DbError &e) {
        showMessage(MessageKind::Warning, QStringLiteral("保存失败！原因：") + e.message(), kCaptionColon);
    }
}

void TFormSetDisplayStyle::tbDeleteClick()
{
    if (!passRightCheck())
        return;
    // Pending until saved; the next opening seeds the rows again.
    if (m_model->rowCount() > 0)
        m_model->removeRows(0, m_model->rowCount());
}

// Takes over the custom captions and checks the frozen count against the ticked rows. At least one
// shown column must stay unfrozen: with 3 ticked, 2 frozen passes, while 3 is refused with a
// message asking for 4. When the rows have been cleared there is nothing to count, so any frozen
// count is taken.
bool TFormSetDisplayStyle::closeQuery()
{
    const QList<GridLayoutRow> rows = currentRows();
    GridModel *target = m_grid->gridModel();
    int shown = 0;
    for (const GridLayoutRow &r : rows) {
        if (!r.displayNameNew.isEmpty() && r.xh >= 0 && r.xh < target->columnCount())
            target->updateColumn(r.xh, [&](GridColumn &g) { g.caption = r.displayNameNew; });
        if (r.allowDisplay)
            ++shown;
    }
    const int ls = m_frozenEdit->text().toInt();
    if (ls < shown || rows.isEmpty()) {
        m_grid->setFrozenColumns(ls);
        return true;
    }
    showMessage(MessageKind::Warning, QStringLiteral("显示列不能少于%1！").arg(ls + 1), kCaptionColon);
    return false;
}

// Writes widths and visibility to the live grid. Without the right SetupBL it leaves them as they
// were, and after a clear the loop has no rows, so the columns stay unchanged too.
void TFormSetDisplayStyle::formClose()
{
    if (!m_rightPassed && m_context.denied(nullptr, kSetupRight))
        return;
    GridModel *target = m_grid->gridModel();
    const bool hideCost = m_context.costHidden();
    for (const GridLayoutRow &r : currentRows()) {
        if (r.xh < 0 || r.xh >= target->columnCount())
            continue;
        // The edit filter only stops new ticks; this test also covers a T that came from the
        // stored layout.
        const bool visible = r.allowDisplay && !(hideCost && isProtected(r.xh));
        target->updateColumn(r.xh, [&](GridColumn &g) {
            // A width of 0 or less, such as an emptied cell gives, keeps the column's present
            // width.
            if (r.displayWidth > 0)
                g.width = r.displayWidth;
            g.visible = visible;
        });
    }
    m_grid->syncColumns();
}

// QDialog sends accept, reject and the window's close button through here, so the exit button
// applies the settings too. Returning without the base call keeps the dialog open, which is how a
// refusal by closeQuery() works.
void TFormSetDisplayStyle::done(int result)
{
    if (!closeQuery())
        return;
    formClose();
    QDialog::done(result);
}

} // namespace meddesk
