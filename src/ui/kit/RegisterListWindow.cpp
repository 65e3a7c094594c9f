/*
 * Builds the list window of a register from its declaration: tool bar, period, department and
 * filter boxes, then the grid. tbHZClick gathers the boxes through query(), turns them into a
 * condition and gives the grid model a fetcher that reads rows page by page. Adding, editing,
 * generating and auditing go to the database first, then list again through tbHZClick and look for
 * the entry by its key, which sits in grid column 0. Editing, deleting, export, print and audit
 * need m_listed, which the first successful listing sets. The dates of the last listing are kept
 * as text so that a print names the period that was queried.
 */
#include "ui/kit/RegisterListWindow.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "services/FailureReason.h"
#include "services/ServiceError.h"
#include "services/GridLayout.h"
#include "services/ListRoutines.h"
#include "ui/kit/FormRoutines.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/CX_TJForm.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/ListWindowParts.h"
#include "ui/kit/MdiChild.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/PrintFormatChooser.h"
#include "ui/kit/PrintRenderer.h"
#include "ui/kit/PrintTable.h"
#include "ui/kit/RegisterEntryDialog.h"
#include "ui/kit/SaveAsExcel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSplitter>
#include <QPushButton>
#include <QRadioButton>
#include <QButtonGroup>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {

QHash<QString, RegisterListWindow::OutsideEditor> &outsideEditors()
{
    // Built on the first call, so an editor can be registered during static initialisation
    // whatever the order of the source files.
    static QHash<QString, RegisterListWindow::OutsideEditor> editors;
    return editors;
}

// The login's working date, or the computer's date when the login carries no valid one. It sets
// the starting period and the date in the print footer.
QDate workingDate()
{
    const QDate d = CurrentLogin().WorkingDate;
    return d.isValid() ? d : QDate::currentDate();
}

// The grid columns of a register: the hidden key and department code, then the listed columns.
QList<GridColumn> gridColumns(const RegisterDef &def, int charWidth)
{
    const TableDef *table = Catalogue::builtIn().table(def.table);
    // Document registers find their column by its position in the declaration, the others by field
    // name in the catalogue table. A column or table that is not found counts as varchar, so an
    // undeclared field still gets a usable kind.
    auto kindOf = [&def, table](int i) {
        const ColumnDef *c = def.isDocumentRegister() ? RegisterSourceColumn(def, i)
                             : table                  ? table->column(def.columns[i].field)
                                                      : nullptr;
        return ColumnKindOfCatalogueType(c ? c->type : QStringLiteral("varchar"));
    };
    QList<GridColumn> out;
    // The key must stay the first column: currentKey and selectKey read column 0 without looking
    // up the field.
    GridColumn key;
    key.field = def.key;
    key.caption = QStringLiteral("序号");
    key.visible = false;
    key.readOnly = true;
    key.tag = 1;
    key.kind = def.textKey ? ColumnKind::Text : ColumnKind::Integer;
    out << key;
    for (int i = 0; i < def.columns.size(); ++i) {
        const RegisterColumn &rc = def.columns[i];
        GridColumn c;
        c.field = rc.field;
        c.caption = rc.caption;
        c.readOnly = true;
        ColumnKind kind = kindOf(i);
        // Document registers show their dates as dates.
        if (kind == ColumnKind::DateTime && (def.isDocumentRegister() || (rc.format.startsWith(u"YYYY") && !rc.format.contains(u"HH"))))
            kind = ColumnKind::Date;
        // Print-only columns are in the grid from the start but hidden; PrintOnlyColumnsShown
        // uncovers them for the time of an export or quick print.
        c.visible = !def.document.printOnly.contains(rc.field);
        c.kind = kind;
        if (rc.format == u"0.00")
            c.decimals = 2;
        c.checkBox = rc.format == u"T/F";
        // A date pattern is not passed on as a display format; for such a column it only helped to
        // choose between date and date with time above.
        c.displayFormat = rc.format.startsWith(u"YYYY") ? QString() : rc.format;
        const int chars = kind == ColumnKind::Date ? 10 : kind == ColumnKind::DateTime ? 19 : kind == ColumnKind::Decimal ? 10 : 14;
        // Only the part of the caption after the last '|' counts, being the lowest line of a
        // grouped title, and its characters count double because Chinese glyphs are about two
        // average characters wide. With charWidth 7 a date column with a four-character caption
        // gets max(10, 8) * 7 + 8 = 78 pixels, one with an eight-character caption max(10, 16) * 7
        // + 8 = 120.
        c.width = qMax(chars, static_cast<int>(rc.caption.section(u'|', -1).size()) * 2) * charWidth + 8;
        if (kind == ColumnKind::DateTime)
            c.tag = 2; // exported with its time
        out << c;
    }
    return out;
}

// The columns a document register shows only in its quick print and export, shown while either runs.
class PrintOnlyColumnsShown {
public:
    PrintOnlyColumnsShown(const RegisterDef &def, DataGrid &grid) : m_grid(grid)
    {
        for (const RegisterColumn &rc : def.columns) {
            if (!def.document.printOnly.contains(rc.field))
                continue;
            const GridModel *model = grid.gridModel();
            // Field and caption must both match, since a field may be listed twice under different
            // captions. A column that is already visible is not recorded, so the destructor leaves
            // it visible.
            for (int c = 0; c < model->columnCount(); ++c)
                if (model->column(c).field == rc.field && model->column(c).caption == rc.caption && grid.isColumnHidden(c)) {
                    grid.setColumnHidden(c, false);
                    m_shown << c;
                }
        }
    }
    // Hides the columns again when the scope ends, also when the export or print leaves by an
    // exception.
    ~PrintOnlyColumnsShown()
    {
        for (int c : m_shown)
            m_grid.setColumnHidden(c, true);
    }
    // A copy would hide the columns in its own destructor while the original still needs them
    // shown.
    PrintOnlyColumnsShown(const PrintOnlyColumnsShown &) = delete;
    PrintOnlyColumnsShown &operator=(const PrintOnlyColumnsShown &) = delete;

private:
    DataGrid &m_grid;
    QList<int> m_shown;
};

} // namespace

// Registers the editor that openEntry runs for a register with the OutsideEditor hook. A second
// call with the same code replaces the first, and the lookup happens when the entry is opened, so
// registering after the window is built still works.
void RegisterListWindow::setOutsideEditor(const QString &code, OutsideEditor editor)
{
    outsideEditors().insert(code, std::move(editor));
}

// Without a connection given, the account connection is used. That one may be null too, which is
// why the handlers test m_db before they touch the database.
RegisterListWindow::RegisterListWindow(const RegisterDef &def, Connection *db, QWidget *parent)
    : QWidget(parent), m_def(def), m_db(db ? db : AccountConnection())
{
    // The object name must be set before the grid is built: for registers that are not document
    // registers it is also the name under which the column layout is kept.
    setObjectName(def.listObjectName());
    setWindowTitle(def.listCaption);
    resize(1000, 600);

    QList<ListBarButton> buttons{{"tbHZ", QStringLiteral("汇总[&H]"), [this] { tbHZClick(); }}};
    if (!def.conditionCode.isEmpty())
        buttons.append({"tbTJ", QStringLiteral("条件[&T]"), [this] { tbTJClick(); }});
    // A document register only reads: no entries to add, edit or delete.
    if (!def.noEntry && !def.isDocumentRegister())
        buttons.append({{"tbAdd", QStringLiteral("新增[&A]"), [this] { tbAddClick(); }},
                        {"tbEdit", QStringLiteral("编辑[&") + def.editAccel + u']', [this] { tbEditClick(); }}});
    if (!def.isDocumentRegister())
        buttons.append({"tbDelete", QStringLiteral("删除[&D]"), [this] { tbDeleteClick(); }});
    buttons.append({"tbDC", QStringLiteral("导出[&O]"), [this] { tbDCClick(); }});
    if (def.listPrint)
        buttons.append({"tbPrint", QStringLiteral("打印[&P]"), [this] { tbPrintClick(); }});
    if (def.listPrint && !def.printCode.isEmpty())
        buttons.append({"tbPrintFormat", QStringLiteral("格式[&G]"), [this] { tbPrintFormatClick(); }});
    // Column settings need a name to be stored under, so a document register without a layout name
    // gets no button for them.
    if (!def.isDocumentRegister() || !def.document.layoutName.isEmpty())
        buttons.append({"tbSZBL", QStringLiteral("表栏[&B]"), [this] { tbSZBLClick(); }});
    if (!def.generation.isEmpty())
        buttons.append({"tbGenerate", def.generation.caption, [this] { tbGenerateClick(); }});
    QToolBar *bar = AddListToolBar(this, buttons);

    auto *top = new QHBoxLayout;
    m_top = top;
    const QDate today = workingDate();
    // The period starts and ends today, except for the personal file, which starts at
    // PersonalFileStart. A register without a date range has no pickers, and query() then leaves
    // its dates unset.
    if (def.hasDateRange()) {
        const PeriodBoxes period = AddPeriodBoxes(this, top, def.dateLabel,
                                                  def.hook == RegisterHook::PersonalFile ? PersonalFileStart(today) : today, today);
        DateTimePicker1 = period.from;
        DateTimePicker2 = period.to;
        ComboBox_sd = period.period;
    }
    if (def.hasDeptBox()) {
        top->addSpacing(12);
        top->addWidget(new QLabel(QStringLiteral("部门："), this));
        DBLookupComboboxEh_BM = new QComboBox(this);
        DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
        DBLookupComboboxEh_BM->setMinimumContentsLength(12);
        if (m_db) {
            m_departments = OpenDepartmentList(*m_db, CurrentLogin(), def.deptMode == RegisterDeptMode::NoSections,
                                               true, true);
            for (int r = 0; r < m_departments.rowCount(); ++r)
                DBLookupComboboxEh_BM->addItem(m_departments.text(r, u"MC"), m_departments.text(r, u"BM"));
        }
        // findData gives -1 when the list has no entry for all departments; qMax then takes the
        // first department the login may see in the list.
        DBLookupComboboxEh_BM->setCurrentIndex(qMax(0, DBLookupComboboxEh_BM->findData(kAllCode)));
        top->addWidget(DBLookupComboboxEh_BM);
    }
    for (int i = 0; i < def.filters.size(); ++i) {
        const RegisterFilter &f = def.filters[i];
        top->addSpacing(12);
        QList<QRadioButton *> radios;
        QLineEdit *edit = nullptr;
        QLabel *name = nullptr;
        if (f.kind == RegisterFilterKind::Choice) {
            auto *group = new QButtonGroup(this);
            for (int k = 0; k < f.items.size(); ++k) {
                auto *radio = new QRadioButton(f.items[k], this);
                radio->setObjectName(f.itemNames.value(k));
                // The first choice is checked at the start and stands for no restriction:
                // filterTexts reports an empty text for it.
                radio->setChecked(k == 0);
                group->addButton(radio);
                top->addWidget(radio);
                radios << radio;
            }
        } else {
            top->addWidget(new QLabel(f.label + QStringLiteral("："), this));
            edit = new QLineEdit(this);
            edit->setObjectName(f.objectName.isEmpty() ? QStringLiteral("Edit_") + f.column : f.objectName);
            top->addWidget(edit);
            if (f.lookup != RegisterFilterLookup::None) {
                auto *pick = new QToolButton(this);
                pick->setObjectName(f.buttonName);
                pick->setText(QStringLiteral("..."));
                // Without focus of its own the button leaves the cursor in the edit box, so
                // clicking it does not fire editingFinished and start the typed lookup before the
                // picker opens.
                pick->setFocusPolicy(Qt::NoFocus);
                top->addWidget(pick);
                name = new QLabel(this);
                name->setObjectName(f.nameObjectName);
                name->setMinimumWidth(120);
                top->addWidget(name);
                // textEdited comes only from typing, not from setText, so the shown name
                // disappears as soon as the code is changed by hand but survives when a lookup
                // fills the box.
                connect(edit, &QLineEdit::textEdited, name, &QLabel::clear);
                connect(edit, &QLineEdit::editingFinished, this, [this, i] { filterLeft(i); });
                connect(pick, &QToolButton::clicked, this, [this, i] { filterPicked(i); });
            }
        }
        // The three lists grow together, one element per filter, with a null pointer or an empty
        // list where a part does not apply. This keeps their indexes equal to those of
        // def.filters, on which filterLeft, filterPicked and filterTexts rely.
        m_filters << edit;
        m_filterNames << name;
        m_choices << radios;
    }
    if (!def.audit.isEmpty()) {
        top->addSpacing(12);
        btAudit = new QPushButton(QStringLiteral("审核[&S]"), this);
        btAudit->setObjectName(QStringLiteral("btAudit"));
        top->addWidget(btAudit);
        connect(btAudit, &QPushButton::clicked, this, &RegisterListWindow::btAuditClick);
    }
    top->addStretch();

    m_grid = new DataGrid(this);
    const QList<GridColumn> columns = gridColumns(def, qMax(6, fontMetrics().averageCharWidth()));
    if (def.isDocumentRegister()) {
        // The designed layout; only a register with a layout name keeps the user's, and its
        // extra hidden columns.
        m_model = SetUpReadOnlyList(m_grid, columns, def.document.layoutName);
        m_grid->setTitleSort(false);
        if (!def.document.hiddenColumns.isEmpty())
            ApplyGridLayout(m_grid, def.document.layoutName, def.document.hiddenColumns);
    } else {
        m_model = SetUpReadOnlyList(m_grid, columns, objectName());
        connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { tbEditClick(); });
    }
    // The caption depends on the signer of the current row, so it is worked out again whenever the
    // current cell moves.
    if (btAudit)
        connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateAuditCaption(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addLayout(top);
    if (def.document.perDocument) {
        // The acceptance register: the audited documents beside the lines, one at a time.
        m_grid->setObjectName(QStringLiteral("DBGridEh2"));
        CheckBox1 = new QCheckBox(QStringLiteral("根据[采购验收单]查询"), this);
        CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
        // The last item of the row is the stretch added above; inserting before it keeps the check
        // box next to the filters instead of at the right edge.
        top->insertWidget(top->count() - 1, CheckBox1);
        m_documents = new DataGrid(this);
        m_documents->setObjectName(QStringLiteral("DBGridEh1"));
        m_documents->setToolTip(QStringLiteral("双击查询"));
        auto documentColumn = [](const char *field, const char *caption, ColumnKind kind, int width) {
            GridColumn c;
            c.field = QString::fromLatin1(field);
            c.caption = QString::fromUtf8(caption);
            c.kind = kind;
            c.readOnly = true;
            c.width = width;
            return c;
        };
        // The ID column is what listDocumentLines reads to find the lines of the chosen document,
        // so this field name must stay in step with it.
        m_documentModel = SetUpReadOnlyList(m_documents,
                                            {documentColumn("RQ", "单据日期", ColumnKind::Date, 90),
                                             documentColumn("ID", "单据编号", ColumnKind::Text, 120),
                                             documentColumn("BMMC", "部门", ColumnKind::Text, 100),
                                             documentColumn("DWMC", "供货商", ColumnKind::Text, 160)},
                                            QString());
        m_documents->setTitleSort(false);
        m_split = new QSplitter(this);
        m_split->setObjectName(QStringLiteral("Splitter1"));
        m_split->addWidget(m_documents);
        m_split->addWidget(m_grid);
        m_split->setStretchFactor(1, 1);
        // Hidden until CheckBox1 is ticked; until then the line grid fills the splitter and lists
        // by the boxes like other registers.
        m_documents->setVisible(false);
        layout->addWidget(m_split, 1);
        // clicked, unlike toggled, does not fire when code changes the box, so the documents are
        // read only on the user's own action.
        connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
        connect(m_documents, &QAbstractItemView::doubleClicked, this, [this] { listDocumentLines(); });
    } else {
        m_grid->setObjectName(QStringLiteral("DBGridEh1"));
        layout->addWidget(m_grid, 1);
    }

    // Both steps come last because a listing at opening reads the filter boxes and fills the model
    // and grid created above.
    resolvePrintFormat();
    if (def.listAtOpen)
        tbHZClick();
}

// Finds the print format for the current login. An empty m_format.file is the normal sign for no
// format and makes tbPrintClick print the grid itself; a failed lookup ends the same way, so it
// does not keep the window from opening.
void RegisterListWindow::resolvePrintFormat()
{
    m_format = {};
    if (!m_db || m_def.printCode.isEmpty())
        return;
    try {
        m_format = GspPrintFormatFile(*m_db, m_def.printCode, PrintUserFromLogin(CurrentLogin()));
    } catch (const std::exception &) {
        m_format = {};
    }
}

// One text per filter, in the order of the declaration. Typed texts are passed as they stand,
// without trimming.
QStringList RegisterListWindow::filterTexts() const
{
    QStringList out;
    for (int i = 0; i < m_filters.size(); ++i) {
        if (m_filters[i]) {
            out << m_filters[i]->text();
            continue;
        }
        QString chosen;
        // Starts at 1 because the first choice means no restriction. With the items A, B and C,
        // checking B gives "B" and checking A gives an empty text.
        for (int k = 1; k < m_choices[i].size(); ++k)
            if (m_choices[i][k]->isChecked())
                chosen = m_choices[i][k]->text();
        out << chosen;
    }
    return out;
}

// Turns a typed text into a code and a name when the user leaves the box or presses Enter. A
// device text that is not found stays in the box without a name, while a partner text that is not
// found is emptied.
void RegisterListWindow::filterLeft(int index)
{
    QLineEdit *edit = m_filters.value(index);
    const RegisterFilter &f = m_def.filters[index];
    if (!edit || !m_db || !edit->isModified())
        return;
    // Cleared before the lookup: editingFinished comes on Enter and again when the focus leaves,
    // and the second time must not look up the same text once more. The setText calls below clear
    // the flag as well.
    edit->setModified(false);
    const QString text = edit->text().trimmed();
    if (text.isEmpty())
        return;
    if (f.lookup == RegisterFilterLookup::Device) {
        RowSet goods;
        int row = 0;
        if (LookupGoodsByText(*m_db, text, goods, row, GoodsTextMatch{false, true, true}) != TextLookup::Found)
            return;
        edit->setText(goods.text(row, u"BM"));
        m_filterNames[index]->setText(goods.text(row, u"MC"));
        return;
    }
    RowSet partner;
    const bool inUse = f.lookup == RegisterFilterLookup::PartnerInUse;
    // Partners are taken from the first row of the result, whereas the device lookup above names
    // its row itself. The declaration decides whether only partners in use are accepted.
    if (LookupPartnerByText(*m_db, text, partner, inUse, inUse) == TextLookup::NotFound || partner.isEmpty()) {
        edit->clear();
        return;
    }
    edit->setText(partner.text(0, u"BM"));
    m_filterNames[index]->setText(partner.text(0, u"MC"));
}

// The picker's counterpart of filterLeft. Cancelling leaves box and name as they were; a picked
// code goes in through setText, which marks the box unmodified, so leaving it later starts no
// second lookup.
void RegisterListWindow::filterPicked(int index)
{
    QLineEdit *edit = m_filters.value(index);
    if (!edit || !m_db)
        return;
    if (m_def.filters[index].lookup == RegisterFilterLookup::Device) {
        QStringList codes{QString(), QStringLiteral("0")};
        if (!ChooseGoods(codes) || codes.isEmpty() || codes.first().isEmpty())
            return;
        // The picker hands back only the code here, so the device is read again for its name. When
        // nothing is found the user is told and the box keeps its text.
        const RowSet goods = FindRegisterDevices(*m_db, codes.first(), false);
        if (goods.isEmpty()) {
            ShowMessageBox(QStringLiteral("无符合条件的器械！"), kPromptCaptionColon, mb::Warning);
            return;
        }
        edit->setText(goods.text(0, u"BM"));
        m_filterNames[index]->setText(goods.text(0, u"MC"));
        return;
    }
    QString code;
    QString name;
    if (!ChoosePartner(QStringLiteral("GHS"), code, name))
        return;
    edit->setText(code);
    m_filterNames[index]->setText(name);
}

// Generates entries for one department. An empty code, the code for all departments or a missing
// department box stops before the question. The list is read again before the success message, so
// the new entries are already visible behind it.
void RegisterListWindow::tbGenerateClick()
{
    if (!m_db || m_def.generation.isEmpty())
        return;
    const QString dept = DBLookupComboboxEh_BM ? DBLookupComboboxEh_BM->currentData().toString() : QString();
    if (dept.isEmpty() || dept == kAllCode) {
        ShowMessageBox(QStringLiteral("请先选择具体的[部门]！"), kPromptCaptionColon, mb::Warning);
        return;
    }
    if (ShowMessageBox(m_def.generation.question, kPromptCaptionColon, mb::Question) != IdYes)
        return;
    try {
        m_def.generation.run(*m_db, CurrentLogin(), dept);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("生成失败！"), e.message());
        return;
    }
    tbHZClick();
    ShowMessageBox(QStringLiteral("生成成功！"), kPromptCaptionColon, mb::Information);
}

void RegisterListWindow::updateAuditCaption()
{
    if (!btAudit)
        return;
    const QModelIndex i = m_grid->currentIndex();
    // The row counts as audited when its signer column holds something other than blanks. If the
    // signer is not among the grid columns, columnOf gives a negative index and the row counts as
    // not audited.
    const int column = m_model->columnOf(m_def.audit.signerColumn);
    const bool audited = i.isValid() && column >= 0 && !m_model->value(i.row(), column).toString().trimmed().isEmpty();
    btAudit->setText(audited ? QStringLiteral("取消审核[Q]") : QStringLiteral("审核[S]"));
}

void RegisterListWindow::btAuditClick()
{
    if (!m_listed || !m_db || m_def.audit.isEmpty() || m_model->rowCount() == 0 || !m_grid->currentIndex().isValid())
        return;
    const QVariant key = currentKey();
    const int column = m_model->columnOf(m_def.audit.signerColumn);
    const bool audited = column >= 0 && !m_model->value(m_grid->currentIndex().row(), column).toString().trimmed().isEmpty();
    // Only taking an audit back asks first; auditing runs at once.
    if (audited && ShowMessageBox(QStringLiteral("您确信要取消审核吗?"), kPromptCaptionColon, mb::Question) != IdYes)
        return;
    // Key and caption are both taken before the toggle, because listing again moves the current
    // row and updates the button text. From "取消审核[Q]" the part before the bracket is kept, giving
    // the message "取消审核成功！".
    const QString caption = btAudit->text();
    try {
        ToggleRegisterAudit(*m_db, m_def, CurrentLogin(), key);
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Warning);
        return;
    } catch (const ServiceError &e) {
        ShowMessageBox(e.message(), kPromptCaptionColon, mb::Warning);
        return;
    }
    tbHZClick();
    // The audited entry may no longer fit the listed condition; selectKey then finds nothing and
    // the first row set by tbHZClick stays current.
    selectKey(key);
    ShowMessageBox(caption.left(caption.indexOf(u'[')) + QStringLiteral("成功！"), kPromptCaptionColon, mb::Information);
    updateAuditCaption();
}

// Collects the boxes as they stand now, with the extra condition last accepted in tbTJClick. A
// missing or empty department choice becomes the code for all departments.
RegisterQuery RegisterListWindow::query() const
{
    RegisterQuery q;
    if (DateTimePicker1) {
        q.from = DateTimePicker1->date();
        q.to = DateTimePicker2->date();
    }
    q.dept = DBLookupComboboxEh_BM ? DBLookupComboboxEh_BM->currentData().toString() : kAllCode;
    if (q.dept.isEmpty())
        q.dept = kAllCode;
    q.extra = m_condition;
    q.filterTexts = filterTexts();
    return q;
}

void RegisterListWindow::tbHZClick()
{
    if (!m_db)
        return;
    const RegisterQuery q = query();
    int failed = -1;
    // The query is refused before anything changes, so the old list stays. failed is the index of
    // the filter at fault; a choice filter has no edit box to take the focus.
    if (!RegisterQueryReady(m_def, q, &failed)) {
        if (failed >= 0 && failed < m_filters.size() && m_filters[failed])
            m_filters[failed]->setFocus();
        return;
    }
    // Recorded only once the query is accepted, so that a later print shows these dates even if
    // the pickers have been moved since.
    m_fromText = RegisterFromText(m_def, q.from);
    m_toText = RegisterToText(m_def, q.to);
    if (CheckBox1 && CheckBox1->isChecked()) {
        listDocumentLines();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const SqlCondition where = RegisterListCondition(m_def, CurrentLogin(), q);
        Connection *db = m_db;
        const RegisterDef *def = &m_def;
        // Pages are fetched later, while the user scrolls, so the lambda holds its own copy of the
        // condition: changing a box after listing does not mix rows of two queries. The row count
        // is read now, with the same condition.
        m_model->setFetcher(
            [db, def, where](int offset, int limit, const QString &orderField, bool descending) {
                return FetchRegisterRows(*db, *def, where, orderField, descending, offset, limit);
            },
            CountRegisterRows(*m_db, m_def, where));
        m_grid->setSortMarker(-1, Qt::AscendingOrder);
        m_listed = true;
        // Column 1 is the first one after the hidden key; qMin falls back to 0 should the key be
        // the only column. Registers with an audit start on a row so that the button has an entry
        // to act on.
        if (m_model->rowCount() > 0 && btAudit)
            m_grid->setCurrentIndex(m_model->index(0, qMin(1, m_model->columnCount() - 1)));
        updateAuditCaption();
    } catch (const DbError &e) {
        // The normal cursor comes back before the message box opens, otherwise the box would be
        // shown under the wait cursor.
        QApplication::restoreOverrideCursor();
        ShowMessageBox(FailureText(e));
        return;
    }
    QApplication::restoreOverrideCursor();
}

// Lists by a ready condition, without the checks and selection of tbHZClick. A DbError is left to
// the caller, which also owns the wait cursor.
void RegisterListWindow::listWhere(const SqlCondition &where)
{
    Connection *db = m_db;
    const RegisterDef *def = &m_def;
    m_model->setFetcher(
        [db, def, where](int offset, int limit, const QString &orderField, bool descending) {
            return FetchRegisterRows(*db, *def, where, orderField, descending, offset, limit);
        },
        CountRegisterRows(*m_db, m_def, where));
    m_listed = true;
}

// Ticking shows the document list and fills it for the current period and department. Unticking
// only hides it: the lines on view stay until the next listing. Moving to the first document loads
// no lines either; that takes a double click or tbHZClick.
void RegisterListWindow::CheckBox1Click()
{
    if (!CheckBox1 || !m_db)
        return;
    const bool byDocument = CheckBox1->isChecked();
    m_documents->setVisible(byDocument);
    const RegisterQuery q = query();
    m_fromText = DateText(q.from);
    m_toText = DateText(q.to);
    if (!byDocument)
        return;
    try {
        m_documentModel->setRowSet(ListRegisterDocuments(*m_db, m_def, CurrentLogin(), q));
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e));
        return;
    }
    if (m_documentModel->rowCount() > 0)
        m_documents->setCurrentIndex(m_documentModel->index(0, 0));
}

void RegisterListWindow::listDocumentLines()
{
    if (!m_documentModel || !m_db)
        return;
    const QModelIndex at = m_documents->currentIndex();
    // No document: an empty line grid.
    const QString number = at.isValid() ? m_documentModel->rowSet().text(at.row(), u"ID") : QString();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The period and department have already chosen the documents, so only the document number
        // and the extra condition limit the lines.
        listWhere(RegisterDocumentLinesCondition(number, m_condition));
    } catch (const DbError &e) {
        QApplication::restoreOverrideCursor();
        ShowMessageBox(FailureText(e));
        return;
    }
    QApplication::restoreOverrideCursor();
}

// Only stores the condition; it takes effect at the next listing. Cancelling keeps the one
// accepted before.
void RegisterListWindow::tbTJClick()
{
    if (!m_db || m_def.conditionCode.isEmpty())
        return;
    TFormCX_TJ dialog(this, *m_db, m_def.conditionCode);
    dialog.leaveOutItems(m_def.document.conditionLeftOut);
    if (dialog.exec() == QDialog::Accepted)
        m_condition = dialog.condition();
}

// For registers with a numeric key; 0 when there is no current row or the key is not a number.
long long RegisterListWindow::currentId() const
{
    return currentKey().toLongLong();
}

QVariant RegisterListWindow::currentKey() const
{
    const QModelIndex i = m_grid->currentIndex();
    if (!i.isValid())
        return {};
    return m_model->value(i.row(), 0);
}

bool RegisterListWindow::selectId(long long id)
{
    return id > 0 && selectKey(id);
}

// Makes the row with this key current and scrolls to it. Keys are compared as text, so the number
// 15 from a dialog matches a "15" in the grid. An empty key gives false without searching.
bool RegisterListWindow::selectKey(const QVariant &key)
{
    if (key.isNull() || !key.isValid() || key.toString().isEmpty())
        return false;
    const QString wanted = key.toString();
    for (int r = 0;; ++r) {
        // The model holds only the pages fetched so far, so more are read until row r exists or
        // nothing is left. A key that is not in the list therefore loads the whole list before
        // false is returned.
        while (r >= m_model->rowCount() && m_model->canFetchMore())
            m_model->fetchMore();
        if (r >= m_model->rowCount())
            return false;
        if (m_model->value(r, 0).toString() == wanted) {
            const int column = qMax(0, m_model->columnCount() > 1 ? 1 : 0);
            m_grid->setCurrentIndex(m_model->index(r, column));
            m_grid->scrollTo(m_model->index(r, column));
            return true;
        }
    }
}

bool RegisterListWindow::refreshAllowed() const
{
    // The personal file lists again only for a name.
    if (m_def.hook != RegisterHook::PersonalFile)
        return true;
    for (int i = 0; i < m_def.filters.size() && i < m_filters.size(); ++i)
        if (m_def.filters[i].required && m_filters[i] && m_filters[i]->text().isEmpty())
            return false;
    return true;
}

// Opens the editor and returns the key of the saved entry, or an invalid value when nothing was
// saved or no editor is found. The grid is passed only for editing; without it the editor starts a
// new entry.
QVariant RegisterListWindow::openEntry(bool edit)
{
    if (m_def.hook == RegisterHook::OutsideEditor) {
        const auto editor = outsideEditors().value(m_def.code);
        return editor ? editor(this, edit ? m_grid : nullptr) : QVariant();
    }
    // A register may borrow the dialog of another one, named by editorOf.
    const RegisterDef *entryDef = m_def.editorOf.isEmpty() ? &m_def : FindRegisterDef(m_def.editorOf);
    if (!entryDef || !m_db)
        return {};
    RegisterEntryDialog dialog(*entryDef, *m_db, edit ? m_grid : nullptr, this);
    dialog.exec();
    return dialog.savedId() > 0 ? QVariant(dialog.savedId()) : QVariant();
}

void RegisterListWindow::tbAddClick()
{
    const QVariant saved = openEntry(false);
    if (!refreshAllowed())
        return;
    tbHZClick();
    // An invalid key, after a cancelled dialog, and an entry outside the listed condition both end
    // here: the remaining pages are loaded and the last row becomes current.
    if (!selectKey(saved) && m_model->rowCount() > 0) {
        while (m_model->canFetchMore())
            m_model->fetchMore();
        m_grid->setCurrentIndex(m_model->index(m_model->rowCount() - 1, qMin(1, m_model->columnCount() - 1)));
    }
}

void RegisterListWindow::tbEditClick()
{
    if (!m_listed || m_model->rowCount() == 0)
        return;
    if (!m_grid->currentIndex().isValid())
        m_grid->setCurrentIndex(m_model->index(0, qMin(1, m_model->columnCount() - 1)));
    // Remembered before the dialog opens, because the dialog can step through the list; afterwards
    // the user returns to the row the editing began on.
    const QVariant remembered = currentKey();
    openEntry(true);
    if (!refreshAllowed())
        return;
    tbHZClick();
    selectKey(remembered);
}

void RegisterListWindow::tbDeleteClick()
{
    if (!m_listed || m_model->rowCount() == 0 || !m_grid->currentIndex().isValid() || !m_db)
        return;
    // A register without a rights kind is not checked for rights at all.
    if (!m_def.rightsKind.isEmpty() && IsDocRightDenied(m_def.rightsKind, QStringLiteral("Delete")))
        return;
    // Row and key are taken before the question, so the entry removed from the grid is the one
    // deleted from the database.
    const int row = m_grid->currentIndex().row();
    const QVariant id = currentKey();
    if (ShowMessageBox(QStringLiteral("您确信要删除当前行吗?"), kPromptCaptionColon, mb::Question) != IdYes)
        return;
    // The database first; the row leaves the list only after the commit.
    try {
        DeleteRegisterEntry(*m_db, m_def, id, &CurrentLogin());
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("删除失败！"), e.message());
        return;
    } catch (const ServiceError &e) {
        ShowMessageBox(e.message(), kPromptCaptionColon, mb::Warning);
        return;
    }
    // The list model is read-only, so the lock is lifted just for this removal. The entry is
    // already gone from the database, hence the removal must not stay behind as a pending change.
    m_model->setReadOnly(false);
    m_model->removeRows(row, 1);
    m_model->clearPending();
    m_model->setReadOnly(true);
    // The row that moved up becomes current, or the new last row. Of five rows, deleting index 2
    // leaves index 2 current, deleting index 4 gives min(4, 3) = 3.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(qMin(row, m_model->rowCount() - 1), qMin(1, m_model->columnCount() - 1)));
}

void RegisterListWindow::tbDCClick()
{
    if (!m_listed)
        return;
    if (!m_def.rightsKind.isEmpty() && IsDocRightDenied(m_def.rightsKind, QStringLiteral("Export")))
        return;
    // The export takes its rows from the grid, so the pages not yet scrolled to must be fetched
    // first or they would be missing.
    while (m_model->canFetchMore())
        m_model->fetchMore();
    // Must be a named variable: a temporary would be destroyed at the end of its own line and hide
    // the columns before the export runs.
    const PrintOnlyColumnsShown shown(m_def, *m_grid);
    ExportToExcel(m_grid, windowTitle(), QStringLiteral("黑体"), 18);
}

// Answers the variables a print format asks for. The dates are those of the last listing, while
// department and filter texts are read from the boxes at print time.
QVariant RegisterListWindow::reportVariable(const QString &name) const
{
    return RegisterReportVariable(m_def, name, m_fromText, m_toText,
                                  DBLookupComboboxEh_BM ? DBLookupComboboxEh_BM->currentText() : QString(), filterTexts());
}

void RegisterListWindow::tbPrintClick()
{
    if (!m_listed || !m_db)
        return;
    while (m_model->canFetchMore())
        m_model->fetchMore();
    // Without a format file the visible grid is printed as a table, hence the print-only columns
    // are uncovered for it. A format works from the model's row set instead, so hidden grid
    // columns make no difference there.
    if (m_format.file.isEmpty()) {
        PrintTableSpec table;
        table.title = windowTitle();
        if (m_def.hasDateRange())
            table.pageHeader = QStringLiteral("日期范围:") + m_fromText + QStringLiteral("至") + m_toText;
        table.pageFooter = QStringLiteral("制表日期：") + DateText(workingDate());
        table.landscape = true;
        const PrintOnlyColumnsShown shown(m_def, *m_grid);
        PrintTable(this, table, *m_grid);
        return;
    }
    PrintThroughFormat(this, m_format, m_model->rowSet(), [this](const QString &name) { return reportVariable(name); },
                       windowTitle());
}

void RegisterListWindow::tbPrintFormatClick()
{
    if (!m_db || m_def.printCode.isEmpty())
        return;
    ShowPrintFormatSetup(this, *m_db, QStringLiteral("GSP"), m_def.printCode, PrintUserFromLogin(CurrentLogin()));
    // The setup may have changed the user's format, so it is looked up again and the next print
    // uses it without reopening the window.
    resolvePrintFormat();
}

// The names must match those used when the grid was set up in the constructor, otherwise the saved
// settings would not be found at the next opening.
void RegisterListWindow::tbSZBLClick()
{
    if (m_def.isDocumentRegister())
        ShowColumnSettings(m_grid, m_def.document.layoutName, m_def.document.hiddenColumns);
    else
        ShowColumnSettings(m_grid, objectName());
}

// EnterAsTab gets the key first and returns true when it has dealt with it; other keys take the
// normal way.
void RegisterListWindow::keyPressEvent(QKeyEvent *event)
{
    if (EnterAsTab(this, event))
        return;
    QWidget::keyPressEvent(event);
}

} // namespace meddesk
