#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"
#include "context/LoginContext.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace meddesk {

class Connection;

// Fixed-asset cards (FA_Info), their accessories (FA_Attachment) and change records (FA_Change).
// A card travels as a one-row RowSet with the columns of FA_Info; the accessories as a RowSet
// with the columns of FA_Attachment.

inline const QString kAssetAdd = QStringLiteral("增加");
inline const QString kAssetCut = QStringLiteral("减少");
inline const QString kAssetEdit = QStringLiteral("修改");
// The captions of an addition's and a reduction's date.
inline const QString kAssetInDateName = QStringLiteral("入账日期");
inline const QString kAssetCutDateName = QStringLiteral("减少日期");

inline const QString kNoDepreciation = QStringLiteral("不计提折旧");
inline const QString kStraightLine = QStringLiteral("平均年限法");
inline const QString kUnitsOfWork = QStringLiteral("工作量法");
inline const QString kInRegister = QStringLiteral("在册");
inline const QString kRetired = QStringLiteral("退役");

QStringList AssetAddModes();
QStringList AssetCutModes();
QStringList AssetUseStates();
QStringList AssetDepModes();

// The two sides of a card: the entry (addition) and the reduction.
enum class AssetSide { Addition, Reduction };
// "增加" and "修改" of a card in the register edit the addition; "减少" and "修改" of a retired card
// the reduction.
AssetSide SideOf(const QString &action, const RowSet &card);

// Empty rows with the catalogue's columns.
RowSet EmptyAssetCard();
RowSet EmptyAttachments();

// ---- Loading a code ----

enum class AssetLoad {
    NewCard,      // "增加", no card: a new card was filled in
    Exists,       // "增加", the card exists
    Missing,      // "减少"/"修改", no card
    Retired,      // "减少" of a retired card
    Loaded,       // the card and its accessories were read
};
struct AssetLoadResult {
    AssetLoad outcome = AssetLoad::Missing;
    QString message; // the warning for Exists, Missing and Retired
};
// Loads the code for the action into `card` (one row) and `attachments`. A new card gets the
// category `lastType` (code and name), "购入", "使用中", "在册", "平均年限法" and the working date as
// entry and start of use; "减少" sets the reduction date to the working date.
AssetLoadResult LoadAssetForAction(Connection &db, const QString &action, const QString &code,
                                   const QString &lastTypeCode, const QString &lastTypeName, const QDate &workingDate,
                                   RowSet &card, RowSet &attachments);

// ---- Derived values ----

// Whether depreciation was booked since entry (AccDepValue above LastDepValue); such a card's
// values are locked and it cannot be deleted.
bool DepreciatedSinceEntry(const RowSet &card);

// The fields whose edit recomputes the derived values.
enum class AssetField { LastDepPerid, LastDepValue, OrgValue, LifeSpan, NetValue, NetRate };
// Recomputes the values derived from the edited field; nothing on a card depreciated since
// entry (returns false). A typed residual rate (NetRate) is kept and gives the residual value
// NetValue = OrgValue × NetRate / 100; any other edit derives the rate from the value.
bool RecalcAsset(RowSet &card, AssetField edited);

// The life label by method ("从入账日期起预计使用工作量：" for units of work, else the periods').
QString AssetLifeLabel(const QString &depMode);

// ---- Saving ----

enum class AssetPage { Basic = 0, Depreciation = 1, Accessories = 2 };
struct AssetProblem {
    QString message;
    AssetPage page = AssetPage::Basic;
    QString column; // the card column of the field to focus; empty: none
};
// The save checks of the side, in order; the first failing one.
std::optional<AssetProblem> CheckAssetCard(const RowSet &card, AssetSide side);

// Prepares the side (the reduction sets InState "退役"; the addition of a card in the register
// clears CutDate and CutMode) and writes the card, the side's change
// record (keeping its voucher number) and the accessories (numbered 1, 2, ... in their order) in
// one transaction. Checks first; returns the problem without writing anything. Throws on a
// database error after rolling back.
std::optional<AssetProblem> SaveAssetCard(Connection &db, RowSet &card, AssetSide side, RowSet &attachments);

// The change record of a side (FA_Change row whose ChangeType starts with the side's word);
// empty rows when none.
RowSet AssetChangeRecord(Connection &db, const QString &code, AssetSide side);

// ---- The change voucher ----

// Makes or updates the side's voucher (marker 4 for the working date, reused while it exists)
// in one transaction and returns its number. An audited voucher is left as it is. The asset
// line takes the acquisition value, the depreciation line (when not zero) the depreciation on
// the other side: an addition debits the asset and credits the depreciation, a reduction the
// reverse. A voucher dated (or stored) in a closed period is refused with the period message
// (PeriodRefusal); the login follows the stored period. Throws ServiceError or DbError after
// rolling back.
QString MakeAssetChangeVoucher(Connection &db, LoginContext &login, const QString &code, AssetSide side);

// The first three codes of an account's path (ID of BM_KM, split at commas); empty when missing.
QStringList AccountPathCodes(Connection &db, const QString &code);

// ---- Deleting ----

// The refusal of deleting for the action; empty when allowed.
QString AssetDeleteRefusal(Connection &db, const RowSet &card, const QString &action);
// "增加"/"修改": the card, its change records and accessories; "减少": the reduction record, the
// card back in the register without a reduction date. One transaction each.
void DeleteAsset(Connection &db, const QString &code, const QString &action);

// ---- Lookups and lists ----

// The categories in use (BM, MC) by code.
RowSet AssetTypesInUse(Connection &db);
// The names of the first-level departments in use, by code.
QStringList AssetDepartmentNames(Connection &db);

struct AssetListQuery {
    QString typeCode; // empty: all
    QString useState; // empty: all
    QString useDept;  // empty: all
    bool inRegister = true;
    bool retired = true;
};
// The cards of the query in code order: every card, or one page of `pageSize` cards with the
// counts of cards and pages, as a paged list reads them (OpenPagedList).
RowSet ListAssets(Connection &db, const AssetListQuery &query);
RowSet ListAssetsPage(Connection &db, const AssetListQuery &query, int pageSize, int page, int &recordCount,
                      int &pageCount);

struct AssetChangeQuery {
    QDate from, to;
    QString typeCode; // empty: all
    bool unbookedOnly = false;
};
RowSet ListAssetChanges(Connection &db, const AssetChangeQuery &query);

// The rows (in order) whose columns contain the text; all rows for an empty text.
QList<int> RowsContaining(const RowSet &rows, const QStringList &columns, const QString &text);

} // namespace meddesk
