/*
 * Holds names in capitals against their title form; names with lower-case letters, or with no
 * letters, come back untouched, spaces included.
 */
#include "models/suppliers/product_name.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(ProductName, AllCapitalsNamesBecomeTitles)
{
    struct Row {
        const char* in;
        const char* out;
    };
    // "DE LA" inside a name goes lower while a leading "THE" does not; XO and V.S.O.P. keep their
    // capitals.
    const Row rows[] = {
        {"OLD BEN 12 YEAR OLD 70CL", "Old Ben 12 Year Old 70cl"},
        {"CHATEAU DE LA TOUR XO", "Chateau de la Tour XO"},
        {"THE GLEN ROSS", "The Glen Ross"},
        {"O'DARA'S RUM-AND-RAISIN", "O'dara's Rum-And-Raisin"},
        {"COGNAC V.S.O.P.", "Cognac V.S.O.P."},
        {"  OLD\tBEN   12YO ", "Old Ben 12yo"},
        {" Old Ben 12yo ", " Old Ben 12yo "},
        {"1234", "1234"},
        {"   ", "   "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.in);
        EXPECT_EQ(tidyProductName(QString::fromUtf8(row.in)), QString::fromUtf8(row.out));
    }
}

} // namespace
