#include "ui/kit/ListWindowParts.h"

#include "ui/kit/BarButtons.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"

#include <QToolBar>
#include <QToolButton>

namespace meddesk {

QToolBar *AddListToolBar(QWidget *window, const QList<ListBarButton> &buttons)
{
    auto *bar = new QToolBar(window);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    for (const ListBarButton &b : buttons)
        QObject::connect(AddBarButton(bar, QString::fromLatin1(b.name), b.caption), &QToolButton::clicked, window,
                         [click = b.click] { click(); });
    QObject::connect(AddBarButton(bar, QStringLiteral("tbExit"), QStringLiteral("退出[&E]")), &QToolButton::clicked,
                     window, &QWidget::close);
    return bar;
}

GridModel *SetUpReadOnlyList(DataGrid *grid, const QList<GridColumn> &columns, const QString &gridKey)
{
    auto *model = new GridModel(grid);
    model->setReadOnly(true);
    model->setInsertAllowed(false);
    model->setColumns(columns);
    grid->setGridModel(model);
    grid->setTitleSort(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ApplyGridLayout(grid, gridKey);
    return model;
}

} // namespace meddesk
