#pragma once

#include "accounts/RightsEditor.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace meddesk {

class Connection;
class TMyTreeView;

// The rights editor "操作权限设置": the rights of one employee or one permission group on four
// pages (menu items, document actions, departments, other rights). A module window; closing it
// reads the signed-in user's rights again and applies the menu rights.
class TFormSetupQx : public QWidget {
    Q_OBJECT
public:
    // `db` null: the account connection. `menu` null: the main window's menu.
    explicit TFormSetupQx(Connection *db = nullptr, QMenuBar *menu = nullptr, QWidget *parent = nullptr);

    // 0 employees, 1 groups.
    void RadioGroup1Click(int mode);
    int mode() const { return m_mode; }
    // Chooses a node of the subject tree.
    void tvChange(QTreeWidgetItem *node);
    void ShowRights();
    void tbSaveClick();
    void tbQXZClick();
    void btSelectAllClick(bool ticked);
    void btUpdateClick();
    // The user chose a group in the lookup box.
    void groupChosen(int index);

    // The subject being edited; its code is empty while none is current.
    const RightsSubject &subject() const { return m_subject; }
    // The texts the pages show (the loaded row, with a chosen group's texts copied in).
    const RightTexts &loadedTexts() const { return m_texts; }
    // The texts the pages would save.
    RightTexts textsFromPages() const;

    QTreeWidget *subjectTree() const { return tv; }
    TMyTreeView *menuTree() const { return MyTreeView1; }
    TMyTreeView *departmentTree() const { return MyTreeView2; }
    QTableWidget *documentGrid() const { return DBGridEh1; }
    QTableWidget *otherGrid() const { return DBGridEh2; }
    QComboBox *groupBox() const { return DBLookupComboboxEh_QXZ; }

    // Node kinds of the subject tree (Qt::UserRole + 1).
    enum NodeKind { DepartmentNodeKind = 0, EmployeeNodeKind = 1, GroupNodeKind = 2 };

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void loadGroupList();
    void fillSubjectTree();
    void clearPages();
    void addMenuNodes(const QList<QAction *> &actions, QTreeWidgetItem *parent);
    void addDepartmentNodes(const QList<DepartmentNode> &all, const QString &parent, QTreeWidgetItem *node);
    void setGroupBox(const QString &code);

    Connection &m_db;
    QMenuBar *m_menu;
    int m_mode = 0;
    RightsSubject m_subject;
    RightTexts m_texts;
    QList<DocumentRightRow> m_docRows;
    QList<OtherRight> m_others;
    int m_silent = 0;

    QRadioButton *m_modeEmployees;
    QRadioButton *m_modeGroups;
    QTreeWidget *tv;
    QPushButton *tbSave, *tbQXZ, *tbExit;
    QTabWidget *PageControl1;
    TMyTreeView *MyTreeView1;
    QTableWidget *DBGridEh1;
    TMyTreeView *MyTreeView2;
    QTableWidget *DBGridEh2;
    QPushButton *btSelectALL, *btUnSelect;
    QLabel *lbQXZ;
    QComboBox *DBLookupComboboxEh_QXZ;
    QPushButton *btUpdate;
};

} // namespace meddesk
