/*
 * Declares a modal dialog that loads a period's workload rows, lets them be edited and saves them;
 * grid, model and period sit together in m_list.
 */
#pragma once

#include "ui/assets/AssetWidgets.h"

#include <QDialog>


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
    // Returns false if saving failed; silent drops only the success message.
    bool tbSaveClick(bool silent = false);
    void tbDCClick();
    void tbPrintClick();

    DataGrid *grid() const { return m_list.grid; }
    GridModel *model() const { return m_list.model; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString title() const;

    Connection &m_db;
    AssetPeriodList m_list;
    bool m_recomputing = false;
};

} // namespace meddesk
