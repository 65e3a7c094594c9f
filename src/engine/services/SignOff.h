#pragma once

#include "base/RowSet.h"

#include <QDate>
#include <QList>
#include <QString>

namespace meddesk {

// An ordered sign-off on one row: steps signed one after the other, each by a person holding the
// slot's post who confirms with a password, each with an opinion that must be filled first. A
// signature belongs to the signer's display name: only that name may remove it.
struct SignSlot {
    int step;              // 1, 2, ...
    QString title;         // the signer's title in messages
    QString post;          // the post the signer must hold
    QString opinionColumn;
    QString signerColumn;
    QString dateColumn;
    QString needOpinionMessage; // the warning when the opinion is empty
};

struct SignOffDef {
    QList<SignSlot> steps;
    QString departmentColumn; // must be filled before any signature; empty: no department
    bool dateAsText = false;  // the date column holds "yyyy-mm-dd" text, else a date-time
    const SignSlot &slot(int step) const; // throws std::out_of_range
};

// What a signature button may do now.
enum class SignAction {
    NeedDepartment,     // "部门" is empty
    PreviousUnsigned,   // "[title of the step before]还没有签字！"
    NeedOpinion,        // the slot's needOpinionMessage
    Withdraw,           // the user's own signature: ask, then empty signer and date
    SignedByOther,      // another person's signature stays
    Sign,               // ask for the signature of the step's post
};
struct SignDecision {
    SignAction action;
    QString message;    // the warning of the refusals
};
SignDecision DecideSignStep(const SignOffDef &def, const RowSet &row, int step, const QString &userName);
// Writes a signature (name, date) or empties it, in memory (row 0).
void PutSignature(const SignOffDef &def, RowSet &row, int step, const QString &signerName, const QDate &date);
void WithdrawSignature(const SignOffDef &def, RowSet &row, int step);
// A step's button and opinion box are usable when its signer is empty or the user.
bool StepOpenFor(const SignOffDef &def, const RowSet &row, int step, const QString &userName);

} // namespace meddesk
