#include "ui/accounts/ZT_ClearForm.h"

#include "accounts/Clearing.h"
#include "accounts/TableExchange.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {
constexpr int kNameColumn = 0;
constexpr int kTickColumn = 2;
constexpr int kTypeColumn = 3;
const QString kMasterDataWarning = QStringLiteral("建议非特殊情况不要选择[基础数据]项,否则会大大增加您建帐的工作量！");
} // namespace

TFormZT_Clear::TFormZT_Clear(Connection &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("FormZT_Clear"));
    setWindowTitle(QStringLiteral("帐套数据清理"));
    auto *layout = new QVBoxLayout(this);

    auto *tools = new QHBoxLayout;
    tbStart = new QToolButton(this);
    tbStart->setObjectName(QStringLiteral("tbStart"));
    tbStart->setText(QStringLiteral("开始[&K]"));
    tbExit = new QToolButton(this);
    tbExit->setObjectName(QStringLiteral("tbExit"));
    tbExit->setText(QStringLiteral("退出[&E]"));
    tools->addWidget(tbStart);
    tools->addWidget(tbExit);
    tools->addStretch();
    layout->addLayout(tools);

    Label1 = new QLabel(QStringLiteral("    该操作用于清理帐套中现有数据，以便用户重建自己的帐套。为确保数据安全，在清理前您应对现有帐套进行备份，以防万一！！！"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    layout->addWidget(Label1);

    auto *groups = new QHBoxLayout;
    const struct {
        const char *name;
        const char *caption;
        const char *type;
    } boxes[] = {{"CheckBox1", "基础数据", "1"}, {"CheckBox2", "业务数据", "2"}, {"CheckBox3", "库存数据", "3"},
                 {"CheckBox4", "帐务数据", "4"}, {"CheckBox5", "资产数据", "6"}, {"CheckBox6", "工资数据", "7"},
                 {"CheckBox8", "期初数据", "8"}};
    for (const auto &b : boxes) {
        auto *box = new QCheckBox(QString::fromUtf8(b.caption), this);
        box->setObjectName(QString::fromLatin1(b.name));
        box->setProperty("isType", QString::fromLatin1(b.type));
        connect(box, &QCheckBox::clicked, this, [this, box] { CheckBoxClick(box); });
        groups->addWidget(box);
        m_groups << box;
    }
    layout->addLayout(groups);

    SQL_TB_ZB = new QTableWidget(0, 4, this);
    SQL_TB_ZB->setObjectName(QStringLiteral("SQL_TB_ZB"));
    SQL_TB_ZB->setHorizontalHeaderLabels({QStringLiteral("表名"), QStringLiteral("表说明"), QStringLiteral("选中"), QStringLiteral("类别")});
    SQL_TB_ZB->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(SQL_TB_ZB, 1);

    BitBtn1 = new QPushButton(QStringLiteral("删除未启用且未在业务单据中使用的器械资料"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    layout->addWidget(BitBtn1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    layout->addWidget(ProgressBar1);

    connect(tbStart, &QToolButton::clicked, this, [this] { tbStartClick(); });
    connect(tbExit, &QToolButton::clicked, this, &QDialog::reject);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });

    // The list: every clearable catalogue row by IsType and ID, every tick cleared.
    try {
        const RowSet rows = ClearingTableList(m_db);
        SQL_TB_ZB->setRowCount(rows.rowCount());
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QStringList texts = {rows.text(r, u"TableName"), rows.text(r, u"DisplayName"), QString(), rows.text(r, u"IsType")};
            for (int c = 0; c < texts.size(); ++c) {
                auto *item = new QTableWidgetItem(texts[c]);
                item->setFlags(c == kTickColumn ? Qt::ItemIsUserCheckable | Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                if (c == kTickColumn)
                    item->setCheckState(Qt::Unchecked);
                SQL_TB_ZB->setItem(r, c, item);
            }
        }
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("读取数据表清单失败！"), e.message());
    }
}

TFormZT_Clear::~TFormZT_Clear() = default;

void TFormZT_Clear::CheckBoxClick(QCheckBox *box)
{
    const QString type = box->property("isType").toString();
    if (box->isChecked() && type == u"1")
        ShowMessageBox(kMasterDataWarning);
    for (int r = 0; r < SQL_TB_ZB->rowCount(); ++r)
        if (SQL_TB_ZB->item(r, kTypeColumn)->text() == type)
            SQL_TB_ZB->item(r, kTickColumn)->setCheckState(box->isChecked() ? Qt::Checked : Qt::Unchecked);
}

QStringList TFormZT_Clear::tickedTables() const
{
    QStringList out;
    for (int r = 0; r < SQL_TB_ZB->rowCount(); ++r)
        if (SQL_TB_ZB->item(r, kTickColumn)->checkState() == Qt::Checked)
            out << SQL_TB_ZB->item(r, kNameColumn)->text();
    return out;
}

bool TFormZT_Clear::tbStartClick()
{
    bool enabled = CurrentLogin().ZTEnabled;
    try {
        enabled = enabled || AccountSetEnabled(m_db);
    } catch (const DbError &) {
    }
    if (enabled) {
        ShowMessageBox(kClearEnabledText);
        return false;
    }
    if (IsRightDenied(QStringLiteral("SJQL")))
        return false;
    if (ShowMessageBox(QStringLiteral("您确信要清理吗?"), kPromptCaptionColon, mb::Question) != IdYes)
        return false;
    const QStringList tables = tickedTables();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ProgressBar1->setRange(0, static_cast<int>(qMax<qsizetype>(1, tables.size())));
    QString error;
    try {
        ClearAccountTables(m_db, tables, [this](int n) { ProgressBar1->setValue(n); });
    } catch (const ExchangeError &e) {
        error = e.message();
    } catch (const DbError &e) {
        error = e.message();
    }
    ProgressBar1->setValue(0);
    QApplication::restoreOverrideCursor();
    if (!error.isEmpty()) {
        ShowMessageBox(kClearFailedText + error);
        return false;
    }
    ShowMessageBox(kClearDoneText, kPromptCaptionColon, mb::Information);
    return true;
}

void TFormZT_Clear::BitBtn1Click()
{
    if (IsRightDenied(QStringLiteral("SJQL")))
        return;
    if (ShowMessageBox(QStringLiteral("您确信要删除吗?"), kPromptCaptionColon, mb::Question) != IdYes)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    try {
        Catalogue catalogue;
        try {
            catalogue = Catalogue::load(m_db, QStringLiteral("GG_TB_ZB"), QStringLiteral("GG_TB_MX"));
        } catch (const DbError &) {
            catalogue = Catalogue::builtIn();
        }
        DeleteUnusedOldDevices(m_db, catalogue);
    } catch (const DbError &e) {
        error = e.message();
    }
    QApplication::restoreOverrideCursor();
    if (error.isEmpty())
        ShowMessageBox(QStringLiteral("删除成功！"), kPromptCaptionColon, mb::Information);
    else
        ShowErrorBox(QStringLiteral("删除失败！"), error);
}

} // namespace meddesk
