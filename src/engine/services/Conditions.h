#pragma once

#include "base/RowSet.h"
#include "services/PagedList.h"
#include "sql/Dialect.h"

#include <QDate>
#include <QList>
#include <QString>

namespace meddesk {

class Connection;
struct LoginContext;

// The report code of the document finder's items.
inline const QString kPublicReport = QStringLiteral("PUBLIC");

// One condition item a report offers (GG_CXXM).
struct ConditionItem {
    QString bb;
    int xh = 0;
    QString xm;   // caption
    QString lx;   // kind: Lookup1..Lookup4, choice1, choice2, numeric, string, date
    QString z1;   // list table of the list kinds
    QString z2;   // fixed list of Lookup1: "code-name;code-name;"
    QString zd;   // the report's column the condition tests
};

// One condition as kept in GG_CXTJ: caption, operator shown, value shown, stored condition.
struct SavedCondition {
    QString xm;
    QString fh;
    QString z1;
    QString z2;
    bool operator==(const SavedCondition &) const = default;
};

// The items of a report in XH order; an empty code means "PUBLIC".
QList<ConditionItem> LoadConditionItems(Connection &db, const QString &reportCode);
// The document finder: one item per result column (caption, field name), taken from the first
// "PUBLIC" item whose caption contains the column's caption; "单位" and unmatched columns left out.
struct ResultColumn {
    QString caption;
    QString field;
};
QList<ConditionItem> ItemsForResultColumns(const QList<ConditionItem> &publicItems, const QList<ResultColumn> &columns);

// A column name as a condition item may name it: a plain name, optionally after a table alias.
bool IsConditionColumn(const QString &zd);

// One entry of a drop-down list (code and name as shown).
struct ListEntry {
    QString code;
    QString name;
};
// The entries of a list item: Lookup1 from its fixed list, the others from the in-use rows of its
// table by BM (departments and employees limited to the user's departments); Lookup4 names are
// indented by four blanks per level.
QList<ListEntry> ConditionListEntries(Connection &db, const LoginContext &ctx, const ConditionItem &item);

// What the user entered for an item.
struct ConditionInput {
    QString code;      // list kinds, choice kinds: the chosen code
    QString shown;     // the chosen name as shown
    QString sign;      // numeric: "=", "<" or ">"
    QString text;      // numeric and string kinds
    QDate from;        // date kind
    QDate to;
};
// The condition rows an input adds (two for a date range); none when the input is empty.
QList<SavedCondition> MakeConditions(const ConditionItem &item, const ConditionInput &input);

// One combined condition from the rows in order: each row must belong to an item of the list (by
// caption), its stored condition must begin with that item's column and an allowed operator and
// end in a well-formed literal; other rows are left out (and counted in *refused). The clauses
// carry one placeholder each, the literals travel as the bound values.
SqlCondition CombineConditions(const QList<ConditionItem> &items, const QList<SavedCondition> &rows,
                               int *refused = nullptr);

// Saved conditions of a user and report, in XH order.
QList<SavedCondition> LoadSavedConditions(Connection &db, const QString &userCode, const QString &reportCode);
// At OK: with auto-save the rows replace the user's rows of the report (XH from 1); without it the
// user's rows of the report are deleted. One transaction; false after a rollback.
bool StoreConditions(Connection &db, const QString &userCode, const QString &reportCode,
                     const QList<SavedCondition> &rows, bool autoSave);

} // namespace meddesk
