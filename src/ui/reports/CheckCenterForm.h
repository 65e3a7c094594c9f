#pragma once

#include "reports/CheckCenter.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QPushButton;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// The approval centre "审批管理" of one document kind: the documents waiting for audit in a date
// range and department; the review button (and a double-click) opens the current one in its
// review window, modally, and the list is read again afterwards.
class TFormCheckCenter : public QWidget {
    Q_OBJECT
public:
    static TFormCheckCenter *CreateForKind(QWidget *owner, const QString &reviewCaption, const QString &title,
                                           const QString &kind, Connection *db = nullptr);

    void btRetrieveClick();
    void btCheckClick();

    const CheckKind &kind() const { return m_kind; }
    DataGrid *grid() const { return m_grid; }
    GridModel *model() const { return m_model; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    TFormCheckCenter(QWidget *owner, const CheckKind &kind, const QString &reviewCaption, const QString &title,
                     Connection *db);

    const CheckKind &m_kind;
    Connection *m_db = nullptr;
    ReportEnv m_env;
    QDateEdit *DateTimePicker1 = nullptr;
    QDateEdit *DateTimePicker2 = nullptr;
    QComboBox *ComboBox_sd = nullptr;
    QComboBox *DBLookupComboboxEh_BM = nullptr;
    QPushButton *btCheck = nullptr;
    DataGrid *m_grid = nullptr;
    GridModel *m_model = nullptr;
};

} // namespace meddesk
