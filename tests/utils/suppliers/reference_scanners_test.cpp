/*
 * Checks how UK VAT numbers and AWRS references are picked out of supplier texts and weighed
 * against what is already held. Digits are first stripped of their punctuation and put through the
 * check-digit sum. The finders then look for such numbers in a list of texts, returning each with
 * the trimmed line it stood on. The last step compares a found value with the held one and yields
 * an action for the caller. Most cases are rows of a table, so a new rule is normally added as one
 * more row.
 */
#include "utils/suppliers/reference_scanners.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// 8·1 + 7·2 + 6·3 + 5·4 + 4·5 + 3·6 + 2·7 = 112: with 82 the sum is 194 = 2·97; with 27
// it is 139, and 139 + 55 = 194.
const QString kByNinetySeven = "123456782";
const QString kByFiftyFive = "123456727";

// Twelve digits pass when their first nine do, so 123456782001 is valid and 123456789001 is not,
// while eight or ten digits fail outright. Nine zeros must be refused separately: their sum is 0,
// which 97 divides, so the arithmetic alone would accept them. For 123456789 the sum is 112 + 89 =
// 201, and 201 + 55 = 256, neither a multiple of 97.
TEST(ReferenceScanners, VatCheckDigits)
{
    const struct {
        const char* text;
        bool valid;
    } rows[] = {
        {"123456782", true},
        {"123456727", true},
        {"123456789", false},
        {"000000000", false},
        {"GB 123 4567 82", true},
        {"gb123.4567.27", true},
        {"123456782001", true},
        {"123456789001", false},
        {"12345678", false},
        {"1234567820", false},
        {"", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(isValidUkVatNumber(row.text), row.valid) << row.text;
    EXPECT_EQ(normaliseVatNumber(" gb 123-4567.82 "), kByNinetySeven);
    // Normalising keeps digits wherever they stand and drops the letters between them, without
    // asking for a full length: that is left to the validity check.
    EXPECT_EQ(normaliseVatNumber("GB-123 ABC 4"), "1234");
}

// A number counts only after a VAT label, and a word pointing to the buyer earlier on the line
// rules it out. Those words must stand whole: "Our account no." excludes the line, "Accounts" and
// "Clientele" do not. Single blanks, points or dashes may split the digits, but two blanks in a
// row end the number.
TEST(ReferenceScanners, VatNumbersAfterALabelAndNotTheBuyers)
{
    const struct {
        const char* name;
        QString line;
        std::optional<QString> found;
    } rows[] = {
        {"grouped with blanks after GB", "VAT Reg No: GB 123 4567 82", kByNinetySeven},
        {"points in the label, dashes in the number", "V.A.T. No. 123-4567-82", kByNinetySeven},
        {"valid by the sum plus 55", "Kestrel Wines   VAT registration number GB123456727  ", kByFiftyFive},
        {"twelve digits", "VAT #123456782001", QString("123456782001")},
        {"our account no. is the buyer's", "Our account no. VAT Reg No: GB 123 4567 82", std::nullopt},
        {"accounts is no label", "Accounts VAT Reg No: GB 123 4567 82", kByNinetySeven},
        {"bill to", "Bill to: Ravelin VAT no 123456782", std::nullopt},
        {"deliver to", "Deliver to the shop, VAT 123456782", std::nullopt},
        {"your", "Your VAT: 123456782", std::nullopt},
        {"a label inside a word", "Clientele VAT 123456782", kByNinetySeven},
        {"nine zeros", "VAT: 000000000", std::nullopt},
        {"check digits wrong", "VAT: 123456789", std::nullopt},
        {"no label", "Tel 123456782", std::nullopt},
        {"eight digits", "VAT No: 12345678", std::nullopt},
        {"nine digits, the fewest", "VAT No:1-2-3-4-5-6-7-8-2", kByNinetySeven},
        {"two blanks break the number", "VAT No: 1234  56782 and 12 then 2024", std::nullopt},
    };
    for (const auto& row : rows) {
        const std::optional<FoundVatNumber> found = findVatNumber({row.line}, std::nullopt);
        // Only the number is compared here, since the rows hold no expected line.
        EXPECT_EQ(found ? std::optional<QString>(found->vatNumber) : std::nullopt, row.found) << row.name;
        if (found) {
            // The Kestrel Wines row ends in two blanks, so it fails if the line is handed back
            // untrimmed.
            EXPECT_EQ(found->line, row.line.trimmed()) << row.name;
        }
    }
}

TEST(ReferenceScanners, EachNumberOnceInOrderAndNeverTheShopsOwn)
{
    const QString page = "Kestrel Wines Ltd\nVAT No: 123456782\nTotal £120.00";
    // The same page three times gives one entry, and the text kept with it is the single line of
    // the label, not the page.
    EXPECT_EQ(findAllVatNumbers({page, page, page}, std::nullopt), (QList<FoundVatNumber>{{kByNinetySeven, "VAT No: 123456782"}}));

    // Both numbers share a line, and the second page repeats 123456782. Order follows first
    // appearance, so the one ending in 27 leads although it is the greater-weighted case.
    const QStringList two = {"VAT: 123456727 and VAT: 123 4567 82", page};
    // An empty own number must act like none at all and exclude nothing.
    const QList<FoundVatNumber> both = findAllVatNumbers(two, QString());
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[0].vatNumber, kByFiftyFive);
    EXPECT_EQ(both[1].vatNumber, kByNinetySeven);
    EXPECT_EQ(findVatNumber(two, std::nullopt), both[0]);

    // The shop's own number is normalised before it is compared, so GB and blanks do not let it
    // slip through.
    EXPECT_EQ(findAllVatNumbers(two, QString(" GB 123 4567 27")), (QList<FoundVatNumber>{both[1]}));
    EXPECT_EQ(findVatNumber({page}, QString("GB123456782")), std::nullopt);
}

// A reference is X, a letter, AW, five zeros and six digits, returned in capitals without
// separators. With a sixth zero, seven digits follow the five zeros, so nothing matches, and the
// search goes on to a later candidate in the same text. Letters O in place of zeros do not count.
TEST(ReferenceScanners, AwrsReferencesWrittenAnyWay)
{
    const struct {
        const char* name;
        QStringList texts;
        std::optional<FoundUrn> found;
    } rows[] = {
        {"blanks", {"AWRS: XX AW 0000 0123 456"}, FoundUrn{"XXAW00000123456", "AWRS: XX AW 0000 0123 456"}},
        {"dashes, lower case", {"  urn xxaw-00000-123456  "}, FoundUrn{"XXAW00000123456", "urn xxaw-00000-123456"}},
        {"inside a word, later text", {"no reference here", "Ref:XKAW00000654321."}, FoundUrn{"XKAW00000654321", "Ref:XKAW00000654321."}},
        {"six zeros", {"XXAW000000123456"}, std::nullopt},
        {"the first valid one", {"XXAW000000123456 then XQAW00000111222"}, FoundUrn{"XQAW00000111222", "XXAW000000123456 then XQAW00000111222"}},
        {"none", {"VAT 123456782"}, std::nullopt},
        {"five digits", {"XXAW00000 12345"}, std::nullopt},
        {"six digits, the fewest, on the second line", {"Invoice\nURN XQAW-OOOOO-111222\nXQAW 00000 111222"},
            FoundUrn{"XQAW00000111222", "XQAW 00000 111222"}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(findAwrsUrn(row.texts), row.found) << row.name;
}

// Held values are normalised before the comparison, so a difference in spacing, case or the GB
// prefix is no conflict. A held value of blanks counts as none and leads to an offer to save,
// while an empty found value gives no action whatever is held.
TEST(ReferenceScanners, FoundAgainstHeld)
{
    const struct {
        const char* name;
        std::optional<QString> found;
        std::optional<QString> held;
        VatScanAction action;
    } vat[] = {
        {"the same held with GB and blanks", kByNinetySeven, QString("GB 123 4567 82"), VatScanAction::alreadyMatches},
        {"blanks held", kByNinetySeven, QString("   "), VatScanAction::offerToSave},
        {"none held", kByNinetySeven, std::nullopt, VatScanAction::offerToSave},
        {"another held", kByNinetySeven, kByFiftyFive, VatScanAction::conflict},
        {"nothing found", std::nullopt, kByNinetySeven, VatScanAction::none},
        {"empty found", QString(), std::nullopt, VatScanAction::none},
    };
    for (const auto& row : vat)
        EXPECT_EQ(vatScanAction(row.found, row.held), row.action) << row.name;

    EXPECT_EQ(urnScanAction(QString("XXAW00000123456"), QString("xxaw 00000 123456")), UrnScanAction::alreadyMatches);
    EXPECT_EQ(urnScanAction(QString("XXAW00000123456"), QString("XQAW00000111222")), UrnScanAction::conflict);
    EXPECT_EQ(urnScanAction(QString("XXAW00000123456"), QString(" ")), UrnScanAction::offerToSave);
    EXPECT_EQ(urnScanAction(std::nullopt, QString("XQAW00000111222")), UrnScanAction::none);
}

} // namespace
