#include "utils/stock/caseless_key.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

int sign(int value) { return (value > 0) - (value < 0); }

} // namespace

TEST(CaselessKeyTest, KeysCompareAsTheTextsDoIgnoringCase)
{
    const char* texts[] = {"", "a", "A", "ab", "Ab", "aB", "b", "[", "_", "`", "Zebra", "zebra gin", "ÉCLAT", "éclat",
        "Eclat", "straße", "STRASSE", "Ölmühle", "olmuhle", "ΣΊΣΥΦΟΣ", "σίσυφος", "Glenfarclas", "GLENFARCLAS 105",
        "glenfarclas 15", "Glenfarclaé", "Glenfarcl", "glenfarc", "GLENFAR", "Glen Far", "abcdefgh", "ABCDEFGHé",
        "abcdefgi"};
    for (const char* a : texts) {
        for (const char* b : texts) {
            const QString ta = QString::fromUtf8(a);
            const QString tb = QString::fromUtf8(b);
            const int expected = sign(ta.compare(tb, Qt::CaseInsensitive));
            EXPECT_EQ(sign(CaselessKey(ta).compare(CaselessKey(tb))), expected) << a << " / " << b;
            EXPECT_EQ(sign(caselessCompare(ta, tb)), expected) << a << " / " << b;
        }
    }
}
