/*
 * Adds two decision buttons to a register list and applies the chosen opinion to the current row.
 * Both buttons go through decide, which differs only in the question and the service function
 * passed to it. A successful decision reloads the list, so the rows show the stored state.
 */
#include "ui/gsp/GSP_SJXGJL_AuditForm.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "gsp/ChangeRequests.h"
#include "gsp/Registers.h"
#include "services/FailureReason.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "ui/kit/GridModel.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace meddesk {

TFormGSP_SJXGJL_Audit::TFormGSP_SJXGJL_Audit(Connection *db, QWidget *parent)
    : RegisterListWindow(*FindRegisterDef(QStringLiteral("SJXGJL_Audit")), db, parent)
{
    auto *agree = new QPushButton(QStringLiteral("同意(&Y)"), this);
    agree->setObjectName(QStringLiteral("BitBtn1"));
    auto *refuse = new QPushButton(QStringLiteral("不同意(&N)"), this);
    refuse->setObjectName(QStringLiteral("BitBtn2"));
    // Before the panel's closing stretch.
    const int at = qMax(0, topPanel()->count() - 1);
    // Both go in at the same position, so the one inserted last stands first: agree, refuse, then
    // the stretch.
    topPanel()->insertWidget(at, refuse);
    topPanel()->insertWidget(at, agree);
    connect(agree, &QPushButton::clicked, this, &TFormGSP_SJXGJL_Audit::BitBtn1Click);
    connect(refuse, &QPushButton::clicked, this, &TFormGSP_SJXGJL_Audit::BitBtn2Click);
}

void TFormGSP_SJXGJL_Audit::BitBtn1Click()
{
    decide(QStringLiteral("您确信已同意执行该数据修改申请吗?"), AgreeChangeRequest);
}

void TFormGSP_SJXGJL_Audit::BitBtn2Click()
{
    decide(QStringLiteral("您确信不同意执行该数据修改申请吗?"), RefuseChangeRequest);
}

void TFormGSP_SJXGJL_Audit::decide(const QString &question, void (*apply)(Connection &, LoginContext &, long long))
{
    const long long id = currentId();
    // Nothing is asked unless the list is loaded, a row with a positive id is current and a
    // connection exists.
    if (!isListed() || id <= 0 || !connection())
        return;
    if (ShowMessageBox(question, kPromptCaptionColon, mb::Question) != IdYes)
        return;
    try {
        // A failure is reported and leaves the list as it is; only success reaches the reload
        // below.
        apply(*connection(), CurrentLogin(), id);
    } catch (const ServiceError &e) {
        ShowMessageBox(e.message(), kPromptCaptionColon, mb::Warning);
        return;
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Warning);
        return;
    }
    tbHZClick();
}

} // namespace meddesk
