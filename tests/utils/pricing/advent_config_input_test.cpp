/*
 * Checks the round trip between an AdventConfig and the texts of its form: numbers are written out
 * for the fields, and typed texts are read back into numbers or refused with an Error.
 */
#include "utils/pricing/advent_config_input.h"

#include "platform/error.h"

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::pricing;

namespace {

TEST(AdventConfigInput, FilledInTheShortestFormAndReadBack)
{
    const AdventConfigInput filled = adventConfigInput(AdventConfig());
    EXPECT_EQ(filled.consumablesExVat, "4");
    EXPECT_EQ(filled.marginPct, "40");
    EXPECT_EQ(filled.setsPerBottle, "26");
    EXPECT_EQ(filled.flightSize, "6");
    EXPECT_EQ(adventConfigInput(AdventConfig{4.5, 37.25, 24, 8}).marginPct, "37.25");
    // Spaces round a number and a trailing zero make no difference, so 4.50 between spaces reads
    // as 4.5.
    EXPECT_EQ(readAdventConfigInput({" 4.50 ", "37.25", "24", "8"}), (AdventConfig{4.5, 37.25, 24, 8}));
}

TEST(AdventConfigInput, InputThatDoesNotReadIsRefusedNamingItsField)
{
    struct Case {
        AdventConfigInput input;
        QString message;
    };
    // Each input has one wrong field among good ones, so the message must name that field. The
    // ranges are tried just outside (0 samples) and well outside (a flight of 250).
    const QList<Case> cases{
        {{"1.2.3", "40", "26", "6"}, "Sample bottles + box is not a number: enter it as digits, such as 4.50."},
        {{"4", "", "26", "6"}, "Margin is not a number: enter it as digits, such as 4.50."},
        {{"4", "100", "26", "6"}, "Margin must be below 100%: no selling price gives a margin of 100% or more."},
        {{"4", "40", "2.5", "6"}, "Samples per 70cl bottle is not a whole number."},
        {{"4", "40", "0", "6"}, "Samples per 70cl bottle must be between 1 and 1000."},
        {{"4", "40", "26", "250"}, "Tasting flight size must be between 1 and 100."},
    };
    for (const Case& c : cases) {
        try {
            readAdventConfigInput(c.input);
            // Reached only when nothing was thrown; without it an accepted input would pass
            // unnoticed.
            ADD_FAILURE() << c.message.toStdString();
        } catch (const Error& e) {
            EXPECT_EQ(errorMessage(e), c.message);
        }
    }
}

} // namespace
