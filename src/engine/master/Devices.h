#pragma once

#include "base/RowSet.h"
#include "services/PagedList.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace meddesk {

class Connection;
struct LoginContext;

// The rows of the device and device-category lists keep the code as it was read in this
// column, so that a save updates the record that was read even when its code was typed over;
// it is null for a row never saved.
inline const QString kDeviceStoredKey = QStringLiteral("OLD_BM");

// The BM_SP columns the device window reads and writes (the key first).
const QStringList &DeviceFields();
// The BM_SPLB columns the category window reads and writes (the key first).
const QStringList &DeviceCategoryFields();
// The markup and commission columns a category hands down to its devices.
const QStringList &CategoryDefaultFields();

// The costing methods of CB_FLAG.
inline const QString kCostingNone = QStringLiteral("N");
inline const QString kCostingMoving = QStringLiteral("M");
inline const QString kCostingBatch = QStringLiteral("A");

// The condition of the device list: the category node's code ("%" every device, "??" no
// category, "@@" the category "%", any other code the devices whose LB begins with it), only
// devices in use when asked, the devices marked BJ = "*" only for users who may see all
// devices, and the device search text on the chosen field.
SqlCondition DeviceListCondition(const QString &categoryCode, bool inUseOnly, bool maySeeAll, const QString &filterItem,
                                 const QString &filterText);

// One page of the device list in code order (page size 0: every device), with the stored key.
RowSet OpenDevicePage(Connection &db, const SqlCondition &condition, int pageSize, int page, int &recordCount,
                      int &pageCount);

// The values a new device takes from the row the cursor last stood on.
struct DeviceDefaults {
    QString unit;
    QVariant shelfLife;   // YXQX
    QVariant nearExpiry;  // JXQX
    QString costing;      // CB_FLAG
};
DeviceDefaults DefaultsFromRow(const RowSet &rows, int row);

// The refusal of adding a device under a tree node: the root (or a node that is no category)
// and a category with sub-categories; empty when a device may be added.
QString DeviceInsertRefusal(const QString &nodeData, const QString &nodeCaption, bool hasSubCategories);

// The code proposed for a device added to a category after the list's last code; empty when
// the proposal is taken already.
QString ProposeDeviceCode(Connection &db, const QString &lastCode, const QString &category);
// True when a category has sub-categories (loaded in the tree or not).
bool CategoryHasChildren(Connection &db, const QString &code);

// Fills a new row: code, category, remembered unit, costing method ("A" without one), gift
// "F", discount "T", in use "T"; with method "A" also shelf life (360) and near-expiry days (30).
void FillNewDevice(RowSet &rows, int row, const QString &code, const QString &category, const DeviceDefaults &defaults);

// Rows appended by the spreadsheet import (from `firstRow` on) skip the entry rules; they get
// the selected category (when the node is a category), "in use", and initials from the name
// when the sheet brought none.
void CompleteImportedDevices(Connection &db, RowSet &rows, int firstRow, const QString &nodeData);

// True when a device with this code is saved already.
bool DeviceCodeExists(Connection &db, const QString &code);
// The device's shelf position HWBH, as a stock-in line sets it.
void SetDeviceShelfPosition(Connection &db, const QString &code, const QString &position);

// The rules that follow a change of a field of a row: MC recomputes JP, JJ is copied into GZJ.
// Returns true when the field has such a rule.
bool ApplyDeviceFieldRule(Connection &db, RowSet &rows, int row, const QString &field);

// Lookups of typed texts: BM equal to the text, or MC / JP containing it (matched literally).
RowSet FindManufacturers(Connection &db, const QString &text); // BM, MC, XKZH
RowSet FindUnits(Connection &db, const QString &text);         // BM, MC
RowSet FindGiftSchemes(Connection &db, const QString &text);   // BM, MC
// Partners of both kinds whose BM equals the text or whose JP contains it.
RowSet FindSuppliers(Connection &db, const QString &text);     // BM, MC
// The name of a gift scheme, empty when there is none.
QString GiftSchemeName(Connection &db, const QString &code);

// Row copy: every field of the row except the code; the paste assigns them and runs the MC and
// JJ rules.
using DeviceRowCopy = QHash<QString, QVariant>;
DeviceRowCopy CopyDeviceRow(const RowSet &rows, int row);
void PasteDeviceRow(Connection &db, RowSet &rows, int row, const DeviceRowCopy &copy);

// The outcome of a save: nothing written (with the row to stand on and the message) or saved.
struct ListSaveResult {
    bool saved = false;
    bool denied = false; // refused by the rights; the refusal has been shown
    int row = -1;        // the RowSet row that stopped the save
    QString message;     // the check's warning, or the failure's reason
};

// The save check of the device list: the first row (in the order given) without its code,
// manufacturer or category, named in that order ("器械编码", "生产企业", "类别").
ListSaveResult CheckDeviceRows(const RowSet &rows, const QList<int> &order);

// Saves the pending changes of the device list: the user needs the other right SPTZ (the
// refusal is shown); then every row in `order` is checked; then deletions, changes and inserts
// are written in one transaction. On success the stored keys follow the codes. A database
// error rolls everything back and is returned as the reason.
ListSaveResult SaveDevices(Connection &db, const LoginContext &ctx, RowSet &rows, const QList<int> &order,
                           const QList<int> &changed, const QList<QList<QVariant>> &deleted);

// True, after the message "该[器械]在[...]中已使用，不能删除！", when a table of the catalogue
// with a column SPBM holds the device.
bool DeviceInUse(Connection &db, const QString &code);

// ---- device categories ----

// The direct sub-categories of a parent code ("*" for the top), in code order, with the stored key.
RowSet LoadSubCategories(Connection &db, const QString &parentCode);
QString ProposeCategoryCode(Connection &db, const QString &lastCode, const QString &parentCode);
bool CategoryCodeExists(Connection &db, const QString &code);
// The code rule of a category row below a parent; of the prefix, empty and "*" rules the last
// that applies is given; empty when the code passes.
QString CategoryCodeMessage(const QString &code, const QString &parentCode);
// "请先删除该类别的下级类别！" or "请先删除该器械类别所属的器械资料！"; empty when it may go.
QString CategoryDeleteRefusal(Connection &db, const QString &code);
// Checks every row (codes, under `parentCode`), gives the valid rows FL and CC = depth, and
// writes the pending changes in one transaction.
ListSaveResult SaveCategories(Connection &db, RowSet &rows, const QList<int> &order, const QList<int> &changed,
                              const QList<QList<QVariant>> &deleted, const QString &parentCode, int depth);
// "更新": for each category of the list from the last row to the first, the markups and
// commissions that hold a value are written into every device of the category; returns the
// number of categories applied. Runs statement by statement without a transaction.
int UpdateDevicesFromCategories(Connection &db, const RowSet &rows, const QList<int> &order);

} // namespace meddesk
