/*
 * Edits the text of one print format beside a picture of the page it produces. Typing restarts a
 * short timer, and when it runs out refreshPreview parses the text, lays it out on the data from
 * setPreviewData or on sample data made from the text itself, and shows one page as an image.
 * Parse errors go to the label below and leave the last good picture standing. save runs the same
 * parser before it touches the file, and the document's modified flag links loading, saving and
 * the question asked on closing.
 */
#include "ui/kit/PrintFormatEditor.h"

#include "base/Messages.h"
#include "services/PrintFormat.h"
#include "ui/kit/PrintRenderer.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

namespace meddesk {

namespace {

// Shown when the file can't be opened for reading. The widths fill the page: A4 is 210 mm wide,
// less 10 mm margin on both sides leaves 190, which is the title's width and the sum of the two
// detail boxes, 40 + 150. The quotes around field names carry a backslash in the format text
// because they stand inside a quoted string.
const QString kNewFormat = QStringLiteral(
    "MEDDESK-PRINTFORMAT 1\n"
    "page size=A4 margins=10\n"
    "font family=\"DejaVu Sans,Droid Sans Fallback\" size=10\n"
    "\n"
    "band title height=12\n"
    "text x=0 y=0 w=190 h=10 align=center size=15 bold=yes \"[TITLE]\"\n"
    "\n"
    "band detail height=7\n"
    "text x=0 y=0 w=40 h=7 frame=LTRB \"[SQL_MX.\\\"SPBM\\\"]\"\n"
    "text x=40 y=0 w=150 h=7 frame=LTRB \"[SQL_MX.\\\"SPMC\\\"]\"\n"
    "\n"
    "band pagefooter height=8\n"
    "text x=0 y=0 w=190 h=7 align=center \"第[PAGE#]页\"\n");

const QString kEditorHelp = QStringLiteral(
    "左边是打印格式文字，右边即时预览。每行一项：page（纸张、边距），font（字体），rows（每页行数），"
    "band（带区：title 标题、pageheader 页头、columnheader 列头、groupheader 分组头、detail 明细、"
    "groupfooter 分组尾、pagefooter 页脚、summary 汇总），其下的 text、line、box、image、barcode 为元素，"
    "位置以毫米计。文字中的 [SQL_ZB.\"字段\"]、[SQL_MX.\"字段\"] 取单据表头和明细，[PAGE#] 页号，"
    "[PAGESUM(HJ)] 本页小计，[SUM(HJ)] 合计，[DXJE] 大写金额等变量。Ctrl+S 保存，Esc 退出。");

} // namespace

PrintFormatEditor::PrintFormatEditor(const QString &path, QWidget *parent) : QDialog(parent), m_path(path)
{
    setObjectName(QStringLiteral("FormPrintFormatEditor"));
    setWindowTitle(QStringLiteral("打印格式设计 - ") + path);
    resize(1200, 760);

    m_source = new QPlainTextEdit(this);
    m_source->setObjectName(QStringLiteral("Memo_Source"));
    m_source->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_source->setLineWrapMode(QPlainTextEdit::NoWrap);

    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("Image_Preview"));
    m_preview->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(m_preview);
    scroll->setWidgetResizable(true);
    scroll->setBackgroundRole(QPalette::Dark);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("lbError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #b00000;"));

    m_page = new QSpinBox(this);
    m_page->setObjectName(QStringLiteral("Edit_Page"));
    m_page->setPrefix(QStringLiteral("预览第 "));
    m_page->setSuffix(QStringLiteral(" 页"));
    m_page->setMinimum(1);
    m_page->setMaximum(1);

    auto *help = new QLabel(kEditorHelp, this);
    help->setWordWrap(true);

    auto *save = new QPushButton(QStringLiteral("保存[&S]"), this);
    save->setObjectName(QStringLiteral("tbSave"));
    auto *exit = new QPushButton(QStringLiteral("退出[&E]"), this);
    exit->setObjectName(QStringLiteral("tbExit"));
    save->setAutoDefault(false);
    exit->setAutoDefault(false);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_source);
    splitter->addWidget(scroll);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(save);
    buttons->addWidget(exit);
    buttons->addStretch();
    buttons->addWidget(m_page);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(help);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_error);

    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        m_source->setPlainText(QString::fromUtf8(file.readAll()));
    else
        m_source->setPlainText(kNewFormat);
    // A path with no file counts as modified from the start, so leaving without saving the
    // template brings up the question in done().
    m_source->document()->setModified(!QFileInfo::exists(path));

    // Each change restarts the 300 ms countdown, so a run of keystrokes leads to one layout after
    // the last of them. The connections are made after the text is loaded; the first preview comes
    // from the direct call at the end.
    m_timer.setSingleShot(true);
    m_timer.setInterval(300);
    connect(&m_timer, &QTimer::timeout, this, &PrintFormatEditor::refreshPreview);
    connect(m_source, &QPlainTextEdit::textChanged, &m_timer, qOverload<>(&QTimer::start));
    connect(m_page, &QSpinBox::valueChanged, this, &PrintFormatEditor::refreshPreview);
    connect(save, &QPushButton::clicked, this, &PrintFormatEditor::save);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    auto *shortcut = new QShortcut(QKeySequence::Save, this);
    connect(shortcut, &QShortcut::activated, this, &PrintFormatEditor::save);
    refreshPreview();
}

// Keeps its own copy, which replaces the sample data in this and later refreshes.
void PrintFormatEditor::setPreviewData(const PrintData &data)
{
    m_data = data;
    refreshPreview();
}

QString PrintFormatEditor::errorText() const
{
    return m_error->text();
}

bool PrintFormatEditor::isModified() const
{
    return m_source->document()->isModified();
}

// Collects the columns named after SQL_ZB for the header row and after SQL_MX for the lines, in
// upper case and once each. The pattern allows a backslash and a quote before the name, so both
// [SQL_MX.SPMC] and the escaped form in kNewFormat are found. Text columns show their own name,
// with the row number on lines: SPMC gives SPMC1, SPMC2, SPMC3. Numeric ones get 100 in the header
// and 1, 2, 3 on the lines.
PrintData PrintFormatEditor::SampleData(const QString &formatText)
{
    static const QRegularExpression field(QStringLiteral("(SQL_ZB|SQL_MX)\\s*\\.\\s*\\\\?\"?([A-Za-z0-9_]+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList headerColumns, lineColumns;
    auto it = field.globalMatch(formatText);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QStringList &list = m.captured(1).compare(u"SQL_ZB", Qt::CaseInsensitive) == 0 ? headerColumns : lineColumns;
        const QString column = m.captured(2).toUpper();
        if (!list.contains(column))
            list << column;
    }
    // Columns listed here are typed as numbers; the column type and the sample value must agree,
    // so both are chosen from this one list.
    static const QStringList numeric = {QStringLiteral("SL"), QStringLiteral("DJ"), QStringLiteral("JE"),
                                        QStringLiteral("HJ"), QStringLiteral("SE"), QStringLiteral("YJ"),
                                        QStringLiteral("ZHJ"), QStringLiteral("ZJE"), QStringLiteral("ZSE")};
    PrintData d;
    QList<RowSetColumn> hc, lc;
    for (const QString &c : std::as_const(headerColumns))
        hc.append({c, numeric.contains(c) ? FieldType::Number : FieldType::Text});
    for (const QString &c : std::as_const(lineColumns))
        lc.append({c, numeric.contains(c) ? FieldType::Number : FieldType::Text});
    d.header = RowSet(hc);
    const int h = d.header.appendRow();
    for (const QString &c : std::as_const(headerColumns))
        d.header.setValue(h, c, numeric.contains(c) ? QVariant::fromValue(Decimal(100)) : QVariant(c));
    d.lines = RowSet(lc);
    for (int r = 0; r < 3; ++r) {
        const int row = d.lines.appendRow();
        for (const QString &c : std::as_const(lineColumns))
            d.lines.setValue(row, c, numeric.contains(c) ? QVariant::fromValue(Decimal(r + 1)) : QVariant(c + QString::number(r + 1)));
    }
    // Other variables appear as their own name in brackets, which shows where they will print.
    d.variable = [](const QString &name, int) { return u'[' + name + u']'; };
    return d;
}

// Parsing and layout come before any preview state is changed, so a PrintFormatError leaves
// m_pages, m_image and the picture as they were. Stopping the timer drops a pending refresh that
// this call has made needless.
void PrintFormatEditor::refreshPreview()
{
    m_timer.stop();
    const QString text = m_source->toPlainText();
    try {
        const PrintFormat format = PrintFormat::parse(text.toUtf8());
        const PrintData data = m_data ? *m_data : SampleData(text);
        const PrintRenderer renderer(LayOutPrint(format, data), QFileInfo(m_path).absolutePath());
        m_pages = renderer.pageCount();
        // Lowering the maximum can pull the current page down and emit valueChanged, which would
        // call this method again from within itself. With page 3 shown and 2 pages left, the box
        // drops to 2 and index 1 is painted. With no pages the box stays at 1 and the image is
        // blank.
        m_page->blockSignals(true);
        m_page->setMaximum(std::max(m_pages, 1));
        m_page->blockSignals(false);
        m_image = renderer.pageImage(std::min(m_page->value(), std::max(m_pages, 1)) - 1, 96);
        m_preview->setPixmap(QPixmap::fromImage(m_image));
        m_error->clear();
    } catch (const PrintFormatError &e) {
        m_error->setText(e.message());
    }
}

bool PrintFormatEditor::save()
{
    const QByteArray bytes = m_source->toPlainText().toUtf8();
    try {
        PrintFormat::parse(bytes);
    } catch (const PrintFormatError &e) {
        m_error->setText(e.message());
        showMessage(MessageKind::Warning, QStringLiteral("保存失败！原因：") + e.message(), QStringLiteral("提示："));
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves the old format intact.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        showMessage(MessageKind::Warning, QStringLiteral("保存失败！原因：") + file.errorString(), QStringLiteral("提示："));
        return false;
    }
    // Clears the flag that done() checks, so closing right after a save asks nothing.
    m_source->document()->setModified(false);
    showInformation(QStringLiteral("保存成功！"), QStringLiteral("提示："));
    return true;
}

// Returning without calling QDialog::done keeps the window open. No is the default answer, so a
// hasty Enter doesn't throw the text away.
void PrintFormatEditor::done(int result)
{
    if (isModified() &&
        QMessageBox::question(this, QStringLiteral("提示"), QStringLiteral("数据还没有保存，您确信要退出吗？"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    QDialog::done(result);
}

} // namespace meddesk
