#include "sql/RowBatches.h"

#include <QStringList>

#include <algorithm>

namespace meddesk {

namespace {

int PowerOfTwoAtMost(int n)
{
    int width = 1;
    while (width * 2 <= n)
        width *= 2;
    return width;
}

} // namespace

int BatchWidthFor(int valuesPerRow)
{
    return PowerOfTwoAtMost(std::clamp(kMaxValuesPerStatement / std::max(1, valuesPerRow), 1, kMaxRowsPerStatement));
}

void ForEachBatch(int count, const std::function<void(int first, int width)> &run, int maxWidth)
{
    const int widest = PowerOfTwoAtMost(std::clamp(maxWidth, 1, kMaxRowsPerStatement));
    int first = 0;
    for (; count - first >= widest; first += widest)
        run(first, widest);
    for (int width = widest / 2; width > 0; width /= 2)
        if (count - first >= width) {
            run(first, width);
            first += width;
        }
}

QString Repeated(const QString &one, int times)
{
    return QStringList(times, one).join(QStringLiteral(", "));
}

} // namespace meddesk
