/*
 * Checks on each kind of database which department's stock StockDeptOf names for a code.
 */
#include "services/Defaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

class StockDeptTest : public AccountSetTest {};

// A section ("科室") keeps its stock with its parent department; anything else keeps its own.
TEST_P(StockDeptTest, SectionsUseTheirParentsStock)
{
    db().execute(QStringLiteral("insert into BM_BM(BM, MC, FL, LX) values('01','门店','','部门'),"
                                "('0101','一科','01','科室'),('0102','二科','','科室')"));
    // 0101 is a 科室 with FL 01 and answers 01. 0102 is one without FL and answers itself, as do 99,
    // which is not inserted here, and the empty code.
    struct Case { const char *dept; const char *stock; } cases[] = {
        {"01", "01"}, {"0101", "01"}, {"0102", "0102"}, {"99", "99"}, {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StockDeptOf(db(), QString::fromUtf8(c.dept)), QString::fromUtf8(c.stock)) << c.dept;
}

INSTANTIATE_TEST_SUITE_P(Kinds, StockDeptTest, kBothKinds, KindName);
