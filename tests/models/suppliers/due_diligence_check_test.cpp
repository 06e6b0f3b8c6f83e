#include "models/suppliers/due_diligence_check.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(DueDiligenceCheck, ReviewFallsDue183CalendarDaysLaterAtTheMinute)
{
    DueDiligenceCheck check;
    check.checkedAt = QDateTime(QDate(2025, 3, 1), QTime(10, 15, 42, 120));
    EXPECT_EQ(check.nextReviewDue(), QDateTime(QDate(2025, 8, 31), QTime(10, 15)));
    check.checkedAt = QDateTime(QDate(2025, 8, 30), QTime(9, 0));
    EXPECT_EQ(check.nextReviewDue(), QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
}

TEST(DueDiligenceCheck, NameMismatch)
{
    struct Row {
        const char* name;
        std::optional<QString> held;
        QString ours;
        bool mismatched;
    };
    const Row rows[] = {
        {"different first words", QStringLiteral("A1 Spirits Ltd"), "A1 Drinks", true},
        {"no word longer than two characters", QStringLiteral("AB Ltd"), "CD Co", false},
        {"ours inside theirs", QStringLiteral("Kestrel Wines Limited"), "kestrel wines", false},
        {"theirs inside ours", QStringLiteral("Vintners"), "The Vintners Guild", false},
        {"same first word", QStringLiteral("Oak Barrel Trading"), "Oak Cellars", false},
        {"no register name", std::nullopt, "Oak Cellars", false},
        {"blank register name", QStringLiteral("   "), "Oak Cellars", false},
        {"blank supplier name", QStringLiteral("Oak Cellars"), "  ", false},
    };
    for (const Row& row : rows) {
        DueDiligenceCheck check;
        check.hmrcName = row.held;
        check.supplierName = row.ours;
        EXPECT_EQ(check.nameLooksMismatched(), row.mismatched) << row.name;
    }
}

} // namespace
