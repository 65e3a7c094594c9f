/*
 * Puts the state of paged lists on their widgets and fills and applies the search filters.
 * AddPageBar builds the bar; ShowPageInfo later writes to it what PageInfoFor works out from the
 * counts. FilterGoodsList narrows rows that are already loaded and sends no query.
 */
#include "ui/kit/PagedListKit.h"

#include "ui/kit/GridModel.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace meddesk {

void ShowPageInfo(QAbstractButton *first, QAbstractButton *prior, QAbstractButton *next, int recordCount, int pageCount,
                  int currentPage, int pageSize, QLabel *pageLabel, QAbstractButton *last)
{
    const PageInfo info = PageInfoFor(recordCount, pageCount, currentPage, pageSize);
    // A hidden label keeps its old text. The label and each button may be null, for windows that
    // lack them.
    if (pageLabel) {
        pageLabel->setVisible(info.labelVisible);
        if (info.labelVisible)
            pageLabel->setText(info.labelText);
    }
    const auto enable = [](QAbstractButton *b, bool on) {
        if (b)
            b->setEnabled(on);
    };
    enable(first, info.firstEnabled);
    enable(prior, info.priorEnabled);
    enable(next, info.nextEnabled);
    enable(last, info.lastEnabled);
}

namespace {

void fill(QComboBox *combo, const QStringList &items)
{
    if (!combo)
        return;
    combo->clear();
    combo->addItems(items);
    // With no items the box stays empty and index 0 selects nothing.
    combo->setCurrentIndex(0);
}

} // namespace

// No signals are connected here: the calling window must wire the buttons and the size box itself.
PageBar AddPageBar(QWidget *owner, QHBoxLayout *row, const QStringList &names)
{
    PageBar bar;
    row->addWidget(new QLabel(QStringLiteral("每页显示行数："), owner));
    bar.pageSize = new QLineEdit(owner);
    bar.pageSize->setObjectName(QStringLiteral("Edit_PageSize"));
    bar.pageSize->setToolTip(QStringLiteral("值为[0]时不分页"));
    bar.pageSize->setMaximumWidth(60);
    row->addWidget(bar.pageSize);
    bar.label = new QLabel(owner);
    bar.label->setObjectName(names.value(0));
    row->addWidget(bar.label);
    QPushButton **buttons[] = {&bar.first, &bar.prior, &bar.next, &bar.last};
    const char *const captions[] = {"首页", "上页", "下页", "尾页"};
    // Name 0 belongs to the label, so button i takes name i + 1: "首页" gets name 1, "尾页" name 4. A
    // list that is too short gives empty names.
    for (int i = 0; i < 4; ++i) {
        *buttons[i] = new QPushButton(QString::fromUtf8(captions[i]), owner);
        (*buttons[i])->setObjectName(names.value(i + 1));
        row->addWidget(*buttons[i]);
    }
    return bar;
}

void FillPartnerFilterItems(QComboBox *combo, PartnerListKind kind)
{
    fill(combo, PartnerFilterItems(kind));
}

void FillGoodsFilterItems(QComboBox *combo)
{
    fill(combo, GoodsFilterItems());
}

void FilterGoodsList(GridModel *model, const QString &item, const QString &text)
{
    if (!model || model->rowSet().columnCount() == 0)
        return;
    // std::nullopt lifts the filter, which differs from a filter whose search matched no row.
    if (text.isEmpty())
        model->setRowFilter(std::nullopt);
    else
        model->setRowFilter(FilterGoodsRows(model->rowSet(), item, text));
}

} // namespace meddesk
