/*
 * Supplies the parts that list windows share: a tool bar, the set-up of a read-only grid and
 * printing through a format. The functions keep no state between calls and can be used separately.
 */
#include "ui/kit/ListWindowParts.h"

#include "ui/kit/BarButtons.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PrintRenderer.h"
#include "base/MessageRoutines.h"
#include "services/PrintFormatResolver.h"

#include <QPrinter>
#include <QPrinterInfo>

#include <QToolBar>
#include <QToolButton>

namespace meddesk {

QToolBar *AddListToolBar(QWidget *window, const QList<ListBarButton> &buttons)
{
    auto *bar = new QToolBar(window);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    // Each click is copied into its connection, so the list of buttons need not outlive this call.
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
    // The stored layout comes last, when the grid already has the model and columns it applies to.
    ApplyGridLayout(grid, gridKey);
    return model;
}

void PrintThroughFormat(QWidget *owner, const ResolvedPrintFormat &format, const RowSet &rows,
                        const std::function<QVariant(const QString &name)> &variable, const QString &title)
{
    PrintData data;
    data.lines = rows;
    // The int argument is ignored, so a variable has the same answer wherever it is asked for. The
    // function is captured by copy and does not depend on the caller's object.
    data.variable = [variable](const QString &name, int) {
        const QVariant v = variable(name);
        return v.isValid() ? v.toString() : QString();
    };
    std::optional<PrintRenderer> renderer = RenderPrintFile(format.file, data);
    // Without a renderer the call ends here, with no message of its own.
    if (!renderer)
        return;
    // Handled before the printer check, so a preview also works on a machine with no printer
    // installed.
    if (format.preview) {
        renderer->preview(owner, title);
        return;
    }
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        ShowMessageBox(QStringLiteral("打印失败！原因：没有安装打印机。"));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    renderer->preparePrinter(printer);
    // The name identifies the job in the print queue and has to be set before printing starts.
    printer.setDocName(title);
    renderer->print(printer);
    ShowMessageBox(QStringLiteral("打印完成！"), kPromptCaptionColon, mb::Information);
}

} // namespace meddesk
