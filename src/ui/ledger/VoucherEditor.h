#pragma once

#include "ledger/Vouchers.h"
#include "services/HotKeys.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"

#include <QString>
#include <QWidget>

#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace meddesk {

class Connection;

inline const QString kVoucherCaption = QStringLiteral("登记记帐凭证(单)");

// A typed summary looked up in BM_ZY: none keeps the text, one gives its MC, several open the
// summary picker. False when the picker was cancelled.
bool LookUpSummary(Connection &db, const QString &text, QString &chosen);
// The text of a typed cell value (a Decimal as its digits).
QString TypedCellText(const QVariant &value);

// The voucher editor the entry window and the modal view share: the number box Edit_ID (loading
// when the focus leaves it), the tool and audit buttons, the header boxes, the line grid with its
// summary and account lookups, totals, auto-balance, print, export and the hot keys of kind JZPZ.
class VoucherPane : public QWidget {
    Q_OBJECT
public:
    explicit VoucherPane(VoucherEditor editor, QWidget *parent = nullptr, Connection *db = nullptr);
    ~VoucherPane() override;

    VoucherEditor editor() const { return m_editor; }
    VoucherService &service() { return *m_service; }
    Document &document() { return m_doc; }
    QLineEdit *numberBox() const { return m_editId; }
    DataGrid *grid() const { return m_grid; }
    GridModel *lineModel() const { return m_model; }

    // The loader, once after the number box changed.
    void Edit_IDExit();
    void openNumber(const QString &number);

    void newVoucher();     // tbADD
    bool saveVoucher(SaveMode mode = SaveMode::Normal); // tbSave
    bool auditVoucher();   // btOK
    bool cancelAudit();    // btNotOK
    bool deleteVoucher();  // tbDelete
    bool exportVoucher();  // tbDC
    bool printVoucher();   // tbPrint
    void balance();        // btBalance
    void priorVoucher();
    void nextVoucher();
    bool runHotKeyAction(int action);

    // A typed value of a line cell through the lookups; false when refused.
    bool setLineValue(int row, const QString &field, const QVariant &value);
    int appendLine();
    bool deleteCurrentLine();
    int currentLine() const;
    bool pickSummary(int row);
    bool pickAccount(int row);

    // The template of a tree node: replaces the lines after the question.
    void applyTemplate(const QString &code, const QString &name);

    // The close question; false keeps the window.
    bool mayClose();

signals:
    void closeRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void closeVoucher();
    void showVoucher();
    void reloadGrid(int row = -1, const QString &field = {});
    void syncModelRow(int row);
    void refreshTotals();
    void refreshState();
    void focusLine(int row, const QString &field);
    bool gatherHeader();
    void fillFromAccount(int row, const QStringList &path, const QString &fullName, const QString &auxKind);
    QToolButton *toolButton(const char *name, const QString &text);

    VoucherEditor m_editor;
    Connection *m_db;
    std::unique_ptr<VoucherService> m_service;
    Document m_doc;
    RowSet m_emptyLines;
    bool m_armed = false;
    bool m_syncing = false;
    QString m_summary; // the remembered summary
    HotKeyList m_hotKeys;

    QLineEdit *m_editId = nullptr;
    QDateEdit *m_date = nullptr;
    QComboBox *m_pzz = nullptr;
    QLineEdit *m_fjs = nullptr;
    QLabel *m_zdr = nullptr;
    QLabel *m_shr = nullptr;
    QPushButton *m_btOK = nullptr;
    QPushButton *m_btNotOK = nullptr;
    QPushButton *m_btBalance = nullptr;
    GridModel *m_model = nullptr;
    DataGrid *m_grid = nullptr;
};

} // namespace meddesk
