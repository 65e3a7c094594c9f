#pragma once

#include "gsp/ChangeRequests.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace meddesk {

class Connection;
class DataGrid;

// The data-change request editor "数据修改申请": a new request, or the log's current request with
// 上移/下移 stepping through the log. The five data types each have a code box, a read-only name
// box and a change-item box; only the chosen type's boxes are bound to the request. An agreed
// request shows no save button.
class TFormGSP_SJXGJL_Add : public QDialog {
    Q_OBJECT
public:
    static std::unique_ptr<TFormGSP_SJXGJL_Add> CreateForRecord(QWidget *owner, DataGrid *list = nullptr);
    TFormGSP_SJXGJL_Add(Connection &db, DataGrid *list, QWidget *owner);

    void LoadRecord(long long id);
    // The target a code text names, typed or picked; false when nothing was taken.
    bool LookupRequestTarget(const QString &text, bool typed);
    // A radio button chosen; `byUser` empties code, name and change item.
    void RB1Click(int type, bool byUser);
    bool btSaveClick();
    void step(const QString &direction);

    const ChangeRequest &request() const { return m_request; }
    long long savedId() const { return m_savedId; }
    bool isModified() const { return m_modified; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct TypeBoxes {
        QRadioButton *radio = nullptr;
        QLineEdit *code = nullptr;
        QLineEdit *name = nullptr;
        QComboBox *item = nullptr;
        QPushButton *pick = nullptr;
    };
    int typeIndex() const;
    void showRequest();
    void pick();
    long long listId() const;

    Connection &m_db;
    DataGrid *m_list;
    ChangeRequest m_request;
    bool m_modified = false;
    bool m_showing = false;
    long long m_savedId = 0;
    QList<TypeBoxes> m_types;
    QComboBox *DBLookupComboboxEh_CK = nullptr;
    QDateEdit *DateTimePicker_RQ = nullptr;
    QLineEdit *DBEdit_YNR = nullptr;
    QLineEdit *DBEdit_XNR = nullptr;
    QLineEdit *DBEdit_BGYY = nullptr;
    QLineEdit *DBEdit_SQR = nullptr;
    QCheckBox *DBCheckBox1 = nullptr;
    QPushButton *m_prior = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace meddesk
