#pragma once

#include "base/RowSet.h"

#include <QDialog>

#include <functional>
#include <memory>

class QBoxLayout;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace meddesk {

class Connection;
class DataGrid;
struct CardLedgerView;
struct CardRecordView;

// What the card and record dialogs share: a new row (no list, "－新增") or the list's current row
// ("－编辑") stepped with 上移/下移; the save writes in one transaction and stays on the saved row;
// Esc and closing ask before unsaved edits are lost.
class CardDialog : public QDialog {
    Q_OBJECT
public:
    virtual void LoadRecord(long long id) = 0;
    virtual bool btSaveClick() = 0;
    void step(const QString &direction);

    bool isModified() const { return m_modified; }
    // The key of the row saved last, 0 before any save.
    long long savedId() const { return m_savedId; }

protected:
    CardDialog(Connection &db, DataGrid *list, QWidget *owner);
    // The step and save buttons under `layout`, and the first load (the list's row or a new one).
    void finish(QBoxLayout *layout);
    // A line edit "DBEdit_<column>" writing its typed text into `row`.
    QLineEdit *lineBox(const QString &column, RowSet &row);
    // Runs an engine save; false (after "保存失败！" with its reason) when it failed.
    bool runSave(const std::function<void()> &save);
    long long listId() const;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    Connection &m_db;
    DataGrid *m_list;
    bool m_modified = false;
    bool m_showing = false;
    long long m_savedId = 0;
    QPushButton *m_prior = nullptr;
    QPushButton *m_next = nullptr;
};

// The card dialog of a ledger (TFormGSP_SBXX_Add "设备信息", TFormGSP_JLQJ_Add "计量器具"): every
// column of the card but its key and operator; a new card starts in the user's department (and
// the state 使用中 where there is one).
class TFormGSP_SBXX_Add : public CardDialog {
    Q_OBJECT
public:
    static std::unique_ptr<TFormGSP_SBXX_Add> CreateForRecord(QWidget *owner, const CardLedgerView &view,
                                                              DataGrid *list = nullptr);
    TFormGSP_SBXX_Add(const CardLedgerView &view, Connection &db, DataGrid *list, QWidget *owner);

    void LoadRecord(long long id) override;
    bool btSaveClick() override;
    const RowSet &card() const { return m_card; }

private:
    void showCard();
    void departmentChosen(int index);
    QWidget *widgetOf(const QString &column) const;

    const CardLedgerView &m_view;
    RowSet m_card;
    QComboBox *DBLookupComboboxEh_BM = nullptr;
    QLineEdit *DBEdit_BMMC = nullptr;
    QList<QPair<QString, QWidget *>> m_boxes;
};

// The record dialog of a ledger's record (TFormGSP_SBSYJL_Add, TFormGSP_SBJXWHJL_Add,
// TFormGSP_JLQJJDJL_Add): the department is not stored; it narrows the card box (a drop-down
// table of the department's cards) and fills the person choices of post 库管岗.
class TFormGSP_SBSYJL_Add : public CardDialog {
    Q_OBJECT
public:
    // `cardId` (0: none) preselects the card of a new record.
    static std::unique_ptr<TFormGSP_SBSYJL_Add> CreateForRecord(QWidget *owner, const CardLedgerView &ledger,
                                                                const CardRecordView &view, long long cardId,
                                                                DataGrid *list = nullptr);
    TFormGSP_SBSYJL_Add(const CardLedgerView &ledger, const CardRecordView &view, Connection &db, long long cardId,
                        DataGrid *list, QWidget *owner);

    void LoadRecord(long long id) override;
    bool btSaveClick() override;
    const RowSet &entry() const { return m_entry; }

private:
    void showEntry();
    void departmentChosen();
    void cardChosen();
    void selectCard(long long id);

    const CardLedgerView &m_ledger;
    const CardRecordView &m_view;
    long long m_cardId;
    RowSet m_entry;
    RowSet m_cards;
    QComboBox *DBLookupComboboxEh_BM = nullptr;
    QLineEdit *Edit_BMMC = nullptr;
    QComboBox *m_cardBox = nullptr;
    QList<QLineEdit *> m_cardShown;
    QDateEdit *DateTimePicker_RQ = nullptr;
    QDateEdit *DateTimePicker11 = nullptr;
    QTimeEdit *DateTimePicker12 = nullptr;
    QDateEdit *DateTimePicker21 = nullptr;
    QTimeEdit *DateTimePicker22 = nullptr;
    QList<QPair<QString, QWidget *>> m_boxes;
    QList<QComboBox *> m_persons;
};

} // namespace meddesk
