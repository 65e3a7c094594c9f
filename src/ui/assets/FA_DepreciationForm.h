#pragma once

#include "ui/assets/AssetWidgets.h"

#include <QWidget>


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

    DataGrid *grid() const { return m_list.grid; }
    GridModel *model() const { return m_list.model; }
    QString period() const { return m_list.period; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString title() const;

    Connection &m_db;
    AssetPeriodList m_list;
};

} // namespace meddesk
