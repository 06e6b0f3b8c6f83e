#include "utils/suppliers/invoice_ref_pattern.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(InvoiceRefPatternSuggestion, APatternIsOfferedOnlyWhenEveryNumberIsThePrefixAndDigitsAndAPaymentQuotesIt)
{
    struct Case {
        QStringList numbers;
        QStringList payments;
        std::optional<QString> pattern;
    };
    const Case cases[] = {
        {{"INV1001", "INV1002", "INV1003"}, {"BACS inv1002 thanks"}, QStringLiteral("INV\\d{4}")},
        {{"INV-7", "INV-12"}, {"paid INV-12"}, QStringLiteral("INV\\-\\d+")},
        {{"10234", "10235"}, {"10234"}, std::nullopt},
        {{"INV-1", "INV-A2"}, {"INV-1"}, std::nullopt},
        {{"AB123", "ABC456"}, {"AB123"}, std::nullopt},
        {{"INV1001", "INV1002"}, {"card payment"}, std::nullopt},
        // Special characters of the prefix match only themselves.
        {{"A.1", "A.2"}, {"AX1"}, std::nullopt},
        {{"A.1", "A.2"}, {"ref A.1"}, QStringLiteral("A\\.\\d{1}")},
        {{"[X]1", "[X]2"}, {"X1"}, std::nullopt},
        // Only 0-9 count as digits; a digit of another script is part of the prefix.
        {{"A\u06611", "A\u06612"}, {"A\u06611"}, QStringLiteral("A\\\u0661\\d{1}")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(suggestInvoiceRefPattern(c.numbers, c.payments), c.pattern) << c.numbers.join(',').toStdString();
}

} // namespace
