/*
 * Checks that a phone search finds a number however its prefix is written. Both sides are reduced
 * to bare digits without leading zeros or the 44 country code, and the search matches when its
 * digits occur anywhere in the phone's.
 */
#include "utils/orders/phone_search.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

struct PhoneRow {
    const char* name;
    std::optional<QString> phone;
    const char* search;
    bool matches;
};

TEST(PhoneSearch, DigitsMatchWhateverPrefixEitherSideWasWrittenWith)
{
    // Zeros are dropped before and after the country code: 4407700900123 loses 44, then 0, and
    // becomes 7700900123.
    EXPECT_EQ(normalisePhoneForSearch("+44 (0)7700 900-123"), "7700900123");
    EXPECT_EQ(normalisePhoneForSearch("0044 7700 900123"), "7700900123");
    EXPECT_EQ(normalisePhoneForSearch("00 0 12"), "12");
    // The country code is taken off once, so the second 44 stays as part of the number.
    EXPECT_EQ(normalisePhoneForSearch("4444"), "44");
    EXPECT_EQ(normalisePhoneForSearch("no digits"), "");
    EXPECT_EQ(normalisePhoneForSearch("+1 202"), "1202");
    EXPECT_EQ(normalisePhoneForSearch("0044"), "");

    // A search that reduces to nothing must be turned down, since an empty text is contained in
    // every phone. In the rows with letters the phone does hold the searched digits, as 1980 in
    // 441980123456, so it is the letters that rule the search out.
    const PhoneRow rows[] = {
        {"a national number finds the stored international one", "+447700900123", "07700 900123", true},
        {"the international form finds a national one", "07700900123", "+44 7700 900123", true},
        {"00 44 is a country prefix too", "+447700900123", "0044 7700900123", true},
        {"part of the number", "+447700900123", "900 12", true},
        {"other digits", "+447700900123", "900124", false},
        {"a search without digits", "+447700900123", "Ann", false},
        {"a search of zeros alone reduces to nothing", "+440000", "000", false},
        {"a phone of no digits", "n/a", "1", false},
        {"no phone", std::nullopt, "7700", false},
        {"phone marks and blanks are taken", "+447700900123", "(0)7700-900.123", true},
        {"a word with a digit is not a phone search", "+447700900122", "gin2", false},
        {"nor a name and a digit", "+447700900122", "ann 2", false},
        {"nor an e-mail address of digits", "+441980123456", "sales1980@x.com", false},
        {"nor digits after a word", "+447700900123", "tel 7700", false},
        {"a short search finds both forms", "+44 7700 900123", "0770", true},
        {"and the national form", "07700 900123", "0770", true},
        {"a country code alone is nothing", "+447700900123", "+44", false},
        {"nor are zeros", "+447700900123", "0", false},
    };
    for (const PhoneRow& row : rows)
        EXPECT_EQ(phoneMatchesSearch(row.phone, row.search), row.matches) << row.name;
}

} // namespace
