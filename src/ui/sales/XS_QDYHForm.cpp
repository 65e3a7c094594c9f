/*
 * Lets a signer change the prices of one saved sales outbound and stores them together with the
 * signer's name. The lines are read once into m_lines, and the model shows them; an edit runs from
 * the grid through setPrice into m_lines, is recalculated there and copied back to the model with
 * fresh footers. Totals and the save are both taken from m_lines, so a value changed in the model
 * alone would be shown but not saved. Signing asks for the signature, checks the signer's right
 * and saves, in that order, and the dialog is accepted only after a save without error.
 */
#include "ui/sales/XS_QDYHForm.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "documents/DocumentRows.h"
#include "documents/sales/DiscountSignOff.h"
#include "services/LineArithmetic.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DialogColumns.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/SignForm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {
// ApplyGridLayout and the column settings button share this key; with different keys a changed
// layout would not be the one applied at the next opening.
const QString kLayoutKey = QStringLiteral("XS_QDYH");
// The fields setPrice accepts. RT and SE are among them although their columns are read-only here,
// so a caller can set them while a user of the grid cannot.
const QStringList kPriceFields = {QStringLiteral("YJ"), QStringLiteral("YJ_HS"), QStringLiteral("ZK"),
                                  QStringLiteral("DJ"), QStringLiteral("DJ_HS"), QStringLiteral("JE"),
                                  QStringLiteral("RT"), QStringLiteral("SE"),    QStringLiteral("HJ")};
} // namespace

TFormXS_QDYH::TFormXS_QDYH(QWidget *owner, Connection &db, const QString &number, const QString &stockDept)
    : QDialog(owner), m_db(db), m_number(number), m_stockDept(stockDept), m_lines(OpenSignOffLines(db, number))
{
    setObjectName(QStringLiteral("FormXS_QDYH"));
    setWindowTitle(QStringLiteral("店长签单优惠"));
    struct C {
        const char *field, *caption;
        int width;
        bool edit, hidden;
    };
    const C shown[] = {{"XH", "序号", 40, false, false},        {"SPBM", "器械编码", 90, false, false},
                       {"SPMC", "器械名称", 120, false, false}, {"XHGG", "规格型号", 90, false, false},
                       {"SCCJ", "生产企业", 100, false, false}, {"JLDW", "单位", 40, false, false},
                       {"SL", "数量", 60, false, false},        {"YJ", "原价", 60, true, false},
                       {"YJ_HS", "含税原价", 60, true, true},   {"ZK", "折扣(%)", 50, true, false},
                       {"DJ", "单价", 60, true, false},         {"DJ_HS", "含税单价", 60, true, true},
                       {"JE", "金额", 70, true, false},         {"RT", "税率(%)", 50, false, true},
                       {"SE", "税额", 60, false, true},         {"HJ", "价税合计", 70, true, true}};
    QList<GridColumn> columns;
    for (const C &c : shown) {
        GridColumn g = MakeColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.caption), c.width, !c.edit);
        if (c.edit)
            g.titleColor = Qt::blue;
        // A hidden column still belongs to the model, so its values follow each recalculation and
        // are current when the user shows it.
        g.visible = !c.hidden;
        // Footers are plain text because showFooters adds up m_lines itself and writes the results
        // here.
        g.footer = {GridFooterCell::Text, {}};
        columns << g;
    }
    // Index 1 is SPBM in the table above; reordering that table moves the total caption to another
    // column.
    columns[1].footer.text = QStringLiteral("合  计");
    m_model = new GridModel(this);
    m_model->setClientDataSet(true);
    m_model->setInsertAllowed(false);
    m_model->setColumns(columns);
    m_model->setRowSet(m_lines);
    // setPrice has already stored the typed value and everything calculated from it, so the filter
    // returns false to keep the model from storing the raw value itself. The grid's row is first
    // mapped to the row in m_lines.
    m_model->setEditFilter([this](int row, int column, const QVariant &value) {
        setPrice(m_model->sourceRow(row), m_model->column(column).field, value);
        return false;
    });
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setGridModel(m_model);
    m_grid->setFooterVisible(true);
    ApplyGridLayout(m_grid, kLayoutKey);

    auto *layout = new QVBoxLayout(this);
    auto *tools = new QWidget(this);
    auto *toolRow = new QHBoxLayout(tools);
    toolRow->setContentsMargins(0, 0, 0, 0);
    connect(AddBarButton(tools, toolRow, QStringLiteral("tbSZBL"), QStringLiteral("表栏[&B]")), &QToolButton::clicked,
            this, [this] { ShowColumnSettings(m_grid, kLayoutKey); });
    toolRow->addStretch();
    layout->addWidget(tools);
    layout->addWidget(m_grid);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    auto *sign = new QPushButton(QStringLiteral("签单[&Q]"), this);
    sign->setObjectName(QStringLiteral("BitBtn1"));
    auto *exit = new QPushButton(QStringLiteral("退出[&E]"), this);
    exit->setObjectName(QStringLiteral("btExit"));
    // In a QDialog the Enter key presses an auto-default button; without these two lines Enter
    // could start signing or close the dialog.
    sign->setAutoDefault(false);
    exit->setAutoDefault(false);
    bottom->addWidget(sign);
    bottom->addWidget(exit);
    layout->addLayout(bottom);
    resize(760, 360);
    connect(sign, &QPushButton::clicked, this, &TFormXS_QDYH::signOff);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    showFooters();
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, m_model->columnOf(QStringLiteral("DJ"))));
}

bool TFormXS_QDYH::setPrice(int row, const QString &field, const QVariant &value)
{
    // Upper-casing lets a caller pass "dj" for DJ. A quantity such as SL, or a row outside the
    // lines, is refused before anything changes.
    const QString f = field.toUpper();
    if (row < 0 || row >= m_lines.rowCount() || !kPriceFields.contains(f))
        return false;
    m_lines.setValue(row, f, value);
    RecalcGuard guard;
    RecalcSalesLine(f, m_lines, row, guard, LineSettingsOf(CurrentLogin()));
    RowSet &shown = m_model->rowSet();
    // One typed price can change several other fields of the line, so the whole row is copied and
    // not just the typed field.
    for (int c = 0; c < m_lines.columnCount(); ++c)
        shown.setValue(row, c, m_lines.value(row, c));
    m_model->rowChanged(row);
    showFooters();
    return true;
}

void TFormXS_QDYH::showFooters()
{
    Decimal sl, je, se, hj;
    for (int r = 0; r < m_lines.rowCount(); ++r) {
        sl += m_lines.decimal(r, u"SL");
        je += m_lines.decimal(r, u"JE");
        se += m_lines.decimal(r, u"SE");
        hj += m_lines.decimal(r, u"HJ");
    }
    // A total of zero gives an empty footer: amounts of 30 and -30 show nothing, not 0.00.
    auto text = [](int decimals, const Decimal &v) { return v.isZero() ? QString() : FormatNumber(12, decimals, true, v); };
    const std::pair<const char *, QString> footers[] = {{"SL", text(CurrentLogin().QtyDecimals, sl)},
                                                        {"JE", text(2, je)},
                                                        {"SE", text(2, se)},
                                                        {"HJ", text(2, hj)}};
    for (const auto &[field, value] : footers) {
        const int c = m_model->columnOf(QString::fromLatin1(field));
        if (c >= 0)
            m_model->updateColumn(c, [&](GridColumn &g) { g.footer.text = value; });
    }
    m_model->footersChanged();
}

bool TFormXS_QDYH::signOff()
{
    QString code, name;
    // RequestSignature returns true when there is no valid signature, so true ends the attempt
    // here and the dialog stays open with the prices as typed.
    if (RequestSignature(code, name, m_stockDept, QStringLiteral("负责人"), this))
        return false;
    // The right is checked for the code of the person who signed, who need not be the logged-in
    // user.
    if (!SignerMayChangePrices(m_db, CurrentLogin(), code))
        return false;
    // An empty result means success. On an error the message is shown and the edited lines stay,
    // so signing can be tried again.
    const QString error = SaveDiscountSignOff(m_db, m_number, name, DocumentRows(m_lines));
    if (!error.isEmpty()) {
        ShowMessageBox(QStringLiteral("保存失败！\n原因：") + error, kPromptCaptionColon, mb::Warning);
        return false;
    }
    accept();
    return true;
}

} // namespace meddesk
