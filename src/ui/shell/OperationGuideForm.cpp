/*
 * Builds the guide from one table: each kSteps row becomes a read-only text page and a button,
 * both numbered by the row's position. A click goes through StepClick, which leaves just that
 * page's tab visible and renames it after the button. The tick box is read from the ini file in
 * the constructor and saved in done().
 */
#include "ui/shell/OperationGuideForm.h"

#include "base/ProgramFolder.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace meddesk {

namespace {
// The strings are UTF-8 bytes and go through QString::fromUtf8 before they are shown. `page` is
// only the tab's first caption; StepClick replaces it with one made from `button`.
struct Step {
    const char *button;
    const char *page;
    const char *text;
};

// The order matters: a row's position is its page index and its button's Tag, and the constructor
// picks the accounting steps by positions 7 and 8. A row added before them shifts those numbers.
const Step kSteps[] = {
    {"1.打开软件(开始)", "开始",
     "操作：启动本软件，在[用户登录]窗口中选择帐套，输入用户名和密码，点击[登录]。\n\n"
     "说明：第一次使用时请以系统管理员登录，先在[系统维护->权限设置]中为各位员工设置权限，"
     "然后按照左边的步骤逐步启用软件。"},
    {"2.录入基础资料", "录入基础资料",
     "操作：在软件的主窗口点击[基础资料]菜单，依次录入[部门资料]、[员工资料]、[仓库资料]、"
     "[单位类别]、[往来单位]、[器械类别]、[器械资料]和[结算方式]。\n\n"
     "说明：基础资料是录入期初数据和业务单据的前提；往来单位和器械资料可以随时补充。"},
    {"3.设置帐套选项", "设置帐套选项",
     "操作：在软件的主窗口点击[系统维护->帐套选项]。\n\n"
     "说明：填写单位名称、简称、地址、电话和经营范围，选择单据编号方式、是否允许负库存、"
     "是否严格执行GSP管理等选项，保存后重新进入相应窗口即可生效。"},
    {"4.录入期初数据", "录入期初数据",
     "操作：在软件的主窗口点击[系统维护->期初建帐]，分别进入[期初器械库存]、[期初往来余额]"
     "和[期初科目余额]。\n\n"
     "说明：期初器械库存录入启用日各仓库的库存数量和金额；期初往来余额录入客户和供货商的"
     "应收应付、预收预付；使用会计功能时再录入期初科目余额。"},
    {"5.启用帐套", "帐套启用",
     "操作：在软件的主窗口点击[系统维护->帐套启用]。\n\n"
     "说明：选择启用的年度和月份后启用帐套；帐套启用后才能录入业务单据，期初数据不能再修改。"},
    {"6.录入业务单据", "录入业务单据",
     "操作：在软件的主窗口点击[业务管理]菜单，选择[采购入库单]、[销售出库单]、[调拨单]、"
     "[收款单]、[付款单]等单据。\n\n"
     "说明：单据保存后需要审核，审核通过的单据才会改变库存和往来帐款。"},
    {"7.进销存业务查询", "进销存业务查询",
     "操作：在软件的主窗口点击[业务报表]菜单，选择进货类、销售类、库存类或结算类报表。\n\n"
     "说明：报表可以按条件查询，并可以打印或导出到Excel。"},
    {"8.编制记帐凭证", "编制记帐凭证",
     "操作：在软件的主窗口点击[帐务管理->编制记帐凭证]。\n\n"
     "说明：根据已审核的业务单据自动生成记帐凭证，也可以在[帐务管理->登记记帐凭证]中手工录入。"},
    {"9.月末结转损益", "月末结转损益",
     "操作：在软件的主窗口点击[帐务管理->月末结转损益]。\n\n"
     "说明：每月末把损益类科目的余额结转到本年利润，然后查询[利润表]和[资产负债表]。"},
    {"10.年终结转(结束)", "年终结转",
     "操作：在软件的主窗口点击[系统维护->年终结转]。\n\n"
     "说明：一年的业务结束后进行年终结转，把期末库存和往来余额结转为下一年度的期初数据。"
     "结转前请先做好数据备份。"},
};
} // namespace

TFormOperationGuide::TFormOperationGuide(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormOperationGuide"));
    setWindowTitle(QStringLiteral("操作向导(操作流程)"));
    setModal(true);
    resize(720, 460);

    auto *head = new QLabel(QStringLiteral(" 请新用户按照以下步骤启用软件。"), this);
    head->setObjectName(QStringLiteral("Label_Head"));
    QFont headFont = head->font();
    headFont.setBold(true);
    head->setFont(headFont);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    auto *buttons = new QVBoxLayout;
    QGroupBox *accounting = nullptr;
    QVBoxLayout *accountingLayout = nullptr;
    int index = 0;
    for (const Step &s : kSteps) {
        // Created without a parent; addTab hands the page to the tab widget, which then owns it.
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("TabSheet%1").arg(index + 1));
        auto *pageLayout = new QVBoxLayout(page);
        auto *text = new QTextEdit(page);
        text->setObjectName(QStringLiteral("Memo%1").arg(index + 1));
        text->setReadOnly(true);
        text->setPlainText(QString::fromUtf8(s.text));
        pageLayout->addWidget(text);
        PageControl1->addTab(page, QString::fromUtf8(s.page));

        auto *button = new QPushButton(QString::fromUtf8(s.button), this);
        button->setObjectName(QStringLiteral("btStep%1").arg(index + 1));
        button->setProperty("Tag", index);
        // Push buttons in a dialog are auto-default, so Enter could otherwise press a step button.
        button->setAutoDefault(false);
        const int step = index;
        connect(button, &QPushButton::clicked, this, [this, step]() { StepClick(step); });
        m_steps.append(button);
        // Steps 8 and 9 belong to the accounting functions.
        if (index == 7) {
            // Position 7 creates the box that position 8 also uses; until then accountingLayout is
            // null.
            accounting = new QGroupBox(QStringLiteral("若不使用会计功能,这两步可以不做"), this);
            accounting->setObjectName(QStringLiteral("GroupBox_Accounting"));
            accountingLayout = new QVBoxLayout(accounting);
            buttons->addWidget(accounting);
        }
        if (index == 7 || index == 8)
            accountingLayout->addWidget(button);
        else
            buttons->addWidget(button);
        ++index;
    }
    buttons->addStretch();

    CheckBox1 = new QCheckBox(QStringLiteral("下次进入软件时不再显示<<操作向导>>窗口"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // The tick is stored as it stands: true under ShowOperationGuide means the box is ticked, not
    // that the guide is wanted. Code reading or writing the key must keep to that sense.
    CheckBox1->setChecked(DefaultIni().readBool(QStringLiteral("Public"), QStringLiteral("ShowOperationGuide"), true));
    btClose = new QPushButton(QStringLiteral("关闭<<操作向导>>窗口"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);

    auto *body = new QHBoxLayout;
    body->addLayout(buttons);
    body->addWidget(PageControl1, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(CheckBox1);
    bottom->addStretch();
    bottom->addWidget(btClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(head);
    layout->addLayout(body, 1);
    layout->addLayout(bottom);

    // Needs the pages and buttons in place; without it all the tabs would be visible at first.
    StepClick(0);
}

void TFormOperationGuide::StepClick(int step)
{
    // value() gives null for a step out of range, such as -1 or 10, and the call then changes
    // nothing.
    QPushButton *button = m_steps.value(step);
    if (!button)
        return;
    const int page = button->property("Tag").toInt();
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->setTabVisible(i, i == page);
    // Comes after the loop because hiding the current tab can make Qt select another one.
    PageControl1->setCurrentIndex(page);
    // For step 2 the caption becomes 【3.设置帐套选项】操作说明.
    PageControl1->setTabText(page, QStringLiteral("【") + button->text() + QStringLiteral("】操作说明"));
}

// Accept, reject and the window's close button all end here, so the tick is saved whichever way
// the user leaves the guide.
void TFormOperationGuide::done(int r)
{
    DefaultIni().writeBool(QStringLiteral("Public"), QStringLiteral("ShowOperationGuide"), CheckBox1->isChecked());
    QDialog::done(r);
}

} // namespace meddesk
