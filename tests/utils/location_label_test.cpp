/*
 * Shortens location names to a known word found anywhere in them, or else to their start.
 */
#include "utils/location_label.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(LocationLabel, KnownWordsFirstThenTheNameOrItsStart)
{
    // Storage and Shop win over Bar, and "Barnsley" matches inside a word. Eight characters fit;
    // longer names keep seven and an ellipsis, or six where the seventh would split a surrogate
    // pair.
    const struct {
        const char* name;
        const char* label;
    } cases[] = {
        {"Back Storage Room", "Storage"},
        {"SHOP FLOOR", "Shop"},
        {"Brindle's Bar", "Bar"},
        {"Private Cellar", "Private"},
        {"Bar storage", "Storage"},
        {"Shop bar", "Shop"},
        {"Barnsley", "Bar"},
        {"Warehous", "Warehous"},
        {"Warehouse 2", "Warehou\u2026"},
        {"", ""},
        {"Caf\u00E9 annexe", "Caf\u00E9 an\u2026"},
        {"Cellar\U0001F377 one", "Cellar\u2026"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(abbrevLocation(QString::fromUtf8(c.name)), QString::fromUtf8(c.label));
    }
}

} // namespace
