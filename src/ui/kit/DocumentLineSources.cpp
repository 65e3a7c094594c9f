/*
 * Fills a document's lines from outside the window, either with rows read by a spreadsheet import
 * or with the lines of another document chosen from a menu. Both ways need an editable document
 * whose department is filled in, and both write straight into the window's m_doc. The line editor
 * then reloads the grid and refreshes the totals. A reference runs from referTo to the
 * referenceChosen hook, and the window's own hook leads back to copySourceLines. Sources to be
 * marked as used are only noted in m_doc here.
 */
#include "ui/kit/DocumentLineSources.h"

#include "base/MessageRoutines.h"
#include "services/SourceDocuments.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/CX_CKDJForm.h"
#include "ui/kit/DocumentHeaderPanel.h"
#include "ui/kit/DocumentLineEditor.h"
#include "ui/kit/DocumentWindow.h"
#include "ui/kit/ImportDataForm.h"

#include <QApplication>
#include <QLayout>
#include <QMenu>
#include <QToolButton>

namespace meddesk {

DocumentLineSources::DocumentLineSources(DocumentWindow &window, LineSourceHooks &hooks)
    : QObject(&window), m_w(window), m_hooks(hooks)
{
}

void DocumentLineSources::buildTools(QWidget *panel, QLayout *tools)
{
    auto toolButton = [&](const QString &name, const QString &caption) { return AddBarButton(panel, tools, name, caption); };
    const DocumentWindowDeclaration &decl = m_w.m_decl;
    if (decl.importButton)
        connect(toolButton(QStringLiteral("tbImport"), QStringLiteral("导入[&I]")), &QToolButton::clicked, this,
                [this] { importLines(); });
    if (decl.references.isEmpty())
        return;
    QToolButton *refer = toolButton(QStringLiteral("tbCK"), QStringLiteral("参考[&K]"));
    auto *menu = new QMenu(refer);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    for (int i = 0; i < decl.references.size(); ++i) {
        QAction *item = menu->addAction(decl.references[i].caption);
        item->setObjectName(QStringLiteral("PopupMenu1_") + decl.references[i].table);
        // The menu item carries the index by value, and referTo checks that index against the
        // declaration again before using it.
        connect(item, &QAction::triggered, this, [this, i] { referTo(i); });
    }
    refer->setMenu(menu);
    refer->setPopupMode(QToolButton::InstantPopup);
}

bool DocumentLineSources::departmentGiven()
{
    // The department the lines' stock follows (the transfer's sending one), by the caption the
    // goods picker asks it with.
    const DocumentRows &header = m_w.m_doc.header;
    const QString column = m_w.kind().lineLeg().deptColumn;
    QString caption = QStringLiteral("部门");
    for (const auto &[needed, neededCaption] : m_w.m_decl.goodsPickerNeeds)
        if (needed == column)
            caption = neededCaption;
    // A true result from CheckRequired means the department is missing, so the focus goes to its
    // column and the caller stops. A header without that column passes, as there is nothing to
    // fill in.
    if (header.hasColumn(column) && CheckRequired(header.text(0, column).trimmed(), caption)) {
        m_w.headerPanel().focusColumn(column);
        return false;
    }
    return true;
}

bool DocumentLineSources::importLines()
{
    if (!m_w.isEditable() || !departmentGiven())
        return false;
    Document &doc = m_w.m_doc;
    DocumentLineEditor &editor = m_w.lineEditor();
    // The import dialog appends its rows to the grid's model: the model gets a copy of the lines
    // for it, and the rows it appended become lines of the document.
    GridModel *model = editor.model();
    model->setRowSet(doc.lines.snapshot());
    // This count separates old rows from imported ones: with 3 rows before and 5 after the dialog,
    // rows 3 and 4 become new lines.
    const int before = model->rowSet().rowCount();
    {
        TFormImportData dialog(&m_w, m_w.connection(), m_w.kind().kind, editor.grid());
        dialog.exec();
    }
    const RowSet imported = model->rowSet();
    // The imported rows are held in their own RowSet by now, so the model can go back to the
    // document's rows. This must happen on the cancelled path too, or the grid would go on showing
    // the copy and miss later changes to the document.
    model->setRowView(&doc.lines.rows());
    if (imported.rowCount() <= before) {
        editor.reload();
        return false;
    }
    const int firstNew = doc.lines.rowCount();
    for (int r = before; r < imported.rowCount(); ++r) {
        const int line = doc.lines.appendRow();
        for (int c = 0; c < imported.columnCount(); ++c) {
            // Columns are matched by name, not position. A column the lines lack and a null cell
            // are both skipped, so the new line keeps what appendRow gave it there.
            const int target = doc.lines.indexOf(imported.columns()[c].name);
            if (target >= 0 && !imported.value(r, c).isNull())
                doc.lines.setValue(line, target, imported.value(r, c));
        }
        // ID and XH are written after the copied cells, so imported columns of those names cannot
        // override them. XH is the count after appending: the first row added to 3 lines gets 4.
        doc.lines.setValue(line, u"ID", doc.number);
        doc.lines.setValue(line, u"XH", static_cast<long long>(doc.lines.rowCount()));
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The hook gets the index of the first new line and runs before the reload, so what it changes
    // on the lines is shown and totalled as well.
    m_hooks.afterImport(firstNew);
    QApplication::restoreOverrideCursor();
    editor.reload(firstNew);
    editor.refreshTotals();
    return true;
}

bool DocumentLineSources::referTo(int referenceIndex)
{
    const DocumentWindowDeclaration &decl = m_w.m_decl;
    if (referenceIndex < 0 || referenceIndex >= decl.references.size() || !m_w.isEditable())
        return false;
    Document &doc = m_w.m_doc;
    const DocumentReference &ref = decl.references[referenceIndex];
    // partnerNeeded is both the switch and the caption for the check: when it is empty, the
    // reference can be opened without a partner.
    if (!ref.partnerNeeded.isEmpty() && doc.header.hasColumn(u"DWBM")
        && CheckRequired(doc.header.text(0, u"DWBM").trimmed(), ref.partnerNeeded)) {
        m_w.headerPanel().focusColumn(QStringLiteral("DWBM"));
        return false;
    }
    if (!departmentGiven())
        return false;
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
        // Columns the source table does not have are dropped, so one default list serves sources
        // with different columns.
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
        // The partner is passed on only if the reference asks for it and the header has DWBM;
        // otherwise the dialog gets an empty string. The results are read inside this block
        // because the dialog is destroyed at its end, before the hook runs.
        TFormCX_CKDJ dialog(&m_w, m_w.connection(), ref.mode, &candidates, ref.kindCaption, ref.table,
                            ref.byPartner && doc.header.hasColumn(u"DWBM") ? doc.header.text(0, u"DWBM") : QString(),
                            m_w.headerPanel().stockDept());
        if (dialog.exec() == QDialog::Accepted) {
            chosen = dialog.chosenId();
            marks = dialog.marksSourceUsed();
        }
    }
    // The hook is called even when nothing was chosen, with an empty number; copySourceLines
    // returns at once in that case.
    m_hooks.referenceChosen(ref, chosen);
    // The source is marked used by the save that stores what was written from it.
    if (marks && !chosen.isEmpty() && !doc.sourcesToMark.contains(std::pair{ref.table, chosen}))
        doc.sourcesToMark.append({ref.table, chosen});
    return !chosen.isEmpty();
}

void DocumentLineSources::copySourceLines(const DocumentReference &reference, const QString &sourceNumber)
{
    if (sourceNumber.isEmpty())
        return;
    Connection &db = m_w.connection();
    Document &doc = m_w.m_doc;
    DocumentLineEditor &editor = m_w.lineEditor();
    // The part before the first underscore names the source kind: a table AB_CD gives AB, and its
    // lines are read from AB_MX.
    const QString sourceKind = reference.table.section(u'_', 0, 0);
    const TableDef *sourceHeader = Catalogue::builtIn().table(reference.table);
    const TableDef *sourceLines = Catalogue::builtIn().table(sourceKind + QStringLiteral("_MX"));
    if (!sourceHeader || !sourceLines || !sourceLines->column(reference.quantityColumn))
        return;
    const RowSet head = SourceDocumentHeader(db, reference.table, sourceNumber);
    if (head.isEmpty())
        return;
    for (const char *column : {"DWBM", "DWMC", "DWDZ", "DWDH"}) {
        const QString c = QString::fromLatin1(column);
        // A null partner value in the source leaves the header as it is, so it never erases what
        // was already entered.
        if (head.hasColumn(c) && doc.header.hasColumn(c) && !head.value(0, c).isNull())
            m_w.setHeaderValue(c, head.value(0, c));
    }
    const RowSet source = SourceDocumentLines(db, sourceKind + QStringLiteral("_MX"), sourceNumber);
    int first = -1;
    for (int s = 0; s < source.rowCount(); ++s) {
        // The current line is used if its SPBM is empty, else the first line with an empty SPBM,
        // else a new one. Once SPBM has been copied the line no longer counts as empty, so the
        // next source line moves on.
        int row = editor.currentLine();
        if (row < 0 || row >= doc.lines.rowCount() || !doc.lines.text(row, u"SPBM").isEmpty()) {
            row = -1;
            for (int r = 0; r < doc.lines.rowCount() && row < 0; ++r)
                if (doc.lines.text(r, u"SPBM").isEmpty())
                    row = r;
        }
        if (row < 0) {
            row = doc.lines.appendRow();
            doc.lines.setValue(row, u"ID", doc.number);
            doc.lines.setValue(row, u"XH", static_cast<long long>(doc.lines.rowCount()));
        }
        if (first < 0)
            first = row;
        {
            // The pause lasts until the end of this block. recalcLine comes after it and so works
            // on the fully copied line, not on a half-filled one.
            RecalcGuard::Pause recalc(editor.guards().recalc);
            for (int c = 0; c < source.columnCount(); ++c) {
                const QString name = source.columns()[c].name;
                if (name.compare(u"ID", Qt::CaseInsensitive) == 0 || name.compare(u"XH", Qt::CaseInsensitive) == 0)
                    continue;
                const int target = doc.lines.indexOf(name);
                if (target >= 0 && !source.value(s, c).isNull())
                    doc.lines.setValue(row, target, source.value(s, c));
            }
            // The declared quantity column wins over an SL copied in the loop: if the source has
            // SL 10 and that column holds 4, the line gets 4.
            doc.lines.setValue(row, u"SL", source.value(s, reference.quantityColumn));
        }
        editor.recalcLine(row, QStringLiteral("SL"));
    }
    // first is still -1 when the source had no lines; the cursor then goes to row 0.
    editor.reload(first >= 0 ? first : 0);
    editor.refreshTotals();
}

} // namespace meddesk
