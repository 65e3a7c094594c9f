#pragma once

#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"

#include <QWidget>

class QLineEdit;
class QRadioButton;

namespace meddesk {

class Connection;

// The payroll summary "工资汇总表": the audited sheets of a year per employee and month
// ("分人汇总表") or per month ("分月汇总表").
class TFormGZ_HZB : public QWidget {
    Q_OBJECT
public:
    explicit TFormGZ_HZB(QWidget *parent = nullptr, Connection *db = nullptr);

    DataGrid *grid() const { return m_grid; }
    // The table of the chosen report type; the grid shows it after 汇总, print or export.
    GridModel *model() const;
    QLineEdit *yearBox() const { return m_year; }
    bool byEmployee() const;

    void HZ1();
    void HZ2();
    void tbHZClick();
    void tbOutClick();
    void tbDYClick();
    // The title of print and export: the company and the report type's caption.
    QString reportTitle() const;

private:
    Connection *m_db;
    QRadioButton *m_person = nullptr;
    QRadioButton *m_month = nullptr;
    QLineEdit *m_year = nullptr;
    void bindChosen();
    GridModel *m_hz1 = nullptr;
    GridModel *m_hz2 = nullptr;
    DataGrid *m_grid = nullptr;
};

} // namespace meddesk
