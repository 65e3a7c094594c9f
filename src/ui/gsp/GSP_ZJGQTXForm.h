#pragma once

#include "gsp/CertificateWarnings.h"

#include <QDate>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// The certificate expiry warnings (TFormGSP_QYZJGQTX over the partner approvals,
// TFormGSP_QXZJGQTX over the devices): nothing until 汇总, then the certificates expiring within
// the days box or already expired, by the computer's date. The days box is kept in Default.ini
// [Public] as typed.
class TFormGSP_ZJGQTX : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Enterprise, Device };
    explicit TFormGSP_ZJGQTX(Kind kind, Connection *db = nullptr, QWidget *parent = nullptr);

    void tbHZClick();
    void tbDCClick();
    void tbPrintClick();
    void tbBLClick();

    DataGrid *grid() const { return m_grid; }
    GridModel *model() const { return m_model; }
    // The date the listing takes as today (tests fix it); the computer's date when invalid.
    void setToday(const QDate &today) { m_fixedToday = today; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString daysKey() const;

    Kind m_kind;
    Connection *m_db;
    QRadioButton *rb1 = nullptr;
    QRadioButton *rb2 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    DataGrid *m_grid = nullptr;
    GridModel *m_model = nullptr;
    bool m_listed = false;
    QString m_printTitle;
    QDate m_fixedToday;
};

} // namespace meddesk
