/*
 * Lets a reviewer mark document lines as passed or failed and sign for them, and gives new lines a
 * default review. The panel keeps no review values of its own: refresh fills its boxes from the
 * current line, and a change is written to the document's lines first and then shown from there.
 * Because refresh is tied to the grid's selection model, the window's grid must have its model
 * before the panel is built. Changes made through the panel are refused on a closed or audited
 * document.
 */
#include "ui/kit/DocumentReviewPanel.h"

#include "context/LoginContext.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DocumentLineEditor.h"
#include "ui/kit/DocumentWindow.h"
#include "ui/kit/SignForm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace meddesk {

namespace {

// Midnight at the start of the login's working date, which need not be the computer's date.
QDateTime workingDay()
{
    return QDateTime(CurrentLogin().WorkingDate, QTime(0, 0));
}

} // namespace

void ReviewLineDefaults(DocumentRows &lines, int row, const DocumentReviewColumns &columns)
{
    if (CurrentLogin().GspCheckEnabled)
        return;
    if (row < 0 || row >= lines.rowCount() || !lines.text(row, columns.conclusionColumn).isEmpty())
        return;
    // Only conclusionColumn was tested above. If it is empty, values already present in the other
    // conclusion columns are overwritten too.
    for (const auto &c : columns.conclusions)
        lines.setValue(row, c.first, kReviewPassed);
    if (lines.hasColumn(columns.dateColumn))
        lines.setValue(row, columns.dateColumn, workingDay());
}

DocumentReviewPanel::DocumentReviewPanel(DocumentWindow &window, DocumentReviewColumns columns)
    : QObject(&window), m_w(window), m_columns(std::move(columns))
{
    m_panel = new QWidget(&window);
    m_panel->setObjectName(QStringLiteral("Panel_FH"));
    auto *row = new QHBoxLayout(m_panel);
    row->setContentsMargins(0, 0, 0, 0);
    for (const auto &[column, caption] : m_columns.conclusions) {
        row->addWidget(new QLabel(caption, m_panel));
        auto *box = new QComboBox(m_panel);
        box->setObjectName(QStringLiteral("DBComboBox_") + column);
        // The empty first entry means no conclusion: refresh falls back to it, and setValue stores
        // it as null.
        box->addItems({QString(), kReviewPassed, kReviewFailed});
        row->addWidget(box);
        const QString c = column;
        // activated is raised by the user's choice and not by setCurrentIndex, so refresh can set
        // the boxes without writing back to the line.
        connect(box, &QComboBox::activated, this, [this, box, c] { setValue(m_w.currentLine(), c, box->currentText()); });
        m_boxes.append(box);
    }
    row->addWidget(new QLabel(m_columns.signerCaption, m_panel));
    m_signer = new QLineEdit(m_panel);
    m_signer->setObjectName(QStringLiteral("DBEdit_") + m_columns.signerColumn);
    m_signer->setReadOnly(true);
    row->addWidget(m_signer);
    auto *signButton = new QPushButton(QStringLiteral("签字"), m_panel);
    signButton->setObjectName(QStringLiteral("btSign"));
    row->addWidget(signButton);
    connect(signButton, &QPushButton::clicked, this, [this] { sign(); });
    auto *all = new QPushButton(QStringLiteral("全部合格"), m_panel);
    all->setObjectName(QStringLiteral("btAllPassed"));
    row->addWidget(all);
    connect(all, &QPushButton::clicked, this, [this] { allPassed(); });
    row->addStretch();
    // Above the lines: after the tool panel, the window's own rows and the header.
    if (auto *main = qobject_cast<QVBoxLayout *>(window.layout()))
        main->insertWidget(std::max(main->indexOf(window.grid()), 0), m_panel);
    m_panel->hide();
    connect(window.grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { refresh(); });
}

void DocumentReviewPanel::refresh()
{
    const Document &doc = m_w.document();
    const int r = m_w.currentLine();
    const bool has = doc.isOpen() && r >= 0 && r < doc.lines.rowCount();
    for (int i = 0; i < m_boxes.size(); ++i) {
        // Box i belongs to conclusion i because the constructor appends the boxes in that order;
        // the two lists must stay parallel.
        const QString v = has ? doc.lines.text(r, m_columns.conclusions[i].first) : QString();
        // findText gives -1 for a value that is not among the entries. The box then shows blank,
        // while the line keeps its value.
        m_boxes[i]->setCurrentIndex(std::max(m_boxes[i]->findText(v), 0));
        m_boxes[i]->setEnabled(has && !doc.isAudited());
    }
    m_signer->setText(has ? doc.lines.text(r, m_columns.signerColumn) : QString());
}

void DocumentReviewPanel::setValue(int row, const QString &column, const QString &value)
{
    Document &doc = m_w.document();
    if (!doc.isOpen() || doc.isAudited() || row < 0 || row >= doc.lines.rowCount())
        return;
    // An empty choice is stored as null, not as an empty string.
    doc.lines.setValue(row, column, value.isEmpty() ? QVariant() : QVariant(value));
    if (column == m_columns.conclusionColumn && doc.lines.hasColumn(m_columns.dateColumn))
        doc.lines.setValue(row, m_columns.dateColumn, workingDay());
    m_w.lineEditor().showLine(row);
    refresh();
}

// Unlike ReviewLineDefaults, this overwrites conclusions already given, failed ones included, and
// does not look at the GSP setting.
void DocumentReviewPanel::allPassed()
{
    Document &doc = m_w.document();
    if (!doc.isOpen() || doc.isAudited())
        return;
    for (int r = doc.lines.rowCount() - 1; r >= 0; --r) {
        for (const auto &c : m_columns.conclusions)
            doc.lines.setValue(r, c.first, kReviewPassed);
        if (doc.lines.hasColumn(m_columns.dateColumn))
            doc.lines.setValue(r, m_columns.dateColumn, workingDay());
    }
    // The grid is brought up to date once after the loop instead of once for each line.
    m_w.linesChanged();
    refresh();
}


bool DocumentReviewPanel::sign()
{
    const int r = m_w.currentLine();
    if (r < 0 || !m_w.document().isOpen() || m_w.document().isAudited())
        return false;
    QString code, name;
    // A true result means no signature was given, and the line stays unchanged. On false only the
    // name is stored; the code is not kept.
    if (RequestSignature(code, name, m_w.stockDept(), m_columns.post, &m_w))
        return false;
    setValue(r, m_columns.signerColumn, name);
    return true;
}

} // namespace meddesk
