#pragma once

#include "base/RowSet.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace meddesk {

class Connection;
class DataGrid;

// The device rejection report "器械拒收报告单": the refused device, batch, quantity and reason, and
// three sign-offs (acceptance, purchasing, quality management) each by password signature, in
// that order; only the signer may withdraw his signature. Shown modally by its caller.
class TFormGSP_QXJSBGD_Add : public QDialog {
    Q_OBJECT
public:
    // Without a list an empty new report; with a list (rows with an ID column) its current
    // report, and the buttons step through the list.
    static std::unique_ptr<TFormGSP_QXJSBGD_Add> CreateForRecord(QWidget *owner, DataGrid *list = nullptr);
    TFormGSP_QXJSBGD_Add(QWidget *owner, Connection &db, DataGrid *list);

    void LoadReport(long long id);
    // The device code as typed (or an exact code from the picker); false when nothing was taken.
    bool setReportDevice(const QString &text, bool typed);
    void signStep(int step);           // btQZ1..btQZ3
    bool save();                       // btSave
    void step(const QString &direction);
    const RowSet &report() const { return m_report; }
    bool isModified() const { return m_modified; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLineEdit *addEdit(const QString &column, const QString &caption, int row, int col, bool readOnly = false);
    void showReport();
    void edited(const QString &column, const QString &text);
    long long listId() const;

    Connection &m_db;
    DataGrid *m_list;
    RowSet m_report;
    RowSet m_departments;
    bool m_modified = false;
    bool m_showing = false;
    QList<std::pair<QString, QLineEdit *>> m_edits;
    QComboBox *m_dept = nullptr;
    QDateEdit *m_expiry = nullptr;
    QPushButton *m_sign[3] = {nullptr, nullptr, nullptr};
    QPushButton *m_prior = nullptr;
    QPushButton *m_next = nullptr;
};

} // namespace meddesk
