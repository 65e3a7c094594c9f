#pragma once

#include "base/RowSet.h"

#include <QHash>
#include <QList>
#include <QString>

#include <stdexcept>

namespace meddesk {

class Connection;

// One TB_MX row: a column of a catalogued table.
struct ColumnDef {
    int xh = 0;         // order within the table
    QString name;       // MC
    QString type;       // LX: varchar, numeric, int, datetime, text, image, identity
    int width = 0;      // KD: varchar length or numeric precision
    int scale = 0;      // XSW: numeric scale
    bool allowNull = true;
    QString defaultClause; // MR: empty, "@@datetime" or a default clause
    QString caption;    // SM

    FieldType fieldType() const;
};

// One TB_ZB row and its columns.
struct TableDef {
    QString id;          // five digits, creation order
    QString name;
    QString displayName;
    QString isType;      // "1".."9"
    bool isUse = true;
    bool isExecute = true;
    bool isEnd = false;
    QString upDownFlag;
    QString billName;
    QList<ColumnDef> columns;

    const ColumnDef *column(QStringView columnName) const;
    QStringList keyColumns() const;
};

class CatalogueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The table catalogue: the description of every table, in creation order.
class Catalogue {
public:
    // Parses catalogue text (see resources/catalogue/README.md). Table IDs continue from
    // `firstId`; an error names the source and line.
    static Catalogue parse(const QString &text, const QString &source, int firstId = 1);
    // Every *.cat file of a folder (a resource folder such as ":/catalogue" too), in name order,
    // except system.cat.
    static Catalogue fromFolder(const QString &folder);
    // The account-set catalogue compiled into the program.
    static const Catalogue &builtIn();
    // The system database's own tables (GG_ZT, GG_DL, TB_ZB, TB_MX).
    static const Catalogue &system();
    // Reads TB_ZB/TB_MX (or the copy GG_TB_ZB/GG_TB_MX) of a database.
    static Catalogue load(Connection &db, const QString &tablesTable = QStringLiteral("TB_ZB"),
                          const QString &columnsTable = QStringLiteral("TB_MX"));

    const QList<TableDef> &tables() const { return m_tables; }
    const TableDef *table(QStringView name) const;
    void append(const Catalogue &other);
    void addTable(TableDef table);

    // Writes the catalogue into TB_ZB/TB_MX of the system database (or GG_TB_ZB/GG_TB_MX of an
    // account set; `withIsUse` false leaves out the IsUse column the copy lacks).
    void store(Connection &db, const QString &tablesTable, const QString &columnsTable, bool withIsUse) const;

private:
    QList<TableDef> m_tables;
    QHash<QString, int> m_index; // upper-case name → position
};

} // namespace meddesk
