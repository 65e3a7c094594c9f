/*
 * Builds and reads a table list in which rows are ticked singly or by kind. The kind code links
 * the parts: AddTableGroupBoxes stores it in each box's "isType" property, FillTableTickList
 * stores it in each row's type cell, and TickTableGroup compares the two. The functions keep no
 * state of their own; the ticks live in the table widget, where TickedTableNames reads them back.
 */
#include "ui/accounts/TableTickList.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QToolButton>

namespace meddesk {

namespace {
// These positions must agree with the header labels in CreateTableTickList and the order of texts
// in FillTableTickList. Column 1, the description, is only ever written by position.
constexpr int kNameColumn = 0;
constexpr int kTickColumn = 2;
constexpr int kTypeColumn = 3;

// The table kinds (IsType) with the group box that ticks each.
struct TableKind {
    const char *name;
    const char *caption;
    const char *type;
};
// The number in a box name is not its type code: CheckBox5 carries type 6. Code 5 has no entry, so
// rows of that type get no group box.
constexpr TableKind kTableKinds[] = {{"CheckBox1", "基础数据", "1"}, {"CheckBox2", "业务数据", "2"},
                                     {"CheckBox3", "库存数据", "3"}, {"CheckBox4", "帐务数据", "4"},
                                     {"CheckBox5", "资产数据", "6"}, {"CheckBox6", "工资数据", "7"},
                                     {"CheckBox8", "期初数据", "8"}, {"CheckBox9", "系统数据", "9"}};

// What the 类别 column shows for an IsType: the kind's caption, else the code.
QString TableKindCaption(const QString &type)
{
    // Type "6" gives 资产数据, while "5" matches no entry and is shown as it is.
    for (const TableKind &k : kTableKinds)
        if (type == QLatin1String(k.type))
            return QString::fromUtf8(k.caption);
    return type;
}
} // namespace

QHBoxLayout *CreateStartExitTools(QWidget *parent, QToolButton *&start, QToolButton *&exit)
{
    auto *tools = new QHBoxLayout;
    start = new QToolButton(parent);
    start->setObjectName(QStringLiteral("tbStart"));
    start->setText(QStringLiteral("开始[&K]"));
    exit = new QToolButton(parent);
    exit->setObjectName(QStringLiteral("tbExit"));
    exit->setText(QStringLiteral("退出[&E]"));
    tools->addWidget(start);
    tools->addWidget(exit);
    tools->addStretch();
    return tools;
}

QList<QCheckBox *> AddTableGroupBoxes(QWidget *parent, QBoxLayout *layout, bool withSystemData,
                                      const std::function<void(QCheckBox *)> &clicked)
{
    auto *groups = new QHBoxLayout;
    QList<QCheckBox *> out;
    for (const TableKind &b : kTableKinds) {
        if (!withSystemData && qstrcmp(b.type, "9") == 0)
            continue;
        auto *box = new QCheckBox(QString::fromUtf8(b.caption), parent);
        box->setObjectName(QString::fromLatin1(b.name));
        box->setProperty("isType", QString::fromLatin1(b.type));
        // The clicked signal comes from user action and not from setChecked, so setting a box in
        // code does not tick rows. The callback is captured by copy because the connection
        // outlives this call.
        QObject::connect(box, &QCheckBox::clicked, parent, [clicked, box] { clicked(box); });
        groups->addWidget(box);
        out << box;
    }
    layout->addLayout(groups);
    return out;
}

QTableWidget *CreateTableTickList(QWidget *parent)
{
    auto *list = new QTableWidget(0, 4, parent);
    list->setObjectName(QStringLiteral("SQL_TB_ZB"));
    list->setHorizontalHeaderLabels({QStringLiteral("表名"), QStringLiteral("表说明"), QStringLiteral("选中"), QStringLiteral("类别")});
    list->horizontalHeader()->setStretchLastSection(true);
    return list;
}

// Can be called again on a filled list: setItem replaces and deletes the old cells, so earlier
// ticks are lost.
void FillTableTickList(QTableWidget *list, const QList<TickListRow> &rows)
{
    list->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList texts = {rows[r].name, rows[r].displayName, QString(), TableKindCaption(rows[r].isType)};
        for (int c = 0; c < texts.size(); ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            // No cell has the editable flag, so the user can change nothing but the tick.
            item->setFlags(c == kTickColumn ? Qt::ItemIsUserCheckable | Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (c == kTickColumn)
                item->setCheckState(Qt::Unchecked);
            if (c == kTypeColumn)
                item->setData(Qt::UserRole, rows[r].isType); // the code the group boxes tick by
            list->setItem(r, c, item);
        }
    }
}

// Compares the stored code, not the displayed caption, and overwrites ticks set singly on matching
// rows. Each row must have its cells, as FillTableTickList leaves them, since the items are used
// without a null check.
void TickTableGroup(QTableWidget *list, const QCheckBox *box)
{
    const QString type = box->property("isType").toString();
    for (int r = 0; r < list->rowCount(); ++r)
        if (list->item(r, kTypeColumn)->data(Qt::UserRole).toString() == type)
            list->item(r, kTickColumn)->setCheckState(box->isChecked() ? Qt::Checked : Qt::Unchecked);
}

QStringList TickedTableNames(const QTableWidget *list)
{
    QStringList out;
    for (int r = 0; r < list->rowCount(); ++r)
        if (list->item(r, kTickColumn)->checkState() == Qt::Checked)
            out << list->item(r, kNameColumn)->text();
    return out;
}

} // namespace meddesk
