#pragma once

#include "base/RowSet.h"
#include "gsp/RegisterDef.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace meddesk {

class Connection;
class DataGrid;

// The entry dialog of a GSP register (TFormGSP_<code>_Add), shown modally by its list: a new
// entry (no list, no step buttons, "－新增") or the list's current entry ("－编辑") with 上移 and
// 下移 stepping through the list. Its boxes come from the register's declaration; the save runs
// the checks in order, writes in one transaction and stays on the saved entry.
class RegisterEntryDialog : public QDialog {
    Q_OBJECT
public:
    // On the account connection.
    static std::unique_ptr<RegisterEntryDialog> CreateForRecord(QWidget *owner, const RegisterDef &def,
                                                                DataGrid *list = nullptr);
    RegisterEntryDialog(const RegisterDef &def, Connection &db, DataGrid *list, QWidget *owner);

    void LoadRecord(long long id);
    // The device lookup of a typed (or picked, code only) text; false when nothing was taken.
    bool LookupRecordDevice(const QString &text, bool typed);
    // The supplier lookup of a typed or picked text (partners in use by code, pinyin, phone or
    // mobile); a typed text without match empties the supplier. False when nothing was taken.
    bool LookupRecordPartner(const QString &text, bool typed);
    bool btSaveClick();
    void btSignClick();
    void step(const QString &direction);

    const RowSet &entry() const { return m_entry; }
    bool isModified() const { return m_modified; }
    bool isLocked() const { return m_locked; }
    // The key of the entry saved last, 0 before any save.
    long long savedId() const { return m_savedId; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Box {
        QString column;
        QWidget *widget = nullptr;
        int kind = 0;   // RegisterFieldKind
    };
    struct DateBox {
        QString column;
        QDateEdit *date = nullptr;
        QTimeEdit *time = nullptr;
    };
    void build();
    void showEntry();
    void edited(const QString &column, const QVariant &value);
    void departmentChosen(int index);
    void refillDepartmentLists(const QString &dept);
    void refillSupplierLists();
    void btChoice2Click(const QString &column);
    void applyLock();
    QWidget *widgetOf(const QString &column) const;
    long long listId() const;
    bool takeNumbers();

    const RegisterDef &m_def;
    Connection &m_db;
    DataGrid *m_list;
    RowSet m_entry;
    RowSet m_departments;
    bool m_modified = false;
    bool m_showing = false;
    bool m_locked = false;
    long long m_savedId = 0;
    QList<Box> m_boxes;
    QList<DateBox> m_dates;
    QComboBox *m_dept = nullptr;
    QLineEdit *m_deptName = nullptr;
    QPushButton *m_sign = nullptr;
    QPushButton *m_choice = nullptr;
    QPushButton *m_prior = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace meddesk
