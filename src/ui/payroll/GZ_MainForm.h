/*
 * Keeps one month's payroll sheet in a widget window and offers the actions on it as public
 * methods. The computed data lives in m_sheet and m_layout, held by value, while m_model and
 * m_grid present rows to the user. The handlers are ordinary member functions, not declared as
 * slots, so they are called directly or connected by pointer or lambda, not through SLOT().
 */
#pragma once

#include "payroll/PayrollSheet.h"
#include "services/PrintFormatResolver.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace meddesk {

class Connection;

// The payroll sheet "工资管理": one sheet per year and month, computed with income tax, saved,
// audited and booked by the accrual and payment vouchers.
class TFormGZ_Main : public QWidget {
    Q_OBJECT
public:
    explicit TFormGZ_Main(QWidget *parent = nullptr, Connection *db = nullptr);

    DataGrid *grid() const { return m_grid; }
    GridModel *model() const { return m_model; }
    // This and layout() return references into the window, so a caller must not keep them beyond
    // its lifetime.
    const PayrollSheet &sheet() const { return m_sheet; }
    const PayrollLayout &layout() const { return m_layout; }
    QComboBox *accountBox() const { return m_account; }

    void ShowDBGrid();
    void ShowGZ();
    void SetState();
    bool Save(bool silent = false);

    void tbJSClick();
    void tbDCClick();
    void tbPrintClick();
    void tbPrintFormatClick();
    void tbReportClick();
    void tbXMClick();
    void tbSLClick();
    void btOKClick(bool audit);
    void btJTClick();
    void btNotJTClick();
    void btDYJTClick();
    void btZFClick();
    void btNotZFClick();
    void btDYZFClick();
    void miCopyClick();
    void miPasteClick();
    void miQC1Click();
    void miQC2Click();
    void miQC3Click();
    void miTQClick();
    void insertLine();
    void deleteLine();

    bool isModified() const;

protected:
    // Qt calls this for a close request, and the window closes unless the event is ignored.
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString year() const;
    QString month() const;
    void showLines(const RowSet &lines);
    void showHeader();
    void linesChanged();
    void loadFormat();
    void deleteVoucher(bool accrual);
    void clearMonth(bool everyLine);
    bool voucherStep(const std::function<void()> &step, const QString &success);
    void viewVoucher(const QString &number);

    // Has no initialiser here, unlike the widget pointers below, so the constructor must set it.
    Connection *m_db;
    PayrollLayout m_layout;
    PayrollSheet m_sheet;
    bool m_changed = false;
    // The year and month shown are held apart from the input boxes, whose contents can change
    // first. Month 0 is no calendar month and marks the state before any sheet is shown.
    QString m_shownYear;
    int m_shownMonth = 0;
    QString m_copiedYear, m_copiedMonth;
    ResolvedPrintFormat m_format;

    // The widget pointers start null and must not be used until the constructor has assigned them.
    QLineEdit *m_year = nullptr;
    QSpinBox *m_month = nullptr;
    QCheckBox *m_more = nullptr;
    QCheckBox *m_tax = nullptr;
    QWidget *m_lower = nullptr;
    GridModel *m_model = nullptr;
    DataGrid *m_grid = nullptr;
    QComboBox *m_account = nullptr;
    RowSet m_accounts;
    QPushButton *m_btOK = nullptr;
    QPushButton *m_btNotOK = nullptr;
    QPushButton *m_btJT = nullptr;
    QPushButton *m_btNotJT = nullptr;
    QPushButton *m_btDYJT = nullptr;
    QPushButton *m_btZF = nullptr;
    QPushButton *m_btNotZF = nullptr;
    QPushButton *m_btDYZF = nullptr;
    QLineEdit *m_pzhJt = nullptr;
    QLineEdit *m_pzhZf = nullptr;
    QLineEdit *m_zbr = nullptr;
    QLineEdit *m_shr = nullptr;
    QMenu *m_popup = nullptr;
    QAction *m_miPaste = nullptr;
};

} // namespace meddesk
