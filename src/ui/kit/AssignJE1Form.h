#pragma once

#include "base/RowSet.h"
#include "services/Allocation.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace meddesk {

class DataGrid;
class GridModel;

// The spreading of the amount paid on a document over the settlement methods: one settlement
// line per method, the header's paid, settled and open amounts kept in step while typing. The
// calling window owns the three row sets and saves them with the document; cancelling leaves the
// lines and the header's amounts as they were when the dialog opened.
class TFormAssignJE1 : public QDialog {
    Q_OBJECT
public:
    // kind: "RKD", "THD" or "XTD"; row 0 of `header` is the document. The row sets must outlive
    // the dialog.
    TFormAssignJE1(QWidget *owner, const QString &kind, const RowSet &methods, RowSet &lines, RowSet &header);

    GridModel *model() const { return m_model; }
    DataGrid *grid() const { return m_grid; }
    bool isReadOnly() const { return m_alloc.isReadOnly(); }

    // "确定(F1或+)": lines of amount 0 go, the rest are renumbered, closes with OK.
    void confirm();
    // A typed amount of a grid row through the decimal input check; false when refused.
    bool typeAmount(int row, const QString &text);
    // "重置(F2)": fresh lines from the methods.
    void resetLines();
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showLines(int current);
    void showAmounts();
    void commitEditor();
    // The grid shows the amounts the allocation wrote into every line.
    void syncAmounts();

    RowSet &m_lines;
    RowSet &m_header;
    SettlementAllocation m_alloc;
    GridModel *m_model;
    DataGrid *m_grid;
    QLabel *m_openLabel;
    QPushButton *m_reset;
    QPushButton *m_ok = nullptr;
    Decimal m_due; // YJS at opening
    bool m_closing = false;
    QString m_amountField; // the typed column: JSJE, or SK where cash gives change
    int m_amountColumn = 2;
};

// The sales outbound's view of the allocation ("结算金额分配"): the cash tendered per method
// "收款(*)", the change "找零" given from the cash lines, the settled "实收"; footers of the
// tendered, the change, the settled and the open amounts; the numeric-pad "*" goes to the
// tendered column.
class TFormAssignJE2 : public TFormAssignJE1 {
    Q_OBJECT
public:
    TFormAssignJE2(QWidget *owner, const RowSet &methods, RowSet &lines, RowSet &header);
};

} // namespace meddesk
