#pragma once

#include "reports/PartnerAccountReports.h"
#include "ui/kit/ReportOutput.h"

#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// The partner balance list "应收应付账款明细表": BM_WLDW a page at a time with the four balances,
// the net balance by debt direction and the credit terms, filtered by partner kind, direction and
// a search text. A double-click runs the running account of the row's partner; the four buttons
// open its open-item windows.
class TFormJS103 : public QWidget, private ReportOutputHooks {
    Q_OBJECT
public:
    // On the account connection when `db` is null.
    explicit TFormJS103(Connection *db = nullptr, QWidget *parent = nullptr);

    // Page 1 again after a filter change (footers over the page), or a page move or a new page
    // size (footers over every match).
    void LoadPage(bool totalsOverAll);
    void spFirstClick();
    void spPriorClick();
    void spNextClick();
    void spLastClick();
    void Edit_PageSizeExit();
    void DBGridEh1DblClick();
    // Button 1 to 4: the open-item window of that account for the current row's partner.
    void BitBtnClick(int account);
    void tbDCClick();
    void tbPrintClick();
    void tbPrintFormatClick();

    DataGrid *grid() const { return m_grid; }
    GridModel *model() const { return m_model; }
    int pageSize() const { return m_pageSize; }
    int page() const { return m_page; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QString outputTitle() const override;
    PrintData printData() const override;
    // The landscape grid print, its title at the left.
    PrintTableSpec gridPrint() const override;
    // The code and name of the current row, empty without one.
    bool currentPartner(QString &code, QString &name) const;
    void filterChanged();

    Connection *m_db = nullptr;
    QButtonGroup *m_kind = nullptr;
    QButtonGroup *m_direction = nullptr;
    QComboBox *ComboBox_FilterItems = nullptr;
    QLineEdit *Edit_FilterContent = nullptr;
    QLineEdit *Edit_PageSize = nullptr;
    QLabel *lbPageTotal = nullptr;
    QPushButton *spFirst = nullptr;
    QPushButton *spPrior = nullptr;
    QPushButton *spNext = nullptr;
    QPushButton *spLast = nullptr;
    DataGrid *m_grid = nullptr;
    GridModel *m_model = nullptr;
    int m_pageSize = 0;
    int m_page = 1;
    int m_pageCount = 0;
    int m_recordCount = 0;
    ReportOutput m_output{*this, *this, QStringLiteral("JS103")};
};

} // namespace meddesk
