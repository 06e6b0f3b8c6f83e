#include "models/accounting_config.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace ravelin;

namespace {

TEST(AccountingConfig, AStoredPointValueThatCannotBeMeantReadsAsUnset)
{
    struct Row {
        const char* name;
        QVariant stored;
        double read;
    };
    const std::vector<Row> rows = {
        {"a penny a point", 0.01, 0.01},
        {"a whole number", qint64(1), 1.0},
        {"the most a point may be worth", 100.0, 100.0},
        {"above the most", 100.01, 0},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 0},
        {"infinite", std::numeric_limits<double>::infinity(), 0},
        {"below 0", -0.5, 0},
        {"missing", QVariant(), 0},
    };
    for (const Row& row : rows) {
        QVariantMap map;
        if (row.stored.isValid())
            map.insert(AccountingConfig::kLoyaltyRedemptionRate, row.stored);
        EXPECT_EQ(AccountingConfig::fromMap(map).loyaltyRedemptionRate, row.read) << row.name;
    }
}

} // namespace
