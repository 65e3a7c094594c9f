#pragma once

#include "base/RowSet.h"
#include "pickers/PickerEdits.h"
#include "services/PagedList.h"
#include "ui/kit/GridModel.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace meddesk {

class Connection;
class DataGrid;

// The common frame of the picker dialogs: a search field and box, a grid over one list, an
// optional category tree on the left and an optional paging footer, the buttons "选中[&O]",
// "全选(&C)", "全撤(&R)", "保存[&S]", "简拼[&J]", "表栏[&B]", "帮助[&H]", "退出[&E]" and the
// switch "双击选中".
//
// Choice: in multiple choice the tick column XZ shows, for every row, whether its code is in
// the chosen list, so ticks survive paging, searches and category changes; a click on the tick
// toggles the code. In single choice the tick column is hidden and choosing takes the current
// row. Keys: F1 the search box, F2 the grid, F3 the tree, "+" chooses, Esc leaves without a
// choice; Up and Down in the search box move the grid; Enter in the search box runs the search
// from page 1 while paging, otherwise chooses when a search text is typed.
//
// Editing (where a picker allows it): rows are added and deleted through "增加"/"删除", edited
// in place and kept pending until "保存[&S]"; loading another list with pending edits asks
// "数据没有保存，现在保存吗？", leaving asks "数据还没有保存，您确信要退出吗？".
class PickerDialog : public QDialog {
    Q_OBJECT
public:
    struct Options {
        bool tree = false;          // a category tree on the left
        bool paging = false;        // the paging footer
        bool multiChoice = false;   // the tick column and "全选"/"全撤"
        bool editable = false;      // add, delete, save and "简拼"
        bool memoryFilter = false;  // the search filters the open list instead of querying
        bool doubleClickSwitch = true; // "双击选中" decides whether a double click chooses
        QString keyColumn = QStringLiteral("BM");
        bool search = true;         // the search field and box
    };

    PickerDialog(QWidget *owner, Connection &db, const QString &objectName, const QString &caption, Options options);

    Connection &db() const { return m_db; }
    GridModel *model() const { return m_model; }
    DataGrid *grid() const { return m_grid; }
    QTreeWidget *tree() const { return m_tree; }
    QLineEdit *searchBox() const { return m_search; }
    QComboBox *searchField() const { return m_field; }

    // The chosen codes in the order they were chosen (multiple choice), or the one code taken.
    const QStringList &chosen() const { return m_chosen; }
    bool isSingleChoice() const { return !m_multi; }
    void setSingleChoice(bool single);

    // Paging state.
    int page() const { return m_page; }
    int pageCount() const { return m_pageCount; }
    int recordCount() const { return m_recordCount; }
    int pageSize() const { return m_pageSize; }
    void setPageSize(int size);
    // Sets the page size shown without loading (before the first load).
    void setPageSizeSilently(int size);
    void goFirst();
    void goPrior();
    void goNext();
    void goLast();

    // Reloads the list from page 1 (asking about pending edits first); false when the user
    // kept pending edits that could not be saved.
    bool reload();
    // "选中[&O]": takes the choice and closes with OK when there is one.
    void choose();
    void selectAll();
    void removeAll();
    // Toggles the tick of a grid row.
    void toggleRow(int row);
    // "保存[&S]"; true when nothing is pending afterwards.
    bool save();
    bool hasPendingEdits() const;
    // "增加" and "删除".
    void addRow();
    void deleteRow();

    // The code of a grid row (empty for none), and any field of it.
    QString codeAt(int row) const;
    QString valueAt(int row, const QString &field) const;
    int currentRow() const;

    void reject() override;

protected:
    // Loads the rows of the current state (page, search, tree node) into `rows`; paged
    // pickers set the record and page counts.
    virtual RowSet loadRows(int page, int pageSize, int &recordCount, int &pageCount) = 0;
    // The rows of an open list that the search keeps (memoryFilter pickers).
    virtual QList<int> filterRows(const RowSet &rows, const QString &item, const QString &text);
    // Takes the current row; false keeps the dialog open. The default takes the code.
    virtual bool takeCurrent();
    // Editing hooks: defaults of a new row (false refuses the row), a check before deleting
    // (false keeps it), the save itself (message on failure; true on success), and a reaction
    // to a typed value.
    virtual bool initNewRow(int sourceRow);
    virtual bool mayDelete(int sourceRow);
    virtual bool saveRows();
    virtual void valueChanged(int sourceRow, const QString &field);
    // Asked before a typed value is stored into grid row `row`; false refuses it.
    virtual bool acceptValue(int row, const QString &field, const QVariant &value);
    // Called when the tree's current node changes; the default reloads.
    virtual void treeNodeChanged(QTreeWidgetItem *item);
    // The help text of "帮助[&H]".
    virtual QString helpText() const;

    // Takes the current row's code and name (MC) as the choice; false on no row or an empty code.
    bool takeCodeAndName(QString &code, QString &name);
    // A new row goes only under a category without sub-categories: false (told why) for the
    // root, no category or one with sub-categories in `categoryTable`.
    bool newRowCategoryAllowed(const QString &category, const QString &categoryTable);
    // The greatest code listed, leaving out row `exceptRow` and the rows `keep` refuses.
    QString greatestListedCode(int exceptRow, const std::function<bool(int)> &keep = {}) const;
    // Shows a freshly loaded list (keeps the tick column in step).
    void showRows(RowSet rows);
    // Writes a value into a row without marking anything pending by itself (the row is already
    // changed or new) and shows it.
    void setRowValue(int sourceRow, const QString &field, const QVariant &value);
    void setColumns(QList<GridColumn> columns);
    // The question before leaving with pending edits.
    void setLeaveQuestion(const QString &text) { m_leaveQuestion = text; }
    void setChosen(const QStringList &codes) { m_chosen = codes; refreshTicks(); }
    void appendChosen(const QString &code);
    // The save of an edited list: the first incomplete row (in grid order) stops it with its
    // message and the cursor on it; then every pending row goes in one transaction, with
    // "保存成功！" (unless silent), or "保存失败！原因：" and the error, the edits kept.
    bool saveEditedList(const QString &table, const QStringList &columns, const QList<RequiredField> &required,
                        bool silent = false);
    // The original code of a loaded row (empty for a new one).
    QString originalKey(int sourceRow) const;

    QVBoxLayout *rightLayout() const { return m_right; }
    QHBoxLayout *buttonLayout() const { return m_buttons; }
    QWidget *pagingFooter() const { return m_pagingFooter; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *jpButton() const { return m_jp; }
    QCheckBox *doubleClickBox() const { return m_dblClick; }

    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void load(int page);
    // Ends a cell edit in progress so that its value reaches the rows.
    void commitEdit();
    void refreshTicks();
    void showPageInfo();
    void onSearchChanged();
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    bool askSaveBeforeLoad();

    Connection &m_db;
    Options m_options;
    bool m_multi;
    QStringList m_chosen;
    int m_page = 1;
    int m_pageCount = 0;
    int m_recordCount = 0;
    int m_pageSize = 0;
    bool m_loading = false;
    bool m_settingValue = false;
    int m_editedColumn = -1;
    QString m_leaveQuestion = QStringLiteral("数据还没有保存，您确信要退出吗？");

    GridModel *m_model;
    DataGrid *m_grid;
    QTreeWidget *m_tree = nullptr;
    QComboBox *m_field;
    QLineEdit *m_search;
    QVBoxLayout *m_right;
    QHBoxLayout *m_buttons;
    QWidget *m_pagingFooter = nullptr;
    QPushButton *m_first = nullptr;
    QPushButton *m_prior = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_last = nullptr;
    QLabel *m_pageLabel = nullptr;
    QSpinBox *m_pageSizeBox = nullptr;
    QPushButton *m_ok;
    QPushButton *m_selectAll;
    QPushButton *m_removeAll;
    QPushButton *m_save = nullptr;
    QPushButton *m_jp = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_help;
    QPushButton *m_exit;
    QCheckBox *m_dblClick;
};

// The tick column of the multiple-choice pickers.
inline const QString kTickColumn = QStringLiteral("XZ");

} // namespace meddesk
