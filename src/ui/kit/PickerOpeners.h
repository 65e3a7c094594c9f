#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"
#include "ui/kit/GridModel.h"

#include <QString>
#include <QStringList>

#include <functional>

class QBoxLayout;
class QComboBox;
class QDate;
class QDateEdit;
class QKeyEvent;
class QLineEdit;
class QWidget;

namespace meddesk {

class DataGrid;

// The selection context of the device-in-stock picker.
struct TChoiceSP_KC {
    QString DeptCode;
    QString StoreCode;
    QString PriceField;
    QString DocKind;
    QString SingleChoice;
};

// The stock row chosen in the batch picker; CKBM set before the call limits the batches.
struct TChoiceSCPH {
    Decimal CBJJ;
    QString CKBM, CKMC, SCPH, SCRQ, YXQZ, MJPH, MJRQ, MJXQ, PSID, JGBM, DWBM, DWMC;
};

struct CodeName {
    QString code;
    QString name;
};
struct ManufacturerChoice {
    QString BM, MC, XKZH;
};
struct AccountChoice {
    QStringList path;   // the codes of the chosen account's ID path
    QString code;       // the last element of the path
    QString fullName;   // QC
    QString auxKind;    // "DW", "BM", "YG" or empty
};

// The picker dialogs, registered by the master-data windows when they are built. Each answers
// true when the user confirmed and then fills its output; an opener copies that output to the
// caller's variables only then.
struct PickerRegistry {
    std::function<bool(QStringList &codes)> goods;
    std::function<bool(const TChoiceSP_KC &context, QStringList &codes)> goodsInStock;
    std::function<bool(const QString &partnerKind, CodeName &out)> partner;
    std::function<bool(const QString &filter, ManufacturerChoice &out)> manufacturer;
    std::function<bool(const QString &table, const QString &caption, const QString &filter, CodeName &out)> code;
    std::function<bool(const QString &caption, const QString &filter, const QString &dept, CodeName &out)> employee;
    std::function<bool(const QString &itemKind, const QString &filter, CodeName &out)> auxItem;
    std::function<bool(const QString &mode, const QString &filter, AccountChoice &out)> account;
    std::function<bool(CodeName &out)> department;
    std::function<bool(const QString &dept, CodeName &out)> warehouse;
    std::function<bool(const QString &dept, const QString &device, const QString &date, const QString &docKind,
                       TChoiceSCPH &inOut)> batch;
    std::function<void(const QString &device, const QString &dept)> goodsPicture;
    // The lists a typed lookup shows when it found several devices or partners (TFormShowSP,
    // TFormShowWLDW): the rows with the columns to show. True on OK; `row` is the row the list
    // stood on when it closed. Unset, the kit's plain list (ShowListForm.h) serves.
    std::function<bool(const RowSet &rows, const QList<GridColumn> &columns, int &row)> goodsList;
    std::function<bool(const RowSet &rows, const QList<GridColumn> &columns, int &row)> partnerList;
    // The device search over a document's lines (TFormSearchSP); it moves the lines' current row.
    std::function<void(DataGrid *lines, int mode)> searchGoods;
};
PickerRegistry &Pickers();

bool ChooseGoods(QStringList &codes);
bool ChooseGoodsInStock(const TChoiceSP_KC &context, QStringList &codes);
bool ChoosePartner(const QString &partnerKind, QString &code, QString &name);
bool ChooseManufacturer(const QString &filter, QString &code, QString &name, QString &licence);
bool ChooseCode(const QString &table, const QString &caption, const QString &filter, QString &code, QString &name);
bool ChooseEmployee(const QString &caption, const QString &filter, const QString &dept, QString &code, QString &name);
bool ChooseAuxItem(const QString &itemKind, const QString &filter, QString &code, QString &name);
bool ChooseAccount(const QString &mode, const QString &filter, QString &code, QString &fullName);
bool ChooseAccountPath(const QString &mode, QStringList &path, QString &fullName, QString &auxKind);
bool ChooseDepartment(QString &code, QString &name);
bool ChooseWarehouse(const QString &dept, QString &code, QString &name);
bool ChooseBatch(TChoiceSCPH &choice, const QString &dept, const QString &device, const QString &date,
                 const QString &docKind);
void ShowGoodsPicture(const QString &device, const QString &dept = {});
// The device search "搜索器械" over a document's lines; mode 1 is the stocktake mode, where the
// counted quantity of the found line is typed at once. Nothing for an absent grid.
void SearchGoods(DataGrid *lines, int mode = 0);

// Form routines.
// The key-press handling of data-entry forms: a hot key (action above 0) is swallowed; Enter in a
// control that is no grid and whose "Tag" property is not 8 moves the focus on. True when the
// key was handled.
bool EnterAsTab(QWidget *form, QKeyEvent *event, int hotKeyAction = 0);
// The keys of an entry dialog: Escape closes it (its close question decides), then EnterAsTab.
bool EntryDialogKeys(QWidget *dialog, QKeyEvent *event);
// Installs EnterAsTab on a dialog.
void InstallEnterAsTab(QWidget *form);
void FillPeriodCombo(QComboBox *combo);
void ApplyPeriod(const QString &period, QDateEdit *from, QDateEdit *to);
// The date range of a list's top panel, appended to `row`: the label, DateTimePicker1, "至",
// DateTimePicker2 and the period combo ComboBox_sd that sets both.
struct PeriodBoxes {
    QDateEdit *from = nullptr;
    QDateEdit *to = nullptr;
    QComboBox *period = nullptr;
};
PeriodBoxes AddPeriodBoxes(QWidget *owner, QBoxLayout *row, const QString &label, const QDate &from, const QDate &to);
// Shows the text input dialog; true with the edited text on OK.
bool AskText(const QString &caption, const QString &prompt, int maxLength, QString &text, QWidget *parent = nullptr);
// Read-only data edits get the button-face colour.
void SetEditable(QLineEdit *edit, bool editable);

} // namespace meddesk
