#pragma once

#include "pickers/PickerQueries.h"
#include "ui/kit/PickerDialog.h"

class QRadioButton;

namespace meddesk {

// The partner picker "<<往来单位>>选择": the partners in use of one kind by category, page by
// page; returns one partner's code and name; partner rows can be added and changed on the spot.
class TFormChoiceWldw : public PickerDialog {
    Q_OBJECT
public:
    TFormChoiceWldw(QWidget *owner, Connection &db, const QString &kindText);
    static TFormChoiceWldw *CreateForKind(QWidget *owner, Connection &db, const QString &kindText)
    {
        return new TFormChoiceWldw(owner, db, kindText);
    }
    int kind() const { return m_kind; }
    QString chosenCode() const { return m_code; }
    QString chosenName() const { return m_name; }
    void setKind(int kind);

protected:
    RowSet loadRows(int page, int pageSize, int &recordCount, int &pageCount) override;
    void treeNodeChanged(QTreeWidgetItem *item) override;
    bool takeCurrent() override;
    bool initNewRow(int sourceRow) override;
    bool mayDelete(int sourceRow) override;
    bool saveRows() override;
    bool acceptValue(int row, const QString &field, const QVariant &value) override;
    void valueChanged(int sourceRow, const QString &field) override;
    QString helpText() const override;
    void done(int result) override;

private:
    void openAccessoryFolder();

    int m_kind = 1;
    QString m_category = QStringLiteral("%");
    QString m_code, m_name;
    QRadioButton *m_suppliers;
    QRadioButton *m_customers;
};

} // namespace meddesk
