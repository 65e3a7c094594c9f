#pragma once

#include "ledger/VoucherGeneration.h"

#include <QDialog>

#include <memory>

class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

namespace meddesk {

class Connection;

// "编制记帐凭证": books the audited documents of the ticked kinds into vouchers up to the chosen
// date, and undoes the vouchers of the last generation date.
class TFormZW_MakeJzpz : public QDialog {
    Q_OBJECT
public:
    explicit TFormZW_MakeJzpz(QWidget *owner = nullptr, Connection *db = nullptr);
    ~TFormZW_MakeJzpz() override;

    void GetLastMakeDate();
    // Ticks (or clears) every kind of the list; nothing is written back to the registry.
    void SetAllMake(bool make);
    void btJGClick();
    void btFJGClick();

private:
    void FormCreate();
    QList<GenerationKind> tickedKinds() const;
    void showProgress(const QString &text);
    void showWarnings(const QList<VoucherWarning> &warnings);

    Connection &m_db;
    std::unique_ptr<VoucherGeneration> m_generation;
    QList<GenerationKind> m_kinds;
    QTableWidget *DBGridEh1;
    QDateEdit *DateTimePicker_rq1, *DateTimePicker_rq2;
    QPushButton *BitBtn1, *BitBtn2, *btJG, *btFJG, *btExit;
    QLabel *lbTS;
    QTableWidget *lstWarnings;
};

} // namespace meddesk
