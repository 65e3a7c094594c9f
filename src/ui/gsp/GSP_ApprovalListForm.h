#pragma once

#include "gsp/Approvals.h"

#include <QWidget>

class QLineEdit;
class QRadioButton;
class QTreeWidget;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// The list of an approval declaration (TFormGSP_FirstEnterPrise_List, TFormGSP_FirstMedicine_List,
// TFormGSP_Customer_List): the category tree, the state radios, the local filter (F1), the
// records with their signatures and state; 新增 and 编辑 open the approval window.
class TFormGSP_ApprovalList : public QWidget {
    Q_OBJECT
public:
    explicit TFormGSP_ApprovalList(const ApprovalDef &def, Connection *db = nullptr, QWidget *parent = nullptr);

    // How 新增 and 编辑 show the approval window (tests replace it); the code is empty for 新增.
    using Opener = std::function<void(QWidget *owner, const ApprovalDef &def, const QString &code)>;
    static Opener setOpener(Opener opener);

    void tbHZClick();
    void tbAddClick();
    void tbEditClick();
    void tbDCClick();
    void tbPrintClick();
    void tbSZBLClick();

    const ApprovalDef &definition() const { return m_def; }
    DataGrid *grid() const { return m_grid; }
    GridModel *model() const { return m_model; }
    QString currentCode() const;
    bool selectCode(const QString &code);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyFilter();
    void fetchAll();

    const ApprovalDef &m_def;
    Connection *m_db;
    QTreeWidget *tv_lb = nullptr;
    QRadioButton *rb0 = nullptr;
    QRadioButton *rb1 = nullptr;
    QRadioButton *rb2 = nullptr;
    QLineEdit *Edit_FilterContent = nullptr;
    DataGrid *m_grid = nullptr;
    GridModel *m_model = nullptr;
    QString m_category;
    bool m_listed = false;
};

} // namespace meddesk
