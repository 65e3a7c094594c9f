/*
 * Decides what a signature step allows and changes the signature columns of row 0 in memory.
 * DecideSignStep comes first; its action tells the caller whether PutSignature or
 * WithdrawSignature is due, and neither of these repeats the checks. Columns are found through
 * SignOffDef::slot, so a step out of range throws.
 */
#include "services/SignOff.h"

#include <QDateTime>

#include <stdexcept>

namespace meddesk {

const SignSlot &SignOffDef::slot(int step) const
{
    if (step < 1 || step > steps.size())
        throw std::out_of_range("sign-off step");
    // The position in the list counts, not SignSlot::step: step 1 is steps[0].
    return steps[step - 1];
}

SignDecision DecideSignStep(const SignOffDef &def, const RowSet &row, int step, const QString &userName)
{
    const SignSlot &s = def.slot(step);
    if (!def.departmentColumn.isEmpty() && row.text(0, def.departmentColumn).trimmed().isEmpty())
        return {SignAction::NeedDepartment, QStringLiteral("请先选择[部门]！")};
    // Only the step directly before is looked at: step 3 checks 2, not 1.
    if (step > 1) {
        const SignSlot &before = def.slot(step - 1);
        if (row.text(0, before.signerColumn).trimmed().isEmpty())
            return {SignAction::PreviousUnsigned, QStringLiteral("[") + before.title + QStringLiteral("]还没有签字！")};
    }
    // Comes before the signer test, so withdrawing one's own signature also needs a filled
    // opinion.
    if (row.text(0, s.opinionColumn).trimmed().isEmpty())
        return {SignAction::NeedOpinion, s.needOpinionMessage};
    const QString signer = row.text(0, s.signerColumn).trimmed();
    if (!signer.isEmpty())
        return {signer == userName ? SignAction::Withdraw : SignAction::SignedByOther, {}};
    return {SignAction::Sign, {}};
}

void PutSignature(const SignOffDef &def, RowSet &row, int step, const QString &signerName, const QDate &date)
{
    const SignSlot &s = def.slot(step);
    row.setValue(0, s.signerColumn, signerName);
    // The text form carries the day alone, the other form midnight of that day.
    if (def.dateAsText)
        row.setValue(0, s.dateColumn, date.toString(QStringLiteral("yyyy-MM-dd")));
    else
        row.setValue(0, s.dateColumn, QDateTime(date, QTime(0, 0)));
}

void WithdrawSignature(const SignOffDef &def, RowSet &row, int step)
{
    const SignSlot &s = def.slot(step);
    row.setValue(0, s.signerColumn, QVariant());
    row.setValue(0, s.dateColumn, QVariant());
}

bool StepOpenFor(const SignOffDef &def, const RowSet &row, int step, const QString &userName)
{
    const QString signer = row.text(0, def.slot(step).signerColumn).trimmed();
    return signer.isEmpty() || signer == userName;
}

} // namespace meddesk
