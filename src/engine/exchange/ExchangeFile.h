#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

namespace meddesk {

// What an exchange file holds: the head office's base data for its branches, or a branch's
// business data for the head office.
enum class ExchangeContent { BaseData = 0, BusinessData = 1 };

// The manifest an exchange file carries, written last, so a file broken off while being written
// has none: what it holds, who wrote it, the dates it covers and the rows of each table.
struct ExchangeManifest {
    ExchangeContent content = ExchangeContent::BaseData;
    QString accountSet;          // the writing account set's name
    DBKind accountSetKind = DBKind::File;
    int ztKind = 0;              // the writer: 0 head office, 1 branch
    QString branch;              // the branch's department code (business data)
    QDate from, to;              // the business dates (business data)
    QList<std::pair<QString, int>> counts; // rows per table, in writing order
    // The writer's secret signing key (crypto_sign); never written into the file. Empty: the
    // file goes unsigned.
    QByteArray signingKey;
};

// The manifest's own tables; their names are fixed here, never taken from a file.
inline const QString kManifestTable = QStringLiteral("JK_MANIFEST");
inline const QString kCountsTable = QStringLiteral("JK_COUNTS");

// The words that name a file's content in a refusal: "总店基础数据", "门店<code>业务数据".
QString ExchangeContentName(const ExchangeManifest &manifest);

// A file that is not what the receive expects, or that cannot be an exchange file.
class ExchangeFileError : public std::runtime_error {
public:
    explicit ExchangeFileError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

inline const QString kCreateFileFailedText = QStringLiteral("创建数据库失败！原因：");
inline const QString kConnectFailedText = QStringLiteral("数据库链接失败！原因：");

// A new exchange file at `path` on a connection of its own name: an existing file of that name
// is deleted first; the file is readable and writable by its owner only. Throws DbError.
std::unique_ptr<Connection> CreateExchangeFile(const QString &path);
// An existing exchange file on a connection of its own name. Throws DbError.
std::unique_ptr<Connection> OpenExchangeFile(const QString &path);

// Creates a catalogued table in an exchange file: the account set's statement without default
// clauses and identity, the not-null columns as the key "<table>_INDEX". Throws DbError.
void CreateExchangeTable(Connection &file, const TableDef &table);

// Writes the manifest tables into the file (after its data), signed with the writer's key when
// it has one. Throws DbError.
void WriteManifest(Connection &file, const ExchangeManifest &manifest);
// The manifest of a file; none for a file without one.
std::optional<ExchangeManifest> ReadManifest(Connection &file);

// The refusals of the receives, before anything is deleted or written: no manifest, or a file
// that is not a head office's base data (a branch's receive) — each naming what the file is.
// With the head office's public key a file must carry its valid signature.
ExchangeManifest CheckBaseDataFile(Connection &file, const QByteArray &publicKey = {});

// A log of one run, in the window's wording: "<说明>: n 条" and an empty line per table.
using ExchangeLog = QStringList;
void LogCount(ExchangeLog &log, const QString &caption, int count);

// The head office's export of base data ("导出[&O]" of page 2): the exchange file made afresh with
// every ticked table (names checked against the catalogue's groups "1" and "3") and all its rows,
// then the manifest. Throws ExchangeFileError for a name not on the list, DbError otherwise.
void ExportBaseData(Connection &db, const Catalogue &catalogue, const QString &path, const QStringList &tables,
                    ExchangeManifest writer, ExchangeLog &log);

// A branch's receive of base data from a source (an exchange file or the head office's
// database): each ticked table the source has replaces the branch's, in one transaction per
// table; the first failing table rolls back alone and ends the run (ExchangeFileError naming it).
void ReceiveBaseData(Connection &db, Connection &source, const Catalogue &catalogue, const QStringList &tables,
                     ExchangeLog &log);

// What a branch's export of business data sends.
struct BusinessExport {
    QStringList tables;         // ticked header tables (group "2" with an UpDownFlag)
    QDate from, to;             // the business dates, whole days
    Decimal share = Decimal(1); // BL: below 1 only the first n = share × m audited documents by RQ, ID
    bool withPartners = true;   // the partners registered (DJRQ) within the dates
};

// The branch's export of business data ("导出[&O]" of page 3): the exchange file made afresh
// with each ticked header table and, by its UpDownFlag, its line and settlement-line tables; the
// audited documents dated within the range (a share below 1 takes the first n by date and number
// and logs "n of m"), their lines and settlement lines; the partners registered in the range
// (BM_WLDW); then the manifest naming the branch and the dates. Throws ExchangeFileError for a
// table not on the list, DbError otherwise.
void ExportBusinessData(Connection &db, const Catalogue &catalogue, const QString &path, const BusinessExport &what,
                        ExchangeManifest writer, ExchangeLog &log);

// The tables that travel with a header table by its UpDownFlag: its line table ("1" first) and
// settlement-line table ("1" second), those the catalogue has.
QStringList TravellingTables(const Catalogue &catalogue, const TableDef &header);

} // namespace meddesk
