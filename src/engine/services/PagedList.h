#pragma once

#include "base/RowSet.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <utility>

namespace meddesk {

class Connection;

// A piece of a where clause with one "?" per value and the values to bind, in order.
struct SqlCondition {
    SqlCondition(QString text = {}, QVariantList params = {}, QString keptCount = {})
        : text(std::move(text)), params(std::move(params)), keptCount(std::move(keptCount))
    {
    }

    QString text;
    QVariantList params;
    // Optional, for a condition over one table: a statement without values that reads the
    // condition's count from counts the database keeps as the table changes, which the list's
    // count then runs instead of counting the rows. Joining conditions drops it.
    QString keptCount;
    // Optional: the text a "contains" search of the condition looks for, where a list can find its
    // candidates through an index of the texts' pieces (the device list). Joining drops it.
    QString searchText;

    bool isEmpty() const { return text.trimmed().isEmpty(); }
    // "(text)": for joining a condition that holds "or" with others.
    SqlCondition bracketed() const;
    // Joins with " and " (an empty side is left out).
    SqlCondition operator&&(const SqlCondition &other) const;
};

// " where " followed by the condition, after trimming it and dropping one leading "and"
// (in any letter case); the empty text for an empty or blank condition.
QString JoinCondition(const QString &condition);
inline QString MakeWhereClause(const QString &condition) { return JoinCondition(condition); }

// Throws std::invalid_argument unless `name` is a plain table or column name (letters, digits,
// underscores), so that a name put into SQL text can never carry SQL of its own.
const QString &RequirePlainName(const QString &name);

// The page size of a paged window: its own setting, and with forced paging the account set's
// limit (a size of 0 becomes the limit, a larger one is lowered to it).
int EffectivePageSize(int storedPageSize, bool forcePaging, int limit);

// One page of a list in key order. With a page size above 0 at most that many rows, those
// whose key is greater than the largest key of the rows on the earlier pages; with page size 0
// every row. With paging, recordCount and pageCount are counted under the same condition (both
// 0 for an empty page); without paging they are left as they were, except that an empty result
// sets both to 0. The key must be unique; it is compared and ordered as text.
RowSet OpenPagedList(Connection &db, const QString &table, const QString &keyColumn, int pageSize, int page,
                     const SqlCondition &condition, const QString &columnList, int &recordCount, int &pageCount);
// The rows of OpenPagedList without the counts.
RowSet OpenListPage(Connection &db, const QString &table, const QString &keyColumn, int pageSize, int page,
                    const SqlCondition &condition, const QString &columnList);

// What the page label and the four page buttons show.
struct PageInfo {
    bool labelVisible = false;
    QString labelText;
    bool firstEnabled = false;
    bool priorEnabled = false;
    bool nextEnabled = false;
    bool lastEnabled = false;
};
PageInfo PageInfoFor(int recordCount, int pageCount, int currentPage, int pageSize);

// Partner lists: 0 plain, 1 member lists, 2 customer lists.
enum class PartnerListKind { Plain = 0, Members = 1, Customers = 2 };

inline const QString kFilterAll = QStringLiteral("全部");

// The search-field items of partner and device lists, "全部" first.
QStringList PartnerFilterItems(PartnerListKind kind);
QStringList GoodsFilterItems();
// The column an item searches ("" for "全部" or an unknown item).
QString PartnerFilterColumn(const QString &item, PartnerListKind kind);
QString GoodsFilterColumn(const QString &item);

// True when no character of the text has a case or comes out of another's change of case:
// ASCII other than letters, Han characters, and the CJK and full-width punctuation and digits.
// Such a text is contained in a value exactly when it is contained in the value in capitals.
bool IsCaseFreeText(const QString &text);
// The BM_SP columns the device search reads, in the order of GoodsFilterItems.
QStringList GoodsFilterColumns();

// The "contains" condition of a search text on the chosen field (all fields of the list for
// "全部", joined by " or "); the text travels as a bound pattern and is matched literally.
// Empty when the search text is empty. `alias` prefixes the columns when given.
SqlCondition PartnerFilterSql(const QString &item, const QString &text, const QString &alias, PartnerListKind kind);
SqlCondition GoodsFilterSql(const QString &item, const QString &text, const QString &alias = {});

// Every partner of a kind (DWLX) matching the partner search, in code order.
RowSet OpenPartnersByKind(Connection &db, const QString &item, const QString &text, int partnerKind);

// The first 50 devices of BM_SP matching the device search, in code order; a user who may not
// see every device (no SEE_ALL_SP) does not get those marked BJ = "*".
RowSet OpenGoodsList(Connection &db, const QString &item, const QString &text, bool maySeeAllGoods);
inline constexpr int kGoodsListRows = 50;

// The rows of an open device list that match the device search text (filtering in memory,
// matched literally without regard to case); every row when the text is empty.
QList<int> FilterGoodsRows(const RowSet &rows, const QString &item, const QString &text);

// A slice of a list for a grid that fetches as it scrolls: at most `limit` rows from `offset`
// in the order of `orderColumn` (descending when asked), the key breaking ties.
RowSet FetchListRows(Connection &db, const QString &table, const QString &columnList, const SqlCondition &condition,
                     const QString &orderColumn, bool descending, const QString &keyColumn, int offset, int limit);
// The rows of the table under the condition (its kept count where it has one, see SqlCondition).
int CountListRows(Connection &db, const QString &table, const SqlCondition &condition);
// The same over a from-clause the engine builds from declared names only (a join as a derived
// table); never from anything a user typed.
RowSet FetchListRowsFrom(Connection &db, const QString &source, const QString &columnList, const SqlCondition &condition,
                         const QString &orderColumn, bool descending, const QString &keyColumn, int offset, int limit);
int CountListRowsFrom(Connection &db, const QString &source, const SqlCondition &condition);

} // namespace meddesk
