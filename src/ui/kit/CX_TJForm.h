#pragma once

#include "services/Conditions.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// The condition dialog of reports and GSP lists: items of a report code, conditions added one by
// one, kept per user and report with auto-save, and one combined condition with bound values.
class TFormCX_TJ : public QDialog {
    Q_OBJECT
public:
    // An empty report code means "PUBLIC" (the document finder, whose result columns are given).
    TFormCX_TJ(QWidget *owner, Connection &db, const QString &reportCode, const QList<ResultColumn> &resultColumns = {});
    // The combined condition after OK.
    const SqlCondition &condition() const { return m_condition; }
    const QList<ConditionItem> &items() const { return m_items; }
    QList<SavedCondition> conditions() const { return m_rows; }

    // Leaves out the items of these expressions (a list that has nothing they could act on), and
    // the kept conditions on them.
    void leaveOutItems(const QStringList &expressions);

    void selectItem(int index);
    void addCondition();
    void deleteCondition(int row);
    void clearConditions();
    void confirm();

private:
    void showConditions();
    void lookupCode();

    Connection &m_db;
    QString m_report;
    QList<ConditionItem> m_items;
    QList<SavedCondition> m_rows;
    QList<ListEntry> m_entries;
    SqlCondition m_condition;
    int m_current = -1;
    GridModel *m_itemModel;
    GridModel *m_condModel;
    DataGrid *m_itemGrid;
    DataGrid *m_condGrid;
    QLabel *m_label;
    QStackedWidget *m_pages;
    QComboBox *m_list;
    QLineEdit *m_code;
    QLabel *m_codeName;
    QComboBox *m_sign;
    QLineEdit *m_number;
    QLineEdit *m_text;
    QComboBox *m_period;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QCheckBox *m_autoSave;
    QString m_codeShown;
};

} // namespace meddesk
