#pragma once

#include "base/RowSet.h"
#include "services/PrintFormatResolver.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QTabWidget;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;
struct CardColumn;
struct CardLedgerView;
struct CardRecordView;

// What the card ledgers' list windows share: the tool bar, the department box with the number
// and name filters, the main grid, its print (a format of `printCode`, else the quick table),
// export, print-format and column settings.
class CardListWindow : public QWidget {
    Q_OBJECT
public:
    virtual void tbHZClick() = 0;
    virtual void tbAddClick() = 0;
    virtual void tbEditClick() = 0;
    virtual void tbDeleteClick() = 0;
    void tbDCClick();
    void tbPrintClick();
    void tbPrintFormatClick();
    void tbSZBLClick();

    DataGrid *grid() const { return DBGridEh1; }
    GridModel *model() const { return m_model; }
    // The ID of the main grid's current row, 0 without one.
    long long currentId() const;
    // Makes the row of `id` current; false when it is not listed.
    bool selectId(long long id);
    // The report variable 部门: the department box's text as shown.
    QVariant reportVariable(const QString &name) const;

protected:
    CardListWindow(const CardLedgerView &ledger, const QString &objectName, const QString &caption,
                   const QString &printCode, Connection *db, QWidget *parent);
    // The tool bar, the top row (the date range first when `dateLabel` is given) and the grid
    // of `columns`; the caller lays them out.
    void build(const QList<CardColumn> &columns, const QString &dateLabel);
    QString department() const;
    // Asks before deleting the current row of `grid`, runs `remove`; "删除失败！" on a failure.
    bool confirmDelete(const std::function<void()> &remove);
    void keyPressEvent(QKeyEvent *event) override;

    const CardLedgerView &m_ledger;
    Connection *m_db;
    QString m_printCode;
    QWidget *m_bar = nullptr;
    QHBoxLayout *m_top = nullptr;
    QDateEdit *DateTimePicker1 = nullptr;
    QDateEdit *DateTimePicker2 = nullptr;
    QComboBox *ComboBox_sd = nullptr;
    QComboBox *DBLookupComboboxEh_BM = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    DataGrid *DBGridEh1 = nullptr;
    GridModel *m_model = nullptr;
    ResolvedPrintFormat m_format;
};

// The ledger of a card kind (TFormGSP_SBXX_List "设备台账", TFormGSP_JLQJ_List "计量器具台账"):
// the cards by department, number, name (and state), and beside them one tab per kind of record
// of the current card, reloaded at every row move and standing on its newest record; each tab's
// pop-up menu adds, edits and deletes its records.
class TFormGSP_SBXX_List : public CardListWindow {
    Q_OBJECT
public:
    explicit TFormGSP_SBXX_List(const CardLedgerView &ledger, Connection *db = nullptr, QWidget *parent = nullptr);

    void tbHZClick() override;
    void tbAddClick() override;
    void tbEditClick() override;
    void tbDeleteClick() override;
    // The pop-up commands of tab `tab`.
    void popupAddClick(int tab);
    void popupEditClick(int tab);
    void popupDeleteClick(int tab);

    DataGrid *tabGrid(int tab) const { return m_tabs.value(tab).grid; }
    GridModel *tabModel(int tab) const { return m_tabs.value(tab).model; }
    QMenu *tabMenu(int tab) const { return m_tabs.value(tab).menu; }

private:
    struct Tab {
        const CardRecordView *view = nullptr;
        DataGrid *grid = nullptr;
        GridModel *model = nullptr;
        QMenu *menu = nullptr;
    };
    // Reloads every tab with the records of the current card (closed without one), each on its
    // last record or on `keep` of tab `keepTab`.
    void reloadTabs(int keepTab = -1, long long keep = 0);
    void cardMoved();
    long long tabId(int tab) const;

    QComboBox *ComboBox1 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QList<Tab> m_tabs;
    long long m_shownCard = -1;
};

// The list of one kind of record over a date range (TFormGSP_SBSYJL_List "设备使用记录",
// TFormGSP_SBJXWHJL_List, TFormGSP_JLQJJDJL_List): the records joined to their cards, the
// department and the number and name filters on the card.
class TFormGSP_SBSYJL_List : public CardListWindow {
    Q_OBJECT
public:
    TFormGSP_SBSYJL_List(const CardLedgerView &ledger, const CardRecordView &record, Connection *db = nullptr,
                         QWidget *parent = nullptr);

    void tbHZClick() override;
    void tbAddClick() override;
    void tbEditClick() override;
    void tbDeleteClick() override;

private:
    const CardRecordView &m_record;
};

} // namespace meddesk
