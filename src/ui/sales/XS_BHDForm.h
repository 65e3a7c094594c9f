#pragma once

#include "ui/kit/DocumentWindow.h"

namespace meddesk {

// The replenishment "销售补货单" (BHD): a department's list of devices to restock, by hand, by
// barcode or generated once from an audited sales order (the shortfall at the retail price). A
// modal dialog centred on the main window, never an MDI child; its audit is a flag only.
class TFormXS_BHD : public DocumentWindow {
    Q_OBJECT
public:
    // A replenishment number (may be empty) and a sales-order number (may be empty). With an
    // order the document's department is the order's, and without a number the next number of
    // BHD is taken; a non-empty number is loaded at once (a number not stored starts a new
    // document, which copies the order's lines once).
    static TFormXS_BHD *CreateForDJ(QWidget *owner, const QString &number, const QString &order);
    // Shows the dialog modally, frees it and returns the number last loaded in it.
    static QString ShowForDJ(QWidget *owner, const QString &number, const QString &order);
    // The outbound's "补货[&H]" and the stock reports: the number remembered in [XSD] ID_BHD,
    // written back when the dialog closes.
    static QString ShowRemembered(QWidget *owner);

    ~TFormXS_BHD() override;

    // The number of the document last loaded.
    QString lastNumber() const { return m_lastNumber; }
    // Getdata: the source order's lines, once; the order is forgotten afterwards.
    int Getdata();

protected:
    void afterLoad(LoadResult result) override;

private:
    TFormXS_BHD(QWidget *owner, const QString &order);

    QString m_order;
    QString m_lastNumber;
};

} // namespace meddesk
