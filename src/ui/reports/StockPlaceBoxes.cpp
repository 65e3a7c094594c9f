/*
 * Builds the filter controls that stock windows put above their grids and the columns they start
 * with. The boxes are filled from database lists, each item showing MC and carrying BM as its
 * data, and a window reads the chosen codes back with "%" standing for everything. The warehouse
 * list hangs on the department: a change of department refills it through a signal, so a
 * department has to be set before a warehouse. A list that fails to load is reported in a message
 * box and the control is still returned.
 */
#include "ui/reports/StockPlaceBoxes.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "reports/ReportQuery.h"
#include "services/FailureReason.h"
#include "services/ListRoutines.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QComboBox>
#include <QLabel>

namespace meddesk {

namespace {

// Runs once when the boxes are built and again on each department change. For "%" or no department
// the box is disabled, yet the list is still requested, with an empty department code.
void fillWarehouses(QComboBox *dept, QComboBox *warehouse, Connection *db)
{
    warehouse->clear();
    const QString code = dept->currentData().toString();
    const bool chosen = !code.isEmpty() && code != u"%";
    warehouse->setEnabled(chosen);
    if (db) {
        try {
            const RowSet houses = OpenWarehouseList(*db, chosen ? code : QString(), true);
            for (int r = 0; r < houses.rowCount(); ++r)
                warehouse->addItem(houses.text(r, u"MC"), houses.text(r, u"BM"));
        } catch (const DbError &e) {
            ShowMessageBox(FailureText(e));
        }
    }
    // Without a connection or after a failed load no "%" row has arrived, so one is put at index
    // 0. The box thus has an entry to select even then.
    int all = warehouse->findData(QStringLiteral("%"));
    if (all < 0) {
        warehouse->insertItem(0, QStringLiteral("全部"), QStringLiteral("%"));
        all = 0;
    }
    warehouse->setCurrentIndex(all);
}

} // namespace

// Qt stacks override cursors, so the one set here needs exactly one restore. Each handler restores
// it before the message box opens; otherwise the user would answer the box under the wait cursor.
bool RunStockAction(const std::function<void()> &action)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        action();
        QApplication::restoreOverrideCursor();
        return true;
    } catch (const ServiceError &e) {
        QApplication::restoreOverrideCursor();
        ShowMessageBox(e.message(), kPromptCaptionColon, mb::Warning);
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Warning);
    }
    return false;
}

// An empty box or one without a selection yields empty data, which is turned into "%" so that the
// code can go straight into a request.
QString StockPlaceBoxes::deptCode() const
{
    const QString code = dept->currentData().toString();
    return code.isEmpty() ? QStringLiteral("%") : code;
}

QString StockPlaceBoxes::warehouseCode() const
{
    const QString code = warehouse->currentData().toString();
    return warehouse->isEnabled() && !code.isEmpty() ? code : QStringLiteral("%");
}

// The order matters: setting the department index refills the warehouse box synchronously, and
// only then can the warehouse code be found in it. A code that is not in its list leaves that box
// as it is, and a warehouse given without a department is ignored.
void StockPlaceBoxes::choose(const QString &deptCode, const QString &warehouseCode) const
{
    if (deptCode.isEmpty() || deptCode == u"%")
        return;
    const int i = dept->findData(deptCode);
    if (i >= 0)
        dept->setCurrentIndex(i);
    if (!warehouseCode.isEmpty() && warehouseCode != u"%") {
        const int k = warehouse->findData(warehouseCode);
        if (k >= 0)
            warehouse->setCurrentIndex(k);
    }
}

StockPlaceBoxes AddStockPlaceBoxes(QWidget *owner, QBoxLayout *row, Connection *db, const QString &deptLabel,
                                   const QString &warehouseLabel, const StockPlaceNames &names)
{
    StockPlaceBoxes b;
    row->addSpacing(12);
    row->addWidget(new QLabel(deptLabel, owner));
    b.dept = new QComboBox(owner);
    b.dept->setObjectName(names.dept);
    b.dept->setMinimumContentsLength(12);
    b.dept->setMaxVisibleItems(20);
    row->addWidget(b.dept);
    row->addSpacing(12);
    row->addWidget(new QLabel(warehouseLabel, owner));
    b.warehouse = new QComboBox(owner);
    b.warehouse->setObjectName(names.warehouse);
    b.warehouse->setMinimumContentsLength(10);
    b.warehouse->setMaxVisibleItems(20);
    row->addWidget(b.warehouse);
    if (db) {
        try {
            const RowSet depts = OpenDepartmentList(*db, CurrentLogin(), names.withoutSections, names.userScope, true);
            for (int r = 0; r < depts.rowCount(); ++r)
                b.dept->addItem(depts.text(r, u"MC"), depts.text(r, u"BM"));
        } catch (const DbError &e) {
            ShowMessageBox(FailureText(e));
        }
    }
    // findData gives -1 when the list has no "%" row; qMax turns that into the first entry. On an
    // empty list the box stays without a selection.
    b.dept->setCurrentIndex(qMax(0, b.dept->findData(QStringLiteral("%"))));
    QComboBox *dept = b.dept, *warehouse = b.warehouse;
    // The first fill is called by hand because the signal is connected afterwards, which keeps
    // building the boxes from loading the warehouses several times.
    fillWarehouses(dept, warehouse, db);
    // The lambda holds copies of the pointers, not the local struct, and ends with the warehouse
    // box, its context object. The connection it captures has to outlive both boxes.
    QObject::connect(dept, &QComboBox::currentIndexChanged, warehouse, [dept, warehouse, db] { fillWarehouses(dept, warehouse, db); });
    return b;
}

QComboBox *AddCategoryBox(QWidget *owner, QBoxLayout *row, Connection *db)
{
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("器械类别："), owner));
    auto *box = new QComboBox(owner);
    box->setObjectName(QStringLiteral("DBLookupComboboxEh_LB"));
    box->setMaxVisibleItems(20);
    row->addWidget(box);
    // The list is loaded through RunStockAction, so a failure is shown there and its false result
    // is not needed: the box is returned with whatever rows it got.
    if (db)
        RunStockAction([box, db] {
            const RowSet categories = OpenReportCategoryList(*db);
            for (int r = 0; r < categories.rowCount(); ++r)
                box->addItem(categories.text(r, u"MC"), categories.text(r, u"BM"));
        });
    box->setCurrentIndex(qMax(0, box->findData(QStringLiteral("%"))));
    return box;
}

StockRangePanel AddStockRangePanel(QWidget *owner, Connection *db, const QDate &working)
{
    StockRangePanel p;
    p.panel = new QWidget(owner);
    p.panel->setObjectName(QStringLiteral("Panel1"));
    p.row = new QHBoxLayout(p.panel);
    p.row->setContentsMargins(0, 0, 0, 0);
    p.period = AddPeriodBoxes(p.panel, p.row, QStringLiteral("日期范围："), QDate(working.year(), working.month(), 1), working);
    p.place = AddStockPlaceBoxes(p.panel, p.row, db, QStringLiteral("部    门："), QStringLiteral("仓    库："));
    p.category = AddCategoryBox(p.panel, p.row, db);
    return p;
}

// Button ids equal the positions in `items`, so the group's checked id is the item index.
// `checked` must lie between 0 and items.size() - 1, as the button found for it is used without a
// test.
QButtonGroup *AddStockRadioGroup(QWidget *owner, QBoxLayout *row, const QString &title, const QStringList &items, int checked)
{
    auto *box = new QGroupBox(title, owner);
    box->setObjectName(QStringLiteral("RadioGroup1"));
    auto *buttons = new QHBoxLayout(box);
    auto *group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], box);
        b->setObjectName(QStringLiteral("RadioGroup1_%1").arg(i));
        group->addButton(b, i);
        buttons->addWidget(b);
    }
    group->button(checked)->setChecked(true);
    row->addWidget(box);
    return group;
}

GridColumn StockReportColumn(const QWidget *owner, const QString &field, const QString &caption, int chars)
{
    GridColumn c;
    c.field = field;
    c.caption = caption;
    // With an average character 7 pixels wide, a column of 10 characters becomes 10 * 7 + 8 = 78
    // pixels.
    c.width = chars * owner->fontMetrics().averageCharWidth() + 8;
    c.readOnly = true;
    return c;
}

QList<GridColumn> StockDeviceColumns(const QWidget *owner)
{
    return {StockReportColumn(owner, QStringLiteral("SPBM"), QStringLiteral("器械编码"), 10),
            StockReportColumn(owner, QStringLiteral("SPMC"), QStringLiteral("器械名称"), 20),
            StockReportColumn(owner, QStringLiteral("XHGG"), QStringLiteral("规格型号"), 20),
            StockReportColumn(owner, QStringLiteral("CLMC"), QStringLiteral("材料名称"), 20),
            StockReportColumn(owner, QStringLiteral("SCCJ"), QStringLiteral("生产企业"), 20),
            StockReportColumn(owner, QStringLiteral("ZCZH"), QStringLiteral("注册证号"), 20),
            StockReportColumn(owner, QStringLiteral("JLDW"), QStringLiteral("单位"), 4)};
}

} // namespace meddesk
