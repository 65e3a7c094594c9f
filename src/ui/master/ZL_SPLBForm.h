#pragma once

#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// The device-category window "器械类别": the category tree, the sub-categories of the selected
// node edited in place, one save for every pending change, and "更新" handing the markups and
// commissions of the listed categories down to their devices.
class TFormZL_SPLB : public QWidget {
    Q_OBJECT
public:
    explicit TFormZL_SPLB(Connection *db = nullptr, QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    GridModel *model() const { return m_model; }
    QTreeWidget *tree() const { return m_tree; }
    QString parentCode() const { return m_parent; }

    // Selects the node of a category code ("*" for the root), loading the path to it.
    bool selectCategory(const QString &code);
    bool addCategory();
    bool deleteCategory();
    bool tbSaveClick();
    void tbUpdateClick();
    void setCurrentRow(int gridRow);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void loadTree();
    void onTreeSelection();
    void expandNode(QTreeWidgetItem *item, bool reload);
    void loadRows();
    void postEdit();
    int depthOfSelection() const;

    Connection *m_db = nullptr;
    QTreeWidget *m_tree = nullptr;
    DataGrid *m_grid = nullptr;
    GridModel *m_model = nullptr;
    QString m_parent = QStringLiteral("*");
    QString m_lastCode;
    bool m_inRule = false;
};

} // namespace meddesk
