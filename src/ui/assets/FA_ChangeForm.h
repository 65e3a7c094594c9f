#pragma once

#include "assets/FixedAssets.h"
#include "base/RowSet.h"

#include <QDialog>
#include <QHash>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QGroupBox;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// The fixed-asset card "固定资产" + the action: adds ("增加"), reduces ("减少") or modifies ("修改")
// a card, its accessories and its change record, and makes the change's voucher. Modal.
class TFormFA_Change : public QDialog {
    Q_OBJECT
public:
    TFormFA_Change(QWidget *owner, const QString &code, const QString &action, Connection *db = nullptr);
    static TFormFA_Change *CreateForAction(QWidget *owner, const QString &code, const QString &action)
    {
        return new TFormFA_Change(owner, code, action);
    }

    // Loads the code box's text for the action (the loading table).
    void loadCode();
    bool btSaveClick(bool silent = false);
    void btVoucherClick();
    void btDeleteClick();

    const RowSet &card() const { return m_card; }
    QString action() const { return m_action; }
    AssetSide side() const { return SideOf(m_action, m_card); }
    QTabWidget *pages() const { return PageControl1; }
    // The control of a card column (line edit, combo or date box), or null.
    QWidget *control(const QString &column) const { return m_controls.value(column); }
    GridModel *accessories() const { return m_accessoryModel; }
    // The number of the voucher the last btVoucherClick showed.
    QString lastVoucher() const { return m_lastVoucher; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLineEdit *lineEdit(const QString &column, QWidget *parent, bool readOnly = false);
    QComboBox *combo(const QString &column, QWidget *parent, const QStringList &items, bool editable);
    QDateEdit *dateBox(const QString &column, QWidget *parent);
    QWidget *accountBox(const QString &column, const QString &nameColumn, const QString &mode, const QString &filter,
                        QWidget *parent);
    void numberEdited(const QString &column, AssetField field);
    void loadCategories();
    void loadDepartments();
    // Controls from the card and back.
    void showCard();
    void gatherCard();
    void clearCard();
    void applyEditability();
    void applyLabels();
    void addAccessory();
    void removeAccessory();

    Connection &m_db;
    QString m_action;
    RowSet m_card;
    QString m_loadedCode;
    QString m_lastTypeCode, m_lastTypeName;
    QString m_lastVoucher;
    bool m_showing = false;
    QHash<QString, QWidget *> m_controls;
    QTabWidget *PageControl1 = nullptr;
    QTabWidget *PageControl2 = nullptr;
    QComboBox *m_type = nullptr;
    QToolButton *btType = nullptr;
    QList<QToolButton *> m_accountButtons;
    QLabel *Label_LifeSpan = nullptr, *Label_PerRate = nullptr, *Label_PerValue = nullptr,
           *Label_LastDepPerid = nullptr, *Label_WorkUnit = nullptr;
    QLineEdit *Edit_InNet = nullptr;
    QGroupBox *GroupBox_Cut = nullptr;
    DataGrid *DBGridEh1 = nullptr;
    GridModel *m_accessoryModel = nullptr;
    QWidget *m_navigator = nullptr;
    QPushButton *btSave = nullptr, *btVoucher = nullptr, *btDelete = nullptr, *btExit = nullptr;
};

} // namespace meddesk
