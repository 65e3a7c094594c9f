#pragma once

#include "base/RowSet.h"
#include "services/GridLayout.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <stdexcept>

namespace meddesk {

// A failed export: "打开Excel失败！" when the workbook cannot be started, else the writer's text.
class ExportError : public std::runtime_error {
public:
    explicit ExportError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

inline const QString kOpenWorkbookFailed = QStringLiteral("打开Excel失败！");

// One exported column: its caption and what it holds. A date-time column shows its time only
// when `showTime` is set (a field whose Tag is not 0).
struct ExportColumn {
    QString caption;
    ColumnKind kind = ColumnKind::Text;
    bool showTime = false;
};

// Rows handed to the writer one at a time, so that an export never holds a second copy.
class ExportSource {
public:
    virtual ~ExportSource() = default;
    virtual QList<ExportColumn> columns() const = 0;
    // Moves to the next row; false after the last.
    virtual bool next() = 0;
    virtual QVariant value(int column) const = 0;
};

// The chosen columns of a RowSet in a given row order (all rows in their order when empty).
class RowSetExportSource : public ExportSource {
public:
    RowSetExportSource(const RowSet &rows, QList<int> columnIndexes, QList<ExportColumn> columns, QList<int> rowOrder = {});
    QList<ExportColumn> columns() const override { return m_columns; }
    bool next() override;
    QVariant value(int column) const override;

private:
    const RowSet &m_rows;
    QList<int> m_indexes;
    QList<ExportColumn> m_columns;
    QList<int> m_order;
    bool m_useOrder = false;
    int m_pos = -1;
};

// The rows of an active forward-only query (Connection::run), every column in query order.
class QueryExportSource : public ExportSource {
public:
    QueryExportSource(QSqlQuery query, QList<ExportColumn> columns);
    QList<ExportColumn> columns() const override { return m_columns; }
    bool next() override { return m_query.next(); }
    QVariant value(int column) const override { return m_query.value(column); }

private:
    QSqlQuery m_query;
    QList<ExportColumn> m_columns;
};

struct ExportTitle {
    QString text;
    QString fontName = QStringLiteral("宋体");
    double fontSize = 16;
};

// Writes one worksheet: row 1 the title merged over the columns, centred, in the title font;
// row 2 the captions; then one row per source row, each column in its number format ("0.00"
// numbers, "0_ " integers, "yyyy-mm-dd" dates, "yyyy-mm-dd hh:mm:ss" date-times that show their
// time, "hh:mm:ss" times, "@" texts); thin borders around the caption and data cells; columns
// as wide as their content. Rows are streamed to the file as they are written.
void ExportDataSet(const QString &fileName, const ExportTitle &title, ExportSource &source);

// The number format of a column's data cells.
QString ExportNumberFormat(const ExportColumn &column);

} // namespace meddesk
