#pragma once

#include "pickers/PickerQueries.h"
#include "ui/kit/PickerDialog.h"

namespace meddesk {

// The manufacturer picker "<<生产企业>>选择": the manufacturers of a region, filtered while the
// user types; returns code, name and licence number; rows can be added and changed.
class TFormChoiceSCCJ : public PickerDialog {
    Q_OBJECT
public:
    TFormChoiceSCCJ(QWidget *owner, Connection &db, const QString &filter);
    static TFormChoiceSCCJ *CreateForFilter(QWidget *owner, Connection &db, const QString &filter)
    {
        return new TFormChoiceSCCJ(owner, db, filter);
    }
    QString chosenCode() const { return m_code; }
    QString chosenName() const { return m_name; }
    QString chosenLicence() const { return m_licence; }

protected:
    RowSet loadRows(int page, int pageSize, int &recordCount, int &pageCount) override;
    QList<int> filterRows(const RowSet &rows, const QString &item, const QString &text) override;
    void treeNodeChanged(QTreeWidgetItem *item) override;
    bool takeCurrent() override;
    bool initNewRow(int sourceRow) override;
    bool saveRows() override;
    bool acceptValue(int row, const QString &field, const QVariant &value) override;
    void valueChanged(int sourceRow, const QString &field) override;
    QString helpText() const override;

private:
    QString m_region = QStringLiteral("%");
    QString m_code, m_name, m_licence;
};

} // namespace meddesk
