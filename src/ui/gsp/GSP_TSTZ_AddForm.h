#pragma once

#include "base/RowSet.h"
#include "gsp/Notices.h"
#include "services/PrintFormatResolver.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace meddesk {

class Connection;
class DataGrid;

// The stop-sale notice "器械停售通知单" (TFormGSP_TSTZ_Add) and, declared by its NoticeDef, the
// release notice (TFormGSP_JTTZ_Add): one batch of one device of a department, saved, audited
// (which stops or frees the batch's stock rows) and printed. Shown modally by its list.
class TFormGSP_TSTZ_Add : public QDialog {
    Q_OBJECT
public:
    // Without a list a new notice with a new number; with the list (rows with an ID column) its
    // current notice, and 上移/下移 step through the list.
    static std::unique_ptr<TFormGSP_TSTZ_Add> CreateForList(QWidget *owner, const NoticeDef &def, DataGrid *list = nullptr);
    TFormGSP_TSTZ_Add(QWidget *owner, Connection &db, const NoticeDef &def, DataGrid *list);

    void Edit_IDExit();
    // The device as typed (code, barcode, pinyin) or an exact code from the picker.
    bool SQL_ZBSPBMSetText(const QString &text, bool typed);
    void SQL_ZBSCPHSetText(const QString &batch);
    bool btSaveClick(bool silent = false);
    void btOKClick();
    void btNotOKClick();
    void btPrintClick();
    void btFormatClick();
    void btTSClick();
    void step(const QString &direction);

    const RowSet &notice() const { return m_notice; }
    QString stockDept() const { return m_stockDept; }
    bool isNew() const { return m_new; }
    bool isModified() const { return m_modified; }
    // The number of the notice saved last, empty when none was.
    QString savedNumber() const { return m_saved; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLineEdit *addEdit(const QString &column, const QString &caption, int row, int col, bool readOnly);
    void loadNumber(const QString &number);
    void showNotice();
    void applyState();
    void DBEdit_CBChange();
    void departmentChosen(int index);
    void audit(bool audit);
    void edited(const QString &column, const QString &text);
    QString listNumber() const;
    void resolvePrintFormat();

    Connection &m_db;
    const NoticeDef &m_def;
    DataGrid *m_list;
    RowSet m_notice;
    RowSet m_departments;
    RowSet m_batches;
    QString m_stockDept;
    QString m_shownNumber;
    QString m_saved;
    bool m_new = false;
    bool m_modified = false;
    bool m_showing = false;
    ResolvedPrintFormat m_format;
    QList<std::pair<QString, QLineEdit *>> m_edits;
    QLineEdit *Edit_ID = nullptr;
    QDateEdit *DateTimePicker_RQ = nullptr;
    QComboBox *DBLookupComboboxEh_BM = nullptr;
    QLineEdit *DBEdit_SPBM = nullptr;
    QComboBox *DBComboBox_SCPH = nullptr;
    QComboBox *DBComboBox_TSYY = nullptr;
    QPushButton *btTS = nullptr;
    QPushButton *btSave = nullptr;
    QPushButton *btOK = nullptr;
    QPushButton *btNotOK = nullptr;
    QPushButton *btPrint = nullptr;
    QPushButton *btPrior = nullptr;
    QPushButton *btNext = nullptr;
};

} // namespace meddesk
