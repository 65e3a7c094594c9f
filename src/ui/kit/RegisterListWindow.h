#pragma once

#include "gsp/Registers.h"
#include "services/PrintFormatResolver.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QPushButton;
class QRadioButton;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSplitter;
class QToolButton;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// The list window of a GSP register (TFormGSP_<code>_List): empty until 汇总, then the entries
// of a date range narrowed by department, the register's text boxes and the condition dialog,
// fetched in slices as the grid scrolls and sorted by title in the query. 新增 and 编辑 open the
// register's entry dialog and list again on the newest or the remembered entry; 删除 deletes in
// the database first and drops the row after the commit.
class RegisterListWindow : public QWidget {
    Q_OBJECT
public:
    // On the account connection when `db` is null.
    explicit RegisterListWindow(const RegisterDef &def, Connection *db = nullptr, QWidget *parent = nullptr);

    // An editor of another subsystem that writes a register's entries (the rejection report, the
    // notices): called with the owner and the list (null for a new entry), it shows its dialog
    // modally and gives the key of the entry it saved last (invalid: none).
    using OutsideEditor = std::function<QVariant(QWidget *owner, DataGrid *list)>;
    static void setOutsideEditor(const QString &code, OutsideEditor editor);

    void tbHZClick();
    void tbTJClick();
    void tbAddClick();
    void tbEditClick();
    void tbDeleteClick();
    void tbDCClick();
    void tbPrintClick();
    void tbPrintFormatClick();
    void tbSZBLClick();
    // A register with a document list: shows or hides it and lists the range's documents.
    void CheckBox1Click();
    // The audit toggle of a register with an audit (btAudit).
    void btAuditClick();
    // The generation of a register with one (tbGenerate), for the chosen department.
    void tbGenerateClick();

    const RegisterDef &definition() const { return m_def; }
    DataGrid *grid() const { return m_grid; }
    GridModel *model() const { return m_model; }
    bool isListed() const { return m_listed; }
    // The key of the current row, 0 without one.
    long long currentId() const;
    // The same for any key (a document number), invalid without a row.
    QVariant currentKey() const;
    // Makes the row of the key current, fetching slices until it shows; false when it is not listed.
    bool selectId(long long id);
    bool selectKey(const QVariant &key);
    QVariant reportVariable(const QString &name) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // The top panel, where a window built on this one adds its own buttons.
    QHBoxLayout *topPanel() const { return m_top; }
    Connection *connection() const { return m_db; }

private:
    void filterLeft(int index);
    void filterPicked(int index);
    void updateAuditCaption();
    RegisterQuery query() const;
    QStringList filterTexts() const;
    void resolvePrintFormat();
    // Opens the entry dialog for a new entry or over the list; the key of the entry saved last.
    QVariant openEntry(bool edit);
    bool refreshAllowed() const;
    void listWhere(const SqlCondition &where);
    // The lines of the document current in the document list (none: an empty grid).
    void listDocumentLines();

    const RegisterDef &m_def;
    Connection *m_db = nullptr;
    QDateEdit *DateTimePicker1 = nullptr;
    QDateEdit *DateTimePicker2 = nullptr;
    QComboBox *ComboBox_sd = nullptr;
    QComboBox *DBLookupComboboxEh_BM = nullptr;
    QList<QLineEdit *> m_filters;     // one per declared filter (null for a choice)
    QList<QLabel *> m_filterNames;    // the found name of a lookup filter
    QList<QList<QRadioButton *>> m_choices;
    QHBoxLayout *m_top = nullptr;
    QPushButton *btAudit = nullptr;
    DataGrid *m_grid = nullptr;
    GridModel *m_model = nullptr;
    RowSet m_departments;
    bool m_listed = false;
    QString m_fromText;
    QString m_toText;
    SqlCondition m_condition;
    ResolvedPrintFormat m_format;
    QCheckBox *CheckBox1 = nullptr;
    DataGrid *m_documents = nullptr;
    GridModel *m_documentModel = nullptr;
    QSplitter *m_split = nullptr;
};

} // namespace meddesk
