#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"
#include "services/PagedList.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

namespace meddesk {

class Connection;

// ---- Device picker -------------------------------------------------------------------------

// What the device picker lists: devices in use under a category ("%" for all), optionally only
// those of the document's supplier, without the hidden devices for users who may not see them,
// matching the search text on the chosen field.
struct GoodsPickerFilter {
    QString category = QStringLiteral("%");
    QString supplier;             // the document's supplier; empty: no supplier limit
    bool limitToSupplier = false; // GG_XTBL.LIMIT_GHS
    bool maySeeAllGoods = true;   // the other right SEE_ALL_SP
    QString searchItem = kFilterAll;
    QString searchText;
};

// The columns of BM_SP the device picker edits and saves, in grid order.
const QStringList &GoodsPickerColumns();

SqlCondition GoodsPickerCondition(const GoodsPickerFilter &filter);
// One page in code order (page size 0: every row); record and page counts as OpenPagedList.
RowSet OpenGoodsPickerPage(Connection &db, const GoodsPickerFilter &filter, int pageSize, int page, int &recordCount,
                           int &pageCount);
// The empty device list of the "@@AddNewCode@@" mode.
RowSet OpenEmptyGoodsList(Connection &db);

// The device-picker marker of a document that creates a device that does not exist yet.
inline const QString kAddNewCodeMarker = QStringLiteral("@@AddNewCode@@");

// True when a category of a levelled table (BM_SPLB, BM_DWLB, BM_DQ) has sub-categories in use.
bool HasSubCategories(Connection &db, const QString &table, const QString &code);

// Rows of a code table (BM_SCCJ, BM_JLDW) whose BM equals the text or whose MC or JP contains
// it, by code: the lookup of a typed manufacturer or unit.
RowSet FindTypedCode(Connection &db, const QString &table, const QString &text);

// The devices of the search dialog: BM or TM equal to the text, or JP containing it, by LB, BM.
RowSet FindGoodsForSearch(Connection &db, const QString &text);
// The device of a code alone (the code chosen in the device picker).
RowSet FindGoodsByCode(Connection &db, const QString &code);

// ---- Device-in-stock picker ----------------------------------------------------------------

struct GoodsInStockFilter {
    QString dept;                 // KC_KCDTB.BMBM
    QString store;                // CKBM; empty: every warehouse of the department
    QString docKind;              // "XDD" lists devices without stock too
    bool allowNegative = false;   // GG_XTBL.ALLOW_FKC
    QString category = QStringLiteral("%");
    bool maySeeAllGoods = true;
    QString searchItem = kFilterAll;
    QString searchText;
};

// Devices in use with their summed stock SL in the department (and warehouse), in code order,
// paged by key: page p > 1 holds the first N devices whose code is above the largest code of
// the first (p-1)*N. Without ALLOW_FKC only positive stock rows count; the join is inner (only
// devices with such stock) unless ALLOW_FKC is on or the caller is a sales order.
RowSet OpenGoodsInStockPage(Connection &db, const GoodsInStockFilter &filter, int pageSize, int page,
                            int &recordCount, int &pageCount);

// "[PFJ][LSJ][P1][P2][P3][P4][P5]" without the shown price column ("CBJJ" shows as "LSJ").
QString InStockPriceField(const QString &priceField);
QString InStockHiddenPrices(const QString &priceField);

// ---- Batch picker --------------------------------------------------------------------------

// The device's stock rows with a positive quantity in the department (and warehouse), each
// with the device's shelf life YXQX, earliest expiry first (empty expiry dates before all
// others on both kinds), then batch number, smaller quantity, serial number.
RowSet OpenBatchList(Connection &db, const QString &dept, const QString &store, const QString &device);

enum class ExpiryColour { None, Red, Lime, Green, Blue };
// The warning colour of a batch at the reference date; only devices with a shelf life above 0
// are coloured. An empty expiry date or one before the reference date is red.
ExpiryColour BatchExpiryColour(int shelfLifeDays, const QDate &expiry, const QDate &reference);

// The refusal of a batch on the calling document ("" when it may be taken): sales outbounds
// ("XSD" in the kind) refuse stopped batches and expired ones.
QString BatchRefusal(const QString &docKind, int stopped, int shelfLifeDays, const QDate &expiry,
                     const QDate &reference);
inline const QString kBatchStoppedText = QStringLiteral("当前行的器械已禁售！");
inline const QString kBatchExpiredText = QStringLiteral("当前行的器械已过期！");

// The values a chosen stock row hands back (dates as "yyyy-MM-dd", empty when none).
struct BatchChoice {
    Decimal CBJJ;
    QString CKBM, CKMC, SCPH, SCRQ, YXQZ, MJPH, MJRQ, MJXQ, PSID, JGBM, DWBM, DWMC;
};
enum class BatchTake { Taken, Refused, NotTaken };
// Takes row `row` of an open batch list: refused with its message (returned in `refusal`),
// not taken without a batch number, else filled; with ALLOW_FKC a zero unit cost becomes the
// device's purchase price JJ.
BatchTake TakeBatchRow(Connection &db, const RowSet &rows, int row, const QString &device, const QString &docKind,
                       const QDate &reference, bool allowNegative, BatchChoice &out, QString &refusal);

// A date value of a row as a date (invalid for null, empty or unreadable text).
QDate RowDate(const RowSet &rows, int row, const QString &column);

// ---- Partner and manufacturer pickers ------------------------------------------------------

struct PartnerPickerFilter {
    int kind = 1;                 // DWLX: 1 suppliers, 2 customers
    QString category = QStringLiteral("%");
    QString searchItem = kFilterAll;
    QString searchText;
};
// "GHS" opens on suppliers (1), any other text on customers (2).
int PartnerKindOf(const QString &kindText);
const QStringList &PartnerPickerColumns();
RowSet OpenPartnerPickerPage(Connection &db, const PartnerPickerFilter &filter, int pageSize, int page,
                             int &recordCount, int &pageCount);

const QStringList &ManufacturerPickerColumns();
// Every manufacturer (in use or not) whose region DQ starts with the region code, by code.
RowSet OpenManufacturerPickerRows(Connection &db, const QString &region);
QStringList ManufacturerPickerFilterItems();
// The rows matching the search in memory: "编码" codes starting with the text; "名称", "地址",
// "电话", "简拼" containing it; "全部" any of these. Every row for an empty text.
QList<int> FilterManufacturerPickerRows(const RowSet &rows, const QString &item, const QString &text);

// ---- Code, employee, warehouse, department and auxiliary-item pickers ----------------------

// The code tables the code picker serves; any other name is refused.
const QStringList &PickerCodeTables();
bool IsPickerCodeTable(const QString &table);
// Every row of the table (in use or not) by code; throws std::invalid_argument for a table
// outside the fixed list.
RowSet OpenCodeTableRows(Connection &db, const QString &table);
// The text widths of the table's columns from the catalogue copy GG_TB_MX.
QHash<QString, int> CodeTableWidths(Connection &db, const QString &table);
QStringList CodeFilterItems();
QList<int> FilterCodeRows(const RowSet &rows, const QString &item, const QString &text);

// BM, MC, DLMC of the employees in use; with the department limit on, those whose BMBM begins
// with the department code; by code.
RowSet OpenEmployeePickerRows(Connection &db, const QString &dept, bool limitByDept);
QStringList EmployeeFilterItems();
QList<int> FilterEmployeeRows(const RowSet &rows, const QString &item, const QString &text);

struct AuxItemKind {
    QString kind;   // "CK", "BM", "YG", "DW"
    QString name;   // 仓库, 部门, 员工, 往来单位
    QString table;
};
// The item of a kind; null for an unknown kind.
const AuxItemKind *AuxItemKindOf(const QString &kind);
// BM and MC of the item whose code is `code`; false when there is none.
bool LookupAuxItem(Connection &db, const AuxItemKind &kind, const QString &code, QString &foundCode,
                   QString &foundName);

} // namespace meddesk
