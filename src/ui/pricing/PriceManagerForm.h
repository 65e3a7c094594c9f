#pragma once

#include "ui/pricing/PricingKit.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QTreeWidget;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// "商品价格管理": the devices of a category with their eight prices, changed one by one or by
// percentages over a base price, saved in one transaction.
class TFormPriceManager : public QWidget {
    Q_OBJECT
public:
    explicit TFormPriceManager(Connection *db = nullptr, QWidget *parent = nullptr);

    void tbHZClick();
    void tbPriceClick();
    bool tbSaveClick();
    void spClearClick();

    GridModel *model() const { return m_model; }
    DataGrid *grid() const { return DBGridEh1; }
    QTreeWidget *tree() const { return tv_lb; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyFilter();

    Connection *m_db;
    GridModel *m_model;
    DataGrid *DBGridEh1;
    QTreeWidget *tv_lb;
    QComboBox *ComboBox_JZJ;
    QComboBox *ComboBox_FilterItems;
    QLineEdit *Edit_FilterContent;
    QLineEdit *m_percent[7] = {};
    pricing::PriceConditionBox m_conditions;
};

} // namespace meddesk
