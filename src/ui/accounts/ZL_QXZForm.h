#pragma once

#include <QDialog>
#include <QStringList>

class QPushButton;
class QTableWidget;

namespace meddesk {

class Connection;

// The permission groups "权限组定义": code, name and the in-use flag of every group, saved in one
// transaction.
class TFormZL_QXZ : public QDialog {
    Q_OBJECT
public:
    explicit TFormZL_QXZ(Connection &db, QWidget *parent = nullptr);

    void insertRow();
    void deleteRow();
    // False when a row without a code stopped the save or the database refused it.
    bool tbSaveClick();
    void tbPrintClick();
    bool hasPendingChanges() const { return m_dirty; }
    QTableWidget *grid() const { return SQL_ZB; }

    void reject() override;

private:
    void load();
    QString codeAt(int row) const;

    Connection &m_db;
    QStringList m_original;
    bool m_dirty = false;
    bool m_loading = false;
    QTableWidget *SQL_ZB;
    QPushButton *btInsert, *btDelete, *tbSave, *tbPrint, *tbExit;
};

} // namespace meddesk
