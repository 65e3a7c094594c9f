#pragma once

#include "ui/kit/ReportWindow.h"

class QLabel;
class QProgressBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace meddesk {

// The general ledger "总账" on the report frame: the account tree tv_km on the left (a double
// click chooses an auxiliary item), tbFzhs "辅助核算[&F]" after tbHZ, lbKMMC with the account
// name of the last run and ProgressBar1; the run shows LedgerRows of the selected account.
class TFormZW_ZZ : public ReportWindow {
    Q_OBJECT
public:
    explicit TFormZW_ZZ(Connection *db = nullptr, QWidget *parent = nullptr);

    // Chooses the auxiliary item of the selected account by its kind (ChooseAuxItem); nothing for
    // an account without one.
    void tbFzhsClick();
    QVariant reportVariable(const QString &name) const override;

    QTreeWidget *accountTree() const { return tv_km; }
    const QString &auxCode() const { return m_auxCode; }

protected:
    TFormZW_ZZ(const ReportDefinition &def, Connection *db, QWidget *parent);
    void addOwnRequest(ReportRequest &r) const override;
    bool mayRun(const ReportRequest &r) override;
    void afterRun() override;
    QString reportTitle() const override;

private:
    void tv_kmChange(QTreeWidgetItem *item);

    bool m_detail = false;
    QTreeWidget *tv_km = nullptr;
    QLabel *lbKMMC = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QString m_account;
    bool m_category = true;
    QString m_auxKind;
    QString m_auxCode;
    QString m_auxName;
    QString m_accountText;
    QString m_title;
};

// The detail ledger "明细账": one row per voucher line; a double click opens the source document,
// the ellipsis of the PZH column the voucher (OpenJZPZ).
class TFormZW_MXZ : public TFormZW_ZZ {
    Q_OBJECT
public:
    explicit TFormZW_MXZ(Connection *db = nullptr, QWidget *parent = nullptr);
    // Opens the voucher of a result row (a source row of the model).
    void OpenJZPZ(int row);
};

} // namespace meddesk
