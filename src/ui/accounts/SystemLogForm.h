#pragma once

#include "base/RowSet.h"

#include <QDate>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolButton;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// The system log viewer ("系统日志"): the log of a date range, filtered on the listed rows,
// printed, exported, and emptied by a user who holds the window's menu right.
class TFormSystemLog : public QWidget {
    Q_OBJECT
public:
    // On the account connection when `db` is null.
    explicit TFormSystemLog(Connection *db = nullptr, QWidget *parent = nullptr);

    // "汇总[&H]": lists the range of the two pickers.
    void tbSumClick();
    // "打印[&P]" and "导出[&O]": only after a listing.
    void tbPrintClick();
    void tbExportClick();
    // "清空[&C]": asks, empties the log and lists the range again.
    void tbClearClick();

    // Every change of the filter text; choosing another field empties the text.
    void EditFilterContentChange();
    void ComboBoxFilterItemsChange();

    bool isListed() const { return m_listed; }
    GridModel *model() const { return m_model; }
    DataGrid *grid() const { return m_grid; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString title() const;

    Connection *m_db = nullptr;
    QDateEdit *DateTimePicker1 = nullptr;
    QDateEdit *DateTimePicker2 = nullptr;
    QComboBox *ComboBox_sd = nullptr;
    QComboBox *ComboBox_FilterItems = nullptr;
    QLineEdit *Edit_FilterContent = nullptr;
    DataGrid *m_grid = nullptr;
    GridModel *m_model = nullptr;
    bool m_listed = false;
    QString m_from;
    QString m_to;
};

} // namespace meddesk
