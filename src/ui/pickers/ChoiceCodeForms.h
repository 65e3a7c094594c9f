#pragma once

#include "pickers/PickerQueries.h"
#include "ui/kit/PickerDialog.h"

#include <QHash>

class QLabel;
class QLineEdit;

namespace meddesk {

// The code-table picker "<<word>>选择" over one code table of the fixed list (units, voucher
// summaries, gift promotions, loss reasons): every row, filtered while typing, editable.
class TFormChoiceCode : public PickerDialog {
    Q_OBJECT
public:
    TFormChoiceCode(QWidget *owner, Connection &db, const QString &filter, const QString &table, const QString &word);
    static TFormChoiceCode *CreateForTable(QWidget *owner, Connection &db, const QString &filter, const QString &table,
                                           const QString &word)
    {
        return new TFormChoiceCode(owner, db, filter, table, word);
    }
    QString chosenCode() const { return m_code; }
    QString chosenName() const { return m_name; }

protected:
    RowSet loadRows(int page, int pageSize, int &recordCount, int &pageCount) override;
    QList<int> filterRows(const RowSet &rows, const QString &item, const QString &text) override;
    bool takeCurrent() override;
    bool initNewRow(int sourceRow) override;
    bool saveRows() override;
    bool acceptValue(int row, const QString &field, const QVariant &value) override;
    void valueChanged(int sourceRow, const QString &field) override;

private:
    QString m_table;
    QHash<QString, int> m_widths;
    QString m_code, m_name;
};

// The employee picker "<<word>>选择": employees in use (of the department when the account set
// limits employees by department), filtered while typing.
class TFormChoiceYG : public PickerDialog {
    Q_OBJECT
public:
    TFormChoiceYG(QWidget *owner, Connection &db, const QString &filter, const QString &dept, const QString &word);
    static TFormChoiceYG *CreateForDept(QWidget *owner, Connection &db, const QString &filter, const QString &dept,
                                        const QString &word)
    {
        return new TFormChoiceYG(owner, db, filter, dept, word);
    }
    QString chosenCode() const { return m_code; }
    QString chosenName() const { return m_name; }

protected:
    RowSet loadRows(int page, int pageSize, int &recordCount, int &pageCount) override;
    QList<int> filterRows(const RowSet &rows, const QString &item, const QString &text) override;
    bool takeCurrent() override;

private:
    QString m_dept;
    QString m_code, m_name;
};

// The warehouse picker "<<仓库>>选择窗口": the department's warehouses in use, or its default
// warehouse row when it has none.
class TFormChoiceCK : public PickerDialog {
    Q_OBJECT
public:
    TFormChoiceCK(QWidget *owner, Connection &db, const QString &dept);
    static TFormChoiceCK *CreateForDept(QWidget *owner, Connection &db, const QString &dept)
    {
        return new TFormChoiceCK(owner, db, dept);
    }
    QString chosenCode() const { return m_code; }
    QString chosenName() const { return m_name; }

protected:
    RowSet loadRows(int page, int pageSize, int &recordCount, int &pageCount) override;
    bool takeCurrent() override;

private:
    QString m_dept;
    QString m_code, m_name;
};

// The department picker "<<部门>>选择窗口": departments in use within the user's scope, each
// name indented by its level; returns the code and the plain name.
class TFormChoiceBM : public PickerDialog {
    Q_OBJECT
public:
    TFormChoiceBM(QWidget *owner, Connection &db);
    QString chosenCode() const { return m_code; }
    QString chosenName() const { return m_name; }

protected:
    RowSet loadRows(int page, int pageSize, int &recordCount, int &pageCount) override;
    bool takeCurrent() override;

private:
    QString m_code, m_name;
};

// The auxiliary-item picker "辅助核算": one item of a kind ("CK", "BM", "YG", "DW"), typed by
// code or browsed with the kind's picker.
class TFormChoiceFzhs : public QDialog {
    Q_OBJECT
public:
    TFormChoiceFzhs(QWidget *owner, Connection &db, const QString &code, const QString &kind);
    static TFormChoiceFzhs *CreateForKind(QWidget *owner, Connection &db, const QString &code, const QString &kind)
    {
        return new TFormChoiceFzhs(owner, db, code, kind);
    }
    QString chosenCode() const { return m_code; }
    QString chosenName() const { return m_name; }
    QLineEdit *codeBox() const { return m_edit; }
    QLabel *nameLabel() const { return m_label; }
    // Leaving the code box: looks the typed code up ("无符合条件的..." when typed and unknown).
    void lookUp(bool typed);
    void browse();
    void confirm();

private:
    Connection &m_db;
    const AuxItemKind *m_kind;
    QLineEdit *m_edit;
    QLabel *m_label;
    QString m_code, m_name;
};

} // namespace meddesk
