#pragma once

#include "ui/master/PartnerListBase.h"

class QLabel;
class QLineEdit;
class QListWidget;

namespace meddesk {

// "员工资料": the employees of the department chosen in the tree, their posts and login names.
class TFormZL_YG : public TMasterListForm {
    Q_OBJECT
public:
    explicit TFormZL_YG(QWidget *parent = nullptr, Connection *db = nullptr);

    QString department() const { return m_dept; }
    void selectDepartment(const QString &code);
    void refreshList(bool ask);
    void applyFilter();
    void tbQXClick();
    // "密码[&M]" (the administrator only): gives the current employee a password.
    void tbMMClick();
    // Sets the current employee's password as the password dialog would.
    bool setPassword(const QString &password, const QString &verification);
    void postTicked(int entry);

protected:
    void addRowAt(int sourceRow) override;
    bool mayAddRow() override;
    bool mayDeleteRow(int sourceRow) override;
    MissingField checkRows() override;
    bool missingWithDe() const override { return false; }
    void writeRows() override;
    void reloadList() override { refreshList(false); }
    QString gridKey() const override { return QStringLiteral("FormZL_YG"); }
    void keyPressEvent(QKeyEvent *event) override;

private:
    void nodeChosen();
    void showPosts();
    bool acceptEdit(int row, int column, const QVariant &value);

    QLineEdit *Edit_Filter = nullptr;
    QLabel *lbTitle = nullptr;
    QListWidget *CheckListBox1 = nullptr;
    QString m_dept = QStringLiteral("%");
    bool m_showingPosts = false;
};

} // namespace meddesk
