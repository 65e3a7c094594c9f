#pragma once

#include "ui/pricing/PricingKit.h"

#include <QString>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTreeWidget;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// "赠品促销管理": assigns devices to the chosen gift promotion scheme and takes them out again.
// Every assignment is written at once; the list is only a view.
class TFormZpcxManager : public QWidget {
    Q_OBJECT
public:
    explicit TFormZpcxManager(Connection *db = nullptr, QWidget *parent = nullptr);

    // Tab 0 the devices of the scheme, tab 1 the devices that may be added.
    void setTab(int tab);
    int tab() const;
    // Chooses a scheme by code (empty: none).
    void chooseScheme(const QString &code);
    QString scheme() const;
    void btHZClick();
    void btModifyClick();
    // Double-click on a listed device: asks, then moves it into or out of the scheme.
    bool moveRow(int row);
    void btAddOrMoveAllClick();
    void reloadSchemes();

    GridModel *model() const { return m_model; }
    DataGrid *grid() const { return DBGridEh1; }
    QTreeWidget *tree() const { return tv_lb; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyFilter();
    void closeList();
    void showTabTexts();
    bool moveDevice(int row);

    Connection *m_db;
    GridModel *m_model;
    DataGrid *DBGridEh1;
    QTreeWidget *tv_lb;
    QTabBar *TabControl1;
    QComboBox *ComboBox_ZPCX;
    QComboBox *ComboBox_FilterItems;
    QLineEdit *Edit_FilterContent;
    QPushButton *btAddOrMoveAll;
    pricing::PriceConditionBox m_conditions;
    bool m_open = false;
};

} // namespace meddesk
