#include "ui/kit/PagedListKit.h"

#include "ui/kit/GridModel.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>

namespace meddesk {

void ShowPageInfo(QAbstractButton *first, QAbstractButton *prior, QAbstractButton *next, int recordCount, int pageCount,
                  int currentPage, int pageSize, QLabel *pageLabel, QAbstractButton *last)
{
    const PageInfo info = PageInfoFor(recordCount, pageCount, currentPage, pageSize);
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
    combo->setCurrentIndex(0);
}

} // namespace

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
    if (text.isEmpty())
        model->setRowFilter(std::nullopt);
    else
        model->setRowFilter(FilterGoodsRows(model->rowSet(), item, text));
}

} // namespace meddesk
