/*
 * Finds a device and moves through the lines of a document grid that carry its code. Typed text
 * goes through lookUp() and the "..." button through chooseDevice(); both end in take(), which
 * sets m_code. search() then scans the grid with findLine(), from the top or from below the
 * current line, as m_fromStart says; setStartMode() keeps that flag and the button text in step.
 * In mode 1, take() jumps to the first match at once, and a quantity field edits the found line.
 */
#include "ui/pickers/SearchSPForm.h"

#include "base/MessageRoutines.h"
#include "pickers/PickerQueries.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DialogColumns.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/ShowListForm.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace meddesk {

namespace {
const QString kStartText = QStringLiteral("从开始处搜索[&S]");
const QString kNextText = QStringLiteral("搜索下一处[&N]");
} // namespace

TFormSearchSP::TFormSearchSP(QWidget *owner, Connection &db, int mode, DataGrid *lines)
    : QDialog(owner), m_db(db), m_mode(mode), m_lines(lines)
{
    setObjectName(QStringLiteral("FormSearchSP"));
    setWindowTitle(QStringLiteral("搜索器械"));
    m_device = new QLineEdit(this);
    m_device->setObjectName(QStringLiteral("Edit_SP"));
    auto *more = new QPushButton(QStringLiteral("..."), this);
    more->setObjectName(QStringLiteral("btChoose"));
    // Push buttons in a QDialog are autoDefault unless told otherwise, and Enter in an edit field
    // would press one. Here Enter is meant to move on like Tab, so it is switched off for each
    // button.
    more->setAutoDefault(false);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("lbName"));
    m_search = new QPushButton(kStartText, this);
    m_search->setObjectName(QStringLiteral("btSearch"));
    m_search->setAutoDefault(false);
    auto *exit = new QPushButton(QStringLiteral("退出[&E]"), this);
    exit->setObjectName(QStringLiteral("btExit"));
    exit->setAutoDefault(false);
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("器械名称(F1)："), this), 0, 0);
    layout->addWidget(m_device, 0, 1);
    layout->addWidget(more, 0, 2);
    layout->addWidget(m_name, 1, 1, 1, 2);
    // m_quantity is created in this mode only; bindQuantity() and keyPressEvent() test the pointer
    // and not the mode. It stays disabled until a line is bound.
    if (m_mode == 1) {
        m_quantity = new QLineEdit(this);
        m_quantity->setObjectName(QStringLiteral("Edit_SPSL"));
        m_quantity->setEnabled(false);
        layout->addWidget(new QLabel(QStringLiteral("实盘数量(F2)："), this), 2, 0);
        layout->addWidget(m_quantity, 2, 1);
        connect(m_quantity, &QLineEdit::editingFinished, this, [this] {
            GridModel *model = m_lines ? m_lines->gridModel() : nullptr;
            const int c = model ? model->columnOf(QStringLiteral("SPSL")) : -1;
            // Writes to the line bound by bindQuantity(), not to the grid's current one, so moving
            // in the grid meanwhile does not redirect the entry. Text that was merely displayed is
            // not marked modified and is not written back.
            if (m_boundRow >= 0 && c >= 0 && m_quantity->isModified())
                model->setData(model->index(m_boundRow, c), m_quantity->text());
            // editingFinished can come twice, on Enter and again when focus leaves; clearing the
            // flag prevents a second write.
            m_quantity->setModified(false);
        });
    }
    layout->addWidget(m_search, 3, 1);
    layout->addWidget(exit, 3, 2);
    InstallEnterAsTab(this);

    // textEdited reports typing only, so the setText() in take() does not wipe the code and name.
    // Once the user types, the old code no longer matches the text and is dropped.
    connect(m_device, &QLineEdit::textEdited, this, [this] {
        m_name->clear();
        m_code.clear();
        setStartMode(true);
    });
    connect(m_device, &QLineEdit::editingFinished, this, [this] {
        // Leaving the field unchanged or blank starts no query.
        if (m_device->isModified() && !m_device->text().trimmed().isEmpty())
            lookUp();
        m_device->setModified(false);
    });
    connect(more, &QPushButton::clicked, this, &TFormSearchSP::chooseDevice);
    connect(m_search, &QPushButton::clicked, this, &TFormSearchSP::search);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormSearchSP::setStartMode(bool start)
{
    m_fromStart = start;
    m_search->setText(start ? kStartText : kNextText);
}

void TFormSearchSP::take(const QString &code, const QString &name)
{
    m_device->setText(code);
    m_device->setModified(false);
    m_name->setText(name);
    // Must be set before findLine() below, which compares against m_code.
    m_code = code;
    setStartMode(true);
    if (m_mode == 1) {
        const int row = findLine(0);
        // The current column is kept; qMax() turns the -1 of a grid without a current cell into
        // column 0.
        if (row >= 0)
            m_lines->setCurrentIndex(m_lines->gridModel()->index(row, qMax(0, m_lines->currentIndex().column())));
        // Also called with -1 when no line matches, which empties and disables the quantity field.
        bindQuantity(row);
        // The first match is already current, so the next press of the button should go on from
        // there.
        if (row >= 0)
            setStartMode(false);
    }
}

void TFormSearchSP::lookUp()
{
    const QString text = m_device->text().trimmed();
    const RowSet found = FindGoodsForSearch(m_db, text);
    if (found.isEmpty()) {
        ShowMessageBox(QStringLiteral("无符合条件的器械！"), kPromptCaptionColon, mb::Warning);
        m_device->clear();
        m_device->setFocus();
        return;
    }
    if (found.rowCount() == 1) {
        take(found.text(0, u"BM"), found.text(0, u"MC"));
        return;
    }
    const QList<GridColumn> columns{MakeColumn(QStringLiteral("BM"), QStringLiteral("器械编码"), 90, true),
                                    MakeColumn(QStringLiteral("MC"), QStringLiteral("器械名称"), 200, true),
                                    MakeColumn(QStringLiteral("XHGG"), QStringLiteral("型号规格"), 90, true),
                                    MakeColumn(QStringLiteral("CLMC"), QStringLiteral("材料名称"), 90, true),
                                    MakeColumn(QStringLiteral("SCCJ"), QStringLiteral("生产厂家"), 90, true),
                                    MakeColumn(QStringLiteral("ZCZH"), QStringLiteral("注册证号"), 90, true),
                                    MakeColumn(QStringLiteral("JLDW"), QStringLiteral("单位"), 30, true)};
    int row = 0;
    // A goodsList function in the registry takes precedence over the built-in list dialog. Either
    // one reports the choice through `row`, which is range-checked below before it is used.
    const bool ok = Pickers().goodsList ? Pickers().goodsList(found, columns, row)
                                        : ShowListDialog(QStringLiteral("FormShowSP"), QStringLiteral("<<器械资料>>选择"),
                                                         found, columns, row, this);
    if (!ok || row < 0 || row >= found.rowCount())
        return;
    take(found.text(row, u"BM"), found.text(row, u"MC"));
}

void TFormSearchSP::chooseDevice()
{
    QStringList codes{QString(), QStringLiteral("0")};
    if (!ChooseGoods(codes) || codes.isEmpty())
        return;
    // Only the first chosen code counts. It is read from the database again to get the name, and
    // nothing changes if no such device is found.
    const RowSet found = FindGoodsByCode(m_db, codes.first());
    if (!found.isEmpty())
        take(found.text(0, u"BM"), found.text(0, u"MC"));
}

int TFormSearchSP::findLine(int from) const
{
    GridModel *model = m_lines ? m_lines->gridModel() : nullptr;
    if (!model)
        return -1;
    // Returns -1 alike for a missing model, a missing SPBM column and no match, so callers need a
    // single test.
    const int c = model->columnOf(QStringLiteral("SPBM"));
    if (c < 0)
        return -1;
    for (int r = qMax(0, from); r < model->rowCount(); ++r)
        if (model->value(r, c).toString() == m_code)
            return r;
    return -1;
}

void TFormSearchSP::bindQuantity(int row)
{
    if (!m_quantity)
        return;
    // A row of -1 unbinds: the field is emptied and disabled, and the editingFinished handler then
    // writes nothing.
    m_boundRow = row;
    GridModel *model = m_lines->gridModel();
    const int c = model->columnOf(QStringLiteral("SPSL"));
    m_quantity->setEnabled(row >= 0 && c >= 0);
    m_quantity->setText(row >= 0 && c >= 0 ? model->displayText(row, c) : QString());
    m_quantity->setModified(false);
}

void TFormSearchSP::search()
{
    // An empty code would match lines whose SPBM cell is empty, so it is refused.
    if (m_code.isEmpty()) {
        ShowMessageBox(QStringLiteral("请先选择器械！"), kPromptCaptionColon, mb::Warning);
        return;
    }
    const bool fromStart = m_fromStart;
    const int start = fromStart ? 0 : m_lines->currentIndex().row() + 1;
    const int row = findLine(start);
    if (row >= 0) {
        m_lines->setCurrentIndex(m_lines->gridModel()->index(row, qMax(0, m_lines->currentIndex().column())));
        bindQuantity(row);
        setStartMode(false);
        return;
    }
    // A scan from the top has covered every line, so the device is not in the document and the
    // input is reset for another one.
    if (fromStart) {
        ShowMessageBox(QStringLiteral("没有搜索到该器械！"), kPromptCaptionColon, mb::Warning);
        m_device->clear();
        m_code.clear();
        m_name->clear();
        m_device->setFocus();
        return;
    }
    if (ShowMessageBox(QStringLiteral("已到结尾，没有搜索到该器械。是否从开始处搜索？"), kPromptCaption, mb::Question) ==
        IdYes) {
        // The repeated call goes one level deep at most: it starts at the top, so it either finds
        // a line or ends in the branch above.
        setStartMode(true);
        search();
    }
}

void TFormSearchSP::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        m_device->setFocus();
        return;
    }
    // Without a quantity field F2 gets no special handling and goes on to QDialog.
    if (event->key() == Qt::Key_F2 && m_quantity) {
        m_quantity->setFocus();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace meddesk
