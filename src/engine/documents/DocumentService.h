#pragma once

#include "context/LoginContext.h"
#include "documents/DocumentKind.h"
#include "documents/DocumentRows.h"
#include "services/DocNumbers.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace meddesk {

class Connection;

// One document as a window holds it: the header row, the lines and, for kinds with settlement,
// the settlement lines, each with its pending changes.
struct Document {
    const DocumentKind *kind = nullptr;
    QString number;
    bool isNew = false;         // not stored yet; cleared by the first successful save
    DocumentRows header;        // one row
    DocumentRows lines;
    DocumentRows settlement;
    // Window state the kind's audit effects read (settings read at creation, marks of the
    // editing); handed to the effects as the first answers.
    QVariantMap state;
    // Source documents (header table, number) the next save marks used (YY) in its transaction,
    // so a document closed unsaved leaves its sources unmarked.
    QList<std::pair<QString, QString>> sourcesToMark;

    bool isOpen() const { return kind && header.rowCount() == 1; }
    bool isAudited() const { return isOpen() && header.text(0, u"SH") == u"T"; }
    bool hasPendingChanges() const
    {
        return header.hasPendingChanges() || lines.hasPendingChanges() || settlement.hasPendingChanges()
               || !sourcesToMark.isEmpty();
    }
};

enum class LoadResult {
    Closed,   // nothing loaded: empty number, no "See" right, another maker's document, no "Add" right
    Existing, // a stored document
    New,      // a number not stored: a new document with the kind's defaults
};

enum class SaveMode {
    Normal, // the save button: "保存成功！"
    Quiet,  // before print and export
    Audit,  // before an audit: quiet, with the audit-only line tests
};

// Where a check failed, so the window can put the focus there.
struct CheckFailure {
    QString column;  // header column, or line column of the failing test
    int row = -1;    // failing line, -1 for the header or "no lines"
};

// The texts of the document frame.
inline const QString kSaveOkText = QStringLiteral("保存成功！");
inline const QString kSaveFailedText = QStringLiteral("保存失败！");
inline const QString kDeleteAuditedText = QStringLiteral("该单已审核通过，不能删除！");
inline const QString kDeleteQuestionText = QStringLiteral("您确信要删除该单吗?");
inline const QString kDeleteOkText = QStringLiteral("删除成功！");
inline const QString kDeleteFailedText = QStringLiteral("删除失败！");
inline const QString kBookedText = QStringLiteral("该单已记帐，取消审核前，请先反记帐(编制)！");
inline const QString kSettledText = QStringLiteral("该单已有其它相关结算记录，不能取消审核！");
inline const QString kNoLinesText = QStringLiteral("还没有填写器械明细呢！");
inline const QString kLineGapPattern = QStringLiteral("当前行的[%s]还没有填写呢！");
// The document was audited, cancelled, deleted or saved on another computer since it was shown.
inline const QString kChangedMeanwhileText = QStringLiteral("该单据已被其他用户修改或删除，请重新打开后再操作！");
// A document of a department outside the user's scope ("%s" is the department code).
inline const QString kDeptScopeDeniedPattern =
    QStringLiteral("对不起，您没有该单据所属部门[%s]的权限！\n\n请在[系统维护->权限设置->部门]中设置！");

// What became of a shown document in the database since it was loaded or last saved in this
// window: audited, its audit cancelled or deleted elsewhere (another window or computer).
enum class DocumentChange { None, Audited, Cancelled, Removed };

// The numbering context of the signed-in user.
DocNoContext DocNoContextOf(const LoginContext &login);

// The columns an audited document keeps editable (a remark, an order's termination), written
// alone by one conditional update on the header table: the document must still be audited. An
// empty text is stored empty (NULL). "保存成功！", or false after "保存失败！" with the reason.
// Table and columns come from the caller's fixed declaration.
bool SaveAuditedColumns(Connection &db, const QString &headerTable, const QString &number,
                        const QList<std::pair<QString, QVariant>> &values);

// The stored numbers of a kind's documents, by ID, or by date and ID (the number lists of the
// opening documents).
QStringList StoredDocumentNumbers(Connection &db, const DocumentKind &kind, bool byDate = false);

// The engine half of every document window: load, new, check, save, delete, previous and next,
// audit and cancel. Every write runs in one transaction; questions are asked before it opens and
// messages shown after it ended, through the message and prompt handlers of base/.
class DocumentService {
public:
    DocumentService(Connection &db, const DocumentKind &kind, const LoginContext &login = CurrentLogin());

    const DocumentKind &kind() const { return m_kind; }
    Connection &db() { return m_db; }
    const LoginContext &login() const { return m_login; }

    // Loads a number into `doc` (closed again when the result is Closed): the "See" right, the
    // maker test against SEE_ALL_DJ, the department scope, the "Add" right for a number not stored.
    LoadResult load(const QString &number, Document &doc);
    // "新增": a new document under the next number of the kind (the "Add" right). Never a stored
    // document, even when another computer stored that number meanwhile: the save then refuses
    // the number and moves the document on to the next one.
    LoadResult loadNew(Document &doc);
    // The next number of the kind (NextDocNo); the window puts it into Edit_ID and loads it.
    QString newNumber();
    // The number before or after the current one that the user may see (AdjacentDocNo).
    QString adjacentNumber(const QString &current, DocDirection direction);

    // The header tests in the kind's order, after the derived values; false after the message.
    bool checkHeader(Document &doc, CheckFailure *failure = nullptr);
    // Removes lines without goods, runs the kind's line tests (the last failing test of a line
    // names the message, the first failing line stops), renumbers XH from 1 and sets ID.
    bool checkLines(Document &doc, bool forAudit, CheckFailure *failure = nullptr);

    // SaveDocument: checks, every number rounded to its column's decimals (a number out of its
    // column's range refused), then one transaction writing only what changed; SaveDocNo on the
    // first save of a new document. A new document whose number another document took meanwhile
    // keeps its header and lines and takes the next number for the next save. False after the
    // message.
    bool save(Document &doc, SaveMode mode = SaveMode::Normal, CheckFailure *failure = nullptr);
    // Deletes an unaudited document after the question; the document is closed afterwards.
    bool remove(Document &doc);

    // The cancel guards on the document as shown: booked (PZH) and settled (EJS differs from XJS).
    bool cancelGuardsPass(const Document &doc);
    // The stored audit flag against the one the document was shown with; None for a closed or
    // new document.
    DocumentChange storedChange(const Document &doc);
    // PostDocument: audit (after a quiet save) or cancel. Inside one transaction SH is changed
    // from the value shown by a conditional update; when no row changes nothing is posted.
    bool post(Document &doc, PostAction action);

private:
    void startNew(const QString &number, Document &doc);
    // ZY from the kind's summary text (FillDocSummary).
    bool checkSummary(Document &doc);
    // The department scope on a stored document's department; false after the message.
    bool inDeptScope(const QString &department);
    // The same on the department a document was loaded with (a new document has none yet) and,
    // when asked, on the department it holds now.
    bool docInDeptScope(const Document &doc, bool alsoAsEdited);
    // Every number of the document in its stored form; false after the range message.
    bool roundStoredNumbers(Document &doc, CheckFailure *failure);
    void renumber(Document &doc, const QString &number);
    RowSet emptyTable(const QString &table) const;
    RowSet loadTable(const QString &table, const QString &number, bool ordered);
    QStringList postedLineColumns() const;
    QStringList postedHeaderColumns() const;
    // A read of the audit, its text built once per service: the statement, the catalogue
    // columns it reads in their order, and whether the values take the catalogue types.
    struct PostingRead {
        QString sql;
        QList<RowSetColumn> columns;
        bool typed = false;
        int trailing = 0; // values after the columns, handed back apart from the rows
        // The file kind's header: the conditional update of SH alone, `sql` then reads the row by
        // its ID in the same transaction (SQLite's `returning` keeps its rows in a table of its own).
        QString flagSql;
    };
    // The header department columns of the stock legs, each once, in leg order.
    QStringList legDeptColumns() const;
    void buildPostingReads();
    // `expectedRows`: the rows the read is likely to give, room for them taken at once.
    RowSet readPosted(const PostingRead &read, const QVariantList &params, QVariantList *trailing = nullptr,
                      int expectedRows = 0);
    void writeRows(const QString &table, DocumentRows &rows, bool keyedByLine);
    void writeHeader(Document &doc);
    void postInTransaction(Document &doc, PostAction action, const QVariantMap &answers, QStringList &notices);

    Connection &m_db;
    const DocumentKind &m_kind;
    const LoginContext &m_login;
    PostingRead m_postHeader; // the conditional SH update, returning the header as stored
    PostingRead m_postLines;
    bool m_summaryRead = false;
    std::optional<QString> m_summaryHead; // the summary's head from GG_PZ
    bool m_quietCheck = false; // the lines are checked for a quiet save (LineCheck::quietOnly)
};

} // namespace meddesk
