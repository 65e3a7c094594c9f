/*
 * Gathers the row, key and save handling that list and line windows have in common. The row
 * helpers translate between the rows a grid shows and those of the row set beneath, and
 * NotifyGridRow follows direct writes to that row set so the views catch up. The rest wraps
 * lookups and saves in user messages and settles which keys a window or grid takes.
 */
#include "ui/kit/ListWindowRoutines.h"

#include "base/MessageRoutines.h"
#include "base/RowSet.h"
#include "master/CodeLookups.h"
#include "services/Codes.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/PickerOpeners.h"

#include <QAction>
#include <QKeyEvent>
#include <QTimer>
#include <QToolBar>

namespace meddesk {

void NotifyGridRow(GridModel *model, int row)
{
    // The row given is a grid row, while rowChanged is passed the source row, which differs once
    // the list is sorted or filtered.
    model->rowChanged(model->sourceRow(row));
}

void MoveGridRow(DataGrid *grid, int row)
{
    GridModel *model = grid->gridModel();
    if (model->rowCount() == 0)
        return;
    // With 5 rows, 9 becomes 4 and -1 becomes 0, so the navigator can step past either end without
    // a check of its own.
    row = qBound(0, row, model->rowCount() - 1);
    grid->setCurrentIndex(model->index(row, qMax(0, grid->currentIndex().column())));
}

// The steps keep a reference to the caller's pointer variable, not its value. That variable must
// outlive the bar; a local or a temporary would leave the reference dangling.
QToolBar *AddGridNavigator(QWidget *parent, DataGrid *const &grid, std::function<void()> insert,
                           std::function<void()> remove)
{
    auto *nav = new QToolBar(parent);
    nav->setObjectName(QStringLiteral("DBNavigator1"));
    struct Step {
        const char *name;
        const char *caption;
        std::function<void()> run;
    } steps[] = {
        {"nbFirst", "首条", [&grid] { MoveGridRow(grid, 0); }},
        {"nbPrior", "上一条", [&grid] { MoveGridRow(grid, grid->currentIndex().row() - 1); }},
        {"nbNext", "下一条", [&grid] { MoveGridRow(grid, grid->currentIndex().row() + 1); }},
        {"nbLast", "末条", [&grid] { MoveGridRow(grid, grid->gridModel()->rowCount() - 1); }},
        {"nbInsert", "增加", std::move(insert)},
        {"nbDelete", "删除", std::move(remove)},
    };
    for (const Step &s : steps) {
        if (!s.run)
            continue;
        QAction *a = nav->addAction(QString::fromUtf8(s.caption));
        a->setObjectName(QString::fromLatin1(s.name));
        QObject::connect(a, &QAction::triggered, parent, s.run);
    }
    return nav;
}

int AppendCodedRow(Connection &db, DataGrid *grid, const QString &firstCode, const QString &table)
{
    GridModel *model = grid->gridModel();
    // Posts an open edit first, so that a code just typed in the last row is the one read below.
    PostGridEdit(grid);
    const int last = model->rowCount() - 1;
    const QString lastCode = last >= 0 ? model->value(last, model->columnOf(QStringLiteral("BM"))).toString() : QString();
    const QString code = NextCode(db, lastCode, QStringLiteral("*"), firstCode, QString(), table);
    const int row = model->rowCount();
    if (!model->insertRows(row, 1))
        return -1;
    // The new row's place in the row set need not equal its grid row, so it is mapped before the
    // direct writes.
    const int src = model->sourceRow(row);
    model->rowSet().setValue(src, u"BM", code);
    model->rowSet().setValue(src, u"QY_FLAG", QStringLiteral("T"));
    // Needed because the two values above bypassed the model.
    NotifyGridRow(model, row);
    grid->setCurrentIndex(model->index(row, 0));
    return row;
}

bool FindRowDevice(Connection &db, const QString &text, bool fromPicker, RowSet &goods, int &chosen,
                   const GoodsTextMatch &match)
{
    // Typed text can match in several ways and goes through the lookup; a picker's code names one
    // device and is read directly, leaving the chosen index as the caller passed it.
    if (!fromPicker)
        return LookupGoodsByText(db, text, goods, chosen, match) == TextLookup::Found;
    goods = DeviceRow(db, text);
    if (goods.isEmpty()) {
        ShowMessageBox(QStringLiteral("无符合条件的器械！"), kPromptCaptionColon, mb::Warning);
        return false;
    }
    return true;
}

namespace {

// Keeps Insert and Ctrl+Delete from the watched widget in two stages. Accepting the
// ShortcutOverride stops a window shortcut on the same key from firing and makes Qt deliver an
// ordinary key press, which is then swallowed. Delete without Ctrl passes through.
class LineKeyEater : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Insert || (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier))) {
                event->accept();
                return event->type() == QEvent::KeyPress;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void SwallowLineInsertDelete(QWidget *grid)
{
    // The filter is a child of the grid and is freed with it.
    grid->installEventFilter(new LineKeyEater(grid));
}

void KeepGridCell(DataGrid *grid, int row, int column)
{
    // A zero timer runs after the events now in progress, so the closing editor's own move comes
    // first and this one wins. With the grid as context, the call is dropped if the grid is
    // destroyed before then.
    QTimer::singleShot(0, grid, [grid, row, column] {
        QAbstractItemModel *model = grid->model();
        // Checked when the timer fires, because the model may have changed or lost rows since the
        // call.
        if (!model || row < 0 || row >= model->rowCount() || column < 0 || column >= model->columnCount())
            return;
        grid->setCurrentIndex(model->index(row, column));
        grid->setFocus();
    });
}

bool RunSave(const std::function<void()> &save)
{
    // Only these two failures become a message; other exceptions pass through to the caller.
    try {
        save();
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("保存失败！"), e.message());
        return false;
    } catch (const ServiceError &e) {
        ShowErrorBox(QStringLiteral("保存失败！"), e.message());
        return false;
    }
    return true;
}

bool HandleWindowKeys(QWidget *window, QKeyEvent *event, QWidget *f1Target)
{
    // close() lets the window refuse in its close event; the key counts as taken either way.
    if (event->key() == Qt::Key_Escape) {
        window->close();
        return true;
    }
    if (f1Target && event->key() == Qt::Key_F1) {
        f1Target->setFocus();
        return true;
    }
    return EnterAsTab(window, event);
}

} // namespace meddesk
