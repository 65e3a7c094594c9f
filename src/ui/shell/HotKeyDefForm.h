#pragma once

#include "services/HotKeys.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QKeyEvent;
class QToolBar;

namespace meddesk {

class DataGrid;
class GridModel;

// The hot-key definition dialog "热键(快捷键)定义": the rows of GG_KEY_HOT for the window kind
// chosen in "适用范围：" (序号, 命令, Ctrl, Alt, Shift, the key 其它 chosen from GG_KEY_LIST and the
// resulting 热键). A change of a flag or the key recomputes MOD_VALUE and KEY_LIST. Rows are
// neither added nor deleted. Saving needs the other right SetupHotKey (asked once per dialog)
// and writes every change in one transaction.
class TFormHotKeyDef : public QDialog {
    Q_OBJECT
public:
    TFormHotKeyDef(QWidget *owner, const QString &kind);
    static TFormHotKeyDef *CreateForKind(QWidget *owner, const QString &kind);

    QString currentKind() const;
    void selectKind(const QString &kind);
    GridModel *model() const { return m_model; }
    DataGrid *grid() const { return DBGridEh1; }

    bool tbSaveClick();
    void tbPrintClick();
    void tbDCClick();
    void tbExitClick();

    void done(int r) override;

private:
    void loadRows();
    void rowChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void recompute(int row);

    QComboBox *ComboBox_Range;
    QToolBar *ToolBar1;
    DataGrid *DBGridEh1;
    GridModel *m_model;
    QList<KeyName> m_keyNames;
    bool m_rightGranted = false;
    bool m_recomputing = false;
};

// Shows the definition dialog for a window kind modally, frees it and reopens the window's list
// so that changed keys take effect at once.
void DefineHotKeys(QWidget *owner, const QString &kind, HotKeyList *list);

// The action a key press stands for in a window's list (0 for none); also sets HotKeyAction.
int HotKeyActionOf(const QKeyEvent *event, const HotKeyList &list);

} // namespace meddesk
