#pragma once

#include "base/RowSet.h"
#include "documents/purchase/PurchaseOrderSuggestions.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// The common frame of the three order-suggestion dialogs: department and category boxes,
// "生成[&G]" computing the proposal into a read-only grid, "确定[&O]" and "退出[&E]". The result
// is the proposal table in device-code order (empty when nothing was generated).
class CG_DHD_ReferForm : public QDialog {
    Q_OBJECT
public:
    CG_DHD_ReferForm(QWidget *owner, SuggestionKind kind, const QString &supplier, const QString &dept,
                     Connection *db = nullptr);
    const RowSet &result() const;
    void tbGenerateClick();

protected:
    virtual RowSet generate(const SuggestionFilter &filter) = 0;
    void done(int r) override;
    virtual void writeChoices() {}
    Connection &db() { return *m_db; }
    QWidget *selectionPanel() const { return m_selection; }

private:
    Connection *m_db = nullptr;
    QString m_supplier;
    QComboBox *m_dept = nullptr;
    QComboBox *m_category = nullptr;
    QWidget *m_selection = nullptr;
    GridModel *m_model = nullptr;
    DataGrid *m_grid = nullptr;
};

// "根据数学模型生成订单": period demand times a factor, less stock and open orders.
class TFormCG_DHD_ReferMX : public CG_DHD_ReferForm {
    Q_OBJECT
public:
    TFormCG_DHD_ReferMX(QWidget *owner, const QString &supplier, const QString &dept, Connection *db = nullptr);

protected:
    RowSet generate(const SuggestionFilter &filter) override;
    void writeChoices() override;

private:
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QLineEdit *m_factor = nullptr;
};

// "根据期间销售数量生成订单": the sales of the last N days.
class TFormCG_DHD_ReferXS : public CG_DHD_ReferForm {
    Q_OBJECT
public:
    TFormCG_DHD_ReferXS(QWidget *owner, const QString &supplier, const QString &dept, Connection *db = nullptr);

protected:
    RowSet generate(const SuggestionFilter &filter) override;
    void writeChoices() override;

private:
    QLineEdit *m_days = nullptr;
};

// "根据最高与最低库存设置生成订单": refill to the maximum stock.
class TFormCG_DHD_ReferKC : public CG_DHD_ReferForm {
    Q_OBJECT
public:
    TFormCG_DHD_ReferKC(QWidget *owner, const QString &supplier, const QString &dept, Connection *db = nullptr);

protected:
    RowSet generate(const SuggestionFilter &filter) override;
};

} // namespace meddesk
