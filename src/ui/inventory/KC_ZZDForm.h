#pragma once

#include "documents/inventory/AssemblyDocument.h"
#include "ui/inventory/StockDocumentWindow.h"

namespace meddesk {

// The assembly document "组装单": the assembled goods in the header boxes DBEdit_BM (with btTS,
// the picker over all goods), DBEdit_PH, the expiry, DBEdit_SL, DBEdit_FY and the read-only cost
// DBEdit_DJ, DBEdit_JE; the components built from the definition ("定义[&C]", tbZZ) into lines
// that may be changed by hand, drawn from the header warehouse's batches in SCPH order.
class TFormKC_ZZD : public StockDocumentWindow {
    Q_OBJECT
public:
    explicit TFormKC_ZZD(QWidget *parent = nullptr);

    // The assembled goods typed or picked (`exact` by code); false when none was taken.
    bool lookupGoods(const QString &text, bool exact);

protected:
    void afterLoad(LoadResult result) override;
    bool headerTextTyped(const QString &column, const QString &text) override;
    bool lineValueAccepted(int row, const QString &field, QVariant &value) override;
    bool ownHotKeyAction(DocumentAction action) override;
    QString printVariable(const QString &name, int line) override;
    void totalsRefreshed() override;

private:
    AssemblyController controller() const;
    void showAssembly(const QString &warning);
    bool pickGoods();

    QVariant m_shownGoods;
    Decimal m_shownUnits;
};

} // namespace meddesk
