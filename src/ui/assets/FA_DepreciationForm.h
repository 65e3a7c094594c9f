#pragma once

#include "ui/assets/AssetWidgets.h"

#include <QWidget>

class QLineEdit;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// "固定资产折旧": the period's depreciation records; generation, deletion, audit and its cancel,
// and the period's voucher. A single MDI child.
class TFormFA_Depreciation : public QWidget {
    Q_OBJECT
public:
    explicit TFormFA_Depreciation(Connection *db = nullptr, QWidget *parent = nullptr);

    void loadPeriod();
    void tbGenerateClick();
    void tbDeleteClick();
    void deleteCurrentRow();
    void tbAduitClick();
    void tbNotAuditClick();
    void btCreateClick();
    void tbExportClick();
    void tbPrintClick();

    DataGrid *grid() const { return DBGridEh1; }
    GridModel *model() const { return m_model; }
    QString period() const { return m_period; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString title() const;
    void applyFilter();

    Connection &m_db;
    QString m_period;
    AssetPeriodBoxes m_boxes;
    QLineEdit *Edit_Filter = nullptr;
    DataGrid *DBGridEh1 = nullptr;
    GridModel *m_model = nullptr;
};

} // namespace meddesk
