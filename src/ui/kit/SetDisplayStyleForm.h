#pragma once

#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"

#include <QDialog>

class QLineEdit;
class QToolButton;

namespace meddesk {

// The column-settings dialog "表栏设置": the user's captions, widths, visibility and frozen
// columns of one grid, stored per user and grid key in GG_TB_GS and GG_TB_LS.
class TFormSetDisplayStyle : public QDialog {
    Q_OBJECT
public:
    // The dialog for a grid; owned by the caller, shown with exec().
    static TFormSetDisplayStyle *CreateForGrid(DataGrid *grid, const QString &gridKey, const QString &extraProtectedColumns,
                                               QWidget *owner = nullptr);
    TFormSetDisplayStyle(DataGrid *grid, const QString &gridKey, const QString &extraProtectedColumns,
                         const GridContext &context, QWidget *owner = nullptr);

    GridModel *rowsModel() const { return m_model; }
    DataGrid *rowsGrid() const { return m_rowsGrid; }
    QLineEdit *frozenEdit() const { return m_frozenEdit; }

    void done(int result) override;

private slots:
    void tbSaveClick();
    void tbDeleteClick();

private:
    bool passRightCheck();
    bool closeQuery();
    void formClose();
    bool isProtected(int gridColumn) const;
    QList<GridLayoutRow> currentRows() const;

    DataGrid *m_grid;
    QString m_key;
    QString m_extraProtected;
    GridContext m_context;
    bool m_rightPassed = false;
    GridModel *m_model = nullptr;
    DataGrid *m_rowsGrid = nullptr;
    QLineEdit *m_frozenEdit = nullptr;
    QToolButton *m_save = nullptr;
    QToolButton *m_delete = nullptr;
    QToolButton *m_exit = nullptr;
};

} // namespace meddesk
