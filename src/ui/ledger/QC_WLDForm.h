#pragma once

#include "ui/ledger/OpeningDocumentWindow.h"

namespace meddesk {

// The opening partner balances "期初往来余额单": one line per partner and kind of amount with the
// amount due, settled and open; the audit moves the partners' balance buckets.
class TFormQC_WLD : public OpeningDocumentWindow {
    Q_OBJECT
public:
    explicit TFormQC_WLD(QWidget *parent = nullptr, Connection *db = nullptr);

    // The partner button of a line: the supplier picker, the exact code taken.
    bool pickPartner(int row);
    bool pickDepartment(int row);
    bool pickPerson(int row);

    bool runHotKeyAction(int action) override;

protected:
    QString firstEntryColumn() const override { return QStringLiteral("DWBM"); }
    bool lineValueTyped(int row, const QString &field, const QVariant &value) override;
    bool lineAppended(int row) override;
    void afterLoad(LoadResult result) override;
    void refreshFooters() override;

private:
    bool partnerTyped(int row, const QString &text);
    bool applyPartner(int row, RowSet partners, bool pick);
    bool departmentTyped(int row, const QString &text);
    bool personTyped(int row, const QString &text);
};

} // namespace meddesk
