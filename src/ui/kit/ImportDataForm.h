#pragma once

#include "services/LineImport.h"

#include <QDialog>
#include <QHash>

class QLineEdit;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// Appends the rows of a spreadsheet's first sheet to the rows behind a grid, column by column as
// mapped; the mapping is kept in GG_IMPORT per import key.
class TFormImportData : public QDialog {
    Q_OBJECT
public:
    TFormImportData(QWidget *owner, Connection &db, const QString &importKey, DataGrid *target);
    ~TFormImportData() override;
    GridModel *mappingModel() const { return m_mapping; }
    // "浏览...": reads the file; false after the message.
    bool chooseFile(const QString &path);
    // "导入[&I]" (after the question).
    void importRows();
    void saveMapping();
    void clearMapping();
    void setAllTicked(bool ticked);
    QList<ImportMapping> mapping() const;
    // The captions the "数据源文件表栏" drop-down offers: the read sheet's, in sheet order.
    QStringList sheetCaptions() const { return m_read ? m_sheet.captions : QStringList(); }

private:
    void showMapping(const QList<ImportMapping> &rows);

    Connection &m_db;
    QString m_key;
    DataGrid *m_target;
    GridModel *m_mapping;
    DataGrid *m_mappingGrid;
    QLineEdit *m_file;
    Sheet m_sheet;
    bool m_read = false;
    int m_nextRow = 0;
    QHash<int, QString> m_lastBL; // the sheet column each mapping row named last
};

} // namespace meddesk
