#pragma once

#include "master/Devices.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// The device window "器械资料": the category tree, one page of BM_SP edited in place in the
// grid, the property tabs of the current device, and one save for every pending change.
class TFormZL_SP : public QWidget {
    Q_OBJECT
public:
    explicit TFormZL_SP(Connection *db = nullptr, QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    GridModel *model() const { return m_model; }
    QTreeWidget *tree() const { return m_tree; }
    int pageSize() const { return m_pageSize; }
    int currentPage() const { return m_page; }
    int recordCount() const { return m_recordCount; }
    QString categoryCode() const { return m_category; }

    // Selects the tree node of a category code (loading the path to it) and refreshes the list.
    bool selectCategory(const QString &code);
    // Refreshes the list, asking first when changes are pending; false when the user kept them.
    bool refreshList();
    void setPageSize(int size);
    void gotoPage(int page);

    // Navigator insert: a new device in the selected leaf category; false when refused.
    bool addDevice();
    // Navigator delete of the current row; false when refused.
    bool deleteDevice();
    // "保存[&S]"; true when saved.
    bool tbSaveClick();
    void copyRow();
    void pasteRow();
    void tbJPClick();
    void tbImportClick();
    void tbExportClick();
    void tbPrintClick();

    // Sets a field of the current row as typed by the user (the entry rules run).
    bool setCurrentField(const QString &field, const QVariant &value);
    // The RowSet row of the grid's current row; -1 for none.
    int currentSourceRow() const;
    // The code of the current row; empty for none.
    QString currentCode() const;
    void setCurrentRow(int gridRow);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolBar(QVBoxLayout *layout);
    QWidget *buildPropertyTabs();
    void loadTree();
    void onTreeSelection();
    void onTreeClicked(QTreeWidgetItem *item);
    void loadPage();
    void showPage();
    void postEdit();
    void onCurrentRowChanged();
    void showProperties();
    void onEditButton(int row, int column);
    bool entryRule(int gridRow, int column, const QVariant &value);
    bool assign(int sourceRow, const QString &field, const QVariant &value);
    bool resolveManufacturer(int sourceRow, const QString &text, bool always);
    bool resolveUnit(int sourceRow, const QString &text, bool always);
    bool resolveGiftScheme(int sourceRow, const QString &text, bool always);
    bool resolveSupplier(int sourceRow, const QString &text);
    void chooseSupplier();
    bool askSavePending();
    int gridRowOf(int sourceRow) const;

    Connection *m_db = nullptr;
    QTreeWidget *m_tree = nullptr;
    DataGrid *m_grid = nullptr;
    GridModel *m_model = nullptr;
    QComboBox *m_filterItems = nullptr;
    QLineEdit *m_filterText = nullptr;
    QLineEdit *m_pageSizeEdit = nullptr;
    QLabel *m_pageLabel = nullptr;
    QToolButton *m_first = nullptr;
    QToolButton *m_prior = nullptr;
    QToolButton *m_next = nullptr;
    QToolButton *m_last = nullptr;
    QToolButton *m_paste = nullptr;
    QCheckBox *m_moreProperty = nullptr;
    QCheckBox *m_hideDisabled = nullptr;
    QTabWidget *m_tabs = nullptr;
    QButtonGroup *m_costing = nullptr;
    QLabel *m_giftName = nullptr;
    QList<QPair<QString, QWidget *>> m_fieldEdits; // property boxes by field

    QString m_category = QStringLiteral("%");
    int m_page = 1;
    int m_pageCount = 0;
    int m_recordCount = 0;
    int m_pageSize = 0;
    DeviceDefaults m_defaults;
    QString m_lastCode;
    DeviceRowCopy m_copy;
    bool m_hasCopy = false;
    bool m_importing = false;
    bool m_inRule = false;
    bool m_showing = false;
    bool m_mayEditCommission = true;
};

} // namespace meddesk
