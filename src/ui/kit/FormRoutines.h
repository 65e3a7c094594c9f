#pragma once

#include "base/RowSet.h"
#include "services/TextLookups.h"

#include <QString>
#include <QVariantList>

#include <functional>

class QAbstractButton;
class QAbstractItemView;
class QBoxLayout;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// ---- Lookups that found several rows --------------------------------------------------------

// A device lookup's rows (BM_SP): with fewer than two rows false at once. Otherwise beeps when
// AllowBeep is set and shows the list "<<器械资料>>选择" (器械编码, 器械名称, 型号规格, 材料名称,
// 生产厂家, 注册证号, 单位 and the allowed price columns, with LSJ when the list is not empty).
// Cancelled: the rows are emptied and the result is true. Chosen: `row` is the chosen row and the
// result is false.
bool PickGoodsFromList(RowSet &goods, int &row, const QString &allowedPrices = {});
// A partner lookup's rows (BM_WLDW): with fewer than two rows false at once. Otherwise shows the
// list "<<往来单位>>选择" (编码, 名称, 地址, 电话, 手机); afterwards, chosen or cancelled, the rows
// are reopened on the BM_WLDW row of the partner the list stood on (`row` 0). True when cancelled.
bool PickPartnerFromList(Connection &db, RowSet &partners, int &row);

enum class TextLookup {
    NotFound,   // nothing matched; the warning was shown
    Found,      // one row matched, or the user chose one
    Cancelled,  // several matched and the user closed the list without a choice
};
// A typed device text: FindGoodsByText; none shows "无符合条件的器械！" (warning); several go
// through PickGoodsFromList. Found: `goods` holds the rows and `row` the one taken.
TextLookup LookupGoodsByText(Connection &db, const QString &text, RowSet &goods, int &row,
                             const GoodsTextMatch &match = {}, const QString &allowedPrices = {},
                             const QString &noneText = QStringLiteral("无符合条件的器械！"));
// A typed partner text: FindPartnersByText; none shows the warning; several go through
// PickPartnerFromList. Found and Cancelled both leave `partner` on one BM_WLDW row (a cancel
// keeps the row the list stood on, which some windows take and others drop).
TextLookup LookupPartnerByText(Connection &db, const QString &text, RowSet &partner, bool activeOnly = false,
                               bool phones = false,
                               const QString &noneText = QStringLiteral("无符合条件的往来单位！"));
// A partner code box left with a typed text: looks it up (the wait cursor lifted meanwhile) and
// puts the partner's code and name into the boxes; none found clears both. True with `partner`
// on the partner's row.
bool FillPartnerFromText(Connection &db, QLineEdit *code, QLabel *name, RowSet &partner, bool activeOnly,
                         bool phones, const QString &noneText = QStringLiteral("无符合条件的往来单位！"));

// ---- Record stepping, viewer mode -----------------------------------------------------------

// Moves the list's current row one back ("P") or on ("N"; anything else stays), then enables the
// prior button unless the row is the first and the next button unless it is the last. Without a
// list both buttons are hidden. Returns the list's row, -1 without a list or rows.
int StepRecord(QAbstractButton *prior, QAbstractButton *next, QAbstractItemView *list, const QString &direction);
// The same over a row cursor of `count` rows (a list the window keeps as a RowSet); count < 0
// stands for no list.
int StepRecord(QAbstractButton *prior, QAbstractButton *next, int row, int count, const QString &direction);

// An entry dialog's 上移/下移 over its list: unsaved edits are saved on Yes (a failed save keeps
// the dialog where it is) and dropped on No; then the list's row moves, fetching the list's next
// slice at its end. False when the dialog stays on its entry.
bool StepEntryRecord(QAbstractButton *prior, QAbstractButton *next, DataGrid *list, const QString &direction,
                     bool unsaved, const std::function<bool()> &save);

// The key (first column) of a list's current row; invalid without a list or row.
QVariant ListCurrentKey(const DataGrid *list);

// The entry dialog's department box: an empty first item, then the departments in use without
// the sections ("科室") within the user's scope (code as item data).
QComboBox *AddEntryDepartmentBox(QWidget *dialog, Connection &db, const QString &objectName);

// The button row of an entry dialog: 上移(&U) btPrior, 下移(&D) btNext, a stretch, 保存(&S)
// btSave, the extra buttons, 退出(&E) btExit (which closes the dialog).
struct EntryButtons {
    QPushButton *prior = nullptr;
    QPushButton *next = nullptr;
    QPushButton *save = nullptr;
};
EntryButtons AddEntryButtons(QDialog *dialog, QBoxLayout *layout, const QList<QPushButton *> &extra = {});

// Turns a document window into a read-only viewer: a normal window centred on the main window
// (a window framed in the MDI area stays framed); grids whose "Tag" is 0 or less become read-only
// with plain titles and no edit buttons, the others are hidden; panels tagged 111 are hidden; in
// panels tagged 222 check boxes, combo boxes and date boxes are disabled and buttons disabled
// and hidden; in panels tagged 333 combo boxes and date boxes are disabled, check boxes hidden
// and buttons with a positive "Tag" hidden.
void ShowReadOnly(QWidget *window);
// The grids and tagged panels of ShowReadOnly alone: the window stays where it is.
void LockTaggedParts(QWidget *window);
// Shows a window application-modal and runs a local event loop until it hides (its close was
// agreed); the caller frees it afterwards.
void ExecUntilHidden(QWidget *window);

// ---- Keys, pending edits, combo items -------------------------------------------------------

// Presses the first key, presses the second, releases the first, releases the second, on the
// focused widget (or `target` when nothing has the focus). Shift+Tab moves the focus back.
void SendKeyChord(int firstKey, int secondKey, QWidget *target = nullptr);
// Posts an open cell editor of the view into its model.
void PostGridEdit(QAbstractItemView *view);
// False without a model; otherwise posts an open cell edit and answers whether rows were
// changed, added or deleted since they were loaded and not yet saved.
bool HasPendingChanges(DataGrid *grid);
bool HasPendingChanges(GridModel *model);
// Replaces the combo's items with the MC values of the rows, in their order.
void FillComboFromQuery(QComboBox *combo, const RowSet &rows);
// The same from a fixed select of the caller with bound values.
void FillComboFromQuery(QComboBox *combo, Connection &db, const QString &sql, const QVariantList &params = {});

// The items of a combo from the non-empty distinct values of a fixed column of a table, "全部"
// first for FillDistinctItemsAll with `all`.
void FillDistinctItems(QComboBox *combo, Connection &db, const QString &table, const QString &column);
void FillDistinctItemsAll(QComboBox *combo, Connection &db, const QString &table, const QString &column, bool all);

} // namespace meddesk
