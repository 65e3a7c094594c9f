#pragma once

#include "base/RowSet.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace meddesk {

class Connection;
struct LoginContext;

// The source tables the picker lists and the header totals hidden without the cost right.
const QStringList &SourceTables();
bool HidesTotals(const QString &table);
// The department column of a source table: DCBMBM for transfers, else BMBM.
QString SourceDeptColumn(const QString &table);

struct SourceQuery {
    QString table;          // one of SourceTables()
    QDate from;
    QDate to;
    QString dept;           // empty or "%": every department of the user
    QString partner;        // with limitPartner: DWBM equals it
    bool limitPartner = false;
    bool unreferencedOnly = false;
};
// The audited source documents of the range, by RQ then ID.
RowSet ListSourceDocuments(Connection &db, const LoginContext &ctx, const SourceQuery &query);
// The documents whose ID begins with the typed text, of any date and audit state, within the
// user's departments.
RowSet ListSourceByNumber(Connection &db, const LoginContext &ctx, const QString &table, const QString &typed);
// Marks a source document used (YY = "T"). The calling window runs it inside the transaction
// that saves the document written from it, so an unsaved document leaves its source unmarked.
void MarkSourceUsed(Connection &db, const QString &table, const QString &id);

// The stored header row of a document (every column of `headerTable`, a catalogue table) and its
// lines (every column of `linesTable`, by XH), as a reference copies them; empty when missing.
RowSet SourceDocumentHeader(Connection &db, const QString &headerTable, const QString &number);
RowSet SourceDocumentLines(Connection &db, const QString &linesTable, const QString &number);

} // namespace meddesk
