#pragma once

#include "context/LoginContext.h"
#include "documents/StockPosting.h"
#include "services/PartnerBalance.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace meddesk {

class Catalogue;
class Connection;
class DocumentRows;
struct Document;
struct PostingScope;
struct SettlementKind;

// A header field that must be filled before a save: "请先填写[caption]！". A check with `fails`
// tests the header itself instead and shows `ownMessage`; either way a failure puts the focus on
// `column`'s box.
struct HeaderCheck {
    QString column;
    QString caption;
    // When set, the test runs only when this says so (an option of the account set).
    std::function<bool(const LoginContext &)> applies;
    std::function<bool(const DocumentRows &header)> fails = {};
    QString ownMessage = {};
};

// One test of a document line. It fails when `fails` says so; the message names the caption
// ("当前行的[caption]还没有填写呢！") unless the test has a text of its own.
struct LineCheck {
    QString caption;
    std::function<bool(const DocumentRows &lines, int row, const DocumentRows &header)> fails;
    bool auditOnly = false; // only in the save that precedes an audit
    QString ownMessage;     // shown as it is instead of the gap message
    bool quietOnly = false; // only in the quiet saves (before audit, print and export)
};

// One leg of the audit's stock posting: which department's and warehouse's rows the lines move,
// in which direction and by which value column.
struct StockLeg {
    StockDirection direction = StockDirection::None;
    bool warehouseFromLine = true;       // line CKBM/CKMC, else the header's warehouse columns below
    QString warehouseColumn = QStringLiteral("CKBM");     // the header warehouse (warehouseFromLine false)
    QString warehouseNameColumn = QStringLiteral("CKMC");
    QString valueColumn = QStringLiteral("JE");
    bool writeSupplier = false;          // DWBM, DWMC, RKRQ and the line's BZ (stock-in postings)
    QString deptColumn = QStringLiteral("BMBM"); // the header department whose stock is moved
    bool valueOnly = false;              // KCJE alone (StockPostingSettings::valueOnly)
    bool writeSterileDates = true;       // the rows take the line's MJRQ and MJXQ
    // The words of the negative-stock text between "后，" and "的库存数量(".
    QString negativeSubject = kDefaultNegativeSubject;
    // When set, the leg posts only when this says so (an option of the account set).
    std::function<bool(const LoginContext &)> applies;
    // The header row is the leg's one line (its SPBM, batch columns, SL and value column): the
    // split's pack, the assembled goods.
    bool fromHeader = false;
    bool everyLine = false;              // lines whose CB is "N" too
    bool datesOnlyIntoNewRows = false;   // StockPostingSettings::datesOnlyIntoNewRows
    bool firstRowOfBatch = false;        // StockPostingSettings::firstRowOfBatch
    // A test of each line against its locked stock row (StockPostingSettings::rowTest), with the
    // audit's scope: a text refuses the audit.
    std::function<QString(const PostingScope &, int line, const StockRowFigures &)> rowTest;

    bool posts() const { return direction != StockDirection::None; }
};

// How the audit moves the partner's balance: `column` of the partner named in the header's
// `partnerColumn` by the header's `amountColumn`, added on audit (or subtracted when `addOnAudit`
// is false) and reversed on cancel.
struct BalanceEffect {
    QString partnerColumn = QStringLiteral("DWBM");
    BalanceColumn column = BalanceColumn::YINFYE;
    QString amountColumn = QStringLiteral("WJS");
    bool addOnAudit = true;
    // A document without a partner moves no balance (the income and expense documents).
    bool partnerOptional = false;
};

// What the frame hands to a kind's own audit effects, inside the audit's transaction.
struct PostingScope {
    Connection &db;
    const LoginContext &login;
    PostAction action;
    const RowSet &storedHeader; // the header as stored, read inside the transaction
    const RowSet &storedLines;  // the lines as stored
    // Answers of the kind's questions asked before the transaction (see DocumentKind::ask).
    const QVariantMap &answers;
    QStringList &notices;       // shown after the commit
};

// The declaration of a document kind: its tables, names, rights, numbering, settings sections,
// checks, posting legs and balance effect. The shared engine and window read it; a concrete
// document declares data and adds only what is its own through the hooks.
struct DocumentKind {
    QString kind;          // "RKD": tables RKD_ZB, RKD_MX and (with settlement) RKD_JS
    QString title;         // "采购入库单"
    QString rightsKind;    // the kind in UserQX_DJ (IsDocRightDenied cuts it at "_")
    QString counterKind;   // GG_LSH.DJLX of NextDocNo/SaveDocNo
    QString printSection;  // PrintFormat.ini section
    QString iniSection;    // Default.ini section of the remembered choices
    QString hotKeyKind;    // the window kind of the hot-key list
    QString gridLayout;    // the report name of the grid layout
    QString costColumns;   // "[YJ][YJ_HS]...": columns hidden without SEE_CB
    bool hasSettlement = false;
    QString scopeColumn = QStringLiteral("BMBM"); // department column of AdjacentDocNo's scope

    // A new document: header values besides ID, ZDR, SH, ZY, BZ, RQ; then `newDefaults`.
    QList<std::pair<QString, QVariant>> headerDefaults;
    std::function<void(Connection &, const LoginContext &, DocumentRows &header)> newDefaults;
    bool firstEmptyLine = true;

    // Header values derived before the header checks (e.g. a due date from the term).
    std::function<void(DocumentRows &header)> deriveHeader;
    QList<HeaderCheck> headerChecks;
    QList<LineCheck> lineChecks;
    // The line column that makes a line count: a line without it is dropped at save.
    QString lineKeyColumn = QStringLiteral("SPBM");
    // When set, the quiet saves (before audit, print and export) drop the lines whose amount in
    // this column is 0 (a settling receipt's unsettled lines); the explicit save keeps them.
    QString quietDropZeroColumn;
    // The same for the save before an audit alone (the amortisation's unused lines).
    QString auditDropZeroColumn;
    // Shown when no line is left; empty: "还没有填写器械明细呢！".
    QString noLinesText;
    // When set and true for the header, a document without lines passes (an advance receipt).
    std::function<bool(const DocumentRows &header)> linesOptional;
    // The text after the summary's head; empty function: the first line's summaryLineColumn.
    std::function<QString(const DocumentRows &header)> summaryText;
    // A test of all lines once each line passed (a voucher's balance); returns the warning or
    // an empty text.
    std::function<QString(const DocumentRows &lines)> linesCheck;
    // A filled PZH marks the document booked (its audit cannot be cancelled). Off where PZH is
    // the document's own number.
    bool pzhMarksBooked = true;
    // The delete texts; empty: "该单已审核通过，不能删除！" and "您确信要删除该单吗?".
    QString deleteAuditedText;
    QString deleteQuestionText;

    // The stock legs, posted in this order inside the audit's transaction. A kind with a single
    // leg may declare it as `stock` instead and leave `legs` empty.
    QList<StockLeg> legs;
    StockLeg stock;
    std::optional<BalanceEffect> balance;
    // Cancel guard of documents with settlement: EJS differing from XJS refuses the cancel.
    bool settlementGuard = false;
    // The open-amount side of a settlement document (receipt, payment); nullptr for other kinds.
    const SettlementKind *settlement = nullptr;

    // Questions of the kind's audit, asked before the transaction opens; false stops the audit.
    // Whatever was answered goes into `answers` and must be checked again inside.
    std::function<bool(Connection &, const LoginContext &, const Document &, PostAction, QVariantMap &answers)> ask;
    // The kind's own effects inside the audit's transaction (device updates, source documents,
    // generated documents), after the stock and balance legs. Throwing rolls the audit back.
    std::function<void(PostingScope &)> effects;
    // The line columns the effects read besides those of the stock leg; empty with effects
    // declared: every column of the line table.
    QStringList effectLineColumns;
    // The quiet saves (before audit, print and export) also drop the lines this is true of (the
    // stocktake's unselected lines); the explicit save keeps them.
    std::function<bool(const DocumentRows &lines, int row)> quietDropsLine;
    // Inside the save's transaction before anything is written, on the header as it will be
    // stored: throwing refuses the save with nothing written (a voucher dated in a closed period).
    std::function<void(Connection &, const DocumentRows &header)> saveGuard;
    // Before the audit's quiet save, on the document as shown: false stops the audit (a question
    // answered No).
    std::function<bool(const Document &doc)> beforeAuditSave;
    // The header totals of the kind (and the line columns they derive from): every save, the
    // audit's quiet save included, runs it after dropping lines and before writing, and the
    // window runs it for its live display. Empty: the header keeps the totals it was given.
    std::function<void(const LoginContext &, DocumentRows &header, DocumentRows &lines)> totalsRoutine;

    // The legs the audit posts, in order: `legs`, else `stock` when it moves anything.
    QList<StockLeg> stockLegs() const
    {
        if (!legs.isEmpty())
            return legs;
        return stock.posts() ? QList<StockLeg>{stock} : QList<StockLeg>{};
    }
    // The leg the window's lines draw on (batches, serials, the line's warehouse): the first leg
    // that posts the lines.
    const StockLeg &lineLeg() const
    {
        for (const StockLeg &leg : legs)
            if (!leg.fromHeader)
                return leg;
        return legs.isEmpty() ? stock : legs.first();
    }

    // The line column whose first value ends the summary when summaryText is not set.
    QString summaryLineColumn = QStringLiteral("SPMC");
    // A header-only kind (the cash transfer): no line table is read, written or checked.
    bool hasLines = true;

    // A summary head of the kind's own instead of its GG_PZ name ("期初往来余额"): every save sets
    // ZY to it followed by "[" + the first line's `summaryLineColumn` + "]".
    QString summaryHead;
    // The lines a new document starts with (after `newDefaults`), in place of the empty first line.
    std::function<void(Connection &, const LoginContext &, const QString &number, DocumentRows &lines)> newLines;

    QString headerTable() const { return kind + QStringLiteral("_ZB"); }
    QString linesTable() const { return kind + QStringLiteral("_MX"); }
    QString settlementTable() const { return kind + QStringLiteral("_JS"); }
    QString rights() const { return rightsKind.isEmpty() ? kind : rightsKind; }
    QString counter() const { return counterKind.isEmpty() ? kind : counterKind; }
};

// Problems of a declaration against the table catalogue, each naming the kind and the table or
// column: missing tables, and columns named by the checks, the legs or the defaults that the
// tables lack. Empty when the declaration fits. The kinds of the program are listed in
// DocumentKindRegistry.h.
QStringList CheckDocumentKind(const DocumentKind &kind, const Catalogue &catalogue);

// Line checks the purchasing kinds share: a quantity on every costed line ("数量"), a batch on a
// batch-costed line ("生产批号"), an expiry date where the device has a shelf life ("有效期至").
LineCheck QuantityGivenCheck();
// A warehouse on every costed line ("仓库").
LineCheck WarehouseGivenCheck();
LineCheck BatchGivenCheck();
LineCheck ExpiryGivenCheck(bool auditOnly = false);
// A test of the line alone whose failing names the caption.
LineCheck GapCheck(const QString &caption, std::function<bool(const DocumentRows &lines, int row)> fails,
                   bool auditOnly = false);
// The columns the approval centre's review window demands on every line, in this order:
// "复核结论" FHJL, "质量状况" ZLZK, "包装情况" BZQK.
QList<LineCheck> ReviewLineChecks();
// A declaration whose rights, numbering, settings sections, hot keys and grid layout all go by
// the kind's code.
DocumentKind NamedKind(const QString &code, const QString &title);

} // namespace meddesk
