#pragma once

#include "base/RowSet.h"
#include "kits/DeviceKits.h"

#include <QDialog>

class QDoubleSpinBox;
class QLineEdit;
class QProgressBar;
class QTextEdit;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// The kit ("器械组装定义") and split ("器械拆零定义") definitions of one device: a grid of its
// component lines, typed codes looked up, the picker on the edit button or Ctrl+Enter, one save.
class ComponentDialog : public QDialog {
    Q_OBJECT
public:
    ComponentDialog(ComponentKind kind, QWidget *owner, const QString &deviceCode, Connection *db = nullptr);

    bool tbSaveClick();
    void appendLine();
    // A typed code: looked up, several rows through the choice list; the line takes the device.
    bool enterCode(int row, const QString &text);
    // The picker's first choice put through the code lookup.
    void pickDevice(int row);
    GridModel *model() const { return m_model; }
    DataGrid *grid() const { return DBGridEh1; }

    void done(int r) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool fillLine(int row, const RowSet &device, int deviceRow);

    ComponentKind m_kind;
    Connection *m_db;
    QString m_device;
    GridModel *m_model;
    DataGrid *DBGridEh1;
    QLineEdit *Edit_FY = nullptr;
    bool m_editing = false;
};

class TFormSPAssemble : public ComponentDialog {
    Q_OBJECT
public:
    TFormSPAssemble(QWidget *owner, const QString &deviceCode, Connection *db = nullptr)
        : ComponentDialog(ComponentKind::Kit, owner, deviceCode, db) {}
};

class TFormSPSplit : public ComponentDialog {
    Q_OBJECT
public:
    TFormSPSplit(QWidget *owner, const QString &deviceCode, Connection *db = nullptr)
        : ComponentDialog(ComponentKind::Split, owner, deviceCode, db) {}
};

// "捆绑销售设置": the devices sold along with each unit of a device.
class TFormZL_InputKbxs : public QDialog {
    Q_OBJECT
public:
    TFormZL_InputKbxs(QWidget *owner, const QString &deviceCode, Connection *db = nullptr);

    bool tbSaveClick();
    void tbDeleteClick();
    void appendLine();
    bool enterCode(int row, const QString &text);
    GridModel *model() const { return m_model; }

    void done(int r) override;

private:
    bool fillLine(int row, const RowSet &device, int deviceRow);

    Connection *m_db;
    QString m_device;
    GridModel *m_model;
    DataGrid *DBGridEh1;
    bool m_dirty = false;
};

// "器械信息检测": device codes used elsewhere but missing, and barcodes held by several devices.
class TFormCheckError : public QDialog {
    Q_OBJECT
public:
    explicit TFormCheckError(QWidget *owner, Connection *db = nullptr);
    void tbCheckClick();
    void tbPrintClick();
    QString resultText() const;

private:
    Connection *m_db;
    QTextEdit *RichEdit1;
    QProgressBar *ProgressBar1;
};

// "供货商": the suppliers a device has been received from.
class TFormCX_GHS : public QDialog {
    Q_OBJECT
public:
    TFormCX_GHS(QWidget *owner, const QString &deviceName, const QString &deviceCode, Connection *db = nullptr);
    GridModel *model() const { return m_model; }

private:
    GridModel *m_model;
};

} // namespace meddesk
