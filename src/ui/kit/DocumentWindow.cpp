#include "ui/kit/DocumentWindow.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "base/Rounding.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "services/Defaults.h"
#include "services/PriceLookups.h"
#include "services/PrintFormatResolver.h"
#include "services/PrintVariables.h"
#include "sql/Catalogue.h"
#include "services/SmallRoutines.h"
#include "sql/Connection.h"
#include "documents/StockBatches.h"
#include "services/ListRoutines.h"
#include "ui/kit/AssignJE1Form.h"
#include "ui/kit/CX_CKDJForm.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/ImportDataForm.h"
#include "ui/kit/InputPSID1Form.h"
#include "ui/kit/InputPSID2Form.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/PrintFormatChooser.h"
#include "ui/kit/PrintRenderer.h"
#include "ui/kit/SaveAsExcel.h"
#include "ui/ledger/DeviceHistoryForms.h"
#include "ui/shell/HotKeyDefForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCompleter>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QStandardItemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>
#include <tuple>

namespace meddesk {

namespace {

// The goods columns a new line takes from BM_SP under the same name.
const QStringList kGoodsColumns = {
    QStringLiteral("XHGG"), QStringLiteral("CLMC"), QStringLiteral("SCCJ"), QStringLiteral("ZCZH"),
    QStringLiteral("YXQX"), QStringLiteral("JLDW"), QStringLiteral("MJSL"), QStringLiteral("RT"),
    QStringLiteral("HWBH"), QStringLiteral("CCTJ"), QStringLiteral("YSTJ"),
};

// Before any date: an empty date-and-time box.
const QDateTime kNoDateTime(QDate(1900, 1, 1), QTime(0, 0));

// Inserts the code of the chosen row, not its "code  name" text.
class HeaderChoiceCompleter : public QCompleter {
public:
    using QCompleter::QCompleter;
    QString pathFromIndex(const QModelIndex &index) const override { return index.data(Qt::UserRole).toString(); }
};

QToolButton *toolButton(QWidget *parent, QLayout *layout, const QString &name, const QString &caption)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(b);
    return b;
}

QPushButton *pushButton(QWidget *parent, QLayout *layout, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setProperty("Tag", 0);
    layout->addWidget(b);
    return b;
}

QVariant typedHeaderValue(FieldType type, const QString &text, const QVariant &original, bool *ok)
{
    *ok = true;
    if (text.isEmpty())
        return original.isNull() ? QVariant() : QVariant(QString());
    switch (type) {
    case FieldType::Number: {
        const Decimal d = Decimal::fromString(text, ok);
        return QVariant::fromValue(d);
    }
    case FieldType::Integer: {
        const long long v = text.toLongLong(ok);
        return QVariant(v);
    }
    case FieldType::DateTime: {
        const QDateTime dt = ParseDateTime(text);
        *ok = dt.isValid();
        return QVariant(dt);
    }
    default:
        return text;
    }
}

QString cellText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString();
    if (v.metaType() == QMetaType::fromType<QDateTime>())
        return DateText(v.toDateTime().date());
    return v.toString();
}

} // namespace

DocumentWindow::DocumentWindow(DocumentWindowDeclaration declaration, QWidget *parent, Connection *db)
    : QWidget(parent), m_decl(std::move(declaration)), m_db(db ? db : AccountConnection())
{
    if (!m_db)
        throw std::logic_error("document window without an account connection");
    if (m_decl.caption.isEmpty())
        m_decl.caption = m_decl.kind.title;
    m_service = std::make_unique<DocumentService>(*m_db, m_decl.kind, CurrentLogin());
    setObjectName(m_decl.objectName.isEmpty() ? QStringLiteral("TForm") + m_decl.kind.kind : m_decl.objectName);
    m_baseCaption = m_decl.caption;
    setWindowTitle(m_baseCaption);
    if (const TableDef *def = Catalogue::builtIn().table(m_decl.kind.linesTable())) {
        QList<RowSetColumn> columns;
        for (const ColumnDef &c : def->columns)
            columns.append({c.name, c.fieldType()});
        m_emptyLines = RowSet(columns);
    }
    buildWindow();
    reloadHotKeys();
    closeDocument();
    try {
        ApplyGridLayout(m_grid, m_decl.kind.gridLayout, m_decl.kind.costColumns);
    } catch (const std::exception &) {
        // The designed layout stays.
    }
    refreshDocState();
}

DocumentWindow::~DocumentWindow()
{
    // A box that loses the focus while the window is torn down must not reach the document.
    for (QObject *child : findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
}

void DocumentWindow::buildWindow()
{
    auto *main = new QVBoxLayout(this);

    m_toolPanel = new QWidget(this);
    m_toolPanel->setObjectName(QStringLiteral("ToolPanel"));
    m_toolPanel->setProperty("Tag", 111);
    auto *tools = new QHBoxLayout(m_toolPanel);
    tools->setContentsMargins(0, 0, 0, 0);
    connect(toolButton(m_toolPanel, tools, QStringLiteral("tbSave"), QStringLiteral("保存[&S]")), &QToolButton::clicked,
            this, [this] { saveDocument(); });
    connect(toolButton(m_toolPanel, tools, QStringLiteral("tbADD"), QStringLiteral("新增[&A]")), &QToolButton::clicked,
            this, [this] { newDocument(); });
    connect(toolButton(m_toolPanel, tools, QStringLiteral("tbDelete"), QStringLiteral("删除[&D]")),
            &QToolButton::clicked, this, [this] { deleteDocument(); });
    connect(toolButton(m_toolPanel, tools, QStringLiteral("tbDC"), QStringLiteral("导出[&O]")), &QToolButton::clicked,
            this, [this] { exportDocument(); });
    connect(toolButton(m_toolPanel, tools, QStringLiteral("tbPrint"), QStringLiteral("打印[&P]")),
            &QToolButton::clicked, this, [this] { printDocument(); });
    if (m_decl.columnSettings)
        connect(toolButton(m_toolPanel, tools, QStringLiteral("tbSZBL"), QStringLiteral("表栏[&B]")),
                &QToolButton::clicked, this,
                [this] { ShowColumnSettings(m_grid, m_decl.kind.gridLayout, m_decl.kind.costColumns); });
    connect(toolButton(m_toolPanel, tools, QStringLiteral("tbHotKey"), QStringLiteral("热键[&H]")),
            &QToolButton::clicked, this, [this] { DefineHotKeys(this, m_decl.kind.hotKeyKind, &m_hotKeys); });
    if (m_decl.importButton)
        connect(toolButton(m_toolPanel, tools, QStringLiteral("tbImport"), QStringLiteral("导入[&I]")),
                &QToolButton::clicked, this, [this] { importLines(); });
    if (!m_decl.references.isEmpty()) {
        QToolButton *refer = toolButton(m_toolPanel, tools, QStringLiteral("tbCK"), QStringLiteral("参考[&K]"));
        auto *menu = new QMenu(refer);
        menu->setObjectName(QStringLiteral("PopupMenu1"));
        for (int i = 0; i < m_decl.references.size(); ++i) {
            QAction *item = menu->addAction(m_decl.references[i].caption);
            item->setObjectName(QStringLiteral("PopupMenu1_") + m_decl.references[i].table);
            connect(item, &QAction::triggered, this, [this, i] { referTo(i); });
        }
        refer->setMenu(menu);
        refer->setPopupMode(QToolButton::InstantPopup);
    }
    connect(toolButton(m_toolPanel, tools, QStringLiteral("tbExit"), QStringLiteral("退出[&E]")), &QToolButton::clicked,
            this, &QWidget::close);
    tools->addStretch();
    main->addWidget(m_toolPanel);

    auto *headerPanel = new QWidget(this);
    headerPanel->setObjectName(QStringLiteral("HeaderPanel"));
    headerPanel->setProperty("Tag", 222);
    auto *header = new QGridLayout(headerPanel);
    header->setContentsMargins(0, 0, 0, 0);
    int slot = 0;
    auto place = [&](const QString &caption, QWidget *w) {
        const int row = slot / 4;
        const int col = (slot % 4) * 2;
        header->addWidget(new QLabel(caption, headerPanel), row, col);
        header->addWidget(w, row, col + 1);
        ++slot;
    };
    m_editId = new QLineEdit(headerPanel);
    m_editId->setObjectName(QStringLiteral("Edit_ID"));
    m_editId->setMaxLength(16);
    place(QStringLiteral("单号："), m_editId);
    connect(m_editId, &QLineEdit::textChanged, this, [this] {
        closeDocument();
        m_armed = true;
        m_editId->setProperty("Tag", 1);
    });

    m_date = new QDateEdit(headerPanel);
    m_date->setObjectName(QStringLiteral("DateTimePicker_RQ"));
    m_date->setProperty("Tag", 9);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    place(QStringLiteral("日期："), m_date);
    connect(m_date, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (m_syncing || !m_doc.isOpen() || m_doc.isAudited())
            return;
        if (m_doc.header.dateTime(0, u"RQ").date() != d)
            m_doc.header.setValue(0, u"RQ", QDateTime(d, QTime(0, 0)));
    });

    for (const DocumentHeaderField &f : m_decl.headerFields) {
        if (f.dateTime) {
            auto *box = new QDateTimeEdit(headerPanel);
            box->setObjectName(f.objectName.isEmpty() ? QStringLiteral("DBDateTimeEdit_") + f.column : f.objectName);
            box->setProperty("Tag", 9);
            box->setCalendarPopup(true);
            box->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
            box->setSpecialValueText(QStringLiteral(" "));
            box->setMinimumDateTime(kNoDateTime);
            box->setDateTime(kNoDateTime);
            box->setReadOnly(f.readOnly);
            place(f.caption, box);
            const QString column = f.column;
            connect(box, &QDateTimeEdit::dateTimeChanged, this, [this, column](const QDateTime &t) {
                if (m_syncing || !m_doc.isOpen() || m_doc.isAudited() || !m_doc.header.hasColumn(column))
                    return;
                m_doc.header.setValue(0, column, t <= kNoDateTime ? QVariant() : QVariant(t));
            });
            m_headerDateTimes.append({f.column, box});
            continue;
        }
        auto *edit = new QLineEdit(headerPanel);
        edit->setObjectName(f.objectName.isEmpty() ? QStringLiteral("DBEdit_") + f.column : f.objectName);
        edit->setProperty("Tag", 9);
        edit->setReadOnly(f.readOnly);
        place(f.caption, edit);
        const QString column = f.column;
        connect(edit, &QLineEdit::textEdited, this, [this, column](const QString &t) { headerEdited(column, t); });
        if (column.compare(u"BMBM", Qt::CaseInsensitive) == 0)
            connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
                if (!m_syncing && m_doc.isOpen() && !m_doc.isAudited() && edit->text().trimmed() != m_appliedDept)
                    applyDepartment(edit->text().trimmed());
            });
        if (f.choices)
            attachChoiceList(f, edit);
        m_headerEdits.append({f, edit});
    }
    main->addWidget(headerPanel);

    m_model = new GridModel(this);
    QList<GridColumn> columns;
    for (const DocumentColumn &c : m_decl.columns) {
        GridColumn g;
        g.field = c.field;
        g.caption = c.caption;
        g.width = c.width;
        g.readOnly = !c.editable;
        if (c.editable)
            g.titleColor = QColor(Qt::blue);
        g.editButton = c.editButton;
        g.visible = !c.hidden;
        if (c.field.compare(u"SPBM", Qt::CaseInsensitive) == 0)
            g.footer = GridFooterCell{GridFooterCell::Text, QStringLiteral("合  计")};
        else
            g.footer.kind = c.footer;
        columns.append(g);
    }
    m_model->setColumns(columns);
    m_model->setClientDataSet(true);
    m_model->setEditFilter([this](int row, int column, const QVariant &value) { return lineEditFilter(row, column, value); });
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setToolTip(kGridHintText);
    m_grid->setGridModel(m_model);
    m_grid->setFooterVisible(true);
    main->addWidget(m_grid, 1);
    connect(m_grid, &DataGrid::editButtonClicked, this, [this](int, int column) {
        if (m_model->column(column).field.compare(u"SPBM", Qt::CaseInsensitive) == 0)
            pickGoods();
    });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        const int r = m_model->sourceRow(index.row());
        if (m_doc.isOpen() && r >= 0 && r < m_doc.lines.rowCount())
            ShowGoodsPicture(m_doc.lines.text(r, u"SPBM"), pictureStockDept());
    });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        const int r = m_model->sourceRow(current.row());
        m_goodsName->setText(r >= 0 && r < m_doc.lines.rowCount() ? m_doc.lines.text(r, u"SPMC") : QString());
    });

    auto *bottom = new QHBoxLayout();
    m_codebar = new QLineEdit(this);
    m_codebar->setObjectName(QStringLiteral("Edit_Codebar"));
    m_codebar->setProperty("Tag", 8);
    m_goodsName = new QLabel(this);
    m_goodsName->setObjectName(QStringLiteral("DBEdit_SPMC"));
    if (m_decl.barcodeBox) {
        bottom->addWidget(new QLabel(QStringLiteral("器械条码："), this));
        bottom->addWidget(m_codebar);
        connect(m_codebar, &QLineEdit::returnPressed, this, &DocumentWindow::barcodeEntered);
    } else {
        m_codebar->hide();
    }
    bottom->addWidget(m_goodsName, 1);

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("DBMemo_BZ"));
    m_memo->setProperty("Tag", 9);
    m_memo->setMaximumHeight(48);
    connect(m_memo, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_syncing && m_doc.isOpen() && (!m_doc.isAudited() || m_decl.memoAfterAudit) && !m_review)
            setMemo(m_memo->toPlainText());
    });
    bottom->addWidget(new QLabel(QStringLiteral("备注："), this));
    bottom->addWidget(m_memo, 2);

    m_btOK = pushButton(this, bottom, QStringLiteral("btOK"), QStringLiteral("审核通过(&T)"));
    m_btNotOK = pushButton(this, bottom, QStringLiteral("btNotOK"), QStringLiteral("取消审核(&Q)"));
    connect(m_btOK, &QPushButton::clicked, this, [this] { auditDocument(); });
    connect(m_btNotOK, &QPushButton::clicked, this, [this] { cancelAudit(); });
    if (m_decl.amountAllocation) {
        m_btAssignJE = pushButton(this, bottom, QStringLiteral("btAssignJE"), QStringLiteral("结算金额分配(&F)"));
        connect(m_btAssignJE, &QPushButton::clicked, this, [this] { assignAmounts(); });
    }
    if (m_decl.settlementHistory) {
        m_btJSLC = pushButton(this, bottom, QStringLiteral("btJSLC"), QStringLiteral("结算历程(&H)"));
        connect(m_btJSLC, &QPushButton::clicked, this, [this] {
            if (m_doc.isOpen())
                showSettlementHistory();
        });
    }
    if (m_decl.voucherView) {
        m_btDYPZ = pushButton(this, bottom, QStringLiteral("btDYPZ"), QStringLiteral("调阅凭证(&L)"));
        connect(m_btDYPZ, &QPushButton::clicked, this, [this] {
            if (!m_doc.isOpen())
                return;
            if (m_review) {
                printDocument();
                return;
            }
            showVoucher(m_doc.header.text(0, u"PZH"));
        });
    }
    main->addLayout(bottom);

    installKeyFilter(this);
}

void DocumentWindow::installKeyFilter(QWidget *root)
{
    root->installEventFilter(this);
    for (QWidget *w : root->findChildren<QWidget *>())
        w->installEventFilter(this);
}

void DocumentWindow::reloadHotKeys()
{
    try {
        m_hotKeys = OpenHotKeys(*m_db, m_decl.kind.hotKeyKind.isEmpty() ? m_decl.kind.kind : m_decl.kind.hotKeyKind);
    } catch (const DbError &) {
        m_hotKeys.clear();
    }
}

LineSettings DocumentWindow::lineSettings() const
{
    const LoginContext &login = CurrentLogin();
    LineSettings s;
    s.priceDecimals = login.PriceDecimals;
    s.qtyDecimals = login.QtyDecimals;
    s.jjTrackField = login.JJTrackField.isEmpty() ? QStringLiteral("DJ") : login.JJTrackField;
    s.sjTrackField = login.SJTrackField.isEmpty() ? QStringLiteral("DJ") : login.SJTrackField;
    return s;
}

void DocumentWindow::attachChoiceList(const DocumentHeaderField &f, QLineEdit *edit)
{
    // The popup shows "code  name" and matches either part; taking a row puts the code in the box.
    auto *list = new HeaderChoiceCompleter(edit);
    list->setObjectName(f.column + QStringLiteral("_List"));
    list->setModel(new QStandardItemModel(list));
    list->setCaseSensitivity(Qt::CaseInsensitive);
    list->setFilterMode(Qt::MatchContains);
    list->setCompletionMode(QCompleter::PopupCompletion);
    list->setProperty("meddeskChoiceBox", true);
    edit->setCompleter(list);
    const QString column = f.column;
    const QString nameColumn = f.nameColumn;
    connect(list, qOverload<const QModelIndex &>(&QCompleter::activated), this,
            [this, edit, column, nameColumn](const QModelIndex &index) {
                if (!m_doc.isOpen() || m_doc.isAudited() || m_review)
                    return;
                const QString code = index.data(Qt::UserRole).toString();
                edit->setText(code);
                headerEdited(column, code);
                if (!nameColumn.isEmpty())
                    setHeaderValue(nameColumn, index.data(Qt::UserRole + 1));
                emit edit->editingFinished();
            });
}

void DocumentWindow::refreshHeaderChoices()
{
    for (const auto &e : m_headerEdits) {
        if (!e.first.choices)
            continue;
        QCompleter *list = e.second->completer();
        if (!list || !list->property("meddeskChoiceBox").toBool())
            continue;
        auto *model = static_cast<QStandardItemModel *>(list->model());
        model->clear();
        RowSet rows;
        try {
            if (m_doc.isOpen())
                rows = e.first.choices(*this);
        } catch (const std::exception &) {
            rows = RowSet();
        }
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QString code = rows.text(r, u"BM");
            const QString name = rows.hasColumn(u"MC") ? rows.text(r, u"MC") : QString();
            auto *item = new QStandardItem(name.isEmpty() ? code : code + QStringLiteral("  ") + name);
            item->setData(code, Qt::UserRole);
            item->setData(name, Qt::UserRole + 1);
            model->appendRow(item);
        }
    }
}

QDateTimeEdit *DocumentWindow::headerDateTime(const QString &column) const
{
    for (const auto &e : m_headerDateTimes)
        if (e.first.compare(column, Qt::CaseInsensitive) == 0)
            return e.second;
    return nullptr;
}

QString DocumentWindow::pictureStockDept() const
{
    return m_decl.pictureWithStock ? StockDeptOf(*m_db, m_doc.header.text(0, u"BMBM")) : QString();
}

QString DocumentWindow::lineStockWarehouse(int row) const
{
    return m_decl.kind.stock.warehouseFromLine ? m_doc.lines.text(row, u"CKBM") : m_doc.header.text(0, u"CKBM");
}

QLineEdit *DocumentWindow::headerEdit(const QString &column) const
{
    for (const auto &e : m_headerEdits)
        if (e.first.column.compare(column, Qt::CaseInsensitive) == 0)
            return e.second;
    return nullptr;
}

// ---- Loading -----------------------------------------------------------------------------------

void DocumentWindow::closeDocument()
{
    const bool wasOpen = m_doc.isOpen();
    m_doc = Document{};
    m_doc.kind = &m_decl.kind;
    m_syncing = true;
    for (const auto &e : m_headerEdits)
        e.second->clear();
    for (const auto &e : m_headerDateTimes)
        e.second->setDateTime(kNoDateTime);
    m_memo->clear();
    m_syncing = false;
    m_model->setRowSet(m_emptyLines);
    m_goodsName->clear();
    refreshDocState();
    if (wasOpen)
        emit documentClosed();
}

void DocumentWindow::Edit_IDExit()
{
    if (!m_armed)
        return;
    m_armed = false;
    m_editId->setProperty("Tag", 0);
    const QString number = m_editId->text().trimmed();
    const LoadResult result = m_service->load(number, m_doc);
    if (result == LoadResult::Closed) {
        if (!number.isEmpty()) {
            m_editId->setText(QString());
            m_armed = false;
        }
        m_doc = Document{};
        m_doc.kind = &m_decl.kind;
        refreshDocState();
        return;
    }
    computeStockDept(m_doc.header.text(0, u"BMBM"));
    showDocument();
    if (result == LoadResult::New) {
        m_syncing = true;
        m_date->setDate(CurrentLogin().WorkingDate);
        m_syncing = false;
        focusLineField(0, QStringLiteral("SPBM"));
    } else if (m_doc.lines.rowCount() > 0) {
        refreshTotals();
    }
    afterLoad(result);
    refreshHeaderChoices();
    refreshDocState();
    emit documentLoaded();
}

void DocumentWindow::openNumber(const QString &number)
{
    m_editId->setText(number);
    m_armed = true;
    Edit_IDExit();
}

void DocumentWindow::showDocument()
{
    m_syncing = true;
    for (const auto &e : m_headerEdits)
        e.second->setText(cellText(m_doc.header.value(0, e.first.column)));
    for (const auto &e : m_headerDateTimes) {
        const QDateTime t = m_doc.header.dateTime(0, e.first);
        e.second->setDateTime(t.isValid() ? t : kNoDateTime);
    }
    m_memo->setPlainText(m_doc.header.text(0, u"BZ"));
    const QDateTime rq = m_doc.header.dateTime(0, u"RQ");
    m_date->setDate(rq.isValid() ? rq.date() : CurrentLogin().WorkingDate);
    m_syncing = false;
    reloadGrid(0);
}

void DocumentWindow::reloadGrid(int row, const QString &field)
{
    const QModelIndex current = m_grid->currentIndex();
    m_model->setRowSet(m_doc.lines.snapshot());
    m_model->clearPending();
    if (m_model->rowCount() == 0)
        return;
    int r = row >= 0 ? row : current.row();
    r = std::clamp(r, 0, m_model->rowCount() - 1);
    int c = field.isEmpty() ? std::max(current.column(), 0) : m_model->columnOf(field);
    if (c < 0)
        c = 0;
    m_grid->setCurrentIndex(m_model->index(r, c));
}

void DocumentWindow::syncModelRow(int row)
{
    if (row < 0 || row >= m_doc.lines.rowCount() || row >= m_model->rowSet().rowCount())
        return;
    RowSet &shown = m_model->rowSet();
    for (int c = 0; c < m_doc.lines.columnCount() && c < shown.columnCount(); ++c)
        shown.setValue(row, c, m_doc.lines.value(row, c));
    emit m_model->dataChanged(m_model->index(row, 0), m_model->index(row, m_model->columnCount() - 1));
    emit m_model->footerChanged();
    if (row == currentLine())
        m_goodsName->setText(m_doc.lines.text(row, u"SPMC"));
}

void DocumentWindow::setHeaderValue(const QString &column, const QVariant &value)
{
    if (!m_doc.isOpen() || !m_doc.header.hasColumn(column))
        return;
    m_doc.header.setValue(0, column, value);
    m_syncing = true;
    if (QLineEdit *e = headerEdit(column))
        e->setText(cellText(value));
    if (QDateTimeEdit *e = headerDateTime(column))
        e->setDateTime(value.toDateTime().isValid() ? value.toDateTime() : kNoDateTime);
    if (column.compare(u"BZ", Qt::CaseInsensitive) == 0)
        m_memo->setPlainText(value.toString());
    m_syncing = false;
}

void DocumentWindow::setMemo(const QString &text)
{
    if (!m_doc.header.hasColumn(u"BZ"))
        return;
    if (m_doc.isAudited())
        m_doc.header.setValue(0, u"BZ", text.isEmpty() ? QVariant() : QVariant(text));
    else
        headerEdited(QStringLiteral("BZ"), text);
}

void DocumentWindow::headerEdited(const QString &column, const QString &text)
{
    if (m_syncing || !m_doc.isOpen() || m_doc.isAudited())
        return;
    const int c = m_doc.header.indexOf(column);
    if (c < 0)
        return;
    bool ok = false;
    const QVariant v = typedHeaderValue(m_doc.header.columns()[c].type, text, m_doc.header.originalValue(0, c), &ok);
    if (ok)
        m_doc.header.setValue(0, c, v);
}

void DocumentWindow::refreshTotals()
{
    if (!m_doc.isOpen() || m_doc.isAudited())
        return;
    for (const DocumentTotal &t : m_decl.totals) {
        if (!m_doc.header.hasColumn(t.headerColumn) || !m_doc.lines.hasColumn(t.lineColumn))
            continue;
        Decimal sum;
        for (int r = 0; r < m_doc.lines.rowCount(); ++r)
            sum += m_doc.lines.decimal(r, t.lineColumn);
        sum = CheckRange(t.caption, sum);
        if (m_doc.header.decimal(0, t.headerColumn) != sum || m_doc.header.value(0, t.headerColumn).isNull())
            setHeaderValue(t.headerColumn, QVariant::fromValue(sum));
    }
    totalsRefreshed();
    emit m_model->footerChanged();
}

void DocumentWindow::refreshDocState()
{
    const LoginContext &login = CurrentLogin();
    const bool open = m_doc.isOpen();
    const bool audited = m_doc.isAudited();
    const bool editable = open && !audited && !m_review;
    m_btOK->setEnabled(open && !audited);
    m_btNotOK->setEnabled(open && audited);
    if (m_btJSLC)
        m_btJSLC->setEnabled(open && audited);
    if (m_btDYPZ)
        m_btDYPZ->setEnabled(open && (audited || m_review));
    if (m_decl.approvalCentre && login.GspCheckEnabled && !m_review) {
        m_btOK->setEnabled(false);
        if (!audited)
            m_btNotOK->setEnabled(false);
    }
    for (const auto &e : m_headerEdits)
        e.second->setEnabled(editable);
    for (const auto &e : m_headerDateTimes)
        e.second->setEnabled(editable);
    m_memo->setEnabled(editable || (open && !m_review && m_decl.memoAfterAudit));
    m_date->setEnabled(editable && !login.LockDocDate);
    m_codebar->setEnabled(editable);
    SetBlueColumnsReadOnly(m_grid, !editable);
}

// ---- Lines ---------------------------------------------------------------------------------

int DocumentWindow::currentLine() const
{
    const QModelIndex i = m_grid->currentIndex();
    return i.isValid() ? m_model->sourceRow(i.row()) : -1;
}

void DocumentWindow::focusLineField(int row, const QString &field)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    int c = m_model->columnOf(field);
    if (c < 0)
        c = std::max(m_grid->currentIndex().column(), 0);
    m_grid->setCurrentIndex(m_model->index(row, c));
    m_grid->setFocus();
}

void DocumentWindow::focusHeaderColumn(const QString &column)
{
    if (QLineEdit *e = headerEdit(column))
        e->setFocus();
    else if (column.compare(u"RQ", Qt::CaseInsensitive) == 0)
        m_date->setFocus();
}

int DocumentWindow::appendLine()
{
    if (!m_doc.isOpen() || m_doc.isAudited() || m_review)
        return -1;
    const int r = m_doc.lines.appendRow();
    m_doc.lines.setValue(r, u"ID", m_doc.number);
    m_doc.lines.setValue(r, u"XH", static_cast<long long>(m_doc.lines.rowCount()));
    reloadGrid(r, QStringLiteral("SPBM"));
    return r;
}

bool DocumentWindow::deleteCurrentLine()
{
    if (!m_doc.isOpen() || m_doc.isAudited() || m_review)
        return false;
    const int r = currentLine();
    if (r < 0 || r >= m_doc.lines.rowCount())
        return false;
    m_doc.lines.removeRow(r);
    reloadGrid(std::min(r, m_doc.lines.rowCount() - 1));
    refreshTotals();
    return true;
}

void DocumentWindow::recalcLine(int row, const QString &field)
{
    LineFieldEdited(m_decl.lineKind, field, m_doc.lines.line(row), m_guards, lineSettings());
}

bool DocumentWindow::setLineValue(int row, const QString &field, const QVariant &value)
{
    if (!m_doc.isOpen() || m_doc.isAudited() || m_review || row < 0 || row >= m_doc.lines.rowCount())
        return false;
    if (!m_doc.lines.hasColumn(field))
        return false;
    if (field.compare(u"SPBM", Qt::CaseInsensitive) == 0) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return false;
        if (fillGoodsFromText(row, text, 2) >= 0)
            return true;
        // A refused or cancelled code: the cursor goes back to the code cell.
        QTimer::singleShot(0, this, [this, row] {
            if (m_doc.isOpen() && row < m_doc.lines.rowCount())
                focusLineField(row, QStringLiteral("SPBM"));
        });
        return false;
    }
    // Expiry dates only for goods with a shelf life, packages only for goods with a package size.
    if (field.compare(u"YXQZ", Qt::CaseInsensitive) == 0 && m_doc.lines.hasColumn(u"YXQX")
        && m_doc.lines.integer(row, u"YXQX") <= 0)
        return false;
    if (field.compare(u"JS", Qt::CaseInsensitive) == 0 && m_doc.lines.hasColumn(u"MJSL")
        && !(m_doc.lines.decimal(row, u"MJSL") > Decimal()))
        return false;
    if (m_decl.takeBatchesOnQuantity && field.compare(u"SL", Qt::CaseInsensitive) == 0
        && m_doc.lines.text(row, u"CB") == u"A")
        return takeBatches(row, cellText(value));
    QVariant accepted = value;
    if (!lineValueAccepted(row, field, accepted)) {
        syncModelRow(row);
        return false;
    }
    m_doc.lines.setValue(row, field, accepted);
    recalcLine(row, field.toUpper());
    syncModelRow(row);
    refreshTotals();
    return true;
}

bool DocumentWindow::lineEditFilter(int row, int column, const QVariant &value)
{
    // The document holds the lines; the grid shows them. The model never stores a typed value
    // itself: the window writes the document and shows the recalculated line.
    const int r = m_model->sourceRow(row);
    const QString field = m_model->column(column).field;
    if (!field.isEmpty())
        setLineValue(r, field, value);
    return false;
}

int DocumentWindow::fillGoodsLine(int row, const QString &goodsCode, int mode)
{
    if (!m_doc.isOpen() || m_doc.isAudited() || m_review)
        return -1;
    const RowSet goods = m_db->select(QStringLiteral("select * from BM_SP where BM = ?"), {goodsCode});
    if (goods.isEmpty() || !acceptGoods(row, goods))
        return -1;
    if (row < 0 || row >= m_doc.lines.rowCount()
        || ((mode == 3 || mode == 4) && !m_doc.lines.text(row, u"SPBM").isEmpty()))
        row = appendLine();
    if (row < 0)
        return -1;
    DocumentRows &lines = m_doc.lines;
    {
        RecalcGuard::Pause recalc(m_guards.recalc);
        RecalcGuard::Pause packages(m_guards.packages);
        RecalcGuard::Pause shelf(m_guards.shelfLife);
        lines.setValue(row, u"SPBM", goods.value(0, u"BM"));
        lines.setValue(row, u"SPMC", goods.value(0, u"MC"));
        for (const QString &c : kGoodsColumns)
            if (lines.hasColumn(c) && goods.hasColumn(c))
                lines.setValue(row, c, goods.value(0, c));
        if (lines.hasColumn(u"CB"))
            lines.setValue(row, u"CB", goods.value(0, u"CB_FLAG"));
        if (lines.hasColumn(u"SL"))
            lines.setValue(row, u"SL", QVariant::fromValue(Decimal(1)));
        if (lines.hasColumn(m_decl.linePriceColumn) && goods.hasColumn(m_decl.goodsPriceColumn))
            lines.setValue(row, m_decl.linePriceColumn,
                           QVariant::fromValue(Decimal::fromVariant(goods.value(0, m_decl.goodsPriceColumn))));
        afterGoodsFilled(row, goods);
    }
    if (lines.hasColumn(m_decl.linePriceColumn))
        recalcLine(row, m_decl.linePriceColumn);
    syncModelRow(row);
    refreshTotals();
    return row;
}

void DocumentWindow::noGoodsFound(const QString &)
{
    if (!m_decl.offerNewGoods) {
        ShowMessageBox(kNoGoodsText, kPromptCaptionColon, mb::Warning);
        return;
    }
    if (ShowMessageBox(kAddGoodsQuestion, kPromptCaption, mb::Question) != IdYes)
        return;
    QStringList codes{QStringLiteral("@@AddNewCode@@"), QStringLiteral("0")};
    if (!ChooseGoods(codes) || codes.isEmpty() || codes.first().startsWith(u'@'))
        return;
    fillGoodsLine(currentLine(), codes.first(), 2);
}

int DocumentWindow::fillGoodsFromText(int row, const QString &text, int mode)
{
    if (!m_doc.isOpen() || m_doc.isAudited() || m_review)
        return -1;
    if (!beforeGoodsLookup(row))
        return -1;
    // Typed text matches literally; several devices go through the choice list.
    RowSet found = FindGoodsByText(*m_db, text);
    filterGoodsMatches(row, found);
    if (found.isEmpty()) {
        noGoodsFound(text);
        return -1;
    }
    int chosen = 0;
    if (PickGoodsFromList(found, chosen) || found.isEmpty())
        return -1;
    const QString code = found.text(chosen, u"BM");
    return fillGoodsLine(row, code, mode);
}

bool DocumentWindow::pickGoods()
{
    if (!m_doc.isOpen() || m_doc.isAudited() || m_review)
        return false;
    for (const auto &need : m_decl.goodsPickerNeeds) {
        if (CheckRequired(m_doc.header.text(0, need.first).trimmed(), need.second)) {
            focusHeaderColumn(need.first);
            return false;
        }
    }
    QStringList codes;
    if (m_decl.goodsPickerSupplier)
        codes << m_doc.header.text(0, u"DWBM");
    if (!ChooseGoods(codes))
        return false;
    int row = currentLine();
    for (int i = 0; i < codes.size(); ++i) {
        const bool fillCurrent = i == 0 && row >= 0 && m_doc.lines.text(row, u"SPBM").isEmpty();
        row = fillGoodsLine(fillCurrent ? row : appendLine(), codes[i], 1);
    }
    return true;
}

void DocumentWindow::barcodeEntered()
{
    const QString text = m_codebar->text().trimmed();
    if (!m_doc.isOpen() || m_doc.isAudited() || m_review)
        return;
    if (text.isEmpty()) {
        focusNextChild();
        return;
    }
    const int row = currentLine();
    Decimal number;
    if (IsSignedText(text, &number)) {
        if (row >= 0)
            setLineValue(row, QStringLiteral("SL"), QVariant::fromValue(number));
    } else if (IsDecimalText(text, &number)) {
        if (row >= 0)
            setLineValue(row, QStringLiteral("DJ"), QVariant::fromValue(number));
    } else if (text.size() <= 2 && barcodeShortCode(text)) {
        // Taken by the window.
    } else if (text.size() < 14) {
        fillGoodsFromText(row, text, 3);
    } else {
        applyBarcodeRule(text);
    }
    m_codebar->clear();
}

void DocumentWindow::applyBarcodeRule(const QString &text)
{
    const RowSet rule = m_db->select(
        QStringLiteral("select * from SP_TMGZ where coalesce(QY_FLAG, 'T') = 'T' and CD = ? order by BM"),
        {static_cast<int>(text.size())});
    if (rule.isEmpty()) {
        fillGoodsFromText(currentLine(), text, 3);
        return;
    }
    auto part = [&](const char *from, const char *to) -> QString {
        const long long a = rule.integer(0, QString::fromLatin1(from));
        const long long b = rule.integer(0, QString::fromLatin1(to));
        if (a <= 0 || b <= 0 || text.size() < b || b < a)
            return {};
        return text.mid(static_cast<int>(a - 1), static_cast<int>(b - a + 1));
    };
    const QString code = part("CPDM1", "CPDM2");
    const int row = fillGoodsFromText(currentLine(), code.isEmpty() ? text : code, 3);
    if (row < 0)
        return;
    if (m_decl.kind.stock.direction == StockDirection::Outgoing)
        return;
    RecalcGuard::Pause shelf(m_guards.shelfLife);
    for (const auto &[column, from, to] : {std::tuple{"SCRQ", "SCRQ1", "SCRQ2"}, std::tuple{"YXQZ", "YXQZ1", "YXQZ2"}}) {
        const QString date = YYMMDDToDateText(part(from, to));
        if (!date.isEmpty() && m_doc.lines.hasColumn(QString::fromLatin1(column)))
            m_doc.lines.setValue(row, QString::fromLatin1(column), ParseDateTime(date));
    }
    if (const QString batch = part("SCPH1", "SCPH2"); !batch.isEmpty())
        m_doc.lines.setValue(row, u"SCPH", batch);
    if (const QString serial = part("PSID1", "PSID2"); !serial.isEmpty() && m_doc.lines.hasColumn(u"PSID"))
        m_doc.lines.setValue(row, u"PSID", serial);
    syncModelRow(row);
}

// ---- Document actions -------------------------------------------------------------------------

void DocumentWindow::newDocument()
{
    const QString number = m_service->newNumber();
    if (!number.isEmpty())
        openNumber(number);
}

bool DocumentWindow::saveDocument()
{
    if (!m_doc.isOpen() || m_doc.isAudited())
        return false;
    CheckFailure failure;
    const bool ok = m_service->save(m_doc, SaveMode::Normal, &failure);
    reloadGrid(failure.row);
    if (!ok) {
        if (failure.row < 0 && !failure.column.isEmpty())
            focusHeaderColumn(failure.column);
        else if (failure.row >= 0)
            focusLineField(failure.row, QString());
    }
    refreshDocState();
    return ok;
}

bool DocumentWindow::quietSave()
{
    if (m_doc.isAudited())
        return true;
    CheckFailure failure;
    const bool ok = m_service->save(m_doc, SaveMode::Quiet, &failure);
    reloadGrid(failure.row);
    if (!ok && failure.row < 0 && !failure.column.isEmpty())
        focusHeaderColumn(failure.column);
    return ok;
}

bool DocumentWindow::auditDocument()
{
    if (!m_doc.isOpen() || !m_btOK->isEnabled())
        return false;
    const bool ok = m_service->post(m_doc, PostAction::Audit);
    reloadGrid();
    refreshDocState();
    afterPosted(PostAction::Audit, ok);
    return ok;
}

bool DocumentWindow::cancelAudit()
{
    if (!m_doc.isOpen() || !m_btNotOK->isEnabled())
        return false;
    const bool ok = m_service->post(m_doc, PostAction::Cancel);
    reloadGrid();
    refreshDocState();
    afterPosted(PostAction::Cancel, ok);
    return ok;
}

bool DocumentWindow::deleteDocument()
{
    if (!m_doc.isOpen())
        return false;
    if (!m_service->remove(m_doc))
        return false;
    m_editId->setText(QString());
    m_armed = false;
    return true;
}

bool DocumentWindow::printDocument()
{
    if (!m_doc.isOpen() || IsDocRightDenied(m_decl.kind.rights(), QStringLiteral("Print")))
        return false;
    if (!printAllowed())
        return false;
    if (!quietSave())
        return false;
    const LoginContext &login = CurrentLogin();
    const ResolvedPrintFormat format = DocPrintFormatFile(*m_db, m_decl.kind.kind, PrintUserFromLogin(login));
    const Decimal amount =
        m_decl.printAmountColumn.isEmpty() ? Decimal() : m_doc.header.decimal(0, m_decl.printAmountColumn);
    if (!PrintDocument(this, *m_db, format, m_doc.header.snapshot(), m_doc.lines.snapshot(), m_decl.kind.title, amount,
                       PrintContextFromLogin(login)))
        return false;
    if (!format.preview)
        ShowMessageBox(kPrintDoneText, kPromptCaptionColon, mb::Information);
    return true;
}

bool DocumentWindow::exportDocument()
{
    if (!m_doc.isOpen() || IsDocRightDenied(m_decl.kind.rights(), QStringLiteral("Export")))
        return false;
    if (!quietSave())
        return false;
    return ExportToExcel(m_grid, CurrentLogin().CompanyName + m_baseCaption, QStringLiteral("黑体"), 18);
}

void DocumentWindow::priorDocument()
{
    const QString number = m_service->adjacentNumber(m_editId->text().trimmed(), DocDirection::Prior);
    if (!number.isEmpty())
        openNumber(number);
}

void DocumentWindow::nextDocument()
{
    const QString number = m_service->adjacentNumber(m_editId->text().trimmed(), DocDirection::Next);
    if (!number.isEmpty())
        openNumber(number);
}

void DocumentWindow::openForReview(const QString &number, const QString &word)
{
    m_review = true;
    // A normal window centred on the main window, not an MDI child.
    setWindowFlag(Qt::Window, true);
    if (const MdiHost *host = CurrentMdiHost(); host && host->frame)
        move(host->frame->geometry().center() - rect().center());
    openNumber(number);
    m_baseCaption = m_decl.caption;
    setWindowTitle(m_baseCaption + word + number + QStringLiteral(" )"));
    // A read-only viewer: no tool panel, locked header and grid; the audit buttons stay.
    m_toolPanel->hide();
    m_editId->setReadOnly(true);
    m_model->setReadOnly(true);
    if (m_btDYPZ)
        m_btDYPZ->setText(QStringLiteral("打印凭证(&D)"));
    refreshDocState();
}

// ---- Department, import, references, allocation -------------------------------------------

void DocumentWindow::computeStockDept(const QString &dept)
{
    m_appliedDept = dept;
    m_stockDept.clear();
    m_defaultWarehouse = {};
    if (dept.isEmpty())
        return;
    try {
        m_stockDept = StockDeptOf(*m_db, dept);
        m_defaultWarehouse = DefaultWarehouse(*m_db, m_stockDept);
    } catch (const DbError &) {
        // No stock department: the lines choose their warehouses.
    }
}

void DocumentWindow::applyDepartment(const QString &code)
{
    if (!m_doc.isOpen() || m_doc.isAudited() || m_review || !m_doc.header.hasColumn(u"BMBM"))
        return;
    if (m_doc.header.text(0, u"BMBM") != code)
        setHeaderValue(QStringLiteral("BMBM"), code.isEmpty() ? QVariant() : QVariant(code));
    if (m_doc.header.hasColumn(u"BMMC")) {
        const QVariant name =
            code.isEmpty() ? QVariant() : m_db->scalar(QStringLiteral("select MC from BM_BM where BM = ?"), {code});
        setHeaderValue(QStringLiteral("BMMC"), name.isValid() ? name : QVariant());
    }
    computeStockDept(code);
    // The person belongs to the department: chosen again from its list.
    for (const char *column : {"JBRBM", "JBRMC"})
        if (m_doc.header.hasColumn(QString::fromLatin1(column)) && !m_doc.header.text(0, QString::fromLatin1(column)).isEmpty())
            setHeaderValue(QString::fromLatin1(column), QVariant());
    // A document with a header warehouse takes the department's only warehouse.
    if (!m_decl.kind.stock.warehouseFromLine && m_doc.header.hasColumn(u"CKBM")) {
        const RowSet warehouses = m_stockDept.isEmpty() ? RowSet()
                                                        : m_db->select(QStringLiteral("select BM, MC from BM_CK where BMBM = ? "
                                                                                      "and coalesce(QY_FLAG, 'T') = 'T' order by BM"),
                                                                       {m_stockDept});
        if (warehouses.rowCount() == 1) {
            setHeaderValue(QStringLiteral("CKBM"), warehouses.value(0, 0));
            if (m_doc.header.hasColumn(u"CKMC"))
                setHeaderValue(QStringLiteral("CKMC"), warehouses.value(0, 1));
        }
    }
    refreshHeaderChoices();
    departmentChanged();
}

bool DocumentWindow::lineNeedsGoods(int row)
{
    if (row < 0 || row >= m_doc.lines.rowCount())
        return false;
    if (CheckRequired(m_doc.lines.text(row, u"SPBM").trimmed(), QStringLiteral("器械编码"))) {
        focusLineField(row, QStringLiteral("SPBM"));
        return false;
    }
    return true;
}

bool DocumentWindow::importLines()
{
    if (!m_doc.isOpen() || m_doc.isAudited() || m_review)
        return false;
    if (m_doc.header.hasColumn(u"BMBM") && CheckRequired(m_doc.header.text(0, u"BMBM").trimmed(), QStringLiteral("部门"))) {
        focusHeaderColumn(QStringLiteral("BMBM"));
        return false;
    }
    reloadGrid();
    const int before = m_model->rowSet().rowCount();
    {
        TFormImportData dialog(this, *m_db, m_decl.kind.kind, m_grid);
        dialog.exec();
    }
    const RowSet &shown = m_model->rowSet();
    if (shown.rowCount() <= before) {
        reloadGrid();
        return false;
    }
    // The imported rows become lines of the document.
    const int firstNew = m_doc.lines.rowCount();
    for (int r = before; r < shown.rowCount(); ++r) {
        const int line = m_doc.lines.appendRow();
        for (int c = 0; c < shown.columnCount(); ++c) {
            const int target = m_doc.lines.indexOf(shown.columns()[c].name);
            if (target >= 0 && !shown.value(r, c).isNull())
                m_doc.lines.setValue(line, target, shown.value(r, c));
        }
        m_doc.lines.setValue(line, u"ID", m_doc.number);
        m_doc.lines.setValue(line, u"XH", static_cast<long long>(m_doc.lines.rowCount()));
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    afterImport(firstNew);
    QApplication::restoreOverrideCursor();
    reloadGrid(firstNew);
    refreshTotals();
    return true;
}

bool DocumentWindow::referTo(int referenceIndex)
{
    if (referenceIndex < 0 || referenceIndex >= m_decl.references.size())
        return false;
    if (!m_doc.isOpen() || m_doc.isAudited() || m_review)
        return false;
    if (m_doc.header.hasColumn(u"BMBM") && CheckRequired(m_doc.header.text(0, u"BMBM").trimmed(), QStringLiteral("部门"))) {
        focusHeaderColumn(QStringLiteral("BMBM"));
        return false;
    }
    const DocumentReference &ref = m_decl.references[referenceIndex];
    const TableDef *source = Catalogue::builtIn().table(ref.table);
    if (!source)
        return false;
    // The candidates show number, date and, where the source has them, partner, department,
    // maker and total.
    QList<GridColumn> columns;
    const std::pair<const char *, const char *> shown[] = {{"ID", "单据编号"}, {"RQ", "日期"},  {"DWMC", "往来单位"},
                                                           {"BMMC", "部门"},   {"ZDR", "制单人"}, {"ZHJ", "金额"}};
    QList<std::pair<QString, QString>> listed = ref.listColumns;
    if (listed.isEmpty())
        for (const auto &[field, caption] : shown)
            listed.append({QString::fromLatin1(field), QString::fromUtf8(caption)});
    for (const auto &[field, caption] : listed) {
        if (!source->column(field))
            continue;
        GridColumn g;
        g.field = field;
        g.caption = caption;
        g.readOnly = true;
        columns.append(g);
    }
    GridModel candidates;
    candidates.setColumns(columns);
    QString chosen;
    bool marks = false;
    {
        TFormCX_CKDJ dialog(this, *m_db, ref.mode, &candidates, ref.kindCaption, ref.table,
                            ref.byPartner && m_doc.header.hasColumn(u"DWBM") ? m_doc.header.text(0, u"DWBM") : QString(),
                            m_stockDept);
        if (dialog.exec() == QDialog::Accepted) {
            chosen = dialog.chosenId();
            marks = dialog.marksSourceUsed();
        }
    }
    referenceChosen(ref, chosen);
    // The source is marked used by the save that stores what was written from it.
    if (marks && !chosen.isEmpty() && !m_doc.sourcesToMark.contains(std::pair{ref.table, chosen}))
        m_doc.sourcesToMark.append({ref.table, chosen});
    return !chosen.isEmpty();
}

void DocumentWindow::referenceChosen(const DocumentReference &reference, const QString &sourceNumber)
{
    if (sourceNumber.isEmpty())
        return;
    const QString sourceKind = reference.table.section(u'_', 0, 0);
    const TableDef *sourceHeader = Catalogue::builtIn().table(reference.table);
    const TableDef *sourceLines = Catalogue::builtIn().table(sourceKind + QStringLiteral("_MX"));
    if (!sourceHeader || !sourceLines || !sourceLines->column(reference.quantityColumn))
        return;
    const RowSet head = m_db->select(QStringLiteral("select * from %1 where ID = ?").arg(reference.table), {sourceNumber});
    if (head.isEmpty())
        return;
    for (const char *column : {"DWBM", "DWMC", "DWDZ", "DWDH"}) {
        const QString c = QString::fromLatin1(column);
        if (head.hasColumn(c) && m_doc.header.hasColumn(c) && !head.value(0, c).isNull())
            setHeaderValue(c, head.value(0, c));
    }
    const RowSet source = m_db->select(
        QStringLiteral("select * from %1 where ID = ? order by XH").arg(sourceKind + QStringLiteral("_MX")), {sourceNumber});
    int first = -1;
    for (int s = 0; s < source.rowCount(); ++s) {
        int row = currentLine();
        if (row < 0 || row >= m_doc.lines.rowCount() || !m_doc.lines.text(row, u"SPBM").isEmpty()) {
            row = -1;
            for (int r = 0; r < m_doc.lines.rowCount() && row < 0; ++r)
                if (m_doc.lines.text(r, u"SPBM").isEmpty())
                    row = r;
        }
        if (row < 0) {
            row = m_doc.lines.appendRow();
            m_doc.lines.setValue(row, u"ID", m_doc.number);
            m_doc.lines.setValue(row, u"XH", static_cast<long long>(m_doc.lines.rowCount()));
        }
        if (first < 0)
            first = row;
        {
            RecalcGuard::Pause recalc(m_guards.recalc);
            for (int c = 0; c < source.columnCount(); ++c) {
                const QString name = source.columns()[c].name;
                if (name.compare(u"ID", Qt::CaseInsensitive) == 0 || name.compare(u"XH", Qt::CaseInsensitive) == 0)
                    continue;
                const int target = m_doc.lines.indexOf(name);
                if (target >= 0 && !source.value(s, c).isNull())
                    m_doc.lines.setValue(row, target, source.value(s, c));
            }
            m_doc.lines.setValue(row, u"SL", source.value(s, reference.quantityColumn));
        }
        recalcLine(row, QStringLiteral("SL"));
    }
    reloadGrid(first >= 0 ? first : 0);
    refreshTotals();
}

bool DocumentWindow::assignAmounts()
{
    if (!m_doc.isOpen() || m_review || !m_decl.kind.hasSettlement || !m_doc.header.hasColumn(u"JSFSBM"))
        return false;
    // Only a combined method (LX 9) spreads its amount over several methods.
    const QVariant lx = m_db->scalar(QStringLiteral("select LX from BM_JSFS where BM = ?"), {m_doc.header.text(0, u"JSFSBM")});
    if (!lx.isValid() || Decimal::fromVariant(lx) != Decimal(9))
        return false;
    const RowSet methods = m_db->select(QStringLiteral("select * from BM_JSFS where coalesce(QY_FLAG, 'T') = 'T' "
                                                       "and LX in (0, 1, 9) order by BM"));
    RowSet lines = m_doc.settlement.snapshot();
    RowSet header = m_doc.header.snapshot();
    bool accepted = false;
    {
        TFormAssignJE1 dialog(this, m_decl.kind.kind, methods, lines, header);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    if (!accepted || m_doc.isAudited())
        return false;
    // The dialog's lines replace the settlement lines; the header takes its amounts.
    DocumentRows &target = m_doc.settlement;
    while (target.rowCount() > lines.rowCount())
        target.removeRow(target.rowCount() - 1);
    for (int r = 0; r < lines.rowCount(); ++r) {
        const int row = r < target.rowCount() ? r : target.appendRow();
        for (int c = 0; c < lines.columnCount(); ++c) {
            const int t = target.indexOf(lines.columns()[c].name);
            if (t >= 0 && target.value(row, t) != lines.value(r, c))
                target.setValue(row, t, lines.value(r, c));
        }
        target.setValue(row, u"ID", m_doc.number);
    }
    for (int c = 0; c < header.columnCount(); ++c) {
        const int t = m_doc.header.indexOf(header.columns()[c].name);
        if (t >= 0 && m_doc.header.value(0, t) != header.value(0, c))
            setHeaderValue(header.columns()[c].name, header.value(0, c));
    }
    if (m_btOK->isEnabled())
        m_btOK->setFocus();
    return true;
}

// ---- Batches and serial numbers of a line ----------------------------------------------------

bool DocumentWindow::takeBatches(int row, const QString &quantityText)
{
    if (!m_doc.isOpen() || m_doc.isAudited() || m_review || row < 0 || row >= m_doc.lines.rowCount())
        return false;
    BatchTakingSettings settings;
    settings.stockDept = m_stockDept;
    settings.warehouse = m_decl.kind.stock.warehouseFromLine ? m_doc.lines.text(row, u"CKBM")
                                                             : m_doc.header.text(0, u"CKBM");
    settings.qtyDecimals = CurrentLogin().QtyDecimals;
    QList<int> touched;
    CheckFailure failure;
    if (!TakeStockBatches(*m_db, m_doc.lines, row, quantityText, settings, &touched, &failure)) {
        if (failure.column == u"SPBM")
            focusLineField(row, QStringLiteral("SPBM"));
        return false;
    }
    for (int r : touched)
        recalcLine(r, m_doc.lines.hasColumn(u"DJ") ? QStringLiteral("DJ") : QStringLiteral("SL"));
    reloadGrid(row);
    refreshTotals();
    return true;
}

bool DocumentWindow::chooseLineBatch()
{
    if (m_decl.kind.stock.direction != StockDirection::Outgoing)
        return false;
    const int row = currentLine();
    if (!lineNeedsGoods(row))
        return false;
    TChoiceSCPH choice;
    choice.CKBM = lineStockWarehouse(row);
    if (!ChooseBatch(choice, m_stockDept, m_doc.lines.text(row, u"SPBM"), DateText(m_date->date()), m_decl.kind.kind))
        return true;
    {
        RecalcGuard::Pause recalc(m_guards.recalc);
        const std::pair<const char *, QString> values[] = {
            {"SCPH", choice.SCPH}, {"SCRQ", choice.SCRQ}, {"YXQZ", choice.YXQZ}, {"MJPH", choice.MJPH},
            {"MJRQ", choice.MJRQ}, {"MJXQ", choice.MJXQ}, {"PSID", choice.PSID}, {"JGBM", choice.JGBM}};
        for (const auto &[column, text] : values) {
            const QString c = QString::fromLatin1(column);
            if (!m_doc.lines.hasColumn(c))
                continue;
            const int index = m_doc.lines.indexOf(c);
            if (m_doc.lines.columns()[index].type == FieldType::DateTime)
                m_doc.lines.setValue(row, index, text.isEmpty() ? QVariant() : QVariant(ParseDateTime(text)));
            else
                m_doc.lines.setValue(row, index, text);
        }
        if (m_decl.kind.stock.warehouseFromLine && !choice.CKBM.isEmpty()) {
            m_doc.lines.setValue(row, u"CKBM", choice.CKBM);
            if (m_doc.lines.hasColumn(u"CKMC"))
                m_doc.lines.setValue(row, u"CKMC", choice.CKMC);
        }
    }
    if (m_doc.lines.hasColumn(u"DJ")) {
        m_doc.lines.setValue(row, u"DJ", QVariant::fromValue(choice.CBJJ));
        recalcLine(row, QStringLiteral("DJ"));
    }
    syncModelRow(row);
    refreshTotals();
    return true;
}

bool DocumentWindow::chooseLineSerials()
{
    const int row = currentLine();
    if (!lineNeedsGoods(row) || !m_doc.lines.hasColumn(u"PSID"))
        return false;
    const bool hasCode = m_doc.lines.hasColumn(u"JGBM");
    QList<std::pair<QString, QString>> serials; // PSID, JGBM
    RowSet chosen;
    if (m_decl.kind.stock.direction == StockDirection::Outgoing) {
        TFormInputPSID2 dialog(this, *m_db, false, m_stockDept, lineStockWarehouse(row), m_doc.lines.snapshot(), row);
        if (dialog.exec() != QDialog::Accepted)
            return true;
        chosen = dialog.chosenRows();
    } else {
        TFormInputPSID1 dialog(this, m_doc.lines.text(row, u"PSID"), hasCode ? m_doc.lines.text(row, u"JGBM") : QString());
        if (dialog.exec() != QDialog::Accepted)
            return true;
        chosen = dialog.rows();
    }
    if (chosen.isEmpty())
        return true;
    // The line takes the first serial; each further serial gets a copy of the line, each of 1.
    const QList<QVariant> original = m_doc.lines.rows().row(row);
    for (int s = 0; s < chosen.rowCount(); ++s) {
        int line = row;
        if (s > 0) {
            line = m_doc.lines.appendRow();
            for (int c = 0; c < m_doc.lines.columnCount(); ++c)
                m_doc.lines.setValue(line, c, original[c]);
            m_doc.lines.setValue(line, u"XH", static_cast<long long>(m_doc.lines.rowCount()));
        }
        {
            RecalcGuard::Pause recalc(m_guards.recalc);
            m_doc.lines.setValue(line, u"PSID", chosen.text(s, u"PSID"));
            if (hasCode && chosen.hasColumn(u"JGBM"))
                m_doc.lines.setValue(line, u"JGBM", chosen.text(s, u"JGBM"));
            if (chosen.hasColumn(u"CBJJ") && m_doc.lines.hasColumn(u"DJ") && !chosen.decimal(s, u"CBJJ").isZero())
                m_doc.lines.setValue(line, u"DJ", QVariant::fromValue(chosen.decimal(s, u"CBJJ")));
            m_doc.lines.setValue(line, u"SL", QVariant::fromValue(Decimal(1)));
        }
        recalcLine(line, QStringLiteral("SL"));
    }
    reloadGrid(row);
    refreshTotals();
    return true;
}

bool DocumentWindow::showStockDistribution()
{
    const int row = currentLine();
    if (!lineNeedsGoods(row))
        return false;
    std::unique_ptr<TFormKc006> form(TFormKc006::CreateForSP(this, m_doc.lines.text(row, u"SPBM"), QString()));
    form->exec();
    return true;
}

// ---- Hot keys and closing -------------------------------------------------------------------

bool DocumentWindow::runHotKeyAction(DocumentAction action)
{
    switch (action) {
    case DocumentAction::FocusNumber:
        m_editId->setFocus();
        m_editId->selectAll();
        return true;
    case DocumentAction::PrintFormatSetup:
        ShowPrintFormatSetup(this, *m_db, QStringLiteral("DJ"), m_decl.kind.kind, PrintUserFromLogin(CurrentLogin()));
        return true;
    case DocumentAction::PriorDocument:
        priorDocument();
        return true;
    case DocumentAction::NextDocument:
        nextDocument();
        return true;
    default:
        break;
    }
    if (!m_doc.isOpen())
        return false;
    switch (action) {
    case DocumentAction::GoodsPicture: {
        const int r = currentLine();
        if (r < 0)
            return false;
        ShowGoodsPicture(m_doc.lines.text(r, u"SPBM"), pictureStockDept());
        return true;
    }
    case DocumentAction::SearchGoods:
        SearchGoods(m_grid);
        return true;
    case DocumentAction::CancelAudit:
        return m_btNotOK->isEnabled() && (cancelAudit(), true);
    default:
        break;
    }
    if (m_doc.isAudited())
        return false;
    switch (action) {
    case DocumentAction::FocusDate:
        m_date->setFocus();
        return true;
    case DocumentAction::FocusBarcode:
        if (!m_decl.barcodeBox)
            return false;
        m_codebar->setFocus();
        return true;
    case DocumentAction::FocusMemo:
        m_memo->setFocus();
        return true;
    case DocumentAction::FocusGoodsColumn:
        focusLineField(std::max(currentLine(), 0), QStringLiteral("SPBM"));
        return true;
    case DocumentAction::PickGoods:
        focusLineField(std::max(currentLine(), 0), QStringLiteral("SPBM"));
        pickGoods();
        return true;
    case DocumentAction::WholeDiscount: {
        if (!m_doc.header.hasColumn(u"ZDZK"))
            return false;
        QString text = cellText(m_doc.header.value(0, u"ZDZK"));
        if (!AskText(QStringLiteral("整单折扣"), QStringLiteral("请输入整单折扣："), 12, text, this))
            return true;
        bool ok = false;
        const Decimal d = Decimal::fromString(text.trimmed(), &ok);
        setHeaderValue(QStringLiteral("ZDZK"), QVariant::fromValue(ok ? CheckRange(QStringLiteral("整单折扣"), d) : Decimal(100)));
        return true;
    }
    case DocumentAction::PickBatch:
        if (m_decl.kind.stock.direction != StockDirection::Outgoing)
            return false;
        chooseLineBatch();
        return true;
    case DocumentAction::LineSerials:
        if (!m_doc.lines.hasColumn(u"PSID"))
            return false;
        chooseLineSerials();
        return true;
    case DocumentAction::StockDistribution:
        showStockDistribution();
        return true;
    case DocumentAction::Audit:
        return m_btOK->isEnabled() && (auditDocument(), true);
    case DocumentAction::DeleteLine:
        if (m_doc.lines.rowCount() == 0)
            return false;
        return deleteCurrentLine();
    default:
        break;
    }
    for (const auto &e : m_headerEdits) {
        if (e.first.hotKey == action) {
            e.second->setFocus();
            return true;
        }
    }
    return ownHotKeyAction(action);
}

bool DocumentWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editId && event->type() == QEvent::FocusOut) {
        Edit_IDExit();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    HotKeyAction() = 0;
    if (!m_review) {
        const int action = FindHotKeyAction(QKeyCombination(key->modifiers(), Qt::Key(key->key())), m_hotKeys);
        HotKeyAction() = action;
        if (action > 0) {
            runHotKeyAction(action);
            return true;
        }
    }
    if (auto *box = qobject_cast<QLineEdit *>(watched); box && (key->key() == Qt::Key_F4 || key->key() == Qt::Key_Down)) {
        QCompleter *list = box->completer();
        if (list && list->property("meddeskChoiceBox").toBool() && box->isEnabled() && !box->isReadOnly()) {
            list->setCompletionPrefix(QString());
            list->complete();
            return true;
        }
    }
    const bool inGrid = watched == m_grid || watched == m_grid->viewport();
    if (inGrid) {
        if (key->key() == Qt::Key_Insert || (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)))
            return true;
        if (key->key() == Qt::Key_Down && m_doc.isOpen() && !m_doc.isAudited() && !m_review) {
            const int r = currentLine();
            if (r >= 0 && r == m_doc.lines.rowCount() - 1 && !m_doc.lines.text(r, u"SPBM").isEmpty()) {
                appendLine();
                return true;
            }
        }
        return false;
    }
    if (watched == m_codebar || qobject_cast<QPlainTextEdit *>(watched) || watched->parent() == m_memo)
        return false;
    if (qobject_cast<QWidget *>(watched) && isAncestorOf(static_cast<QWidget *>(watched)))
        return EnterAsTab(this, key, 0);
    return false;
}

void DocumentWindow::closeEvent(QCloseEvent *event)
{
    if (m_doc.isOpen() && !m_doc.isAudited() && m_doc.hasPendingChanges()
        && ShowMessageBox(kCloseQuestionText, kPromptCaption, mb::Question) != IdYes) {
        event->ignore();
        return;
    }
    writeChoices();
    event->accept();
}

} // namespace meddesk
