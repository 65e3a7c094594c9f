#pragma once

#include "barcodes/Labels.h"
#include "services/HotKeys.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// The operator's print list of barcode labels ("器械条码打印") or price tags ("器械价签打印"): lines
// typed, picked or extracted from stock, saved per operator, printed one label per copy.
class LabelListForm : public QWidget {
    Q_OBJECT
public:
    LabelListForm(LabelList list, Connection *db, QWidget *parent);

    bool tbSaveClick(bool quiet = false);
    void tbDeleteClick();
    bool tbPrintClick();
    void btGenerateClick();
    void appendLine();
    // A line per row of `found`, its columns but XH and ID copied.
    void appendLines(const RowSet &found);
    void deleteCurrentLine();
    // A typed device text (or a picked code) in a line: looked up and filled.
    bool enterDevice(int row, const QString &text, bool fromPicker);
    // The picker: the first chosen device fills the row, each further one a new row.
    void pickDevices(int row);
    // The rows one print run prints.
    RowSet printRows() const;

    GridModel *model() const { return m_model; }
    DataGrid *grid() const { return DBGridEh1; }
    QString selectedDept() const;
    QString selectedCategory() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    virtual bool hotKeyAction(int action);

    LabelList m_list;
    Connection *m_db;
    GridModel *m_model;
    DataGrid *DBGridEh1;
    QComboBox *ComboBox_BM;
    QComboBox *ComboBox_LB;
    QCheckBox *CheckBox1;
    QWidget *m_bottom;
    HotKeyList m_hotKeys;
    bool m_filling = false;
};

class TFormPrintTM : public LabelListForm {
    Q_OBJECT
public:
    explicit TFormPrintTM(Connection *db = nullptr, QWidget *parent = nullptr);
    // "生成[&G]": internal barcodes for every line, written into the devices, the list saved.
    bool tbGenerateClick();
    void btReferenceClick();
    // Lines of a stock-in document marked for labels.
    void addFromStockIn(const QString &number);

protected:
    void closeEvent(QCloseEvent *event) override;
};

class TFormPrintJQ : public LabelListForm {
    Q_OBJECT
public:
    explicit TFormPrintJQ(Connection *db = nullptr, QWidget *parent = nullptr);
};

// "从[采购入库单]中选取器械": marks the lines of a stock-in document for labels.
class TFormCX_RKD : public QDialog {
    Q_OBJECT
public:
    explicit TFormCX_RKD(QWidget *owner, Connection *db = nullptr);
    void loadNumber(const QString &number);
    void selectAll(bool on);
    bool tbChoiceClick();
    QString number() const;
    GridModel *model() const { return m_model; }

private:
    Connection *m_db;
    QLineEdit *Edit_ID;
    GridModel *m_model;
    QString m_loaded;
};

void RegisterLabelModules();

} // namespace meddesk
