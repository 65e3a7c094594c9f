#include "ui/accounts/ZT_InOutForm.h"

#include "base/IniFile.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/Rights.h"
#include "sql/Connection.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {
constexpr int kNameColumn = 0;
constexpr int kTickColumn = 2;
constexpr int kTypeColumn = 3;

QString defaultFolder() { return ProgramPath(QStringLiteral("Backup")); }
} // namespace

TFormZT_InOut::TFormZT_InOut(Connection &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("FormZT_InOut"));
    setWindowTitle(QStringLiteral("数据导入导出"));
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

    auto *groups = new QHBoxLayout;
    const struct {
        const char *name;
        const char *caption;
        const char *type;
    } boxes[] = {{"CheckBox1", "基础数据", "1"}, {"CheckBox2", "业务数据", "2"}, {"CheckBox3", "库存数据", "3"},
                 {"CheckBox4", "帐务数据", "4"}, {"CheckBox5", "资产数据", "6"}, {"CheckBox6", "工资数据", "7"},
                 {"CheckBox8", "期初数据", "8"}, {"CheckBox9", "系统数据", "9"}};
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

    auto *options = new QHBoxLayout;
    auto *typeBox = new QGroupBox(QStringLiteral("文件类型"), this);
    typeBox->setObjectName(QStringLiteral("RadioGroup2"));
    auto *typeLayout = new QVBoxLayout(typeBox);
    const char *formatCaptions[] = {"DBF 文件(dBASE)", "XLS 文件(Excel)", "Dat 文件(Parodox)"};
    for (int i = 0; i < 3; ++i) {
        m_formats[i] = new QRadioButton(QString::fromUtf8(formatCaptions[i]), typeBox);
        m_formats[i]->setObjectName(QStringLiteral("RadioGroup2_%1").arg(i));
        typeLayout->addWidget(m_formats[i]);
    }
    m_formats[2]->setChecked(true);
    auto *opBox = new QGroupBox(QStringLiteral("操作"), this);
    opBox->setObjectName(QStringLiteral("RadioGroup1"));
    auto *opLayout = new QVBoxLayout(opBox);
    const char *opCaptions[] = {"导入(添加)", "导入(替换)", "导出"};
    for (int i = 0; i < 3; ++i) {
        m_operations[i] = new QRadioButton(QString::fromUtf8(opCaptions[i]), opBox);
        m_operations[i]->setObjectName(QStringLiteral("RadioGroup1_%1").arg(i));
        opLayout->addWidget(m_operations[i]);
    }
    m_operations[2]->setChecked(true);
    options->addWidget(typeBox);
    options->addWidget(opBox);
    layout->addLayout(options);

    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(QStringLiteral("文件存放位置："), this));
    LabeledEdit1 = new QLineEdit(this);
    LabeledEdit1->setObjectName(QStringLiteral("LabeledEdit1"));
    folderRow->addWidget(LabeledEdit1, 1);
    Image1 = new QToolButton(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setText(QStringLiteral("..."));
    folderRow->addWidget(Image1);
    layout->addLayout(folderRow);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    layout->addWidget(ProgressBar1);

    connect(tbStart, &QToolButton::clicked, this, [this] { tbStartClick(); });
    connect(tbExit, &QToolButton::clicked, this, &QDialog::reject);
    connect(Image1, &QToolButton::clicked, this, [this] { Image1Click(); });

    // The list: every catalogue row by IsType and ID, every tick cleared.
    try {
        m_catalogue = Catalogue::load(m_db, QStringLiteral("GG_TB_ZB"), QStringLiteral("GG_TB_MX"));
    } catch (const std::exception &) {
        m_catalogue = Catalogue::builtIn();
    }
    QList<const TableDef *> order;
    for (const TableDef &t : m_catalogue.tables())
        order << &t;
    std::stable_sort(order.begin(), order.end(), [](const TableDef *a, const TableDef *b) {
        return a->isType != b->isType ? a->isType < b->isType : a->id < b->id;
    });
    SQL_TB_ZB->setRowCount(static_cast<int>(order.size()));
    for (int r = 0; r < order.size(); ++r) {
        const QStringList texts = {order[r]->name, order[r]->displayName, QString(), order[r]->isType};
        for (int c = 0; c < texts.size(); ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            item->setFlags(c == kTickColumn ? Qt::ItemIsUserCheckable | Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (c == kTickColumn)
                item->setCheckState(Qt::Unchecked);
            SQL_TB_ZB->setItem(r, c, item);
        }
    }
    QString path = DefaultIni().readString(QStringLiteral("Public"), QStringLiteral("InOutPath"));
    LabeledEdit1->setText(path.isEmpty() ? QDir::toNativeSeparators(defaultFolder()) : path);
}

TFormZT_InOut::~TFormZT_InOut() = default;

void TFormZT_InOut::CheckBoxClick(QCheckBox *box)
{
    const QString type = box->property("isType").toString();
    for (int r = 0; r < SQL_TB_ZB->rowCount(); ++r)
        if (SQL_TB_ZB->item(r, kTypeColumn)->text() == type)
            SQL_TB_ZB->item(r, kTickColumn)->setCheckState(box->isChecked() ? Qt::Checked : Qt::Unchecked);
}

ExchangeFormat TFormZT_InOut::format() const
{
    if (m_formats[0]->isChecked())
        return ExchangeFormat::Dbf;
    return m_formats[1]->isChecked() ? ExchangeFormat::Xlsx : ExchangeFormat::Dat;
}

ImportMode TFormZT_InOut::operation() const { return m_operations[1]->isChecked() ? ImportMode::Replace : ImportMode::Append; }
bool TFormZT_InOut::exporting() const { return m_operations[2]->isChecked(); }
QString TFormZT_InOut::folder() const { return QDir::fromNativeSeparators(LabeledEdit1->text().trimmed()); }

QStringList TFormZT_InOut::tickedTables() const
{
    QStringList out;
    for (int r = 0; r < SQL_TB_ZB->rowCount(); ++r)
        if (SQL_TB_ZB->item(r, kTickColumn)->checkState() == Qt::Checked)
            out << SQL_TB_ZB->item(r, kNameColumn)->text();
    return out;
}

void TFormZT_InOut::Image1Click()
{
    QString start = LabeledEdit1->text();
    if (start.isEmpty())
        start = ProgramPath(QStringLiteral("backup"));
    const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("选择文件存放位置"), start);
    if (!chosen.isEmpty())
        LabeledEdit1->setText(QDir::toNativeSeparators(chosen));
}

void TFormZT_InOut::tbStartClick()
{
    if (!QFileInfo(folder()).isDir()) {
        ShowMessageBox(QStringLiteral("文件存放位置[") + LabeledEdit1->text() + QStringLiteral("]不存在。请重新设置！"));
        return;
    }
    if (exporting())
        ExportData();
    else
        ImportData();
}

void TFormZT_InOut::ExportData()
{
    if (IsRightDenied(QStringLiteral("SJOUT")))
        return;
    if (ShowMessageBox(QStringLiteral("您确信要导出吗?"), kPromptCaption, mb::Question) != IdYes)
        return;
    const QStringList tables = tickedTables();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ProgressBar1->setRange(0, static_cast<int>(qMax<qsizetype>(1, tables.size())));
    QString error;
    try {
        int n = 0;
        for (const QString &t : tables) {
            if (const TableDef *def = m_catalogue.table(t))
                ExportTable(m_db, *def, folder(), format());
            ProgressBar1->setValue(++n);
        }
    } catch (const ExchangeError &e) {
        error = e.message();
    } catch (const DbError &e) {
        error = e.message();
    }
    ProgressBar1->setValue(0);
    QApplication::restoreOverrideCursor();
    if (error.isEmpty())
        ShowMessageBox(kExportDoneText, kPromptCaptionColon, mb::Information);
    else
        ShowErrorBox(kExportFailedText, error);
}

void TFormZT_InOut::ImportData()
{
    if (IsRightDenied(QStringLiteral("SJIN")))
        return;
    if (ShowMessageBox(QStringLiteral("您确信要导入吗?"), kPromptCaption, mb::Question) != IdYes)
        return;
    const QStringList tables = tickedTables();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ProgressBar1->setRange(0, static_cast<int>(qMax<qsizetype>(1, tables.size())));
    QString error;
    try {
        int n = 0;
        for (const QString &t : tables) {
            if (const TableDef *def = m_catalogue.table(t))
                ImportTable(m_db, *def, folder(), format(), operation());
            ProgressBar1->setValue(++n);
        }
    } catch (const ExchangeError &e) {
        error = e.message();
    } catch (const DbError &e) {
        error = e.message();
    }
    ProgressBar1->setValue(0);
    QApplication::restoreOverrideCursor();
    if (error.isEmpty())
        ShowMessageBox(kImportDoneText, kPromptCaptionColon, mb::Information);
    else
        ShowErrorBox(kImportFailedText, error);
}

void TFormZT_InOut::done(int r)
{
    DefaultIni().writeString(QStringLiteral("Public"), QStringLiteral("InOutPath"), LabeledEdit1->text());
    QDialog::done(r);
}

} // namespace meddesk
