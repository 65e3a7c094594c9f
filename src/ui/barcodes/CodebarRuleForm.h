#pragma once

#include <QStringList>
#include <QWidget>

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// "条码规则设置": the barcode rules in use in one editable grid, saved in one transaction.
class TFormCodebarRule : public QWidget {
    Q_OBJECT
public:
    explicit TFormCodebarRule(Connection *db = nullptr, QWidget *parent = nullptr);

    bool tbSaveClick();
    void tbDCClick();
    void tbPrintClick();
    // The navigator: a new row after the last with the next code; delete without asking.
    void appendRow();
    void deleteCurrentRow();
    bool hasPendingChanges() const;

    GridModel *model() const { return m_model; }
    DataGrid *grid() const { return DBGridEh1; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reload();

    Connection *m_db;
    GridModel *m_model;
    DataGrid *DBGridEh1;
    QStringList m_deletedKeys;
};

void RegisterBarcodeModules();

} // namespace meddesk
