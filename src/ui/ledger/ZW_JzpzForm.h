#pragma once

#include "ui/ledger/VoucherEditor.h"

#include <QDialog>
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

namespace meddesk {

// The voucher entry window: the voucher editor with the template tree tv_mb on its left.
class TFormZW_Jzpz : public QWidget {
    Q_OBJECT
public:
    explicit TFormZW_Jzpz(QWidget *parent = nullptr, Connection *db = nullptr);
    // Creates the window with the number in Edit_ID (marked as changed); the caller then calls
    // Edit_IDExit.
    static TFormZW_Jzpz *CreateForDJ(QWidget *owner, const QString &number);

    VoucherPane *pane() const { return m_pane; }
    QTreeWidget *templateTree() const { return m_tree; }
    void Edit_IDExit() { m_pane->Edit_IDExit(); }
    // Builds the template tree again.
    void buildTemplateTree();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void templateClicked(QTreeWidgetItem *item);

    VoucherPane *m_pane = nullptr;
    QTreeWidget *m_tree = nullptr;
};

// The voucher view: the same editor in a modal dialog, without templates; it loads the number it
// was created for.
class TFormZW_JzpzShow : public QDialog {
    Q_OBJECT
public:
    explicit TFormZW_JzpzShow(QWidget *owner, const QString &number, Connection *db = nullptr);
    static TFormZW_JzpzShow *CreateForDJ(QWidget *owner, const QString &number)
    {
        return new TFormZW_JzpzShow(owner, number);
    }
    VoucherPane *pane() const { return m_pane; }
    // Closing (Esc, the close button, tbExit) asks first about unsaved changes.
    void reject() override;

private:
    VoucherPane *m_pane = nullptr;
};

} // namespace meddesk
