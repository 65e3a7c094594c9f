// Line arithmetic throughput: the Decimal operations a recalculated document line performs.
#include "base/Decimal.h"
#include "base/Rounding.h"

#include <benchmark/benchmark.h>

using meddesk::Decimal;

static void BM_LineRecalculation(benchmark::State &state)
{
    const Decimal price = Decimal::fromString(u"123.4567");
    const Decimal factor = Decimal::fromString(u"1.13");
    Decimal qty = Decimal::fromString(u"17.5");
    for (auto _ : state) {
        // hj is built on the unit price already passed through RoundChecked, not on the raw
        // product.
        const Decimal withTax = meddesk::RoundChecked(4, QString(), price * factor);
        const Decimal je = meddesk::CheckRange(QString(), price * qty);
        const Decimal hj = meddesk::CheckRange(QString(), withTax * qty);
        // Using the difference keeps both amounts live, so the compiler cannot drop either
        // calculation.
        benchmark::DoNotOptimize(hj - je);
        // Quantity runs 17.5, 18.5, 19.5 and on, so the amounts change with each iteration.
        qty += Decimal(1);
    }
}
BENCHMARK(BM_LineRecalculation);

static void BM_ParseAndFormat(benchmark::State &state)
{
    for (auto _ : state) {
        // Parsing sits inside the loop, so the time covers both conversions.
        const Decimal d = Decimal::fromString(u"12345678.1234");
        benchmark::DoNotOptimize(d.toString());
    }
}
BENCHMARK(BM_ParseAndFormat);

BENCHMARK_MAIN();
