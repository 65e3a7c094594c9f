/*
 * Lists certificates that are about to expire or have expired, for enterprises or for devices
 * depending on the kind given at construction. The kind selects the captions, the columns, the
 * query and the ini key of the day limit. The grid stays empty until tbHZClick runs a query, and
 * export and print do nothing before one has succeeded. The day limit is read from the ini file
 * when the window is built and written back when it closes.
 */
#include "ui/gsp/GSP_ZJGQTXForm.h"

#include "base/DateText.h"
#include "base/IniFile.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "services/FailureReason.h"
#include "sql/Connection.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/ListWindowParts.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/PrintTable.h"
#include "ui/kit/SaveAsExcel.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

// Without a connection argument the account connection is used. That may be null as well; the
// window still opens, but tbHZClick then returns at once.
TFormGSP_ZJGQTX::TFormGSP_ZJGQTX(Kind kind, Connection *db, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_db(db ? db : AccountConnection())
{
    const bool enterprise = kind == Kind::Enterprise;
    // The object name is also the key handed to SetUpReadOnlyList and ShowColumnSettings, so it
    // must be set before the grid is prepared and must differ between the two kinds.
    setObjectName(enterprise ? QStringLiteral("TFormGSP_QYZJGQTX") : QStringLiteral("TFormGSP_QXZJGQTX"));
    setWindowTitle(enterprise ? kEnterpriseWarningCaption : kDeviceWarningCaption);
    resize(1000, 600);

    QToolBar *bar = AddListToolBar(this, {{"tbHZ", QStringLiteral("汇总[&H]"), [this] { tbHZClick(); }},
                                          {"tbDC", QStringLiteral("导出[&O]"), [this] { tbDCClick(); }},
                                          {"tbPrint", QStringLiteral("打印[&P]"), [this] { tbPrintClick(); }},
                                          {"tbBL", QStringLiteral("表栏[&B]"), [this] { tbBLClick(); }}});

    auto *top = new QHBoxLayout;
    rb1 = new QRadioButton(enterprise ? QStringLiteral("证件未过期企业") : QStringLiteral("证件未过期器械"), this);
    rb1->setObjectName(QStringLiteral("rb1"));
    rb1->setChecked(true);
    rb2 = new QRadioButton(enterprise ? QStringLiteral("证件已过期企业") : QStringLiteral("证件已过期器械"), this);
    rb2->setObjectName(QStringLiteral("rb2"));
    CheckBox1 = new QCheckBox(QStringLiteral("限制离过期天数<="), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // daysKey depends on m_kind, which the initializer list has already set. A key that was never
    // stored gives 30.
    Edit1->setText(DefaultIni().readString(QStringLiteral("Public"), daysKey(), QStringLiteral("30")));
    top->addWidget(rb1);
    top->addWidget(rb2);
    top->addSpacing(16);
    top->addWidget(CheckBox1);
    top->addWidget(Edit1);
    top->addStretch();

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    struct Col {
        const char *field;
        const char *caption;
        bool visible;
    };
    // The device list carries its code as a hidden column; the enterprise list shows all of its
    // columns.
    const QList<Col> cols = enterprise
        ? QList<Col>{{"BM", "编码", true},     {"MC", "名称", true},     {"DZ", "地址", true},
                     {"DH", "电话", true},     {"LXR", "联系人", true},  {"ZJLX", "证件类型", true},
                     {"ZJXQ", "证件效期", true}}
        : QList<Col>{{"SPBM", "器械编码", false}, {"SPMC", "器械名称", true}, {"XHGG", "规格型号", true},
                     {"CLMC", "材料名称", true},  {"SCCJ", "生产企业", true}, {"ZCZH", "注册证号(备案凭证号)", true},
                     {"JLDW", "单位", true},      {"ZJLX", "证件类型", true}, {"ZJXQ", "证件效期", true}};
    QList<GridColumn> columns;
    // Widths follow the font: an average character of 7 pixels gives columns of 98, and the lower
    // bound of 6 keeps them at 84 or more.
    const int cw = qMax(6, fontMetrics().averageCharWidth());
    for (const Col &c : cols) {
        GridColumn g;
        g.field = QString::fromLatin1(c.field);
        g.caption = QString::fromUtf8(c.caption);
        g.visible = c.visible;
        g.readOnly = true;
        g.width = 14 * cw;
        columns << g;
    }
    m_model = SetUpReadOnlyList(m_grid, columns, objectName());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
}

// The two kinds keep separate day limits; the constructor and closeEvent both go through this
// method, so they read and write the same entry.
QString TFormGSP_ZJGQTX::daysKey() const
{
    return m_kind == Kind::Enterprise ? kEnterpriseAlertDaysKey : kDeviceAlertDaysKey;
}

// Runs the query for the chosen radio button and shows its result. The limit is taken from the
// text at each click, so a changed number has no effect on rows already listed.
void TFormGSP_ZJGQTX::tbHZClick()
{
    if (!m_db)
        return;
    // The day limit applies whether the box is ticked or not.
    const int days = AlertDays(Edit1->text());
    const QDate today = m_fixedToday.isValid() ? m_fixedToday : QDate::currentDate();
    const ExpiryMode mode = rb2->isChecked() ? ExpiryMode::Expired : ExpiryMode::Expiring;
    // The title is composed at listing time, so switching the radio button afterwards does not
    // rename the rows that are already shown.
    m_printTitle = windowTitle() + u'(' + (rb2->isChecked() ? rb2 : rb1)->text() + u')';
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // A query that throws does so before setRowSet is called, which leaves the earlier rows in
        // the grid.
        m_model->setRowSet(m_kind == Kind::Enterprise ? ListEnterpriseCertificateWarnings(*m_db, mode, today, days)
                                                      : ListDeviceCertificateWarnings(*m_db, mode, today, days));
        m_listed = true;
    } catch (const DbError &e) {
        // Override cursors stack up in Qt, so each way out restores once; here it happens before
        // the message, so that the box does not appear under a wait cursor.
        QApplication::restoreOverrideCursor();
        ShowMessageBox(FailureText(e));
        return;
    }
    QApplication::restoreOverrideCursor();
}

void TFormGSP_ZJGQTX::tbDCClick()
{
    // The flag tells that a listing has succeeded, not that it has rows: an empty result can be
    // exported too.
    if (m_listed)
        ExportToExcel(m_grid, windowTitle(), QStringLiteral("黑体"), 18);
}

void TFormGSP_ZJGQTX::tbPrintClick()
{
    if (!m_listed)
        return;
    PrintTableSpec table;
    table.title = m_printTitle;
    table.titleAlign = 0;
    // The footer carries the working date of the login, which can differ from the date the listing
    // was computed with.
    table.pageFooter = QStringLiteral("制表日期:") + DateText(CurrentLogin().WorkingDate);
    table.landscape = true;
    table.a3 = true;
    PrintTable(this, table, *m_grid);
}

void TFormGSP_ZJGQTX::tbBLClick()
{
    ShowColumnSettings(m_grid, objectName());
}

void TFormGSP_ZJGQTX::closeEvent(QCloseEvent *event)
{
    // The text is stored unchecked; AlertDays interprets it at the next listing.
    DefaultIni().writeString(QStringLiteral("Public"), daysKey(), Edit1->text());
    QWidget::closeEvent(event);
}

void TFormGSP_ZJGQTX::keyPressEvent(QKeyEvent *event)
{
    // A key that EnterAsTab has handled must not reach the base class as well.
    if (EnterAsTab(this, event))
        return;
    QWidget::keyPressEvent(event);
}

} // namespace meddesk
