#pragma once

#include <QDialog>
#include <QList>
#include <QMap>
#include <QVariant>

class QLineEdit;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// "赠品促销方案": the modal editor of the gift promotion schemes; the fields beside the grid
// show and edit the current scheme. Changes stay pending until saved.
class TFormZL_ZPCX : public QDialog {
    Q_OBJECT
public:
    explicit TFormZL_ZPCX(Connection *db = nullptr, QWidget *parent = nullptr);

    bool appendRow();
    void deleteCurrentRow();
    // The typed text of a field box of the current scheme (MZSL, ZPBM, ...), as on leaving it.
    bool setField(const QString &field, const QString &text);
    // A gift device code typed (or from the picker) for the current scheme.
    bool enterGiftDevice(const QString &text, bool fromPicker);
    void btChoiceClick();
    void btClearClick();
    bool tbSaveClick();
    void tbJPClick();
    void tbDCClick();
    void tbPrintClick();
    bool hasPendingChanges() const;

    GridModel *model() const { return m_model; }
    DataGrid *grid() const { return DBGridEh1; }
    int currentRow() const;

public slots:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void reload();
    void showFields();
    void store(int row, const QString &field, const QVariant &value);

    Connection *m_db;
    GridModel *m_model;
    DataGrid *DBGridEh1;
    QMap<QString, QLineEdit *> m_fields;
    QList<QList<QVariant>> m_deleted;
    bool m_filling = false;
};

} // namespace meddesk
