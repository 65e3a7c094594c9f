#pragma once

#include "pickers/PickerQueries.h"
#include "ui/kit/PickerDialog.h"
#include "ui/kit/PickerOpeners.h"

namespace meddesk {

// The device-in-stock picker "器械选择": devices in use by category with their stock in the
// document's department (and warehouse), page by page; returns one or many device codes.
class TFormChoiceSP_KC : public PickerDialog {
    Q_OBJECT
public:
    TFormChoiceSP_KC(QWidget *owner, Connection &db, const TChoiceSP_KC &context);
    static TFormChoiceSP_KC *CreateForList(QWidget *owner, Connection &db, const TChoiceSP_KC &context)
    {
        return new TFormChoiceSP_KC(owner, db, context);
    }
    QString hiddenPrices() const { return m_hidden; }

protected:
    RowSet loadRows(int page, int pageSize, int &recordCount, int &pageCount) override;
    void treeNodeChanged(QTreeWidgetItem *item) override;
    QString helpText() const override;
    void done(int result) override;

private:
    TChoiceSP_KC m_context;
    QString m_category = QStringLiteral("%");
    QString m_hidden;
};

} // namespace meddesk
