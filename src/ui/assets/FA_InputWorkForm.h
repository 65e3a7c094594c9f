#pragma once

#include "ui/assets/AssetWidgets.h"

#include <QDialog>

class QLineEdit;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// "月工作量输入": the work of the period's units-of-work records. Modal.
class TFormFA_InputWork : public QDialog {
    Q_OBJECT
public:
    explicit TFormFA_InputWork(QWidget *owner = nullptr, Connection *db = nullptr);

    void loadPeriod();
    bool tbSaveClick(bool silent = false);
    void tbDCClick();
    void tbPrintClick();

    DataGrid *grid() const { return DBGridEh1; }
    GridModel *model() const { return m_model; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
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
    bool m_recomputing = false;
};

} // namespace meddesk
