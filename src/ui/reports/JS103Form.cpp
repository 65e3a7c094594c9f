/*
 * Shows partner balances one page at a time and leads from a row to that partner's detail. Every
 * load goes through LoadPage, which reads the radio groups, filter boxes and paging fields, runs
 * the query, then refreshes rows, footers and pager label together. Filter changes reach it
 * through filterChanged, while the pager buttons set m_page first and then call it. The
 * double-click and the four analysis buttons get their partner from currentPartner, so they depend
 * on the grid's current row. The page size is kept in the ini file between openings of the window.
 */
#include "ui/reports/JS103Form.h"

#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "reports/ReportDefinition.h"
#include "services/FailureReason.h"
#include "services/LineArithmetic.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DialogColumns.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/MdiChild.h"
#include "ui/kit/PagedListKit.h"
#include "ui/kit/PrintFormatChooser.h"
#include "ui/kit/PrintRenderer.h"
#include "ui/kit/PrintTable.h"
#include "ui/kit/ReportWindow.h"
#include "ui/kit/SaveAsExcel.h"
#include "ui/reports/JS301Form.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace meddesk {

namespace {

// The constructor reads PageSize from this section and closeEvent writes it there, so both must
// use the same name for the size to be restored.
const QString kSection = QStringLiteral("FormJS103");

// Button ids are the list positions, and LoadPage passes the checked id straight into the request:
// "供货商" is second in its list, so it sends kind 1. Reordering the captions therefore changes what
// is queried. Both lists must have the same length, because captions is indexed by the positions
// of names.
QButtonGroup *radioGroup(QWidget *owner, QHBoxLayout *row, const QString &title, const QStringList &names,
                         const QStringList &captions)
{
    auto *box = new QGroupBox(title, owner);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(4, 0, 4, 0);
    auto *group = new QButtonGroup(box);
    for (int i = 0; i < names.size(); ++i) {
        auto *b = new QRadioButton(captions[i], box);
        b->setObjectName(names[i]);
        group->addButton(b, i);
        layout->addWidget(b);
    }
    // Gives the group a checked button from the start, so checkedId() returns 0 ("全部") on the
    // first load. The list must not be empty, or button(0) would be null.
    group->button(0)->setChecked(true);
    row->addWidget(box);
    return group;
}

} // namespace

TFormJS103::TFormJS103(Connection *db, QWidget *parent) : QWidget(parent), m_db(db ? db : AccountConnection())
{
    setObjectName(QStringLiteral("FormJS103"));
    setWindowTitle(QStringLiteral("应收应付账款明细表"));
    resize(1000, 600);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    connect(AddBarButton(bar, QStringLiteral("tbDC"), QStringLiteral("导出[&O]")), &QToolButton::clicked, this, &TFormJS103::tbDCClick);
    connect(AddBarButton(bar, QStringLiteral("tbPrint"), QStringLiteral("打印[&P]")), &QToolButton::clicked, this,
            &TFormJS103::tbPrintClick);
    connect(AddBarButton(bar, QStringLiteral("tbPrintFormat"), QStringLiteral("格式[&G]")), &QToolButton::clicked, this,
            &TFormJS103::tbPrintFormatClick);
    connect(AddBarButton(bar, QStringLiteral("tbExit"), QStringLiteral("退出[&E]")), &QToolButton::clicked, this, &QWidget::close);

    auto *filters = new QHBoxLayout;
    m_kind = radioGroup(this, filters, QStringLiteral("单位类型"), {"RB10", "RB11", "RB12"}, {"全部", "供货商", "客户"});
    m_direction = radioGroup(this, filters, QStringLiteral("欠款类型"), {"RB20", "RB21", "RB22", "RB23"},
                             {"全部", "我欠对方", "对方欠我", "互不欠款"});
    filters->addWidget(new QLabel(QStringLiteral("过滤："), this));
    ComboBox_FilterItems = new QComboBox(this);
    ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    FillPartnerFilterItems(ComboBox_FilterItems, PartnerListKind::Plain);
    filters->addWidget(ComboBox_FilterItems);
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    filters->addWidget(Edit_FilterContent);
    static const char *const kButtons[] = {"(&1)应收账款分析", "(&2)应付账款分析", "(&3)预收账款分析", "(&4)预付账款分析"};
    for (int i = 0; i < 4; ++i) {
        auto *b = new QPushButton(QString::fromUtf8(kButtons[i]), this);
        b->setObjectName(QStringLiteral("BitBtn%1").arg(i + 1));
        // i is captured by value, so each button keeps its own number: BitBtn1 sends 0 and BitBtn4
        // sends 3.
        connect(b, &QPushButton::clicked, this, [this, i] { BitBtnClick(i); });
        filters->addWidget(b);
    }
    filters->addStretch();

    // The call also sets m_model, which the column set-up, the cell style and LoadPage all need,
    // so it has to come before them.
    m_grid = AddResultGrid(this, m_model);
    m_model->setClientDataSet(true);
    m_grid->setToolTip(QStringLiteral("双击 － 应收应付账款分析"));
    // Money columns start with an empty text footer. LoadPage later writes finished text into it,
    // looking the columns up by field name.
    auto money = [](const char *field, const char *caption) {
        GridColumn c = ListColumn(field, caption, 90, QStringLiteral("0.00"));
        c.footer.kind = GridFooterCell::Text;
        return c;
    };
    GridColumn name = ListColumn("MC", "名称", 180);
    name.footer = {GridFooterCell::Text, QStringLiteral("合 计")};
    GridColumn net = money("HJYE", "往来余额|合计");
    net.width = 110;
    GridColumn days = ListColumn("XYTS", "信用天数", 70);
    m_model->setColumns({ListColumn("BM", "编码", 90), name, ListColumn("DZ", "地址", 160), ListColumn("DH", "电话", 100),
                         ListColumn("SJ", "手机", 100), money("YUSYE", "往来余额|预收账款"), money("YUFYE", "往来余额|预付账款"),
                         money("YINSYE", "往来余额|应收账款"), money("YINFYE", "往来余额|应付账款"), net, days,
                         ListColumn("XYJE", "信用金额", 90, QStringLiteral("0.00"))});
    // Keeps the first two columns, BM and MC, in view while the balances are scrolled sideways.
    m_grid->setFrozenColumns(2);
    m_grid->setFooterVisible(true);
    // A negative net balance under "全部": its HJYE cell in red.
    m_model->setCellStyle([this](const RowSet &rows, int row, int column) {
        GridRowStyle style;
        // The sign is taken from WLYE, not from the displayed HJYE, and a row set without WLYE is
        // left unstyled. With "全部" checked, a WLYE of -50 turns the cell red, while 0 does not,
        // since Decimal() is zero. Finding the column by name keeps the rule working if columns
        // are moved.
        if (column == m_model->columnOf(QStringLiteral("HJYE")) && m_direction->checkedId() == 0 &&
            rows.hasColumn(u"WLYE") && rows.decimal(row, u"WLYE") < Decimal())
            style.foreground = QColor(Qt::red);
        return style;
    });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { DBGridEh1DblClick(); });

    auto *footer = new QHBoxLayout;
    const PageBar pages = AddPageBar(this, footer, {"lbPageTotal", "spFirst", "spPrior", "spNext", "spLast"});
    Edit_PageSize = pages.pageSize;
    lbPageTotal = pages.label;
    // Placeholder that stays until a load succeeds and ShowPageInfo is given the label.
    lbPageTotal->setText(QStringLiteral("第?页 共?页 记录总数：?"));
    spFirst = pages.first;
    spPrior = pages.prior;
    spNext = pages.next;
    spLast = pages.last;
    connect(spFirst, &QPushButton::clicked, this, &TFormJS103::spFirstClick);
    connect(spPrior, &QPushButton::clicked, this, &TFormJS103::spPriorClick);
    connect(spNext, &QPushButton::clicked, this, &TFormJS103::spNextClick);
    connect(spLast, &QPushButton::clicked, this, &TFormJS103::spLastClick);
    footer->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addLayout(filters);
    layout->addWidget(m_grid, 1);
    layout->addLayout(footer);

    // A negative stored size counts as 0. EffectivePageSize then combines the stored choice with
    // the login's paging settings, and its result is what the edit box shows and LoadPage uses.
    if (IsProgramFolderOpen())
        m_pageSize = qMax(0, DefaultIni().readInteger(kSection, QStringLiteral("PageSize"), 0));
    m_pageSize = EffectivePageSize(m_pageSize, CurrentLogin().ForcePaging, CurrentLogin().PageSizePartners);
    Edit_PageSize->setText(QString::number(m_pageSize));
    // The filter signals are connected only now that the controls hold their first values. Filling
    // the combo box earlier would otherwise have started loads before the grid and page size were
    // ready.
    connect(m_kind, &QButtonGroup::idClicked, this, [this] { filterChanged(); });
    connect(m_direction, &QButtonGroup::idClicked, this, [this] { filterChanged(); });
    connect(Edit_FilterContent, &QLineEdit::textChanged, this, [this] { filterChanged(); });
    // A change of filter field causes one load either way. With text present, clear() emits
    // textChanged, whose handler calls filterChanged; calling it here as well would query twice.
    // With no text, clear() would emit nothing, so the call is made directly.
    connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, this, [this] {
        if (Edit_FilterContent->text().isEmpty())
            filterChanged();
        else
            Edit_FilterContent->clear();
    });
    // editingFinished comes on Enter or when focus leaves the box, so typing "100" does not reload
    // for "1" and "10" on the way.
    connect(Edit_PageSize, &QLineEdit::editingFinished, this, &TFormJS103::Edit_PageSizeExit);
    m_output.resolveQuietly(m_db);
    LoadPage(false);
}

// The old page number may not exist in the newly filtered result, so paging restarts before the
// query.
void TFormJS103::filterChanged()
{
    m_page = 1;
    LoadPage(false);
}

// Without a connection this returns at once and leaves the window as it was. Otherwise the request
// is built from the controls as they stand, so callers need to set only m_page and m_pageSize
// beforehand.
void TFormJS103::LoadPage(bool totalsOverAll)
{
    if (!m_db)
        return;
    PartnerBalanceRequest request;
    request.kind = m_kind->checkedId();
    request.direction = m_direction->checkedId();
    request.filterItem = ComboBox_FilterItems->currentText();
    request.filterText = Edit_FilterContent->text();
    request.pageSize = m_pageSize;
    request.page = m_page;
    request.totalsOverAll = totalsOverAll;
    // Override cursors are stacked, so each path out must restore exactly once. The catch block
    // does so before its message box, which would otherwise appear under the wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The counts from the previous load go in as arguments and are replaced only after the
        // call returns. If it throws, the old rows, counts and footers stay on screen.
        const PartnerBalancePage page = LoadPartnerBalancePage(*m_db, request, m_recordCount, m_pageCount);
        m_recordCount = page.recordCount;
        m_pageCount = page.pageCount;
        m_model->setRowSet(page.rows);
        static const char *const kFooterColumns[] = {"YUSYE", "YUFYE", "YINSYE", "YINFYE", "HJYE"};
        // Footer texts are matched by position: footers.value(0) goes under YUSYE and value(4)
        // under HJYE. This order must agree with the one LoadPartnerBalancePage fills.
        for (int i = 0; i < 5; ++i)
            m_model->updateColumn(m_model->columnOf(QString::fromLatin1(kFooterColumns[i])),
                                  [&](GridColumn &c) { c.footer = {GridFooterCell::Text, page.footers.value(i)}; });
        m_model->footersChanged();
        ShowPageInfo(spFirst, spPrior, spNext, m_recordCount, m_pageCount, m_page, m_pageSize, lbPageTotal, spLast);
        // Selects the first row so that the analysis buttons have a partner to work on without a
        // click in the grid.
        if (m_model->rowCount() > 0)
            m_grid->setCurrentIndex(m_model->index(0, 0));
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Warning);
        return;
    }
    QApplication::restoreOverrideCursor();
}

void TFormJS103::spFirstClick()
{
    m_page = 1;
    LoadPage(true);
}

void TFormJS103::spPriorClick()
{
    m_page = qMax(1, m_page - 1);
    LoadPage(true);
}

void TFormJS103::spNextClick()
{
    // The inner qMax keeps the limit at 1 when there are no pages. On page 5 of 5 the result is
    // min(5, 6) = 5; with a page count of 0 it is min(1, 2) = 1.
    m_page = qMin(qMax(1, m_pageCount), m_page + 1);
    LoadPage(true);
}

void TFormJS103::spLastClick()
{
    m_page = qMax(1, m_pageCount);
    LoadPage(true);
}

void TFormJS103::Edit_PageSizeExit()
{
    // A negative entry becomes 0 before the login's paging settings are applied. The size in
    // effect is written back to the box, so the user sees what is used; setText does not emit
    // editingFinished, so this does not call itself again.
    const int size = EffectivePageSize(qMax(0, ToIntOrZero(Edit_PageSize->text().trimmed())), CurrentLogin().ForcePaging,
                                       CurrentLogin().PageSizePartners);
    Edit_PageSize->setText(QString::number(size));
    m_pageSize = size;
    m_page = 1;
    LoadPage(true);
}

// The grid's row is mapped to a row of the row set first, because the two need not be the same.
// The range check covers an empty grid, and a row with an empty BM also counts as no partner.
bool TFormJS103::currentPartner(QString &code, QString &name) const
{
    const int row = m_model->sourceRow(m_grid->currentIndex().row());
    if (row < 0 || row >= m_model->rowSet().rowCount())
        return false;
    code = m_model->rowSet().text(row, u"BM");
    name = m_model->rowSet().text(row, u"MC");
    return !code.isEmpty();
}

void TFormJS103::DBGridEh1DblClick()
{
    QString code, name;
    if (!currentPartner(code, name))
        return;
    const ReportDefinition *analysis = FindReport(u"TFormJS106");
    if (!analysis)
        return;
    // Becomes true only if the factory below runs. A new window starts with the period "本月", set
    // before openForPartner; a window already open is not given that period again.
    bool created = false;
    auto *w = qobject_cast<ReportWindow *>(ShowMdiWindow(MdiSlotOf<ReportWindow>(analysis->frame.formName), [&] {
        created = true;
        return new ReportWindow(*analysis);
    }));
    if (!w)
        return;
    if (created)
        w->applyPeriod(QStringLiteral("本月"));
    w->openForPartner(code, name);
}

// Takes 0 to 3, one less than the button's number; other values open nothing.
void TFormJS103::BitBtnClick(int account)
{
    QString code, name;
    if (!currentPartner(code, name))
        return;
    // The dialog is freed when this function returns after exec(), instead of staying with its
    // parent window. The factories take name before code, the reverse of currentPartner, and both
    // are strings, so a swap would still compile.
    std::unique_ptr<OpenItemsDialog> dialog;
    switch (account) {
    case 0: dialog.reset(TFormJS301::CreateForPartner(QApplication::activeWindow(), name, code, m_db)); break;
    case 1: dialog.reset(TFormJS302::CreateForPartner(QApplication::activeWindow(), name, code, m_db)); break;
    case 2: dialog.reset(TFormJS303::CreateForPartner(QApplication::activeWindow(), name, code, m_db)); break;
    case 3: dialog.reset(TFormJS304::CreateForPartner(QApplication::activeWindow(), name, code, m_db)); break;
    default: return;
    }
    dialog->exec();
}

QString TFormJS103::outputTitle() const
{
    return windowTitle();
}

// Holds the model's current rows, which means the loaded page and not every match.
PrintData TFormJS103::printData() const
{
    PrintData data;
    data.lines = m_model->rowSet();
    return data;
}

PrintTableSpec TFormJS103::gridPrint() const
{
    PrintTableSpec spec;
    spec.title = windowTitle();
    spec.titleAlign = 0;
    spec.landscape = true;
    return spec;
}

void TFormJS103::tbDCClick()
{
    m_output.exportGrid(m_grid);
}

void TFormJS103::tbPrintClick()
{
    m_output.print(*m_grid, windowTitle());
}

void TFormJS103::tbPrintFormatClick()
{
    m_output.setUpFormat(m_db);
}

void TFormJS103::keyPressEvent(QKeyEvent *event)
{
    // Escape goes through close(), so closeEvent still stores the page size.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Stores the size in effect, which the next window reads back in its constructor.
void TFormJS103::closeEvent(QCloseEvent *event)
{
    if (IsProgramFolderOpen())
        DefaultIni().writeInteger(kSection, QStringLiteral("PageSize"), m_pageSize);
    QWidget::closeEvent(event);
}

} // namespace meddesk
