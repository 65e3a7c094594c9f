/*
 * Runs the dialog that imports a spreadsheet into a target grid. The constructor fills a mapping
 * grid from the stored definition or, failing that, from the target's visible columns; chooseFile
 * reads the sheet, whose captions the drop-down then offers; importRows resolves the mapping
 * against that sheet and appends the rows. The mapping lives in the row set of m_mapping, which
 * showMapping, the tick handler and setAllTicked write. m_read tells whether m_sheet may be used,
 * and m_nextRow carries the position in the sheet from one import to the next.
 */
#include "ui/kit/ImportDataForm.h"

#include "base/MessageRoutines.h"
#include "services/FailureReason.h"
#include "sql/Connection.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DialogColumns.h"
#include "ui/kit/GridModel.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace meddesk {

namespace {

// The "数据源文件表栏" cell: a drop-down of the sheet's captions in sheet order, led by an empty
// entry that clears the mapping.
class SheetCaptionDelegate : public QStyledItemDelegate {
public:
    // The captions come through a callback and not as a list because the delegate is made before a
    // file is read. createEditor asks for them each time an editor opens, so it offers those of
    // the latest sheet.
    SheetCaptionDelegate(QObject *parent, std::function<QStringList()> captions)
        : QStyledItemDelegate(parent), m_captions(std::move(captions))
    {
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("cbBL"));
        box->addItem(QString());
        box->addItems(m_captions());
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        const QString current = index.data(Qt::EditRole).toString();
        int at = box->findText(current, Qt::MatchExactly);
        if (at < 0 && !current.isEmpty()) {
            // A caption kept from an earlier file stays choosable until it is changed.
            box->addItem(current);
            at = box->count() - 1;
        }
        // The position is still -1 only for an empty value that was not found, which then falls on
        // the blank entry at index 0.
        box->setCurrentIndex(qMax(0, at));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // Stores the caption text and not the list position, so the mapping row does not depend on
        // the order of the sheet's columns.
        model->setData(index, static_cast<QComboBox *>(editor)->currentText(), Qt::EditRole);
    }

private:
    std::function<QStringList()> m_captions;
};

} // namespace

TFormImportData::TFormImportData(QWidget *owner, Connection &db, const QString &importKey, DataGrid *target)
    : QDialog(owner), m_db(db), m_key(importKey), m_target(target)
{
    setObjectName(QStringLiteral("FormImportData"));
    setWindowTitle(QStringLiteral("导入外部数据"));
    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("edFile"));
    auto *browse = new QPushButton(QStringLiteral("浏览..."), this);
    browse->setObjectName(QStringLiteral("btBrowse"));
    auto *run = new QPushButton(QStringLiteral("导入[&I]"), this);
    run->setObjectName(QStringLiteral("btImport"));
    auto *close = new QPushButton(QStringLiteral("退出[&E]"), this);
    close->setObjectName(QStringLiteral("btExit"));
    auto *save = new QPushButton(QStringLiteral("保存定义[&S]"), this);
    save->setObjectName(QStringLiteral("btSave"));
    auto *clear = new QPushButton(QStringLiteral("清空定义[&D]"), this);
    clear->setObjectName(QStringLiteral("btClear"));
    auto *all = new QPushButton(QStringLiteral("全选"), this);
    all->setObjectName(QStringLiteral("btAll"));
    auto *none = new QPushButton(QStringLiteral("全撤"), this);
    none->setObjectName(QStringLiteral("btNone"));
    m_mapping = new GridModel(this);
    m_mapping->setInsertAllowed(false);
    m_mappingGrid = new DataGrid(this);
    m_mappingGrid->setObjectName(QStringLiteral("DBGridEh1"));
    auto *help = new QLabel(QStringLiteral("[数据源文件]必须是Excel文件，它的第1个工作表的表名是[Sheet1]；该工作表中第1行是表栏，"
                                           "第2行开始是数据，数据行中不能有空行。在点击[导入]前，务必先关闭[数据源文件]，否则不能成功导入。"),
                            this);
    help->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("数据源文件(Excel)："), this));
    fileRow->addWidget(m_file);
    fileRow->addWidget(browse);
    fileRow->addWidget(run);
    fileRow->addWidget(close);
    layout->addLayout(fileRow);
    layout->addWidget(help);
    layout->addWidget(new QLabel(QStringLiteral("定义导入项目"), this));
    layout->addWidget(m_mappingGrid);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {save, clear, all, none})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    QList<ImportMapping> rows = LoadImportMapping(db, importKey);
    // With nothing stored, one row is proposed for each visible target column that has a field,
    // with no sheet column and no tick. The size is read before the append, so the first row gets
    // 0 + 1 = 1. Line breaks in a title become spaces to keep the name on one line.
    if (rows.isEmpty() && target && target->gridModel()) {
        const GridModel *tm = target->gridModel();
        for (int c = 0; c < tm->columnCount(); ++c)
            if (tm->column(c).visible && !tm->column(c).field.isEmpty())
                rows.append({static_cast<int>(rows.size()) + 1, tm->column(c).field,
                             GridModel::titleText(tm->column(c).caption).replace(u'\n', u' '), QString(), false});
    }
    showMapping(rows);

    connect(browse, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("选择数据源"), QString(),
                                                          QStringLiteral("Excel files (*.xls *.xlsx)"));
        if (!path.isEmpty())
            chooseFile(path);
    });
    connect(run, &QPushButton::clicked, this, &TFormImportData::importRows);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &TFormImportData::saveMapping);
    connect(clear, &QPushButton::clicked, this, &TFormImportData::clearMapping);
    connect(all, &QPushButton::clicked, this, [this] { setAllTicked(true); });
    connect(none, &QPushButton::clicked, this, [this] { setAllTicked(false); });
    // Choosing a sheet column ticks the row; clearing it unticks it.
    connect(m_mapping, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &tl, const QModelIndex &br) {
        const int bl = m_mapping->columnOf(QStringLiteral("BL"));
        if (bl < tl.column() || bl > br.column())
            return;
        for (int row = tl.row(); row <= br.row(); ++row) {
            // The signal counts rows as the grid shows them, while the row set and m_lastBL go by
            // source row.
            const int src = m_mapping->sourceRow(row);
            if (src < 0)
                continue;
            const QString blText = m_mapping->rowSet().text(src, u"BL");
            const QString tick = blText.isEmpty() ? QStringLiteral("F") : QStringLiteral("T");
            // A signal that covers BL does not mean BL changed: setAllTicked reports columns 0 to
            // 3, and without this comparison its ticks would at once be overwritten from the BL
            // text.
            if (m_lastBL.value(src) != blText) {
                m_lastBL[src] = blText;
                m_mapping->rowSet().setValue(src, u"XZ", tick);
            }
        }
    });
}

TFormImportData::~TFormImportData()
{
    // A cell editor still open commits while the dialog is torn down; by then the members the
    // tick handler reads are gone.
    disconnect(m_mapping, nullptr, this, nullptr);
}

void TFormImportData::showMapping(const QList<ImportMapping> &rows)
{
    RowSet set({{QStringLiteral("XH"), FieldType::Integer}, {QStringLiteral("ZD"), FieldType::Text},
                {QStringLiteral("ZDMC"), FieldType::Text}, {QStringLiteral("BL"), FieldType::Text},
                {QStringLiteral("XZ"), FieldType::Text}});
    for (const ImportMapping &m : rows)
        set.appendRow({m.xh, m.zd, m.zdmc, m.bl, m.xz ? QStringLiteral("T") : QStringLiteral("F")});
    m_mapping->setRowSet(set);
    // The remembered captions start from the new rows, so a stored row with a sheet column but no
    // tick stays unticked until its BL value really changes. Old entries must go because the keys
    // are row numbers.
    m_lastBL.clear();
    for (int r = 0; r < set.rowCount(); ++r)
        m_lastBL.insert(r, set.text(r, u"BL"));
    GridColumn xz = MakeColumn(QStringLiteral("XZ"), QStringLiteral("选择"), 40);
    xz.checkBox = true;
    // setAllTicked relies on this order, in which XZ is column 3. ZD has no grid column; it stays
    // in the row set, where mapping() reads it.
    m_mapping->setColumns({MakeColumn(QStringLiteral("XH"), QStringLiteral("序号"), 40, true),
                           MakeColumn(QStringLiteral("ZDMC"), QStringLiteral("导入项目"), 140, true),
                           MakeColumn(QStringLiteral("BL"), QStringLiteral("数据源文件表栏"), 160), xz});
    // The grid is attached on the first call only; later calls, as from clearMapping, just refill
    // the model. The delegate is set after setColumns because the position of BL is looked up
    // among those columns.
    if (!m_mappingGrid->gridModel()) {
        m_mappingGrid->setGridModel(m_mapping);
        m_mappingGrid->setItemDelegateForColumn(
            m_mapping->columnOf(QStringLiteral("BL")),
            new SheetCaptionDelegate(m_mappingGrid, [this] { return m_read ? m_sheet.captions : QStringList(); }));
    }
}

// Reads the row set directly, so the result holds each row, ticked or not, in row set order and
// not in the order shown.
QList<ImportMapping> TFormImportData::mapping() const
{
    QList<ImportMapping> out;
    const RowSet &r = m_mapping->rowSet();
    for (int i = 0; i < r.rowCount(); ++i)
        out.append({static_cast<int>(r.integer(i, u"XH")), r.text(i, u"ZD"), r.text(i, u"ZDMC"), r.text(i, u"BL"),
                    r.flag(i, u"XZ")});
    return out;
}

bool TFormImportData::chooseFile(const QString &path)
{
    m_file->setText(path);
    if (!QFileInfo::exists(path)) {
        ShowMessageBox(QStringLiteral("[数据源文件]不存在！"), kPromptCaptionColon, mb::Warning);
        return false;
    }
    try {
        m_sheet = ReadFirstSheet(path);
    } catch (const std::exception &e) {
        // m_sheet still holds the previous sheet when the read throws, so m_read has to be cleared
        // to keep importRows and the drop-down from using it.
        m_read = false;
        ShowMessageBox(QStringLiteral("打开数据源文件失败！\n\n失败原因：") + QString::fromUtf8(e.what())
                           + QStringLiteral("\n\n解决方法：请先关闭[") + path + QStringLiteral("]，然后再尝试导入!"),
                       kPromptCaptionColon, mb::Warning);
        return false;
    }
    if (m_sheet.captions.isEmpty()) {
        m_read = false;
        ShowMessageBox(QStringLiteral("[数据源文件]无数据！"), kPromptCaptionColon, mb::Warning);
        return false;
    }
    m_read = true;
    // A file just read is imported from the start, even when the same path is chosen again.
    m_nextRow = 0;
    m_mapping->setProperty("sheetCaptions", m_sheet.captions);
    return true;
}

void TFormImportData::importRows()
{
    if (!m_read) {
        ShowMessageBox(QStringLiteral("请先选择[数据源文件]！"), kPromptCaptionColon, mb::Warning);
        return;
    }
    if (ShowMessageBox(QStringLiteral("您确信要导入数据吗?"), kPromptCaptionColon, mb::Question) != IdYes)
        return;
    QList<ResolvedColumn> columns;
    try {
        columns = ResolveImportMapping(mapping(), m_sheet);
    } catch (const std::exception &e) {
        ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Warning);
        return;
    }
    if (columns.isEmpty()) {
        ShowMessageBox(QStringLiteral("请先设置[数据源文件表栏]，然后再导入！"), kPromptCaptionColon, mb::Warning);
        return;
    }
    GridModel *target = m_target->gridModel();
    // Rows are appended to a copy, so the target stays unchanged until the loop below moves them
    // over.
    RowSet rows = target->rowSet();
    int stopped = -1;
    QString failure;
    try {
        // On a throw the return value is lost, so the position comes back through stopped instead.
        // Either way the next import of this sheet passes m_nextRow as its starting point.
        m_nextRow = ImportSheetRows(m_sheet, columns, rows, m_nextRow, {}, &stopped);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
        m_nextRow = stopped;
    }
    // The appended rows reach the grid as rows typed by hand: inserted, pending save.
    const int before = target->rowSet().rowCount();
    // With 10 rows before and 3 appended, r runs over 10, 11 and 12. The loop also runs after a
    // failure: rows appended before the throw are kept, and the error is shown afterwards.
    for (int r = before; r < rows.rowCount(); ++r) {
        const int at = target->rowCount();
        target->insertRows(at, 1);
        // The new row sits at the end of the shown rows, and sourceRow gives the row set index
        // that setValue needs. Column c fits both sets since rows began as a copy of the target's.
        const int src = target->sourceRow(at);
        for (int c = 0; c < rows.columnCount(); ++c)
            target->rowSet().setValue(src, c, rows.value(r, c));
    }
    // The values were written straight into the row set, so the model is told once, after the last
    // row.
    if (rows.rowCount() > before)
        target->rowsChanged();
    if (!failure.isEmpty())
        ShowErrorBox(QStringLiteral("导入失败！"), failure);
    else
        ShowMessageBox(QStringLiteral("导入成功！"), kPromptCaptionColon, mb::Information);
}

void TFormImportData::saveMapping()
{
    try {
        SaveImportMapping(m_db, m_key, mapping());
        ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaptionColon, mb::Information);
    } catch (const std::exception &e) {
        const auto *db = dynamic_cast<const DbError *>(&e);
        ShowErrorBox(QStringLiteral("保存失败！"), db ? db->message() : QString::fromUtf8(e.what()));
    }
}

// Empties the grid only; the stored definition stays as it is until saveMapping runs.
void TFormImportData::clearMapping()
{
    showMapping({});
}

void TFormImportData::setAllTicked(bool ticked)
{
    for (int r = 0; r < m_mapping->rowSet().rowCount(); ++r)
        m_mapping->rowSet().setValue(r, u"XZ", ticked ? QStringLiteral("T") : QStringLiteral("F"));
    // An empty model has no last row to name. One signal reports all the direct writes above; it
    // spans BL too, but the tick handler changes nothing because no caption differs.
    if (m_mapping->rowCount() > 0)
        emit m_mapping->dataChanged(m_mapping->index(0, 0), m_mapping->index(m_mapping->rowCount() - 1, 3));
}

} // namespace meddesk
