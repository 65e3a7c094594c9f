#pragma once

#include "base/RowSet.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"

#include <QDialog>
#include <QStringList>

namespace meddesk {

class Connection;

// The voucher template editor: the templates on the left, the lines of the current one on the
// right; saved together in one transaction.
class TFormZW_JzpzMB : public QDialog {
    Q_OBJECT
public:
    explicit TFormZW_JzpzMB(QWidget *owner = nullptr, Connection *db = nullptr);

    DataGrid *templateGrid() const { return m_tplGrid; }
    DataGrid *lineGrid() const { return m_lineGrid; }
    GridModel *templateModel() const { return m_tplModel; }
    GridModel *lineModel() const { return m_lineModel; }

    void addTemplate();      // tbADD
    bool saveTemplates();    // tbSave
    bool deleteTemplate();   // tbDelete
    bool pickLineAccount(int row);
    bool mayClose();
    void reject() override;

private:
    void loadLines();
    QString currentCode() const;
    bool templateEdited(int row, int column, const QVariant &value);
    bool lineEdited(int row, int column, const QVariant &value);
    void setLineAccount(int row, const QStringList &path, const QString &fullName);

    Connection *m_db;
    GridModel *m_tplModel = nullptr;
    GridModel *m_lineModel = nullptr;
    DataGrid *m_tplGrid = nullptr;
    DataGrid *m_lineGrid = nullptr;
    QStringList m_loadedCodes;
    QString m_linesOf;    // the code whose lines are shown
    bool m_tplChanged = false;
    bool m_linesChanged = false;
};

} // namespace meddesk
