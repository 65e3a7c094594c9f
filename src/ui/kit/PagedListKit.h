#pragma once

#include "services/PagedList.h"

class QAbstractButton;
class QComboBox;
class QLabel;

namespace meddesk {

class GridModel;

// Shows the page state on a paged window's label and its buttons "首页", "上页", "下页", "尾页".
void ShowPageInfo(QAbstractButton *first, QAbstractButton *prior, QAbstractButton *next, int recordCount, int pageCount,
                  int currentPage, int pageSize, QLabel *pageLabel, QAbstractButton *last);

// Fills a search-field combo box and selects "全部".
void FillPartnerFilterItems(QComboBox *combo, PartnerListKind kind);
void FillGoodsFilterItems(QComboBox *combo);

// Filters an open device list in memory by the search text on the chosen field (matched
// literally, without regard to case); an empty text shows every row. Nothing happens to a model
// without rows loaded.
void FilterGoodsList(GridModel *model, const QString &item, const QString &text);

} // namespace meddesk
