#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// The choice of the source document a new document is written from. The candidates model is the
// caller's: it declares the columns the grid shows and receives the listed rows. After OK the
// caller reads chosenId(); when marksSourceUsed() holds, the caller's saving transaction marks
// the source used (MarkSourceUsed), so a document closed unsaved leaves its source unmarked.
class TFormCX_CKDJ : public QDialog {
    Q_OBJECT
public:
    // mode 0: everything; 1: no top row; 2: no partner box and no second row; 3: no top row and
    // no partner; 4: "仅显示未引用单据" ticked. An empty partner hides "限制往来单位"; an empty
    // department lists "全部".
    TFormCX_CKDJ(QWidget *owner, Connection &db, int mode, GridModel *candidates, const QString &kindCaption,
                 const QString &table, const QString &partner, const QString &dept);

    DataGrid *grid() const { return m_grid; }
    GridModel *model() const { return m_model; }
    QString chosenId() const { return m_chosen; }
    bool marksSourceUsed() const { return m_marks; }

    // "汇总[&H]".
    void listDocuments();
    // The documents whose number begins with the typed text, of any date and audit state.
    void listByNumber();
    // "选中[&O]", a double click or Ctrl+Enter.
    void choose();
    void done(int result) override;

private:
    void hideTotals();

    Connection &m_db;
    QString m_table;
    QString m_partner;
    GridModel *m_model;
    DataGrid *m_grid;
    QLineEdit *m_number;
    QCheckBox *m_limitPartner;
    QCheckBox *m_unreferenced;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QComboBox *m_period;
    QComboBox *m_dept;
    QString m_chosen;
    bool m_marks = false;
};

} // namespace meddesk
