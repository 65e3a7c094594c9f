/*
 * Draws one decimal column of a grid's rows as a bar, pie or line chart next to two groups of
 * radio buttons. The constructor offers the suitable columns, narrows the grid to the kept rows
 * and draws once; later clicks and setters lead to the same redraw, which reads both button groups
 * and rebuilds the series and axes from the model. Button ids tie the parts together: a kind
 * button's id is its Kind value, a value button's id is an index into m_fields. The row filter
 * sits on the caller's own model, so closing or destroying the dialog takes it off again.
 */
#include "ui/kit/ChartForm.h"

#include "ui/kit/GridModel.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QLinearGradient>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QRadioButton>
#include <QValueAxis>
#include <QVBoxLayout>

namespace meddesk {

namespace {

const QStringList &kindTexts()
{
    // The order must follow Kind, because the index becomes the button id and also picks the word
    // for the title: Pie is 1 and gives "饼状".
    static const QStringList texts{QStringLiteral("柱状"), QStringLiteral("饼状"), QStringLiteral("曲线")};
    return texts;
}

} // namespace

TFormChart::TFormChart(QWidget *owner, GridModel *rows, ChartRequest request)
    : QDialog(owner), m_rows(rows), m_request(std::move(request))
{
    setObjectName(QStringLiteral("FormChart"));
    setWindowTitle(m_request.title + QStringLiteral("分析"));
    resize(900, 560);

    m_chart = new QChart;
    m_chart->legend()->hide();
    QLinearGradient background(0, 0, 0, 1);
    // In this mode the coordinates run from 0 to 1 across the painted object, so the gradient goes
    // from top to bottom at any chart size.
    background.setCoordinateMode(QGradient::ObjectBoundingMode);
    background.setColorAt(0, QColor(0xff, 0xff, 0xff));
    background.setColorAt(1, QColor(0xd8, 0xe4, 0xf4));
    m_chart->setBackgroundBrush(background);
    // The view takes ownership of the chart, so m_chart is valid as long as DBChart1 is.
    DBChart1 = new QChartView(m_chart, this);
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    DBChart1->setRenderHint(QPainter::Antialiasing);

    auto *right = new QVBoxLayout;
    auto *kinds = new QGroupBox(QStringLiteral("图表类型"), this);
    kinds->setObjectName(QStringLiteral("rg1"));
    auto *kindRow = new QGridLayout(kinds);
    rg1 = new QButtonGroup(this);
    for (int i = 0; i < kindTexts().size(); ++i) {
        auto *b = new QRadioButton(kindTexts()[i], kinds);
        b->setObjectName(QStringLiteral("rg1_%1").arg(i));
        rg1->addButton(b, i);
        kindRow->addWidget(b, 0, i);
    }
    rg1->button(Bar)->setChecked(true);
    right->addWidget(kinds);

    auto *values = new QGroupBox(QStringLiteral("数据类型"), this);
    values->setObjectName(QStringLiteral("rg2"));
    auto *valueRows = new QVBoxLayout(values);
    rg2 = new QButtonGroup(this);
    if (m_rows) {
        for (int c = 0; c < m_rows->columnCount(); ++c) {
            const GridColumn &col = m_rows->column(c);
            if (m_rows->kindOf(c) != ColumnKind::Decimal || col.field.isEmpty() ||
                m_request.excludedColumns.contains(col.field, Qt::CaseInsensitive))
                continue;
            // A caption such as "经营范围|编码" would read "经营范围编码" on the button.
            auto *b = new QRadioButton(QString(col.caption).remove(u'|'), values);
            b->setObjectName(QStringLiteral("rg2_") + col.field);
            // The id is the size of m_fields before the field is appended: the first offered
            // column gets 0 even if it is the sixth in the grid. Appending first would shift every
            // id by one.
            rg2->addButton(b, static_cast<int>(m_fields.size()));
            valueRows->addWidget(b);
            m_fields << col.field;
        }
    }
    right->addWidget(values);
    right->addStretch();
    auto *exit = new QPushButton(QStringLiteral("退出[&E]"), this);
    exit->setObjectName(QStringLiteral("btExit"));
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    right->addWidget(exit);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(DBChart1, 1);
    layout->addLayout(right);

    // The caller's grid shows only the charted rows while the chart is open.
    if (m_rows && m_request.keep) {
        QList<int> kept;
        // Rows are tested and collected by their index in the full row set, not by their place in
        // the grid. The redraw then walks the filtered model and so meets only the kept rows.
        const RowSet &all = m_rows->rowSet();
        for (int r = 0; r < all.rowCount(); ++r)
            if (m_request.keep(all, r))
                kept << r;
        m_rows->setRowFilter(kept);
        m_filtered = true;
    }
    // indexOf gives -1 for a column that is not offered, which becomes 0, the first button. With
    // no column offered no button is checked.
    const int first = qMax(0, static_cast<int>(m_fields.indexOf(m_request.valueColumn)));
    if (!m_fields.isEmpty())
        rg2->button(first)->setChecked(true);
    // idClicked comes from clicks, not from setChecked, so the constructor and the setters call
    // rg1Click themselves.
    connect(rg1, &QButtonGroup::idClicked, this, [this] { rg1Click(); });
    connect(rg2, &QButtonGroup::idClicked, this, [this] { rg1Click(); });
    rg1Click();
}

// Covers a dialog destroyed without passing through done. The model is held as a plain pointer and
// must outlive the dialog.
TFormChart::~TFormChart()
{
    restoreFilter();
}

void TFormChart::restoreFilter()
{
    // The flag makes a second call do nothing, so the destructor does not wipe a filter the caller
    // has set since the dialog closed.
    if (m_filtered && m_rows)
        m_rows->setRowFilter(std::nullopt);
    m_filtered = false;
}

void TFormChart::done(int result)
{
    // accept and reject both end here. The filter goes first, so the caller has its full grid back
    // when exec returns.
    restoreFilter();
    QDialog::done(result);
}

void TFormChart::setKind(Kind kind)
{
    rg1->button(kind)->setChecked(true);
    rg1Click();
}

void TFormChart::setValueColumn(const QString &field)
{
    // A field that is not offered leaves the chart as it is.
    const int i = static_cast<int>(m_fields.indexOf(field));
    if (i >= 0) {
        rg2->button(i)->setChecked(true);
        rg1Click();
    }
}

void TFormChart::rg1Click()
{
    // This also deletes the series, so pointers to them do not survive a redraw.
    m_chart->removeAllSeries();
    for (QAbstractAxis *axis : m_chart->axes())
        m_chart->removeAxis(axis);
    const int kind = qMax(0, rg1->checkedId());
    m_chart->setTitle(m_request.title + kindTexts()[kind] + QStringLiteral("图"));
    const int chosen = rg2->checkedId();
    // Without an offered column the id is -1, and the dialog shows just the title.
    if (!m_rows || chosen < 0)
        return;
    const int valueColumn = m_rows->columnOf(m_fields[chosen]);
    const int labelColumn = m_rows->columnOf(m_request.labelColumn);
    QStringList labels;
    QList<double> values;   // drawing only
    for (int r = 0; r < m_rows->rowCount(); ++r) {
        // Without a label column the points are numbered from 1.
        labels << (labelColumn >= 0 ? m_rows->displayText(r, labelColumn) : QString::number(r + 1));
        const QVariant v = m_rows->value(r, valueColumn);
        values << (v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>().toDouble() : v.toDouble());
    }
    const QColor red(Qt::red);
    if (kind == Pie) {
        auto *pie = new QPieSeries;
        pie->setObjectName(QStringLiteral("Series2"));
        for (int i = 0; i < values.size(); ++i)
            pie->append(labels[i], values[i]);
        // Percentages depend on the sum of all slices, so the labels are set after the last
        // append. A slice of 25 in a total of 200 has a percentage of 0.125 and is labelled
        // "12.5%".
        for (QPieSlice *s : pie->slices()) {
            s->setLabel(QStringLiteral("%1 %2%").arg(s->label()).arg(s->percentage() * 100, 0, 'f', 1));
            s->setLabelVisible(true);
        }
        m_chart->addSeries(pie);
        return;
    }
    auto *categories = new QBarCategoryAxis;
    categories->append(labels);
    auto *valueAxis = new QValueAxis;
    m_chart->addAxis(categories, Qt::AlignBottom);
    m_chart->addAxis(valueAxis, Qt::AlignLeft);
    if (kind == Bar) {
        auto *set = new QBarSet(m_fields[chosen]);
        set->setColor(red);
        for (double v : values)
            *set << v;
        auto *bars = new QBarSeries;
        bars->setObjectName(QStringLiteral("Series1"));
        bars->append(set);
        bars->setLabelsVisible(true);
        m_chart->addSeries(bars);
        // Axes and series must already belong to the chart before attachAxis can link them.
        bars->attachAxis(categories);
        bars->attachAxis(valueAxis);
    } else {
        auto *line = new QLineSeries;
        line->setObjectName(QStringLiteral("Series3"));
        line->setColor(red);
        line->setPointsVisible(false);
        // The row index serves as x, which places point i on the i-th category.
        for (int i = 0; i < values.size(); ++i)
            line->append(i, values[i]);
        m_chart->addSeries(line);
        line->attachAxis(categories);
        line->attachAxis(valueAxis);
    }
    // Both limits start at 0, so the zero line stays in view. Values 20 and 50 give 0 to 55, -30
    // and -10 give -30 to 0, and all zeros give 0 to 1, so the range is not empty.
    double high = 0, low = 0;
    for (double v : values) {
        high = qMax(high, v);
        low = qMin(low, v);
    }
    valueAxis->setRange(low, high > low ? high * 1.1 : low + 1);
}

} // namespace meddesk
