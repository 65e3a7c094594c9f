#pragma once

#include "base/RowSet.h"
#include "gsp/RegisterDef.h"

#include <QList>
#include <QString>

namespace meddesk {

class Connection;
struct LoginContext;

// A stop-sale or release notice: one row, no lines, naming one batch of one device held by a
// department. Auditing sets the stop-sale flag ZT of every KC_KCDTB row of the department's
// stock department, device and batch; cancelling sets it back. The two kinds differ only in
// what this declaration names.
struct NoticeDef {
    QString code;           // window names: TFormGSP_<code>_List, TFormGSP_<code>_Add
    QString kind;           // document kind: numbers, rights, print format
    QString table;
    QString title;          // the document's name ("器械停售通知单")
    QString dialogCaption;  // before "－新增"/"－编辑"
    QString deviceCaption;  // the device's label and its required-field warning
    bool hasReason = false; // TSYY, required
    int offeredFlag = 0;    // the batches offered carry this ZT
    int auditFlag = 1;      // the ZT an audit sets; cancelling sets the other
    // On an audited notice choosing the department leaves the notice as it is (the stock
    // department is recomputed only).
    bool auditedDeptKeepsNotice = false;

    QString listObjectName() const { return QStringLiteral("TFormGSP_") + code + QStringLiteral("_List"); }
    QString dialogObjectName() const { return QStringLiteral("TFormGSP_") + code + QStringLiteral("_Add"); }
};

const NoticeDef &StopSaleNotice();
const NoticeDef &ReleaseNotice();
const NoticeDef *FindNoticeDef(const QString &code);
// The register declarations of the two notice lists (joined to BM_SP, text keys, no print).
RegisterDef NoticeListDef(const NoticeDef &def);

// Refusals of the notice engine, each with the system's message.
inline const QString kStoppedByLaterReleaseText = QStringLiteral("该批号已有审核的解除停售通知单，不能取消审核！");
inline const QString kNoStopStandsText = QStringLiteral("该批号没有审核的停售通知单，不能取消审核！");

// ---- Loading ---------------------------------------------------------------------------------

// A new notice's number (NextDocNo of the kind over its table).
QString NewNoticeNumber(Connection &db, const LoginContext &login, const NoticeDef &def);
// The notice of `number`, or a new one with the defaults (department, maker, person in charge,
// SH "F"); `isNew` says which.
RowSet LoadNotice(Connection &db, const LoginContext &login, const NoticeDef &def, const QString &number,
                  bool *isNew = nullptr);
bool NoticeAudited(const RowSet &notice);

// The department: BMMC its plain name.
void SetNoticeDepartment(RowSet &notice, const QString &code, const QString &plainName);

// ---- Device and batch ------------------------------------------------------------------------

// In-use devices a text finds (typed: TM or BM equal, JP containing it; picked: BM equal): every
// match when negative stock is allowed, otherwise only those with stock rows of KCSL > 0 in the
// stock department. By LB, BM.
RowSet FindNoticeDevices(Connection &db, const QString &text, bool typed, const QString &stockDept,
                         bool allowNegative);
// The batches the notice may name: one row per batch of the device in the stock department
// whose rows carry the kind's offered flag (ZT NULL reads as 0), ordered by YXQZ, SCPH; SL is
// the batch's total over its rows, SCRQ, YXQZ and GHQY those of its first row.
RowSet NoticeBatches(Connection &db, const NoticeDef &def, const QString &stockDept, const QString &device);
// The notice takes the device row: its data and CB; then the first batch offered (none: the batch
// columns empty). Returns the batches offered.
RowSet FillNoticeDevice(Connection &db, const NoticeDef &def, RowSet &notice, const RowSet &devices, int row,
                        const QString &stockDept);
// The notice takes a batch: SCRQ, YXQZ, GHQY and SL from `batches` (all four empty when the batch
// is not there).
void FillNoticeBatch(RowSet &notice, const RowSet &batches, const QString &batch);

// ---- Save, audit, delete ---------------------------------------------------------------------

// The save's checks in order (department, device, the chosen batch of a batch-costed device, the
// reason), each warning; the failing column, empty when all pass.
QString FailingNoticeCheck(const NoticeDef &def, const RowSet &notice);
// Writes the notice in one transaction; a new notice's number is checked free and recorded
// (SaveDocNo) in it. Throws DbError or ServiceError with nothing written.
void SaveNotice(Connection &db, const LoginContext &login, const NoticeDef &def, RowSet &notice, bool isNew);
// Audits (or cancels) in one transaction: SH changes only from the value shown (a second audit
// or another computer's change refused with kChangedMeanwhileText), ZT set on every stock row of
// the stock department, device and batch, SHR the user. A cancel is refused while the flag would
// no longer follow the notices. Returns the stock rows changed. Throws ServiceError or DbError
// with nothing written.
int AuditNotice(Connection &db, const LoginContext &login, const NoticeDef &def, RowSet &notice,
                const QString &stockDept, bool audit);

} // namespace meddesk
