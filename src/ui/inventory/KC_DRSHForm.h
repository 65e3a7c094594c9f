#pragma once

#include "documents/inventory/TransferDocument.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// The receiving side's list of audited transfers (调入收货, 调入验收): the transfers into the
// chosen receiving department ("%": the user's scope) within the dates, awaiting the step or done,
// the lines of the current one below; sbCmd runs the step on the current transfer by its own
// flag (confirming or cancelling) under the rights DRQR and DRQX, after the question.
class TransferStepWindow : public QWidget {
    Q_OBJECT
public:
    TransferStepWindow(TransferStep step, Connection *db = nullptr, QWidget *parent = nullptr);

    void tbHZClick();
    void sbCmdClick();
    void tbDCClick();

    DataGrid *grid() const { return m_grid; }
    GridModel *model() const { return m_model; }
    GridModel *lineModel() const { return m_lineModel; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showLines();
    void showCommand();
    bool doneOf(int row) const;

    TransferStep m_step;
    Connection *m_db;
    QComboBox *m_dept = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QRadioButton *m_waiting = nullptr;
    QRadioButton *m_done = nullptr;
    QToolButton *m_cmd = nullptr;
    DataGrid *m_grid = nullptr;
    GridModel *m_model = nullptr;
    DataGrid *m_lines = nullptr;
    GridModel *m_lineModel = nullptr;
};

// 调入收货: the received flag QR; no stock moves.
class TFormKC_DRSH : public TransferStepWindow {
    Q_OBJECT
public:
    explicit TFormKC_DRSH(QWidget *parent = nullptr) : TransferStepWindow(TransferStep::Receipt, nullptr, parent) {}
};

// 调入验收: the accepted flag YS; the receiving warehouse takes the stock.
class TFormKC_DRYS : public TransferStepWindow {
    Q_OBJECT
public:
    explicit TFormKC_DRYS(QWidget *parent = nullptr) : TransferStepWindow(TransferStep::Acceptance, nullptr, parent) {}
};

} // namespace meddesk
