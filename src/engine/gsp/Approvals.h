#pragma once

#include "base/RowSet.h"
#include "services/PrintFormat.h"
#include "services/SignOff.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace meddesk {

class Catalogue;
class Connection;
struct LoginContext;

// The first-time approvals of suppliers, products and customers are one design read from a
// declaration: a master row (the partner or the device), the approval row keyed by its code, an
// ordered four-slot sign-off, the checks approval runs, and the window's boxes. The engine below
// loads, signs, checks, saves and deletes by it; ui/gsp/GSP_ApprovalForm.h is the one window.
//
// Format of a declaration (ApprovalDef):
//   code            names the windows: TFormGSP_<code>, TFormGSP_<code>_List
//   menuItem        the main-menu item (and menu right) that opens the list
//   caption         the approval window's caption; listCaption the list's
//   rightsKind      the document-right kind, also the GSP print-format code
//   reportTitle     the report variables' title
//   masterTable     BM_WLDW or BM_SP, keyed by BM; devices marks BM_SP
//   table, key      the approval table and its key (the master's BM)
//   chooseKind      ChoosePartner's partner kind ("GHS", "KH"); empty for devices
//   treeKind        the partner kind of the list's category tree; treeRoot its root caption
//   codeLabel       the code box's label; emptyCodeMessage, noMatchMessage its warnings
//   defaultOpinion  every opinion of a new record
//   enterpriseType  the record keeps QYLX from the type box (see ApprovalTypeItems)
//   signOff         the four steps with their roles and posts (no department)
//   masterColumns   the master columns the window reads; masterWritten those a save writes
//   masterFirst     the master row is written before the approval row
//   checks          approval's checks in order; the steps' opinions and signatures follow them
//   copyOnApproval  master column taking a record column once the master checks pass
//   expiryColumns   the record's and master's expiry texts, normalised to "yyyy-mm-dd" at save
//   boxes           the window's boxes in order
//   listColumns     the list's columns; filterStarts/filterContains its local filter
//   certificates    the certificates with pictures ("图片" buttons)
//
// CheckApprovalDefs checks every column a declaration names against the table catalogue at
// start-up, and only those names reach SQL.

enum class ApprovalCheckKind {
    Required, // "请先填写[caption]！"
    Chosen,   // the type box: "请先选择[caption]！"
    Expiry,   // CheckDateField's expiry form against the working date; "长期" passes
};
struct ApprovalCheck {
    QString column;
    QString caption;
    ApprovalCheckKind kind = ApprovalCheckKind::Required;
    bool onMaster = false;
};

enum class ApprovalBoxKind { Edit, Memo, Choice, ReadOnly };
struct ApprovalBox {
    QString column;
    QString label;
    bool onMaster = false;
    ApprovalBoxKind kind = ApprovalBoxKind::Edit;
    QStringList items;              // Choice
    bool keptWhenApproved = false;  // stays editable on an approved record
    int group = 0;                  // 0 enterprise data, 1 certificates, 2 districts
};

struct ApprovalListColumn {
    QString field;
    QString caption;                // "a|b" a two-line title
    bool visible = true;
};

struct Certificate {
    int number;                     // 1, 3..8: PIC<number>1..PIC<number>5
    QString name;
};

struct ApprovalDef {
    QString code;
    QString menuItem;
    QString caption;
    QString listCaption;
    QString rightsKind;
    QString reportTitle;
    QString masterTable;
    bool devices = false;
    QString table;
    QString key;
    QString chooseKind;
    int treeKind = 1;
    QString treeRoot;
    QString codeLabel;
    QString emptyCodeMessage;
    QString noMatchMessage;
    QString defaultOpinion;
    bool enterpriseType = true;
    SignOffDef signOff;
    QStringList masterColumns;
    QStringList masterWritten;
    bool masterFirst = true;
    QList<ApprovalCheck> checks;
    QList<std::pair<QString, QString>> copyOnApproval;
    QStringList expiryColumns;
    QList<ApprovalBox> boxes;
    QList<ApprovalListColumn> listColumns;
    QStringList filterStarts;
    QStringList filterContains;
    QList<Certificate> certificates;

    QString windowObjectName() const { return QStringLiteral("TFormGSP_") + code; }
    QString listObjectName() const { return QStringLiteral("TFormGSP_") + code + QStringLiteral("_List"); }
};

const ApprovalDef &SupplierApproval();
const ApprovalDef &ProductApproval();
const ApprovalDef &CustomerApproval();
// The three in menu order.
QList<const ApprovalDef *> ApprovalDefs();

// What is wrong with a declaration against the catalogue; empty when it is sound.
QStringList CheckApprovalDef(const ApprovalDef &def, const Catalogue &catalogue);
QStringList CheckApprovalDefs(const Catalogue &catalogue);

// The certificate names of the picture dialog, by number (1, 3..8); empty for any other.
QString CertificateName(int number);
// "PIC" c n.
QString PictureColumn(int certificate, int picture);

// ---- Loading -------------------------------------------------------------------------------

// The master rows a code finds: BM equal; typed also JP containing it (bound, literal). Devices
// by LB, BM; partners by BM.
RowSet FindApprovalMasters(Connection &db, const ApprovalDef &def, const QString &text, bool typed);

// One record as the window edits it: the master row and the approval row (row 0 each).
struct ApprovalRecord {
    RowSet master;
    RowSet approval;
    bool isNew = false;       // appended at loading, not saved yet
    int typeIndex = 0;        // the type box's position; -1 none chosen
    QString code() const;
    bool approved() const;    // SHR non-empty
};

// Loads the master of `code` (which must exist) and its approval row, or appends an unsaved one
// with the key, QYLX 1 and the default opinions. The type index is QYLX - 1 (a QYLX that does not
// read as an integer counts as 1).
ApprovalRecord LoadApproval(Connection &db, const ApprovalDef &def, const QString &code);
// The type box: "生产企业,批发企业,零售企业,医疗机构", with "其他" unless the partner's DWLX is 1.
QStringList ApprovalTypeItems(const ApprovalDef &def, const RowSet &master);
inline const QString kApprovedText = QStringLiteral("已审核");
inline const QString kNotApprovedText = QStringLiteral("未审核");

// ---- Saving --------------------------------------------------------------------------------

enum class ApprovalMode { Save = 0, Approve = 1, CancelApproval = 2, SaveBeforePrint = 3 };

struct ApprovalSaveResult {
    bool written = false;
    QString message;          // the refusal or "保存失败！原因：" + error; empty when written
    bool information = false; // the message is an information (the empty code), not a warning
    QString failedColumn;     // the box to focus
    bool failedOnMaster = false;
};

// The checks approval runs, in order, on the record as it stands: the master's, then the
// record's, then each slot's opinion and signature. The first failure, or an empty result.
ApprovalSaveResult CheckApprovalRecord(const ApprovalDef &def, const ApprovalRecord &record, const QDate &workingDate);

// The saving routine of the four modes. Mode 0 and 3 check only that a master is chosen; mode 1
// runs every check (copying the declared master columns after the master checks) and sets SHR to
// the user's display name and SHRQ to the working date; mode 2 clears both and keeps the
// signatures. Expiry texts that read as dates are written "yyyy-mm-dd". The master row and the
// approval row are written in one transaction; on any failure the database keeps both rows as
// they were and `record` keeps the window's edits (without the approval stamp).
ApprovalSaveResult SaveApproval(Connection &db, const ApprovalDef &def, const LoginContext &ctx,
                                ApprovalRecord &record, ApprovalMode mode);

// Deletes an unapproved approval row in one transaction (the master row stays). False when none
// was deleted (no row, or the row is approved). A database error propagates.
bool DeleteApproval(Connection &db, const ApprovalDef &def, const QString &code);

// An expiry text as stored: a text that reads as a date becomes "yyyy-mm-dd"; others stay.
QString NormalisedExpiry(const QString &text);
// The upgrade step: every stored expiry text of the three approvals and of BM_SP.PWXQ that reads
// as a date in another form is rewritten "yyyy-mm-dd", in one transaction. The rows changed.
int NormaliseStoredExpiries(Connection &db);

// ---- The list ------------------------------------------------------------------------------

enum class ApprovalStatus { All = 0, Approved = 1, Pending = 2 };
// The approval rows joined to their masters, with the list columns, SHR and the state text SHMC
// ("已审核"/"待审核"); a category other than the root ("*", "%" or empty) narrows to masters whose
// LB begins with it; ordered by the master's code, or by a list column (the code breaking ties).
// A slice from `offset` of at most `limit` rows; every row for a negative limit.
RowSet ListApprovals(Connection &db, const ApprovalDef &def, const QString &category, ApprovalStatus status,
                     int offset = 0, int limit = -1, const QString &orderField = {}, bool descending = false);
int CountApprovals(Connection &db, const ApprovalDef &def, const QString &category, ApprovalStatus status);
// The rows the list's local filter keeps: the code begins with the text, or a filter column
// contains it (letter case ignored). Every row for an empty text.
QList<int> FilterApprovalRows(const ApprovalDef &def, const RowSet &rows, const QString &text);

// ---- Printing ------------------------------------------------------------------------------

// The format a declaration is delivered with: its title, the state, then every box as
// "label value" (the master's from SQL_ZB, the record's from SQL_MX) two to a row, the four
// opinions with their signers and dates, the approver; the window's own variables [SHZT],
// [QYLX], [DJRQ] and [SHRQ] where the declaration has them.
PrintFormat ApprovalPrintFormat(const ApprovalDef &def);

} // namespace meddesk
