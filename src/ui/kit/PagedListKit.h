#pragma once

#include "services/PagedList.h"

class QAbstractButton;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace meddesk {

class GridModel;

// Shows the page state on a paged window's label and its buttons "首页", "上页", "下页", "尾页".
void ShowPageInfo(QAbstractButton *first, QAbstractButton *prior, QAbstractButton *next, int recordCount, int pageCount,
                  int currentPage, int pageSize, QLabel *pageLabel, QAbstractButton *last);

// The page bar of a paged window: "每页显示行数：" with the page-size box Edit_PageSize (hint
// "值为[0]时不分页"), the page label and the buttons "首页", "上页", "下页", "尾页", appended to a row.
struct PageBar {
    QLineEdit *pageSize = nullptr;
    QLabel *label = nullptr;
    QPushButton *first = nullptr;
    QPushButton *prior = nullptr;
    QPushButton *next = nullptr;
    QPushButton *last = nullptr;
};
// `names`: the object names of the label and of the four buttons, in that order.
PageBar AddPageBar(QWidget *owner, QHBoxLayout *row, const QStringList &names);

// Fills a search-field combo box and selects "全部".
void FillPartnerFilterItems(QComboBox *combo, PartnerListKind kind);
void FillGoodsFilterItems(QComboBox *combo);

// Filters an open device list in memory by the search text on the chosen field (matched
// literally, without regard to case); an empty text shows every row. Nothing happens to a model
// without rows loaded.
void FilterGoodsList(GridModel *model, const QString &item, const QString &text);

} // namespace meddesk
