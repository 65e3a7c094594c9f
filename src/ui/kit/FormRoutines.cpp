/*
 * Shared helpers for entry and list windows: lookups that turn typed text into one row, record
 * stepping, entry dialog parts, a read-only viewer mode, pending grid edits and combo filling. A
 * typed text goes through a finder, and a picker list opens only when two or more rows match; the
 * pick functions return true for a cancel, which the lookup functions turn into a TextLookup
 * value. Stepping works on a plain row cursor, and the view and entry dialog variants build on it.
 * Code that locks a grid or asks about pending changes first posts the open cell editor, because
 * typed text is not in the model until then.
 */
#include "ui/kit/FormRoutines.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "services/Defaults.h"
#include "services/ListRoutines.h"
#include "services/PriceLookups.h"
#include "sql/Connection.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/MdiChild.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/ShowListForm.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEventLoop>
#include <QDialog>
#include <QHBoxLayout>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace meddesk {

namespace {

// Width in pixels for a number of average characters in the application font, plus 8 pixels of
// room. With an average of 7 pixels, 15 characters give 7 * 15 + 8 = 113.
int charWidth(int chars)
{
    return QFontMetrics(QApplication::font()).averageCharWidth() * chars + 8;
}

// Every picker column is read-only, and its width is given in characters, not pixels.
GridColumn listColumn(const QString &field, const QString &caption, int chars, bool visible = true)
{
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.width = charWidth(chars);
    c.visible = visible;
    c.readOnly = true;
    return c;
}

// The price columns of the device rows: shown when allowed (with LSJ when anything is allowed),
// the cost column never.
QList<GridColumn> goodsListColumns(const RowSet &goods, const QString &allowedPrices)
{
    QList<GridColumn> columns{listColumn(QStringLiteral("BM"), QStringLiteral("器械编码"), 15),
                              listColumn(QStringLiteral("MC"), QStringLiteral("器械名称"), 35),
                              listColumn(QStringLiteral("XHGG"), QStringLiteral("型号规格"), 15),
                              listColumn(QStringLiteral("CLMC"), QStringLiteral("材料名称"), 15),
                              listColumn(QStringLiteral("SCCJ"), QStringLiteral("生产厂家"), 15),
                              listColumn(QStringLiteral("ZCZH"), QStringLiteral("注册证号"), 15),
                              listColumn(QStringLiteral("JLDW"), QStringLiteral("单位"), 4)};
    // Price columns start hidden and are added only when the rows carry the field, so a query
    // without a price level produces no empty column for it.
    QList<GridColumn> prices;
    for (const PriceLevel &level : PriceLevels(false))
        if (goods.hasColumn(level.column))
            prices << listColumn(level.column, level.name, 10, false);
    if (goods.hasColumn(u"JJ"))
        prices << listColumn(QStringLiteral("JJ"), QStringLiteral("进价"), 10, false);
    // With a blank allowedPrices this step is skipped and the price columns all stay hidden, LSJ
    // included.
    if (!allowedPrices.trimmed().isEmpty() && !prices.isEmpty()) {
        // ShowPriceFields works on a grid model, so a throwaway model with the price fields and no
        // rows carries the columns through it; the adjusted columns are then read back.
        GridModel shown;
        RowSet empty;
        for (const GridColumn &c : prices)
            empty.addColumn(c.field, FieldType::Number);
        shown.setRowSet(empty);
        shown.setColumns(prices);
        // LSJ is appended to the caller's list, so "A,B" is passed on as "A,B,LSJ".
        ShowPriceFields(&shown, allowedPrices + QStringLiteral(",LSJ"));
        prices = shown.columns();
    }
    return columns + prices;
}

QList<GridColumn> partnerListColumns()
{
    return {listColumn(QStringLiteral("BM"), QStringLiteral("编码"), 12),
            listColumn(QStringLiteral("MC"), QStringLiteral("名称"), 30),
            listColumn(QStringLiteral("DZ"), QStringLiteral("地址"), 30),
            listColumn(QStringLiteral("DH"), QStringLiteral("电话"), 20),
            listColumn(QStringLiteral("SJ"), QStringLiteral("手机"), 20)};
}

// Runs the caller-supplied picker when one is set, otherwise the standard list dialog. `row` goes
// in as the starting row and comes back as the row the list stood on; false means cancelled.
bool runList(const std::function<bool(const RowSet &, const QList<GridColumn> &, int &)> &list,
             const QString &objectName, const QString &caption, const RowSet &rows, const QList<GridColumn> &columns,
             int &row)
{
    const bool ok = list ? list(rows, columns, row) : ShowListDialog(objectName, caption, rows, columns, row);
    // Handles the events still queued after the list closes, such as repaints of the windows
    // behind it, before the caller goes on.
    QApplication::processEvents();
    return ok;
}

// A widget without the "Tag" property yields an invalid variant, which converts to 0, so untagged
// and tagged 0 are treated alike.
int tagOf(const QWidget *w)
{
    return w->property("Tag").toInt();
}

bool isDateBox(const QWidget *w)
{
    // QDateEdit and QTimeEdit derive from QDateTimeEdit, so this cast matches them too.
    return qobject_cast<const QDateTimeEdit *>(w) != nullptr;
}

// Tests the concrete classes instead of QAbstractButton, because check boxes are abstract buttons
// too and the locking code handles them differently.
bool isButton(const QWidget *w)
{
    return qobject_cast<const QPushButton *>(w) || qobject_cast<const QToolButton *>(w);
}

} // namespace

bool PickGoodsFromList(RowSet &goods, int &row, const QString &allowedPrices)
{
    if (goods.rowCount() < 2)
        return false;
    if (CurrentLogin().AllowBeep)
        QApplication::beep();
    // Works on a clamped copy: with 3 rows, 7 becomes 2 and -1 becomes 0. The caller's `row` is
    // written only after a choice, so a cancel leaves it unchanged.
    int at = qBound(0, row, goods.rowCount() - 1);
    if (!runList(Pickers().goodsList, QStringLiteral("FormShowSP"), QStringLiteral("<<器械资料>>选择"), goods,
                 goodsListColumns(goods, allowedPrices), at)) {
        // Emptying the rows means a caller that checks only for an empty set also sees the cancel.
        goods.clearRows();
        return true;
    }
    // A list accepted without a current row reports a negative index; the first row is taken then.
    row = at >= 0 ? at : 0;
    return false;
}

bool PickPartnerFromList(Connection &db, RowSet &partners, int &row)
{
    // A single match returns here as the finder delivered it; only a pick from several rows is
    // reloaded through PartnerRow.
    if (partners.rowCount() < 2)
        return false;
    int at = qBound(0, row, partners.rowCount() - 1);
    const bool ok = runList(Pickers().partnerList, QStringLiteral("FormShowWLDW"), QStringLiteral("<<往来单位>>选择"),
                            partners, partnerListColumns(), at);
    // The code has to be read before `partners` is replaced on the next line. This runs after a
    // cancel too, so only the return value tells a cancel from a choice.
    const QString code = partners.text(at >= 0 ? at : 0, u"BM");
    partners = PartnerRow(db, code);
    row = 0;
    return !ok;
}

TextLookup LookupGoodsByText(Connection &db, const QString &text, RowSet &goods, int &row, const GoodsTextMatch &match,
                             const QString &allowedPrices, const QString &noneText)
{
    // Both outputs are reset first, so results from an earlier lookup do not survive into this
    // one.
    goods = FindGoodsByText(db, text, match);
    row = 0;
    if (goods.isEmpty()) {
        ShowMessageBox(noneText, kPromptCaptionColon, mb::Warning);
        return TextLookup::NotFound;
    }
    return PickGoodsFromList(goods, row, allowedPrices) ? TextLookup::Cancelled : TextLookup::Found;
}

TextLookup LookupPartnerByText(Connection &db, const QString &text, RowSet &partner, bool activeOnly, bool phones,
                               const QString &noneText)
{
    partner = FindPartnersByText(db, text, activeOnly, phones);
    if (partner.isEmpty()) {
        ShowMessageBox(noneText, kPromptCaptionColon, mb::Warning);
        return TextLookup::NotFound;
    }
    int row = 0;
    return PickPartnerFromList(db, partner, row) ? TextLookup::Cancelled : TextLookup::Found;
}

bool FillPartnerFromText(Connection &db, QLineEdit *code, QLabel *name, RowSet &partner, bool activeOnly, bool phones,
                         const QString &noneText)
{
    // Lifts one level of the override cursor so that the warning or list shows a normal pointer,
    // and sets the wait cursor again afterwards. The caller is expected to have set a wait cursor
    // before the call and to restore it after.
    QApplication::restoreOverrideCursor();
    const TextLookup found = LookupPartnerByText(db, code->text().trimmed(), partner, activeOnly, phones, noneText);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Cancelled is not treated as a failure: the partner the list stood on is still filled in. The
    // boxes are cleared only when nothing matched or the reload brought no row.
    if (found == TextLookup::NotFound || partner.isEmpty()) {
        code->clear();
        name->clear();
        return false;
    }
    code->setText(partner.text(0, u"BM"));
    name->setText(partner.text(0, u"MC"));
    return true;
}

// The shared core of stepping: it works out the new row and sets the buttons to match, but moves
// no view. Either button may be null.
int StepRecord(QAbstractButton *prior, QAbstractButton *next, int row, int count, const QString &direction)
{
    if (count < 0) {
        if (prior)
            prior->hide();
        if (next)
            next->hide();
        return -1;
    }
    // A negative row in a non-empty list counts as row 0 before the direction is applied. With no
    // rows the value is passed on unchanged.
    const int at = StepRow(count > 0 && row < 0 ? 0 : row, count, direction);
    const StepButtons state = StepButtonsAt(at, count);
    if (prior)
        prior->setEnabled(state.prior);
    if (next)
        next->setEnabled(state.next);
    return at;
}

int StepRecord(QAbstractButton *prior, QAbstractButton *next, QAbstractItemView *list, const QString &direction)
{
    QAbstractItemModel *model = list ? list->model() : nullptr;
    // A count of -1 takes the no-list branch of the other overload, which hides both buttons.
    if (!model)
        return StepRecord(prior, next, -1, -1, direction);
    const QModelIndex current = list->currentIndex();
    const int at = StepRecord(prior, next, current.isValid() ? current.row() : 0, model->rowCount(), direction);
    // The view is touched only when the row changes or nothing was current yet. The current column
    // is kept, so stepping does not jump sideways.
    if (at >= 0 && (!current.isValid() || at != current.row()))
        list->setCurrentIndex(model->index(at, current.isValid() ? current.column() : 0));
    return at;
}

bool StepEntryRecord(QAbstractButton *prior, QAbstractButton *next, DataGrid *list, const QString &direction,
                     bool unsaved, const std::function<bool()> &save)
{
    if (!list)
        return false;
    // The conditions run in order: no question without unsaved edits, and save() is called only
    // after Yes. Only a save that returns false stops the step.
    if (unsaved
        && ShowMessageBox(QStringLiteral("数据没有保存，现在保存吗？"), QStringLiteral("提示"), mb::QuestionYesDefault) == IdYes
        && !save())
        return false;
    // The fetch has to come before StepRecord, which reads the row count. With 50 rows loaded and
    // row 49 current, 49 >= 50 - 1 loads more rows, so the step can reach row 50; otherwise row 49
    // would count as the last.
    if (GridModel *model = list->gridModel();
        model && direction == u"N" && list->currentIndex().row() >= model->rowCount() - 1 && model->canFetchMore())
        model->fetchMore();
    StepRecord(prior, next, list, direction);
    // True means the dialog may reload its entry, not that the row moved; at either end of the
    // list the row can be the same as before.
    return true;
}

QVariant ListCurrentKey(const DataGrid *list)
{
    // The view's row number is used directly as the model's row, so the two have to match.
    GridModel *model = list ? list->gridModel() : nullptr;
    const QModelIndex i = list ? list->currentIndex() : QModelIndex();
    return model && i.isValid() ? model->value(i.row(), 0) : QVariant();
}

QComboBox *AddEntryDepartmentBox(QWidget *dialog, Connection &db, const QString &objectName)
{
    auto *box = new QComboBox(dialog);
    box->setObjectName(objectName);
    // Added before the query, so the box has its blank choice at index 0 even when loading the
    // departments fails. The box is owned by the dialog, but the caller places it in a layout.
    box->addItem(QString(), QString());
    try {
        const RowSet depts = OpenDepartmentList(db, CurrentLogin(), true, true, false);
        for (int r = 0; r < depts.rowCount(); ++r)
            box->addItem(depts.text(r, u"MC"), depts.text(r, u"BM"));
    } catch (const DbError &) {
        // Without departments the save asks for one.
    }
    return box;
}

EntryButtons AddEntryButtons(QDialog *dialog, QBoxLayout *layout, const QList<QPushButton *> &extra)
{
    auto *row = new QHBoxLayout;
    // Creates a button and appends it to the row at once, so the order of these calls is the order
    // on screen. Auto-default is turned off because push buttons in a QDialog have it on by
    // default, and Enter in a field would then click one of them.
    auto button = [dialog, row](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), dialog);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    EntryButtons out;
    out.prior = button("btPrior", "上移(&U)");
    out.next = button("btNext", "下移(&D)");
    row->addStretch();
    out.save = button("btSave", "保存(&S)");
    for (QPushButton *b : extra) {
        // The dialog takes ownership of the caller's extra buttons.
        b->setParent(dialog);
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    // The exit button is not part of the returned struct; it goes through close(), so the dialog's
    // close handling still applies.
    QObject::connect(button("btExit", "退出(&E)"), &QPushButton::clicked, dialog, &QDialog::close);
    layout->addLayout(row);
    return out;
}

void ShowReadOnly(QWidget *window)
{
    if (!window)
        return;
    if (!MdiFrameOf(window)) {
        // Changing a window flag hides a visible widget, so the earlier state is remembered and
        // the window shown again. A window not yet shown stays hidden.
        const bool shown = window->isVisible();
        window->setWindowFlag(Qt::Window, true);
        if (shown)
            window->show();
        // Moves the top-left corner so that the centres meet: a frame centre of (500, 400) and a
        // window centre of (200, 150) give (300, 250).
        if (const MdiHost *host = CurrentMdiHost(); host && host->frame)
            window->move(host->frame->geometry().center() - window->rect().center());
    }
    LockTaggedParts(window);
}

namespace {

// Ends a modal loop when the window it watches hides.
class HideWatcher : public QObject {
public:
    // Keeps only a reference to the loop, so the loop must live longer than the watcher. The
    // window is both the parent and the watched object.
    HideWatcher(QWidget *window, QEventLoop &loop) : QObject(window), m_loop(loop) { window->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            m_loop.quit();
        // False lets the event go on to the window; the watcher only observes it.
        return false;
    }

private:
    QEventLoop &m_loop;
};

} // namespace

void ExecUntilHidden(QWidget *window)
{
    if (!window)
        return;
    // A modality change takes effect only when the window is next shown, so it is hidden first.
    // This comes before the watcher is installed, so this hide does not count as the end of the
    // loop.
    window->hide();
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    auto *watcher = new HideWatcher(window, loop);
    window->show();
    loop.exec();
    // Removes the event filter while the loop still exists. The window must still exist here as
    // well, since it owns the watcher.
    delete watcher;
}

void LockTaggedParts(QWidget *window)
{
    if (!window)
        return;
    const QColor plainTitle = window->palette().color(QPalette::WindowText);
    for (DataGrid *grid : window->findChildren<DataGrid *>()) {
        if (tagOf(grid) > 0) {
            grid->hide();
            continue;
        }
        GridModel *model = grid->gridModel();
        if (!model)
            continue;
        // Must come before the model turns read-only, so that a value still being typed reaches
        // it.
        PostGridEdit(grid);
        model->setReadOnly(true);
        for (int c = 0; c < model->columnCount(); ++c)
            model->updateColumn(c, [&plainTitle](GridColumn &g) {
                g.titleColor = plainTitle;
                g.editButton = false;
                g.editButtonAlways = false;
            });
    }
    // The search covers all nested levels, so a tagged panel inside another tagged panel is
    // handled under both tags.
    const QList<QWidget *> all = window->findChildren<QWidget *>();
    for (QWidget *panel : all) {
        const int tag = tagOf(panel);
        if (tag == 111) {
            panel->hide();
        } else if (tag == 222) {
            for (QWidget *w : panel->findChildren<QWidget *>()) {
                // Other input widgets, such as line edits, are left as they are under this tag.
                if (qobject_cast<QCheckBox *>(w) || qobject_cast<QComboBox *>(w) || isDateBox(w)) {
                    w->setEnabled(false);
                } else if (isButton(w)) {
                    w->setEnabled(false);
                    w->hide();
                }
            }
        } else if (tag == 333) {
            // Unlike under 222, buttons with a "Tag" of 0 or less stay visible and usable here.
            for (QWidget *w : panel->findChildren<QWidget *>()) {
                if (qobject_cast<QComboBox *>(w) || isDateBox(w))
                    w->setEnabled(false);
                else if (qobject_cast<QCheckBox *>(w))
                    w->hide();
                else if (isButton(w) && tagOf(w) > 0)
                    w->hide();
            }
        }
    }
}

void SendKeyChord(int firstKey, int secondKey, QWidget *target)
{
    QWidget *to = QApplication::focusWidget();
    if (!to)
        to = target;
    if (!to)
        return;
    auto modifierOf = [](int key) -> Qt::KeyboardModifiers {
        switch (key) {
        case Qt::Key_Shift: return Qt::ShiftModifier;
        case Qt::Key_Control: return Qt::ControlModifier;
        case Qt::Key_Alt: return Qt::AltModifier;
        case Qt::Key_Meta: return Qt::MetaModifier;
        default: return Qt::NoModifier;
        }
    };
    // Only the first key acts as a modifier: Control then C gives a C press with Control held,
    // while a plain first key leaves both presses without modifiers.
    const Qt::KeyboardModifiers held = modifierOf(firstKey);
    // With Shift held, Tab arrives as Backtab, as the keyboard delivers it.
    const int second = (held & Qt::ShiftModifier) && secondKey == Qt::Key_Tab ? int(Qt::Key_Backtab) : secondKey;
    // Handling the first press may destroy the widget; the guarded pointer then becomes null
    // instead of dangling.
    const QPointer<QWidget> guard(to);
    QKeyEvent press1(QEvent::KeyPress, firstKey, held);
    QCoreApplication::sendEvent(to, &press1);
    // The first key may have moved the focus; the rest goes where the focus is now.
    QWidget *now = QApplication::focusWidget() ? QApplication::focusWidget() : guard.data();
    if (!now)
        return;
    QKeyEvent press2(QEvent::KeyPress, second, held);
    QCoreApplication::sendEvent(now, &press2);
    // The second press can move the focus as well, as Shift+Tab does, so both releases go to the
    // newly focused widget.
    now = QApplication::focusWidget() ? QApplication::focusWidget() : now;
    QKeyEvent release1(QEvent::KeyRelease, firstKey, Qt::NoModifier);
    QCoreApplication::sendEvent(now, &release1);
    QKeyEvent release2(QEvent::KeyRelease, second, Qt::NoModifier);
    QCoreApplication::sendEvent(now, &release2);
}

void PostGridEdit(QAbstractItemView *view)
{
    if (!view)
        return;
    // An open cell editor is a child of the view's viewport: the focused one, else any shown.
    QWidget *editor = QApplication::focusWidget();
    // Focus on the view itself or outside its viewport is not an editor. The first visible direct
    // child of the viewport is then taken, which finds an editor left open after the focus moved
    // elsewhere, for example to a button.
    if (!editor || editor == view || !view->viewport()->isAncestorOf(editor)) {
        editor = nullptr;
        for (QWidget *w : view->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w->isVisible()) {
                editor = w;
                break;
            }
    }
    if (!editor)
        return;
    QAbstractItemDelegate *delegate = view->itemDelegateForIndex(view->currentIndex());
    if (!delegate)
        delegate = view->itemDelegate();
    // Commit comes before close: the view answers the first signal by writing the editor's value
    // to the model and the second by removing the editor.
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool HasPendingChanges(GridModel *model)
{
    return model && model->isModified();
}

bool HasPendingChanges(DataGrid *grid)
{
    if (!grid || !grid->gridModel())
        return false;
    // Without this, a value typed into a cell that is still open would not count as a change.
    PostGridEdit(grid);
    return HasPendingChanges(grid->gridModel());
}

void FillComboFromQuery(QComboBox *combo, const RowSet &rows)
{
    if (!combo)
        return;
    QStringList items;
    for (int r = 0; r < rows.rowCount(); ++r)
        items << rows.text(r, u"MC");
    combo->clear();
    combo->addItems(items);
}

void FillComboFromQuery(QComboBox *combo, Connection &db, const QString &sql, const QVariantList &params)
{
    // The select runs even when `combo` is null, as the null check is in the overload it calls.
    FillComboFromQuery(combo, db.select(sql, params));
}

void FillDistinctItemsAll(QComboBox *combo, Connection &db, const QString &table, const QString &column, bool all)
{
    if (!combo)
        return;
    // The values are read before the combo is cleared, so an exception from the query leaves the
    // old items in place.
    const QStringList items = DistinctItems(db, table, column, all);
    combo->clear();
    combo->addItems(items);
}

void FillDistinctItems(QComboBox *combo, Connection &db, const QString &table, const QString &column)
{
    FillDistinctItemsAll(combo, db, table, column, false);
}

} // namespace meddesk
