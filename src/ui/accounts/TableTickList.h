#pragma once

#include <QList>
#include <QStringList>

#include <functional>

class QBoxLayout;
class QCheckBox;
class QHBoxLayout;
class QTableWidget;
class QToolButton;
class QWidget;

namespace meddesk {

// The table list of the clearing and exchange windows: a row per catalogue table (name,
// description, tick, IsType) and a group box per IsType that ticks every row of its type.

// The 开始/退出 tool row above the list.
QHBoxLayout *CreateStartExitTools(QWidget *parent, QToolButton *&start, QToolButton *&exit);

// Adds a row of group boxes to layout; withSystemData adds 系统数据 (IsType 9). clicked gets
// the box; its IsType is the box's "isType" property.
QList<QCheckBox *> AddTableGroupBoxes(QWidget *parent, QBoxLayout *layout, bool withSystemData,
                                      const std::function<void(QCheckBox *)> &clicked);

// The empty list SQL_TB_ZB.
QTableWidget *CreateTableTickList(QWidget *parent);

struct TickListRow {
    QString name;
    QString displayName;
    QString isType;
};
// Fills the list, every tick cleared.
void FillTableTickList(QTableWidget *list, const QList<TickListRow> &rows);

// Every row of the box's IsType takes the box's state.
void TickTableGroup(QTableWidget *list, const QCheckBox *box);

// The names of the ticked rows, in list order.
QStringList TickedTableNames(const QTableWidget *list);

} // namespace meddesk
