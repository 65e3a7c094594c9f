#pragma once

#include "documents/StockPosting.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace meddesk {

class Connection;

// "库存调整": one stock row's quantity, average cost and value, its batch, sterilisation batch,
// serial number, supervision code and expiry, saved by the row's original key.
class TFormKC_KCTZ : public QDialog {
    Q_OBJECT
public:
    TFormKC_KCTZ(const QString &dept, const QString &deptName, const QString &warehouse, const QString &warehouseName,
                 const QString &goods, const QString &goodsName, const QString &scph, const QString &mjph,
                 const QString &psid, const QString &jgbm, Connection *db = nullptr, QWidget *parent = nullptr);

    // Any change of KCSL or CBJJ: KCJE = CBJJ × KCSL by CheckRange.
    void SQL_ZBKCSLChange();
    void BitBtn1Click();
    bool hasRow() const { return m_found; }

private:
    QLineEdit *edit(const char *name);
    Connection *m_db = nullptr;
    StockKey m_key;
    bool m_found = false;
    int m_shelfLife = 0;
    QLineEdit *m_kcsl = nullptr, *m_cbjj = nullptr, *m_kcje = nullptr;
    QLineEdit *m_scph = nullptr, *m_mjph = nullptr, *m_psid = nullptr, *m_jgbm = nullptr;
    QLabel *lbYXQZ = nullptr;
    QDateEdit *DateTimePicker1 = nullptr;
};

} // namespace meddesk
