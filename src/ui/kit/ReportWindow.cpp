#include "ui/kit/ReportWindow.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "reports/ReportColumns.h"
#include "services/FailureReason.h"
#include "services/ListRoutines.h"
#include "services/SettlementMethods.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/CX_TJForm.h"
#include "ui/kit/ChartForm.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/MdiChild.h"
#include "ui/kit/OpenDJForm.h"
#include "ui/kit/PagedListKit.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/PrintFormatChooser.h"
#include "ui/kit/PrintRenderer.h"
#include "ui/kit/PrintTable.h"
#include "ui/kit/SaveAsExcel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {

QHash<QString, ReportWindow::RowAction> &rowActions()
{
    static QHash<QString, ReportWindow::RowAction> actions;
    return actions;
}

ReportWindow::Preview &previewSlot()
{
    static ReportWindow::Preview preview = [](QWidget *parent, const QString &title, const PrintRenderer &pages) {
        pages.preview(parent, title);
    };
    return preview;
}

ColumnKind gridKind(ReportColumnType t)
{
    switch (t) {
    case ReportColumnType::Decimal: return ColumnKind::Decimal;
    case ReportColumnType::Integer: return ColumnKind::Integer;
    case ReportColumnType::Date: return ColumnKind::Date;
    case ReportColumnType::DateTime: return ColumnKind::DateTime;
    case ReportColumnType::Text: break;
    }
    return ColumnKind::Text;
}

void fillCodeBox(QComboBox *box, const RowSet &rows)
{
    for (int r = 0; r < rows.rowCount(); ++r)
        box->addItem(rows.text(r, u"MC"), rows.text(r, u"BM"));
    box->setCurrentIndex(qMax(0, box->findData(kAllCode)));
}

QDate startDate(ReportDates dates, const QDate &working)
{
    switch (dates) {
    case ReportDates::MonthStart: return QDate(working.year(), working.month(), 1);
    case ReportDates::YearStart: return QDate(working.year(), 1, 1);
    default: return working;
    }
}

} // namespace

void SetReportColumns(GridModel *model, const QList<ReportColumn> &reportColumns, const QHash<QString, QString> &formats,
                      const ReportEnv &env, int charWidth)
{
    QList<GridColumn> columns;
    for (const ReportColumn &rc : reportColumns) {
        GridColumn c;
        c.field = rc.field;
        c.caption = rc.caption;
        c.width = rc.width * charWidth + 8;
        c.readOnly = true;
        c.kind = gridKind(rc.type);
        c.visible = !rc.hidden && !(rc.cost && env.hideCost);
        c.displayFormat = formats.value(rc.field);
        columns << c;
    }
    model->setColumns(columns);
}

void FillCodeBox(QComboBox *box, const RowSet &rows)
{
    fillCodeBox(box, rows);
}

DataGrid *AddResultGrid(QWidget *owner, GridModel *&model)
{
    auto *grid = new DataGrid(owner);
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    model = new GridModel(grid);
    model->setReadOnly(true);
    model->setInsertAllowed(false);
    grid->setGridModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

QComboBox *AddDepartmentBox(QWidget *owner, QBoxLayout *row, Connection *db)
{
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("部门："), owner));
    auto *box = new QComboBox(owner);
    box->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    box->setMinimumContentsLength(12);
    box->setMaxVisibleItems(20);
    row->addWidget(box);
    if (db) {
        try {
            fillCodeBox(box, OpenDepartmentList(*db, CurrentLogin(), false, true, true));
        } catch (const DbError &e) {
            ShowMessageBox(FailureText(e));
        }
    }
    box->setCurrentIndex(qMax(0, box->findData(kAllCode)));
    return box;
}

void ReportWindow::printPages(QWidget *parent, const QString &title, const PrintRenderer &pages, bool preview)
{
    if (preview) {
        previewSlot()(parent, title, pages);
    } else if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        ShowMessageBox(QStringLiteral("打印失败！原因：没有安装打印机。"));
    } else {
        QPrinter printer(QPrinter::HighResolution);
        pages.preparePrinter(printer);
        printer.setDocName(title);
        pages.print(printer);
        ShowMessageBox(QStringLiteral("打印完成！"), kPromptCaptionColon, mb::Information);
    }
}

ReportWindow::Preview ReportWindow::setPreview(Preview preview)
{
    Preview previous = previewSlot();
    previewSlot() = std::move(preview);
    return previous;
}

namespace {

std::unique_ptr<const ReportDefinition> preparedCopy(const ReportDefinition &def, Connection *db)
{
    if (!def.prepare || !db)
        return {};
    auto copy = std::make_unique<ReportDefinition>(def);
    try {
        def.prepare(*db, *copy);
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Warning);
    }
    return copy;
}

} // namespace

ReportWindow::ReportWindow(const ReportDefinition &definition, Connection *db, QWidget *parent)
    : QWidget(parent), m_prepared(preparedCopy(definition, db ? db : AccountConnection())),
      m_def(m_prepared ? *m_prepared : definition), m_db(db ? db : AccountConnection()),
      m_env(ReportEnvFromLogin(m_db, CurrentLogin())), m_result(MakeResultTable(m_def))
{
    const ReportDefinition &def = m_def;
    // The component name: the form class without its leading "T".
    setObjectName(def.frame.formName.startsWith(u"TForm") ? def.frame.formName.mid(1) : def.frame.formName);
    setWindowTitle(def.frame.caption);
    resize(1000, 600);
    const FrameConfig &f = def.frame;

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto button = [this](const char *name, const QString &caption, void (ReportWindow::*handler)()) {
        connect(AddBarButton(ToolBar1, QString::fromLatin1(name), caption), &QToolButton::clicked, this, handler);
    };
    button("tbHZ", QStringLiteral("汇总[&H]"), &ReportWindow::tbHZClick);
    if (!f.chartColumn.isEmpty())
        button("tbChart", QStringLiteral("图表[&C]"), &ReportWindow::tbChartClick);
    if (!f.conditionCode.isEmpty())
        button("tbTJ", QStringLiteral("条件[&T]"), &ReportWindow::tbTJClick);
    button("tbDC", QStringLiteral("导出[&O]"), &ReportWindow::tbDCClick);
    button("tbPrint", QStringLiteral("打印[&P]"), &ReportWindow::tbPrintClick);
    if (!f.printCode.isEmpty())
        button("tbPrintFormat", QStringLiteral("格式[&G]"), &ReportWindow::tbPrintFormatClick);
    if (f.columnSettings)
        button("tbBL", QStringLiteral("表栏[&B]"), &ReportWindow::tbBLClick);
    connect(AddBarButton(ToolBar1, QStringLiteral("tbExit"), QStringLiteral("退出[&E]")), &QToolButton::clicked, this,
            &QWidget::close);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto *top = new QHBoxLayout(panel);
    top->setContentsMargins(0, 0, 0, 0);
    const QDate working = m_env.workingDate;
    if (f.dates == ReportDates::OneDate) {
        // One cut-off date: both ends of the run's range.
        top->addWidget(new QLabel(QStringLiteral("截止日期："), panel));
        DateTimePicker1 = new QDateEdit(working, panel);
        DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
        DateTimePicker1->setCalendarPopup(true);
        DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        top->addWidget(DateTimePicker1);
    } else if (f.dates != ReportDates::None) {
        const PeriodBoxes period = AddPeriodBoxes(panel, top, QStringLiteral("日期范围："), startDate(f.dates, working), working);
        DateTimePicker1 = period.from;
        DateTimePicker2 = period.to;
        ComboBox_sd = period.period;
        ComboBox_sd->setVisible(f.periodBox);
    }
    if (f.deptBox)
        DBLookupComboboxEh_BM = AddDepartmentBox(panel, top, m_db);
    if (f.categoryBox) {
        top->addSpacing(12);
        top->addWidget(new QLabel(QStringLiteral("器械类别："), panel));
        DBLookupComboboxEh_LB = new QComboBox(panel);
        DBLookupComboboxEh_LB->setObjectName(QStringLiteral("DBLookupComboboxEh_LB"));
        DBLookupComboboxEh_LB->setMinimumContentsLength(12);
        DBLookupComboboxEh_LB->setMaxVisibleItems(20);
        top->addWidget(DBLookupComboboxEh_LB);
    }
    if (def.hasGroupings()) {
        top->addSpacing(12);
        auto *label = new QLabel(def.groupingLabel, panel);
        top->addWidget(label);
        ComboBox1 = new QComboBox(panel);
        ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
        for (const ReportGrouping &g : def.groupings)
            ComboBox1->addItem(g.item);
        top->addWidget(ComboBox1);
        // Radio buttons in place of the box, which stays hidden behind them.
        if (def.groupingButtons.size() == def.groupings.size()) {
            label->hide();
            ComboBox1->hide();
            auto *buttons = new QButtonGroup(panel);
            for (int i = 0; i < def.groupings.size(); ++i) {
                auto *b = new QRadioButton(def.groupings[i].item, panel);
                b->setObjectName(def.groupingButtons[i]);
                buttons->addButton(b, i);
                top->addWidget(b);
            }
            connect(ComboBox1, &QComboBox::currentIndexChanged, buttons, [buttons](int i) {
                if (QAbstractButton *b = buttons->button(i))
                    b->setChecked(true);
            });
            connect(buttons, &QButtonGroup::idClicked, this, [this](int i) {
                ComboBox1->setCurrentIndex(i);
                ComboBox1Change();
            });
        }
    }
    if (f.markBox) {
        top->addSpacing(12);
        top->addWidget(new QLabel(QStringLiteral("器械标记："), panel));
        Edit_BJ = new QLineEdit(panel);
        Edit_BJ->setObjectName(QStringLiteral("Edit_BJ"));
        Edit_BJ->setMaximumWidth(6 * fontMetrics().averageCharWidth() + 12);
        top->addWidget(Edit_BJ);
    }
    top->addStretch();
    QWidget *boxes = nullptr;
    if (f.partnerBox || f.codeBoxes || f.settleBoxes || f.thresholdBox || f.methodBox || !f.positiveFilterColumn.isEmpty() ||
        f.batchBox || f.personBoxes || !f.kindItems.isEmpty() || f.overdueBox) {
        boxes = new QWidget(this);
        boxes->setObjectName(QStringLiteral("Panel2"));
        auto *row = new QHBoxLayout(boxes);
        row->setContentsMargins(0, 0, 0, 0);
        auto edit = [&](const QString &label, const char *name) {
            row->addWidget(new QLabel(label, boxes));
            auto *e = new QLineEdit(boxes);
            e->setObjectName(QString::fromLatin1(name));
            row->addWidget(e);
            return e;
        };
        if (f.partnerBox) {
            Edit_WLDW = edit(f.partnerLabel, "Edit_WLDW");
            auto *pick = new QToolButton(boxes);
            pick->setObjectName(QStringLiteral("btWLDW"));
            pick->setText(QStringLiteral("..."));
            row->addWidget(pick);
            stWLDW = new QLabel(boxes);
            stWLDW->setObjectName(QStringLiteral("stWLDW"));
            stWLDW->setMinimumWidth(12 * fontMetrics().averageCharWidth());
            row->addWidget(stWLDW);
            connect(Edit_WLDW, &QLineEdit::textEdited, stWLDW, &QLabel::clear);
            connect(Edit_WLDW, &QLineEdit::textChanged, this, [this] { m_partnerData.clear(); });
            connect(Edit_WLDW, &QLineEdit::editingFinished, this, &ReportWindow::Edit_WLDWExit);
            connect(pick, &QToolButton::clicked, this, &ReportWindow::btWLDWClick);
        }
        if (f.batchBox) {
            row->addWidget(new QLabel(QStringLiteral("生产批号："), boxes));
            ComboBox_SCPH = new QComboBox(boxes);
            ComboBox_SCPH->setObjectName(QStringLiteral("ComboBox_SCPH"));
            ComboBox_SCPH->setEditable(true);
            ComboBox_SCPH->setMinimumContentsLength(12);
            row->addWidget(ComboBox_SCPH);
        }
        if (f.codeBoxes) {
            Edit_JGBM = edit(QStringLiteral("电子监管码："), "Edit_JGBM");
            Edit_PSID = edit(QStringLiteral("产品序列号："), "Edit_PSID");
        }
        if (f.methodBox) {
            row->addWidget(new QLabel(QStringLiteral("结算方式："), boxes));
            DBLookupComboBox_JSFS = new QComboBox(boxes);
            DBLookupComboBox_JSFS->setObjectName(QStringLiteral("DBLookupComboBox_JSFS"));
            DBLookupComboBox_JSFS->addItem(QStringLiteral("全部"), kAllCode);
            if (m_db) {
                try {
                    const RowSet methods = SettlementMethodsInUse(*m_db);
                    for (int r = 0; r < methods.rowCount(); ++r)
                        DBLookupComboBox_JSFS->addItem(methods.text(r, u"MC"), methods.text(r, u"BM"));
                } catch (const DbError &e) {
                    ShowMessageBox(FailureText(e));
                }
            }
            row->addWidget(DBLookupComboBox_JSFS);
        }
        if (f.overdueBox) {
            m_overdue = new QCheckBox(QStringLiteral("仅汇总已过结算期单据"), boxes);
            m_overdue->setObjectName(QStringLiteral("CheckBox1"));
            row->addWidget(m_overdue);
            if (ComboBox1) {
                connect(ComboBox1, &QComboBox::currentIndexChanged, m_overdue, [this](int i) {
                    m_overdue->setVisible(i < 2);
                    if (i >= 2)
                        m_overdue->setChecked(false);
                });
            }
        }
        if (!f.kindItems.isEmpty()) {
            row->addWidget(new QLabel(QStringLiteral("单据类型："), boxes));
            ComboBox_DJLX = new QComboBox(boxes);
            ComboBox_DJLX->setObjectName(QStringLiteral("ComboBox_DJLX"));
            ComboBox_DJLX->setMaxVisibleItems(20);
            ComboBox_DJLX->addItem(QStringLiteral("全部"));
            ComboBox_DJLX->addItems(f.kindItems);
            row->addWidget(ComboBox_DJLX);
        }
        if (f.personBoxes) {
            auto person = [&](const QString &label, const char *name) {
                row->addWidget(new QLabel(label, boxes));
                auto *box = new QComboBox(boxes);
                box->setObjectName(QString::fromLatin1(name));
                box->setMaxVisibleItems(20);
                box->setMinimumContentsLength(8);
                row->addWidget(box);
                return box;
            };
            DBLookupComboBox_ZDR = person(QStringLiteral("制单人："), "DBLookupComboBox_ZDR");
            DBLookupComboBox_SHR = person(QStringLiteral("审核人："), "DBLookupComboBox_SHR");
            DBLookupComboBox_JBR = person(QStringLiteral("经办人："), "DBLookupComboBox_JBR");
            fillPersonBoxes();
            if (DBLookupComboboxEh_BM)
                connect(DBLookupComboboxEh_BM, &QComboBox::currentIndexChanged, this, [this] { fillPersonBoxes(); });
        }
        if (!f.positiveFilterColumn.isEmpty()) {
            m_positiveFilter = new QCheckBox(f.positiveFilterCaption, boxes);
            m_positiveFilter->setObjectName(QStringLiteral("CheckBox1"));
            row->addWidget(m_positiveFilter);
            connect(m_positiveFilter, &QCheckBox::toggled, this, [this] { applyPositiveFilter(); });
        }
        if (f.thresholdBox) {
            row->addWidget(new QLabel(QStringLiteral("销量："), boxes));
            m_threshold = new QButtonGroup(boxes);
            const char *names[] = {"rb1", "rb2", "rb3"};
            const char *signs[] = {"=", "<", "<="};
            for (int i = 0; i < 3; ++i) {
                auto *b = new QRadioButton(QString::fromLatin1(signs[i]), boxes);
                b->setObjectName(QString::fromLatin1(names[i]));
                m_threshold->addButton(b, i);
                row->addWidget(b);
            }
            m_threshold->button(2)->setChecked(true);
            Edit_XL = new QLineEdit(QStringLiteral("0"), boxes);
            Edit_XL->setObjectName(QStringLiteral("Edit_XL"));
            Edit_XL->setMaximumWidth(8 * fontMetrics().averageCharWidth() + 12);
            row->addWidget(Edit_XL);
        }
        if (f.settleBoxes) {
            CheckBox1 = new QCheckBox(QStringLiteral("未结清(未结算>0)"), boxes);
            CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
            CheckBox2 = new QCheckBox(QStringLiteral("已结清(未结算=0)"), boxes);
            CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
            row->addWidget(CheckBox1);
            row->addWidget(CheckBox2);
            if (f.exclusiveSettleBoxes) {
                connect(CheckBox1, &QCheckBox::clicked, this, [this](bool on) { if (on) CheckBox2->setChecked(false); });
                connect(CheckBox2, &QCheckBox::clicked, this, [this](bool on) { if (on) CheckBox1->setChecked(false); });
            }
        }
        row->addStretch();
    }
    if (def.hasRankings()) {
        RadioGroup1 = new QGroupBox(def.rankingLabel, panel);
        RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
        auto *box = new QHBoxLayout(RadioGroup1);
        box->setContentsMargins(4, 0, 4, 0);
        m_rankings = new QButtonGroup(RadioGroup1);
        for (int i = 0; i < def.rankings.size(); ++i) {
            auto *b = new QRadioButton(def.rankings[i].item, RadioGroup1);
            b->setObjectName(QStringLiteral("RadioGroup1_%1").arg(i));
            m_rankings->addButton(b, i);
            box->addWidget(b);
        }
        if (QAbstractButton *b = m_rankings->button(def.defaultRanking))
            b->setChecked(true);
        connect(m_rankings, &QButtonGroup::idClicked, this, [this] { RadioGroup1Click(); });
    }

    m_grid = AddResultGrid(this, m_model);
    m_model->setClientDataSet(!def.directList);
    const int charWidth = qMax(6, fontMetrics().averageCharWidth());
    SetReportColumns(m_model, def.columns, def.displayFormats, m_env, charWidth);
    m_grid->setTitleSort(f.titleSort || def.directList);
    m_model->setRowSet(m_result.rows());
    if (!f.redRowColumn.isEmpty()) {
        const QString column = f.redRowColumn;
        m_model->setRowStyle([column](const RowSet &rows, int row) {
            GridRowStyle style;
            if (rows.hasColumn(column) && !Decimal::fromVariant(rows.value(row, column)).isZero())
                style.foreground = QColor(Qt::red);
            return style;
        });
    }
    if (def.opens == RowOpens::GoodsPicture)
        m_grid->setToolTip(QStringLiteral("双击－显示药械图例(片) "));
    if (!f.gridHint.isEmpty())
        m_grid->setToolTip(f.gridHint);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &ReportWindow::openRow);
    if (!f.rowButton.isEmpty()) {
        auto *rowButton = new QPushButton(f.rowButtonCaption, panel);
        rowButton->setObjectName(f.rowButton);
        top->insertWidget(top->count() - 1, rowButton);
        connect(rowButton, &QPushButton::clicked, this, [this] { openRow(m_grid->currentIndex()); });
    }

    QWidget *results = m_grid;
    if (f.goodsList) {
        m_grid->setObjectName(QStringLiteral("DBGridEh2"));
        auto *left = new QWidget(this);
        auto *leftLayout = new QVBoxLayout(left);
        leftLayout->setContentsMargins(0, 0, 0, 0);
        auto *search = new QHBoxLayout;
        search->addWidget(new QLabel(QStringLiteral("器械过滤："), left));
        ComboBox_FilterItems = new QComboBox(left);
        ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
        FillGoodsFilterItems(ComboBox_FilterItems);
        Edit_FilterContent = new QLineEdit(left);
        Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
        search->addWidget(ComboBox_FilterItems);
        search->addWidget(Edit_FilterContent);
        leftLayout->addLayout(search);
        if (f.nameMatchBox) {
            m_byName = new QCheckBox(QStringLiteral("按[器械名称]分析"), left);
            m_byName->setObjectName(QStringLiteral("CheckBox1"));
            leftLayout->addWidget(m_byName);
        }
        m_goodsGrid = AddResultGrid(left, m_goodsModel);
        m_goodsGrid->setToolTip(QStringLiteral("双击查询"));
        QList<GridColumn> goodsColumns;
        for (const ReportColumn &rc : GoodsColumns(100)) {
            GridColumn c;
            c.field = rc.field == u"SPBM" ? QStringLiteral("BM") : rc.field == u"SPMC" ? QStringLiteral("MC") : rc.field;
            c.caption = rc.caption;
            c.width = rc.width * charWidth + 8;
            c.readOnly = true;
            goodsColumns << c;
        }
        m_goodsModel->setColumns(goodsColumns);
        leftLayout->addWidget(m_goodsGrid, 1);
        auto *splitter = new QSplitter(this);
        splitter->addWidget(left);
        splitter->addWidget(m_grid);
        splitter->setStretchFactor(1, 2);
        results = splitter;
        connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, Edit_FilterContent, [this] {
            Edit_FilterContent->clear();
            openGoodsList();
        });
        connect(Edit_FilterContent, &QLineEdit::textChanged, this, [this] { openGoodsList(); });
        connect(m_goodsGrid, &QAbstractItemView::doubleClicked, this, [this] { tbHZClick(); });
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(ToolBar1);
    layout->addWidget(panel);
    if (boxes)
        layout->addWidget(boxes);
    if (RadioGroup1)
        layout->addWidget(RadioGroup1);
    layout->addWidget(results, 1);
    m_results = results;

    if (m_goodsGrid) {
        openGoodsList();
        connect(m_goodsGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { fillBatchBox(); });
    }
    guarded([this] {
        resolvePrintFormat();
        if (m_db && DBLookupComboboxEh_LB)
            fillCodeBox(DBLookupComboboxEh_LB, OpenReportCategoryList(*m_db));
    });
    if (ComboBox1) {
        ComboBox1->setCurrentIndex(m_def.openingGrouping ? m_def.openingGrouping(m_def.defaultGrouping) : m_def.defaultGrouping);
        connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    }
    ComboBox1Change();
    ApplyGridLayout(m_grid, f.userLayout ? objectName() : QString(), f.extraCostColumns);
}

void ReportWindow::openRow(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const RowSet &rows = m_model->rowSet();
    const int row = m_model->sourceRow(index.row());
    if (row < 0)
        return;
    if (m_def.opens == RowOpens::GoodsPicture) {
        const QString code = rows.text(row, m_def.goodsColumn);
        if (!code.isEmpty())
            ShowGoodsPicture(code);
    } else if (m_def.opens == RowOpens::Document && !isTotalRow(rows, row)) {
        // The total row opens nothing, even with its label in the number column.
        const QString kind = m_def.openKindColumn.isEmpty() ? m_def.openKind : rows.text(row, m_def.openKindColumn);
        const QString number = rows.text(row, m_def.openNumberColumn);
        if (number.isEmpty())
            return;
        guarded([&] {
            QApplication::restoreOverrideCursor();
            OpenDJ(kind, number);
            QApplication::setOverrideCursor(Qt::WaitCursor);
        });
    } else if (m_def.opens == RowOpens::Custom && !isTotalRow(rows, row)) {
        if (const RowAction action = rowActions().value(m_def.frame.formName))
            action(*this, rows, row);
    } else if (m_def.opens == RowOpens::Report && !isTotalRow(rows, row)) {
        const ReportDefinition *target = FindReport(m_def.openReport);
        const QString key = rows.text(row, m_def.keyColumns.value(0));
        if (!target || key.isEmpty())
            return;
        ReportRequest filters = request();
        filters.method = key;
        auto *w = qobject_cast<ReportWindow *>(ShowMdiWindow(MdiSlotOf<ReportWindow>(target->frame.formName),
                                                             [target] { return new ReportWindow(*target); }));
        if (w)
            w->openFor(filters);
    }
}

void ReportWindow::setRowAction(const QString &formName, RowAction action)
{
    rowActions().insert(formName, std::move(action));
}

ReportWindow::~ReportWindow()
{
    if (m_def.closingGrouping && ComboBox1)
        m_def.closingGrouping(ComboBox1->currentIndex());
}

void ReportWindow::Edit_WLDWExit()
{
    if (!Edit_WLDW || !m_db || Edit_WLDW->text().trimmed().isEmpty() || !stWLDW->text().isEmpty())
        return;
    guarded([this] {
        RowSet partner;
        QApplication::restoreOverrideCursor();
        const TextLookup found =
            LookupPartnerByText(*m_db, Edit_WLDW->text().trimmed(), partner, m_def.frame.partnerInUseOnly,
                                m_def.frame.partnerByPhone, m_def.frame.partnerNotFound);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (found == TextLookup::NotFound || partner.isEmpty()) {
            Edit_WLDW->clear();
            stWLDW->clear();
            return;
        }
        Edit_WLDW->setText(partner.text(0, u"BM"));
        stWLDW->setText(partner.text(0, u"MC"));
        m_partnerData = {{QStringLiteral("地址"), partner.text(0, u"DZ")},
                         {QStringLiteral("电话"), partner.text(0, u"DH") + u' ' + partner.text(0, u"SJ")},
                         {QStringLiteral("联系人"), partner.text(0, u"LXR")}};
    });
}

void ReportWindow::btWLDWClick()
{
    QString code, name;
    if (Edit_WLDW && ChoosePartner(m_def.frame.partnerKind, code, name)) {
        Edit_WLDW->setText(code);
        stWLDW->setText(name);
    }
}

bool ReportWindow::guarded(const std::function<void()> &action)
{
    return RunGuarded(action);
}

bool RunGuarded(const std::function<void()> &action)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString failure;
    try {
        action();
    } catch (const DbError &e) {
        failure = e.message();
    } catch (const ServiceError &e) {
        failure = e.message();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty())
        ShowMessageBox(failure, kPromptCaptionColon, mb::Warning);
    return failure.isEmpty();
}

void ReportWindow::resolvePrintFormat()
{
    m_format = {};
    if (m_db && !m_def.frame.printCode.isEmpty())
        m_format = ReportPrintFormatFile(*m_db, m_def.frame.printCode, PrintUserFromLogin(CurrentLogin()));
}

ReportRequest ReportWindow::request() const
{
    ReportRequest r;
    r.from = DateTimePicker1 ? DateTimePicker1->date() : m_env.workingDate;
    r.to = DateTimePicker2 ? DateTimePicker2->date() : r.from;
    if (DBLookupComboboxEh_BM && !DBLookupComboboxEh_BM->currentData().toString().isEmpty())
        r.dept = DBLookupComboboxEh_BM->currentData().toString();
    if (DBLookupComboboxEh_LB && !DBLookupComboboxEh_LB->currentData().toString().isEmpty())
        r.category = DBLookupComboboxEh_LB->currentData().toString();
    r.grouping = ComboBox1 ? ComboBox1->currentIndex() : 0;
    r.condition = m_condition;
    if (m_rankings)
        r.ranking = m_rankings->checkedId();
    if (Edit_BJ)
        r.mark = Edit_BJ->text().trimmed();
    if (Edit_WLDW)
        r.partner = Edit_WLDW->text().trimmed();
    if (Edit_JGBM) {
        r.supervision = Edit_JGBM->text().trimmed();
        r.serial = Edit_PSID->text().trimmed();
    }
    if (CheckBox1) {
        r.openOnly = CheckBox1->isChecked();
        r.settledOnly = CheckBox2->isChecked();
    }
    if (m_goodsGrid) {
        r.goods = currentGoods();
        const int row = m_goodsModel->sourceRow(m_goodsGrid->currentIndex().row());
        if (row >= 0 && row < m_goodsModel->rowSet().rowCount())
            r.goodsName = m_goodsModel->rowSet().text(row, u"MC");
        r.byGoodsName = m_byName && m_byName->isChecked();
    }
    if (ComboBox_SCPH)
        r.batch = ComboBox_SCPH->currentText().trimmed();
    if (DBLookupComboBox_JSFS)
        r.method = DBLookupComboBox_JSFS->currentData().toString();
    if (DBLookupComboBox_JBR) {
        r.handler = DBLookupComboBox_JBR->currentData().toString();
        auto name = [](const QComboBox *box) {
            return box->currentData().toString() == kAllCode ? QString() : box->currentText().trimmed();
        };
        r.maker = name(DBLookupComboBox_ZDR);
        r.auditor = name(DBLookupComboBox_SHR);
    }
    if (ComboBox_DJLX)
        r.kind = ComboBox_DJLX->currentText();
    if (m_overdue)
        r.overdueOnly = m_overdue->isChecked();
    if (m_threshold) {
        r.thresholdMode = m_threshold->checkedId();
        r.threshold = Edit_XL->text().trimmed();
    }
    r.conditionItems = m_conditionItems;
    r.conditionRows = m_conditionRows;
    addOwnRequest(r);
    return r;
}

void ReportWindow::addSidePanel(QWidget *panel)
{
    auto *splitter = new QSplitter(this);
    layout()->replaceWidget(m_results, splitter);
    splitter->addWidget(panel);
    splitter->addWidget(m_results);
    splitter->setStretchFactor(1, 3);
    m_results = splitter;
}

void ReportWindow::showCaptions()
{
    const ReportRequest r = request();
    for (int i = 0; i < m_def.columns.size(); ++i) {
        const ReportColumn &rc = m_def.columns[i];
        QString caption = rc.caption;
        if (ComboBox1 && r.grouping >= 0 && r.grouping < m_def.groupingCaptions.size()) {
            if (rc.field == m_def.totals.labelColumn)
                caption = m_def.groupingCaptions[r.grouping];
        } else if (ComboBox1 && r.grouping >= 0 && r.grouping < m_def.groupings.size()) {
            const ReportGrouping &g = m_def.groupings[r.grouping];
            if (rc.field == m_def.totals.fallbackColumn)
                caption = GroupingCodeCaption(g);
            else if (rc.field == m_def.totals.labelColumn)
                caption = GroupingNameCaption(g);
        }
        const bool shown = ReportColumnShown(m_def, rc, m_env, r);
        m_model->updateColumn(i, [&](GridColumn &c) {
            c.caption = caption;
            c.visible = shown;
        });
    }
    m_grid->syncColumns();
}

void ReportWindow::ComboBox1Change()
{
    if (ComboBox1) {
        const int i = ComboBox1->currentIndex();
        if (i >= 0 && i < m_def.groupings.size() && !m_def.groupings[i].period.isEmpty() && ComboBox_sd) {
            ComboBox_sd->setCurrentText(m_def.groupings[i].period);
            ApplyPeriod(m_def.groupings[i].period, DateTimePicker1, DateTimePicker2);
        }
    }
    m_result.clear();
    if (!m_def.directList)
        m_model->setRowSet(m_result.rows());
    showCaptions();
}

void ReportWindow::run()
{
    // A threshold that is no number counts as 0.
    if (Edit_XL) {
        bool ok = false;
        Decimal::fromString(Edit_XL->text().trimmed(), &ok);
        if (!ok)
            Edit_XL->setText(QStringLiteral("0"));
    }
    const ReportRequest r = request();
    m_lastRun = r;
    m_fromText = DateText(r.from);
    m_toText = DateText(r.to);
    if (m_def.frame.timedPrintDates) {
        m_fromText += QStringLiteral(" 00:00:00");
        m_toText += QStringLiteral(" 23:59:59");
    }
    if (m_def.hasGroupings() && (!ComboBox1 || ComboBox1->currentIndex() < 0)) {
        ShowMessageBox(QStringLiteral("请选择汇总方式！"), kPromptCaptionColon, mb::Warning);
        return;
    }
    if (!m_db)
        throw ServiceError(QStringLiteral("没有打开的帐套！"));
    if ((m_def.runCheck && !m_def.runCheck(r)) || !mayRun(r))
        return;
    if (m_def.directList) {
        const ReportStatement statement = ListStatement(m_def, m_env, r);
        QStringList allowed;
        for (const ReportColumn &c : m_def.columns)
            allowed << c.field;
        Connection *db = m_db;
        const QString key = m_def.listKey;
        m_model->setFetcher(
            [db, statement, allowed, key](int offset, int limit, const QString &order, bool descending) {
                return FetchStatementRows(*db, statement, allowed, order, descending, key, offset, limit);
            },
            CountStatementRows(*m_db, statement));
    } else {
        try {
            RunReport(m_def, m_env, r, m_result);
        } catch (...) {
            // A refused run leaves the emptied result in sight.
            m_model->setRowSet(m_result.rows());
            throw;
        }
        m_model->setRowSet(m_result.rows());
        applyPositiveFilter();
    }
    m_ran = true;
    showCaptions();
    ApplyGridLayout(m_grid, m_def.frame.userLayout ? objectName() : QString(), m_def.frame.extraCostColumns);
    if (!m_def.frame.footerLabel.isEmpty()) {
        while (m_model->canFetchMore())
            m_model->fetchMore();
        SetGridFooter(m_grid, m_def.frame.footerLabel, m_def.frame.footerSums);
    }
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
    afterRun();
}

void ReportWindow::openGoodsList()
{
    if (!m_goodsGrid || !m_db)
        return;
    guarded([this] {
        m_goodsModel->setRowSet(OpenGoodsList(*m_db, ComboBox_FilterItems->currentText(), Edit_FilterContent->text(),
                                              m_env.maySeeAllGoods));
        if (m_goodsModel->rowCount() > 0)
            m_goodsGrid->setCurrentIndex(m_goodsModel->index(0, 0));
    });
    fillBatchBox();
}

QString ReportWindow::currentGoods() const
{
    if (!m_goodsGrid)
        return {};
    const int row = m_goodsModel->sourceRow(m_goodsGrid->currentIndex().row());
    return row >= 0 && row < m_goodsModel->rowSet().rowCount() ? m_goodsModel->rowSet().text(row, u"BM") : QString();
}

void ReportWindow::fillBatchBox()
{
    if (!ComboBox_SCPH || !m_db)
        return;
    ComboBox_SCPH->clear();
    const QString goods = currentGoods();
    if (goods.isEmpty())
        return;
    guarded([&] {
        if (m_def.batchItems) {
            ComboBox_SCPH->addItems(m_def.batchItems(*m_db, goods));
        } else {
            ComboBox_SCPH->addItem(QStringLiteral("全部"));
            ComboBox_SCPH->addItems(SoldBatches(*m_db, goods));
        }
        ComboBox_SCPH->setCurrentIndex(-1);
        ComboBox_SCPH->setEditText(QString());
    });
}

void ReportWindow::applyPositiveFilter()
{
    if (!m_positiveFilter || m_def.directList)
        return;
    if (!m_positiveFilter->isChecked()) {
        m_model->setRowFilter(std::nullopt);
        return;
    }
    const RowSet &rows = m_model->rowSet();
    const int c = rows.indexOf(m_def.frame.positiveFilterColumn);
    QList<int> kept;
    for (int r = 0; c >= 0 && r < rows.rowCount(); ++r)
        if (Decimal::fromVariant(rows.value(r, c)) > Decimal())
            kept << r;
    m_model->setRowFilter(kept);
}

void ReportWindow::RadioGroup1Click()
{
    if (!m_rankings || m_def.directList)
        return;
    guarded([this] {
        ApplyReportRanking(m_def, m_rankings->checkedId(), m_result);
        m_model->setRowSet(m_result.rows());
        applyPositiveFilter();
        if (m_model->rowCount() > 0)
            m_grid->setCurrentIndex(m_model->index(0, 0));
    });
}

QString ReportWindow::reportTitle() const
{
    if (m_def.frame.titleWithGrouping && ComboBox1)
        return windowTitle() + u'-' + ComboBox1->currentText();
    return windowTitle();
}

void ReportWindow::fillPersonBoxes()
{
    if (!m_db)
        return;
    const QString dept = DBLookupComboboxEh_BM ? DBLookupComboboxEh_BM->currentData().toString() : kAllCode;
    RowSet employees;
    try {
        employees = OpenEmployeeList(*m_db, CurrentLogin(), dept == kAllCode ? QString() : dept, QString(), true);
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e));
    }
    for (QComboBox *box : {DBLookupComboBox_ZDR, DBLookupComboBox_SHR, DBLookupComboBox_JBR}) {
        const QSignalBlocker block(box);
        box->clear();
        fillCodeBox(box, employees);
        if (box->findData(kAllCode) < 0)
            box->insertItem(0, kAllName, kAllCode);
        box->setCurrentIndex(box->findData(kAllCode));
    }
}

void ReportWindow::openFor(const ReportRequest &filters)
{
    if (DateTimePicker1 && DateTimePicker2) {
        DateTimePicker1->setDate(filters.from);
        DateTimePicker2->setDate(filters.to);
    }
    auto choose = [](QComboBox *box, const QString &code) {
        if (box && !code.isEmpty() && code != kAllCode) {
            const int i = box->findData(code);
            if (i >= 0)
                box->setCurrentIndex(i);
        }
    };
    auto chooseText = [](QComboBox *box, const QString &text) {
        if (box && !text.isEmpty() && text != kAllCode) {
            const int i = box->findText(text);
            if (i >= 0)
                box->setCurrentIndex(i);
        }
    };
    choose(DBLookupComboboxEh_BM, filters.dept);
    choose(DBLookupComboBox_JBR, filters.handler);
    chooseText(DBLookupComboBox_ZDR, filters.maker);
    chooseText(DBLookupComboBox_SHR, filters.auditor);
    if (DBLookupComboBox_JSFS) {
        const int i = DBLookupComboBox_JSFS->findData(filters.method.isEmpty() ? kAllCode : filters.method);
        DBLookupComboBox_JSFS->setCurrentIndex(qMax(0, i));
    }
    tbHZClick();
}

void ReportWindow::openForPartner(const QString &code, const QString &name)
{
    if (!Edit_WLDW)
        return;
    Edit_WLDW->setText(code);
    stWLDW->setText(name);
    tbHZClick();
}

void ReportWindow::applyPeriod(const QString &period)
{
    if (!DateTimePicker1 || !DateTimePicker2)
        return;
    if (ComboBox_sd) {
        const QSignalBlocker block(ComboBox_sd);
        ComboBox_sd->setCurrentText(period);
    }
    ApplyPeriod(period, DateTimePicker1, DateTimePicker2);
}

void ReportWindow::tbHZClick()
{
    guarded([this] { run(); });
}

void ReportWindow::tbTJClick()
{
    if (!m_db || m_def.frame.conditionCode.isEmpty())
        return;
    guarded([this] {
        // A journal offers the common items of its own columns.
        QList<ResultColumn> columns;
        if (m_def.frame.resultConditions)
            for (const ReportColumn &c : m_def.columns)
                columns << ResultColumn{c.caption, c.field};
        TFormCX_TJ dialog(this, *m_db, m_def.frame.resultConditions ? QString() : m_def.frame.conditionCode, columns);
        QApplication::restoreOverrideCursor();
        const bool accepted = dialog.exec() == QDialog::Accepted;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (accepted) {
            m_condition = dialog.condition();
            m_conditionItems = dialog.items();
            m_conditionRows = dialog.conditions();
        }
    });
}

bool ReportWindow::isTotalRow(const RowSet &rows, int row) const
{
    if (!m_def.totals.enabled)
        return false;
    auto labelled = [&](const QString &column) {
        return rows.hasColumn(column) && rows.text(row, column) == m_def.totals.label;
    };
    return labelled(m_def.totals.labelColumn) || labelled(m_def.totals.fallbackColumn);
}

void ReportWindow::tbChartClick()
{
    if (m_def.frame.chartColumn.isEmpty())
        return;
    ChartRequest chart;
    chart.valueColumn = m_def.frame.chartColumn;
    chart.labelColumn = m_def.totals.labelColumn;
    chart.title = m_def.frame.chartTitle;
    chart.excludedColumns = ReportCostColumns(m_def, m_env);
    chart.keep = [this](const RowSet &rows, int row) { return !isTotalRow(rows, row); };
    TFormChart dialog(this, m_model, chart);
    dialog.exec();
}

void ReportWindow::tbDCClick()
{
    if (m_def.frame.outputAfterRun && !m_ran)
        return;
    guarded([this] {
        while (m_model->canFetchMore())
            m_model->fetchMore();
        QApplication::restoreOverrideCursor();
        ExportToExcel(m_grid, reportTitle(), QStringLiteral("黑体"), 18);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    });
}

QVariant ReportWindow::reportVariable(const QString &name) const
{
    ReportRunTexts texts{m_fromText, m_toText, ComboBox1 ? ComboBox1->currentText() : QString(),
                         DBLookupComboboxEh_BM ? DBLookupComboboxEh_BM->currentText() : QString(), m_partnerData};
    if (m_def.frame.pickerPrintDates && DateTimePicker1) {
        texts.from = DateText(DateTimePicker1->date());
        texts.to = DateText(DateTimePicker2 ? DateTimePicker2->date() : DateTimePicker1->date());
    }
    auto box = [&](const char *variable, const QWidget *widget, const QString &text) {
        if (widget)
            texts.boxes.insert(QString::fromUtf8(variable), text);
    };
    box("单据类型", ComboBox_DJLX, ComboBox_DJLX ? ComboBox_DJLX->currentText() : QString());
    box("结算方式", DBLookupComboBox_JSFS, DBLookupComboBox_JSFS ? DBLookupComboBox_JSFS->currentText() : QString());
    box("经办人", DBLookupComboBox_JBR, DBLookupComboBox_JBR ? DBLookupComboBox_JBR->currentText() : QString());
    box("制单人", DBLookupComboBox_ZDR, DBLookupComboBox_ZDR ? DBLookupComboBox_ZDR->currentText() : QString());
    box("审核人", DBLookupComboBox_SHR, DBLookupComboBox_SHR ? DBLookupComboBox_SHR->currentText() : QString());
    box("往来单位", stWLDW, stWLDW ? stWLDW->text() : QString());
    if (m_def.resultVariable && m_def.printVariables.contains(name)) {
        const QVariant v = m_def.resultVariable(m_result.rows(), name);
        if (v.isValid())
            return v;
    }
    return ReportVariable(m_def, name, texts);
}

PrintData ReportWindow::printData() const
{
    PrintData data;
    data.lines = ReportPrintRows(m_def, m_env, m_model->rowSet());
    data.hideCost = m_env.hideCost;
    data.extraCostColumns = m_def.frame.extraCostColumns;
    data.variable = [this](const QString &name, int) {
        const QVariant v = reportVariable(name);
        return v.isValid() ? v.toString() : QString();
    };
    return data;
}

void ReportWindow::tbPrintClick()
{
    if (m_def.frame.outputAfterRun && !m_ran)
        return;
    guarded([this] {
        while (m_model->canFetchMore())
            m_model->fetchMore();
        if (m_format.file.isEmpty()) {
            PrintTableSpec spec;
            const FrameConfig &f = m_def.frame;
            spec.title = reportTitle();
            if (f.gridPrintHeader && f.dates == ReportDates::OneDate && DateTimePicker1)
                spec.pageHeader = f.gridPrintLabel + DateText(DateTimePicker1->date());
            else if (f.gridPrintHeader)
                spec.pageHeader = f.gridPrintLabel + m_fromText + QStringLiteral("至") + m_toText;
            if (!f.gridPrintFooter.isEmpty())
                spec.pageFooter = f.gridPrintFooter + DateText(f.gridPrintComputerDate ? QDate::currentDate() : m_env.workingDate);
            spec.titleAlign = f.gridPrintTitleAlign;
            spec.landscape = f.gridPrintLandscape;
            spec.a3 = f.gridPrintA3;
            const RowSet rows = GridRows(*m_grid, &spec.columns);
            m_lastTablePrint = spec;
            PrintData data;
            data.lines = rows;
            const PrintRenderer pages(LayOutPrint(BuildTableFormat(spec, rows), data));
            QApplication::restoreOverrideCursor();
            previewSlot()(this, windowTitle(), pages);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return;
        }
        std::optional<PrintRenderer> pages = RenderPrintFile(m_format.file, printData());
        if (!pages)
            return;
        QApplication::restoreOverrideCursor();
        printPages(this, windowTitle(), *pages, m_format.preview);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    });
}

void ReportWindow::tbPrintFormatClick()
{
    if (!m_db || m_def.frame.printCode.isEmpty())
        return;
    ShowPrintFormatSetup(this, *m_db, QStringLiteral("BB"), m_def.frame.printCode, PrintUserFromLogin(CurrentLogin()));
    guarded([this] { resolvePrintFormat(); });
}

void ReportWindow::tbBLClick()
{
    ShowColumnSettings(m_grid, objectName(), m_def.frame.extraCostColumns);
}

void ReportWindow::keyPressEvent(QKeyEvent *event)
{
    if (m_def.frame.enterMoves && EnterAsTab(this, event))
        return;
    QWidget::keyPressEvent(event);
}

} // namespace meddesk
