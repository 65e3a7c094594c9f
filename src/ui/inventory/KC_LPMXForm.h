#pragma once

#include "base/RowSet.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QToolButton;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// The category box of the stocktake's lists: the categories in use indented by level, "全部"
// ("%") first and chosen.
void FillStocktakeCategoryBox(QComboBox *box, Connection &db);

// "漏盘器械明细表": a read-only list of what a count has missed in a warehouse, empty until
// "汇总[&H]", limited by the category box "器械类别：" and the storage-location prefix "货位编号：";
// "导出[&O]" and "打印[&P]" while a list is open.
class MissedGoodsDialog : public QDialog {
    Q_OBJECT
public:
    GridModel *model() const { return m_model; }
    DataGrid *grid() const { return m_grid; }
    // "汇总[&H]".
    void listMissed();

protected:
    MissedGoodsDialog(QWidget *owner, Connection &db, const QString &objectName, const QString &stockDept,
                      const QString &warehouse, const QList<std::pair<QString, QString>> &columns);
    virtual RowSet query(const QString &category, const QString &location) = 0;
    Connection &db() const { return m_db; }
    const QString &stockDept() const { return m_stockDept; }
    const QString &warehouse() const { return m_warehouse; }

private:
    void exportList();
    void printList();

    Connection &m_db;
    QString m_stockDept, m_warehouse;
    QComboBox *m_category = nullptr;
    QLineEdit *m_location = nullptr;
    GridModel *m_model = nullptr;
    DataGrid *m_grid = nullptr;
    bool m_listed = false;
};

// The devices in stock in the warehouse without a row in its preparation table.
class TFormKC_LPMX1 : public MissedGoodsDialog {
    Q_OBJECT
public:
    static TFormKC_LPMX1 *CreateForCK(QWidget *owner, Connection &db, const QString &stockDept, const QString &warehouse);

protected:
    TFormKC_LPMX1(QWidget *owner, Connection &db, const QString &stockDept, const QString &warehouse);
    RowSet query(const QString &category, const QString &location) override;
};

// The stock rows of the warehouse a saved stocktake's lines do not cover.
class TFormKC_LPMX2 : public MissedGoodsDialog {
    Q_OBJECT
public:
    static TFormKC_LPMX2 *CreateForDJ(QWidget *owner, Connection &db, const QString &number, const QString &stockDept,
                                      const QString &warehouse);

protected:
    TFormKC_LPMX2(QWidget *owner, Connection &db, const QString &number, const QString &stockDept,
                  const QString &warehouse);
    RowSet query(const QString &category, const QString &location) override;

private:
    QString m_number;
};

} // namespace meddesk
