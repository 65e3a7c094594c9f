/*
 * Edits gift-promotion schemes in a dialog: a grid for code, name, initials and flag, and boxes
 * beside it for other fields of the current row. Both write through one model, whose edit filter
 * checks codes and numbers, makes the initials and looks up the gift device. The model's signals
 * lead back to showFields, which refreshes the boxes. m_filling marks the dialog's own writes,
 * which the filter lets through unchecked. Deleted stored rows wait in m_deleted until tbSaveClick
 * writes them with the changed rows and reload reads the schemes again.
 */
#include "ui/pricing/ZL_ZpcxForm.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "pricing/GiftSchemeEditing.h"
#include "services/Codes.h"
#include "services/FailureReason.h"
#include "services/LineArithmetic.h"
#include "services/ListRoutines.h"
#include "services/Pinyin.h"
#include "sql/Connection.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/CategoryTreeKit.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/ListWindowRoutines.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/PrintTable.h"
#include "ui/kit/SaveAsExcel.h"
#include "ui/pricing/PricingKit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

using pricing::Column;

namespace {

const QString kCaption = QStringLiteral("赠品促销方案");

// The decimal fields of a scheme with the captions their checks name; empty for other fields.
QString DecimalFieldCaption(const QString &field)
{
    // The edit filter and setField both rely on this list, so a further decimal field has to be
    // named here to be checked at all.
    if (field == u"MZSL")
        return QStringLiteral("数量满");
    if (field == u"MZJE")
        return QStringLiteral("金额满");
    if (field == u"ZSSL" || field == u"ZPSL")
        return QStringLiteral("数量");
    if (field == u"ZSJE")
        return QStringLiteral("金额");
    return {};
}

} // namespace

TFormZL_ZPCX::TFormZL_ZPCX(Connection *db, QWidget *parent) : QDialog(parent), m_db(db ? db : AccountConnection())
{
    setObjectName(QStringLiteral("FormZL_ZPCX"));
    setWindowTitle(kCaption);
    setModal(true);
    resize(900, 520);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    connect(AddBarButton(bar, QStringLiteral("tbSave"), QStringLiteral("保存[&S]")), &QToolButton::clicked, this,
            &TFormZL_ZPCX::tbSaveClick);
    connect(AddBarButton(bar, QStringLiteral("tbJP"), QStringLiteral("简拼[&J]")), &QToolButton::clicked, this,
            &TFormZL_ZPCX::tbJPClick);
    connect(AddBarButton(bar, QStringLiteral("tbDC"), QStringLiteral("导出[&O]")), &QToolButton::clicked, this,
            &TFormZL_ZPCX::tbDCClick);
    connect(AddBarButton(bar, QStringLiteral("tbPrint"), QStringLiteral("打印[&P]")), &QToolButton::clicked, this,
            &TFormZL_ZPCX::tbPrintClick);
    connect(AddBarButton(bar, QStringLiteral("tbExit"), QStringLiteral("退出[&E]")), &QToolButton::clicked, this,
            &TFormZL_ZPCX::reject);

    QToolBar *nav = AddGridNavigator(this, DBGridEh1, [this] { appendRow(); }, [this] { deleteCurrentRow(); });

    // The grid shows code, name, initials and the flag; the other columns of the scheme are
    // edited in the boxes beside it.
    m_model = new GridModel(this);
    GridColumn flag = Column(QStringLiteral("QY_FLAG"), QStringLiteral("启用"), 40, false);
    flag.checkBox = true;
    QList<GridColumn> columns{Column(QStringLiteral("BM"), QStringLiteral("编码"), 50, false),
                              Column(QStringLiteral("MC"), QStringLiteral("名称"), 150, false),
                              Column(QStringLiteral("JP"), QStringLiteral("简拼"), 80, false), flag};
    // These columns are hidden but must exist, because store, setField and showFields reach a
    // field through columnOf. ZCZH has no box; it changes only with the gift device or when the
    // scheme is cleared.
    for (const char *f : {"MZSL", "MZJE", "ZSSL", "ZSJE", "ZPBM", "ZPMC", "XHGG", "SCCJ", "ZCZH", "JLDW", "ZPSL"}) {
        GridColumn c = Column(QString::fromLatin1(f), QString::fromLatin1(f), 60, false);
        c.visible = false;
        c.tag = 1;
        columns << c;
    }
    m_model->setColumns(columns);
    // The filter is asked before a value is stored: true lets it in, false refuses it. Without a
    // connection no code can be looked up, so everything passes.
    m_model->setEditFilter([this](int row, int column, const QVariant &value) {
        if (m_filling || !m_db)
            return true;
        const QString field = m_model->column(column).field;
        const int src = m_model->sourceRow(row);
        if (field == u"BM") {
            const QString code = value.toString().trimmed();
            if (code.size() > kGiftSchemeCodeLength)
                return false;
            // A stored row may return to its own code. If it was loaded as 05 and renamed 06,
            // typing 05 again would otherwise be refused, since 05 stays in BM_ZPCX until the
            // save.
            if (code.isEmpty() || code == m_model->rowSet().text(src, u"OLD_BM"))
                return true;
            return !CodeExists(*m_db, QStringLiteral("BM_ZPCX"), code);
        }
        if (field == u"MC") {
            // A new name replaces the initials, even ones typed by hand, so they are adjusted
            // after the name.
            m_model->rowSet().setValue(src, u"JP", PinyinInitials(*m_db, value.toString()));
            return true;
        }
        if (field == u"ZPBM") {
            const QString text = value.toString().trimmed();
            if (text.isEmpty()) {
                m_filling = true;
                ClearGiftDevice(m_model->rowSet(), src);
                m_filling = false;
                return true;
            }
            // enterGiftDevice stores the code of the device it finds, so the typed text itself is
            // refused whether or not the lookup succeeds.
            enterGiftDevice(text, false);
            return false;
        }
        const QString caption = DecimalFieldCaption(field);
        // CheckBcdText answers true for a text it refuses, hence the negation. Null is exempt, so
        // that a field can be emptied.
        if (!caption.isEmpty() && !value.isNull())
            return !CheckBcdText(4, Decimal::fromVariant(value).toString(), caption);
        return true;
    });
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setGridModel(m_model);

    auto edit = [this](const char *field, bool readOnly) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("Edit_") + QString::fromLatin1(field));
        e->setReadOnly(readOnly);
        const QString name = QString::fromLatin1(field);
        m_fields.insert(name, e);
        if (!readOnly)
            connect(e, &QLineEdit::editingFinished, this, [this, e, name] {
                // editingFinished also comes when the box merely loses the focus, so only text the
                // user changed is stored. The mark is dropped before setField, because a message
                // shown there takes the focus and can bring the signal a second time.
                if (e->isModified()) {
                    e->setModified(false);
                    setField(name, e->text());
                }
            });
        return e;
    };
    auto *trigger = new QGroupBox(QStringLiteral("触发条件"), this);
    auto *tg = new QGridLayout(trigger);
    tg->addWidget(new QLabel(QStringLiteral("数量满："), trigger), 0, 0);
    tg->addWidget(edit("MZSL", false), 0, 1);
    tg->addWidget(new QLabel(QStringLiteral("或金额满："), trigger), 1, 0);
    tg->addWidget(edit("MZJE", false), 1, 1);
    tg->addWidget(new QLabel(QStringLiteral("元"), trigger), 1, 2);
    auto *same = new QGroupBox(QStringLiteral("赠送本品数量或金额"), this);
    auto *sg = new QGridLayout(same);
    sg->addWidget(new QLabel(QStringLiteral("1.数量："), same), 0, 0);
    sg->addWidget(edit("ZSSL", false), 0, 1);
    sg->addWidget(new QLabel(QStringLiteral("2.金额："), same), 1, 0);
    sg->addWidget(edit("ZSJE", false), 1, 1);
    sg->addWidget(new QLabel(QStringLiteral("元"), same), 1, 2);
    auto *other = new QGroupBox(QStringLiteral("赠其它器械(非本品)"), this);
    auto *og = new QGridLayout(other);
    og->addWidget(new QLabel(QStringLiteral("编码："), other), 0, 0);
    og->addWidget(edit("ZPBM", false), 0, 1);
    auto *choice = new QPushButton(QStringLiteral("..."), other);
    choice->setObjectName(QStringLiteral("btChoice"));
    connect(choice, &QPushButton::clicked, this, &TFormZL_ZPCX::btChoiceClick);
    og->addWidget(choice, 0, 2);
    const std::pair<const char *, const char *> shown[] = {
        {"ZPMC", "品名："}, {"XHGG", "规格："}, {"SCCJ", "厂家："}, {"JLDW", "单位："}};
    // The four read-only boxes take the layout rows 1 to 4, so the quantity after the loop lands
    // in row 5.
    int line = 1;
    for (const auto &[field, label] : shown) {
        og->addWidget(new QLabel(QString::fromUtf8(label), other), line, 0);
        og->addWidget(edit(field, true), line++, 1, 1, 2);
    }
    og->addWidget(new QLabel(QStringLiteral("数量："), other), line, 0);
    og->addWidget(edit("ZPSL", false), line, 1, 1, 2);
    auto *clear = new QPushButton(QStringLiteral("清空[&C]"), this);
    clear->setObjectName(QStringLiteral("btClear"));
    connect(clear, &QPushButton::clicked, this, &TFormZL_ZPCX::btClearClick);

    auto *fields = new QVBoxLayout;
    fields->addWidget(trigger);
    fields->addWidget(same);
    fields->addWidget(other);
    fields->addWidget(clear);
    fields->addStretch(1);
    auto *body = new QHBoxLayout;
    body->addWidget(DBGridEh1, 1);
    body->addLayout(fields);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addWidget(nav);
    layout->addLayout(body, 1);

    // Connected after setGridModel, since a Qt view gets a new selection model together with its
    // model.
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showFields(); });
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { showFields(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { showFields(); });
    reload();
}

int TFormZL_ZPCX::currentRow() const
{
    const int row = DBGridEh1->currentIndex().row();
    // The answer is -1 both for an empty grid and for one without a current cell.
    return row >= 0 && row < m_model->rowCount() ? row : -1;
}

void TFormZL_ZPCX::reload()
{
    m_deleted.clear();
    if (m_db) {
        try {
            m_model->setRowSet(OpenGiftSchemes(*m_db));
        } catch (const DbError &e) {
            ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Warning);
        }
    }
    // The rows just read are the baseline; marks left from earlier edits would still count as
    // pending changes.
    m_model->clearPending();
    ApplyDecimalFormats(m_model);
    MoveGridRow(DBGridEh1, 0);
    showFields();
}

void TFormZL_ZPCX::showFields()
{
    const int row = currentRow();
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it) {
        const int column = m_model->columnOf(it.key());
        // The display text is used, so the boxes show numbers in the same format as the grid
        // would. Dropping the modified mark keeps a box filled here from being written back when
        // it loses the focus.
        it.value()->setText(row >= 0 ? m_model->displayText(row, column) : QString());
        it.value()->setModified(false);
        it.value()->setEnabled(row >= 0);
    }
}

void TFormZL_ZPCX::store(int row, const QString &field, const QVariant &value)
{
    // Going through setData runs the edit filter and marks the row as changed; a caller that
    // already has final values sets m_filling first.
    m_model->setData(m_model->index(row, m_model->columnOf(field)), value);
}

bool TFormZL_ZPCX::hasPendingChanges() const
{
    return m_model->isModified() || !m_deleted.isEmpty();
}

bool TFormZL_ZPCX::appendRow()
{
    if (!m_db)
        return false;
    if (AppendCodedRow(*m_db, DBGridEh1, QStringLiteral("01"), QStringLiteral("BM_ZPCX")) < 0)
        return false;
    showFields();
    return true;
}

void TFormZL_ZPCX::deleteCurrentRow()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const int src = m_model->sourceRow(row);
    // A row with an OLD_BM is noted so that the save can delete it; an unsaved row just
    // disappears. Its values are taken before removeRows, while src still points at it.
    if (!m_model->rowSet().text(src, u"OLD_BM").isEmpty())
        m_deleted << m_model->rowSet().row(src);
    m_model->removeRows(row, 1);
    showFields();
}

bool TFormZL_ZPCX::setField(const QString &field, const QString &text)
{
    const int row = currentRow();
    if (row < 0 || !m_fields.contains(field))
        return false;
    // A typed number is checked as typed, before it is converted.
    const QString caption = DecimalFieldCaption(field);
    // A refused text is replaced in the box by the value still stored.
    if (!caption.isEmpty() && CheckBcdText(4, text.trimmed(), caption)) {
        showFields();
        return false;
    }
    // The text passes through the edit filter, so a code typed into the ZPBM box starts the device
    // lookup from here. The boxes are refreshed whatever the result.
    const bool stored = m_model->setData(m_model->index(row, m_model->columnOf(field)), text);
    showFields();
    return stored;
}

bool TFormZL_ZPCX::enterGiftDevice(const QString &text, bool fromPicker)
{
    const int row = currentRow();
    if (!m_db || row < 0 || text.trimmed().isEmpty())
        return false;
    RowSet goods;
    int chosen = 0;
    GoodsTextMatch match;
    match.barcode = false;
    // Nothing changes when no device is found; after typing, the focus returns to the code box for
    // another try.
    if (!FindRowDevice(*m_db, text, fromPicker, goods, chosen, match)) {
        if (!fromPicker)
            m_fields.value(QStringLiteral("ZPBM"))->setFocus();
        return false;
    }
    // FillGiftDevice works on a copy, whose values are then stored field by field through the
    // model. Written straight into the model's own row set, they would not mark the row as
    // changed.
    RowSet filled = m_model->rowSet();
    FillGiftDevice(filled, m_model->sourceRow(row), goods, chosen);
    // Without this flag, storing ZPBM would start the filter's lookup, which calls this method
    // again, without end.
    m_filling = true;
    for (const char *f : {"ZPBM", "ZPMC", "XHGG", "SCCJ", "ZCZH", "JLDW", "ZPSL"})
        store(row, QString::fromLatin1(f), filled.value(m_model->sourceRow(row), QString::fromLatin1(f)));
    m_filling = false;
    showFields();
    return true;
}

void TFormZL_ZPCX::btChoiceClick()
{
    if (currentRow() < 0)
        return;
    QStringList codes;
    // A scheme holds one gift device, so only the first of several chosen codes is used.
    if (ChooseGoods(codes) && !codes.isEmpty())
        enterGiftDevice(codes.first(), true);
}

void TFormZL_ZPCX::btClearClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    if (ShowMessageBox(QStringLiteral("您确信要清空当前赠品促销方案吗?"), kPromptCaptionColon, mb::Question) != IdYes)
        return;
    m_filling = true;
    // These are the hidden columns set up in the constructor, so code, name, initials and flag
    // stay. A field added there has to be added here too, or it survives the clearing.
    for (const char *f : {"MZSL", "MZJE", "ZSSL", "ZSJE", "ZPBM", "ZPMC", "XHGG", "SCCJ", "ZCZH", "JLDW", "ZPSL"})
        store(row, QString::fromLatin1(f), QVariant());
    m_filling = false;
    showFields();
}

bool TFormZL_ZPCX::tbSaveClick()
{
    if (!m_db)
        return false;
    PostGridEdit(DBGridEh1);
    const int current = currentRow();
    for (int i = 0; i < m_model->rowCount(); ++i) {
        // Checked in grid order, so the message and the cursor go to the topmost row without a
        // code. A code of blanks counts as missing.
        if (m_model->rowSet().text(m_model->sourceRow(i), u"BM").trimmed().isEmpty()) {
            ShowMessageBox(QStringLiteral("当前行[编码]还没有填呢！"), kPromptCaptionColon, mb::Warning);
            MoveGridRow(DBGridEh1, i);
            return false;
        }
    }
    if (!RunSave([this] { SaveGiftSchemes(*m_db, m_model->rowSet(), m_model->modifiedRows(), m_deleted); }))
        return false;
    reload();
    // reload puts the grid on row 0, so the row noted before the save is restored here.
    MoveGridRow(DBGridEh1, current);
    ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaptionColon, mb::Information);
    return true;
}

void TFormZL_ZPCX::tbJPClick()
{
    if (!m_db)
        return;
    // A name still being typed is posted first, so that its initials are made from the new text.
    PostGridEdit(DBGridEh1);
    RegenerateAbbreviations(this, *m_db, m_model, QStringLiteral("BM_ZPCX"), QStringLiteral("BM"),
                            QStringLiteral("MC"), QStringLiteral("JP"));
    showFields();
}

void TFormZL_ZPCX::tbDCClick()
{
    ExportToExcel(DBGridEh1, kCaption, QStringLiteral("黑体"), 18);
}

void TFormZL_ZPCX::tbPrintClick()
{
    PrintTableSpec spec;
    spec.title = kCaption;
    PrintTable(this, spec, *DBGridEh1);
}

// The exit button, Escape and the window's close button all come here, because QDialog closes
// through reject. Returning without calling QDialog::reject keeps the dialog open.
void TFormZL_ZPCX::reject()
{
    PostGridEdit(DBGridEh1);
    if (hasPendingChanges() &&
        ShowMessageBox(QStringLiteral("数据没有保存，您确信要退出吗"), kPromptCaptionColon, mb::Question) != IdYes)
        return;
    QDialog::reject();
}

void TFormZL_ZPCX::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Enter has to be taken before QDialog sees it: a dialog answers Enter by clicking its default
    // button, and push buttons such as btChoice can become that.
    if (EnterAsTab(this, event))
        return;
    QDialog::keyPressEvent(event);
}

} // namespace meddesk
