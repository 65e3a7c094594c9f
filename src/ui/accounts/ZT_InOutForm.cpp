/*
 * Exports the ticked tables to files in one folder, or imports them from there, in one of three
 * formats. The constructor loads the table catalogue and fills the tick list from it; tbStartClick
 * checks the folder and branches to ExportData or ImportData. Both pass a per-table action to
 * runTables, which handles the right, the confirmation, the progress bar and the result message.
 * The radio buttons and the folder field are read directly whenever a value is needed, so no copy
 * of them can become outdated.
 */
#include "ui/accounts/ZT_InOutForm.h"

#include "base/IniFile.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/Rights.h"
#include "sql/Connection.h"
#include "sql/Schema.h"
#include "ui/accounts/TableTickList.h"
#include "ui/accounts/WaitingWork.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace meddesk {

namespace {
QString defaultFolder() { return ProgramPath(kBackupFolderName); }
} // namespace

TFormZT_InOut::TFormZT_InOut(Connection &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("FormZT_InOut"));
    setWindowTitle(QStringLiteral("数据导入导出"));
    auto *layout = new QVBoxLayout(this);

    layout->addLayout(CreateStartExitTools(this, tbStart, tbExit));
    m_groups = AddTableGroupBoxes(this, layout, true, [this](QCheckBox *box) { CheckBoxClick(box); });
    SQL_TB_ZB = CreateTableTickList(this);
    layout->addWidget(SQL_TB_ZB, 1);

    auto *options = new QHBoxLayout;
    // Each set of radio buttons sits in its own group box, and Qt makes buttons exclusive per
    // parent, so the file type and the operation are chosen independently.
    auto *typeBox = new QGroupBox(QStringLiteral("文件类型"), this);
    typeBox->setObjectName(QStringLiteral("RadioGroup2"));
    auto *typeLayout = new QVBoxLayout(typeBox);
    // The order matters: format reads the buttons by index, with 0 for Dbf, 1 for Xlsx and 2 for
    // Dat.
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
    // The index is the meaning here too: operation tests button 1 for replacing, and exporting
    // tests button 2.
    const char *opCaptions[] = {"导入(添加)", "导入(替换)", "导出"};
    for (int i = 0; i < 3; ++i) {
        m_operations[i] = new QRadioButton(QString::fromUtf8(opCaptions[i]), opBox);
        m_operations[i]->setObjectName(QStringLiteral("RadioGroup1_%1").arg(i));
        opLayout->addWidget(m_operations[i]);
    }
    // Export is preselected, so importing takes a deliberate choice.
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
        // Any standard exception while loading leads to the built-in catalogue, so the window can
        // still offer tables.
        m_catalogue = Catalogue::load(m_db, QStringLiteral("GG_TB_ZB"), QStringLiteral("GG_TB_MX"));
    } catch (const std::exception &) {
        m_catalogue = Catalogue::builtIn();
    }
    // The list holds pointers to the catalogue's entries, not copies, so m_catalogue must stay
    // unchanged until rows has been built.
    QList<const TableDef *> order;
    for (const TableDef &t : m_catalogue.tables())
        order << &t;
    // Sorts by isType and then by id: the pairs 2/1, 1/9 and 1/3 come out as 1/3, 1/9, 2/1.
    // Entries equal in both keep their catalogue order.
    std::stable_sort(order.begin(), order.end(), [](const TableDef *a, const TableDef *b) {
        return a->isType != b->isType ? a->isType < b->isType : a->id < b->id;
    });
    QList<TickListRow> rows;
    for (const TableDef *t : order)
        rows.append({t->name, t->displayName, t->isType});
    FillTableTickList(SQL_TB_ZB, rows);
    // The folder from the last session is used when one was stored, otherwise the program's backup
    // folder.
    QString path = DefaultIni().readString(QStringLiteral("Public"), QStringLiteral("InOutPath"));
    LabeledEdit1->setText(path.isEmpty() ? QDir::toNativeSeparators(defaultFolder()) : path);
}

TFormZT_InOut::~TFormZT_InOut() = default;

void TFormZT_InOut::CheckBoxClick(QCheckBox *box) { TickTableGroup(SQL_TB_ZB, box); }

// Dat is the fallback when neither of the first two buttons is checked.
ExchangeFormat TFormZT_InOut::format() const
{
    if (m_formats[0]->isChecked())
        return ExchangeFormat::Dbf;
    return m_formats[1]->isChecked() ? ExchangeFormat::Xlsx : ExchangeFormat::Dat;
}

// Append is also the answer while export is selected; that is harmless because only ImportData
// asks for the mode.
ImportMode TFormZT_InOut::operation() const { return m_operations[1]->isChecked() ? ImportMode::Replace : ImportMode::Append; }
bool TFormZT_InOut::exporting() const { return m_operations[2]->isChecked(); }
// Returns the trimmed path with forward slashes, while the field keeps showing what was typed.
QString TFormZT_InOut::folder() const { return QDir::fromNativeSeparators(LabeledEdit1->text().trimmed()); }

QStringList TFormZT_InOut::tickedTables() const { return TickedTableNames(SQL_TB_ZB); }

void TFormZT_InOut::Image1Click()
{
    QString start = LabeledEdit1->text();
    if (start.isEmpty())
        start = ProgramPath(kBackupFolderName);
    const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("选择文件存放位置"), start);
    if (!chosen.isEmpty())
        LabeledEdit1->setText(QDir::toNativeSeparators(chosen));
}

// The folder must exist for an export as well, and this is tested before the right is checked or
// any question is asked.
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

// The lambda captures only this, and reads the folder and format anew for each table.
void TFormZT_InOut::ExportData()
{
    runTables(QStringLiteral("SJOUT"), QStringLiteral("您确信要导出吗?"), kExportDoneText, kExportFailedText,
              [this](const TableDef &def) { ExportTable(m_db, def, folder(), format()); });
}

void TFormZT_InOut::ImportData()
{
    runTables(QStringLiteral("SJIN"), QStringLiteral("您确信要导入吗?"), kImportDoneText, kImportFailedText,
              [this](const TableDef &def) {
                  // AnalyzeTables runs for each table straight after its import. If the import
                  // throws, it is skipped for that table.
                  ImportTable(m_db, def, folder(), format(), operation());
                  AnalyzeTables(m_db, {def.name});
              });
}

// Runs work once for each ticked table, in list order. An ExchangeError or DbError ends the loop,
// so the tables after the failing one are not started, and failedText is shown with the error's
// message.
void TFormZT_InOut::runTables(const QString &right, const QString &question, const QString &doneText, const QString &failedText,
        const std::function<void(const TableDef &)> &work)
{
    if (IsRightDenied(right))
        return;
    if (ShowMessageBox(question, kPromptCaption, mb::Question) != IdYes)
        return;
    const QStringList tables = tickedTables();
    // At least 1, since a maximum of 0 would show a busy indicator when nothing is ticked.
    ProgressBar1->setRange(0, static_cast<int>(qMax<qsizetype>(1, tables.size())));
    const QString error = RunWaiting<ExchangeError, DbError>([&] {
        int n = 0;
        for (const QString &t : tables) {
            // A name the catalogue does not know is skipped without an error. It still counts as a
            // step, so with 5 ticked tables the bar reaches 5 either way.
            if (const TableDef *def = m_catalogue.table(t))
                work(*def);
            ProgressBar1->setValue(++n);
        }
    }).value_or(QString());
    // The bar is reset before the message appears, after success and failure alike.
    ProgressBar1->setValue(0);
    if (error.isEmpty())
        ShowMessageBox(doneText, kPromptCaptionColon, mb::Information);
    else
        ShowErrorBox(failedText, error);
}

// The folder is remembered however the dialog is closed, even when no transfer was started,
// because each way of closing it passes through done.
void TFormZT_InOut::done(int r)
{
    DefaultIni().writeString(QStringLiteral("Public"), QStringLiteral("InOutPath"), LabeledEdit1->text());
    QDialog::done(r);
}

} // namespace meddesk
