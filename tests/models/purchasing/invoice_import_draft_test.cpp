/*
 * Checks that a half-finished invoice import can be saved and picked up again. A full draft goes
 * through toMap and fromMap, and altered copies of its map show which bad entries are dropped and
 * which make the draft unreadable. The last test covers the keys that tie saved review choices to
 * invoice lines, and the key a draft is stored under.
 */
#include "models/purchasing/invoice_import_draft.h"

#include "platform/error.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// Leaves out the PDF content but gives its size, and its one review is keyed the way
// invoiceLineKey builds keys: position, supplier code (empty here) and lower-case name.
InvoiceImportDraft fullDraft()
{
    InvoiceImportDraft draft;
    draft.supplierId = QStringLiteral("s1");
    draft.savedAt = QStringLiteral("2026-03-04T10:15:00.000");
    draft.fileName = QStringLiteral("invoice.pdf");
    draft.hint = QStringLiteral("Prices are per case");
    draft.currentStep = 2;
    draft.extraction.invoiceNumber = QStringLiteral("INV-9");
    draft.extraction.lines = {{QStringLiteral("Gin"), std::nullopt, 60, 2, 2.0, QStringLiteral("Cases"), 6, QStringLiteral("70cl"), 40.0}};
    draft.addToCatalogue = {{QStringLiteral("Gin"), false}};
    draft.packOverrides = {{0, 12}};
    draft.pdfSize = 1024;
    draft.lineReviews = {{QStringLiteral("0||gin"), {true, false, true, 9.5, std::nullopt, 3}}};
    draft.savedBy = QStringLiteral("Ada");
    return draft;
}

TEST(InvoiceImportDraft, TheMapRoundTripsWithOptionalKeysOnlyWhenPresent)
{
    const InvoiceImportDraft draft = fullDraft();
    const QVariantMap map = draft.toMap();
    // Map keys are text in stored form, so line index 0 becomes "0" and must be turned back into a
    // number on reading.
    EXPECT_EQ(map.value("packOverrides").toMap(), (QVariantMap{{"0", qint64(12)}}));
    // The review has no sell price override, so that key is missing instead of null.
    EXPECT_EQ(map.value("lineReviews").toMap().value("0||gin").toMap(),
        (QVariantMap{{"updateCostPrice", true}, {"updateSellPrice", false}, {"receiveStock", true},
            {"overrideCostPrice", 9.5}, {"overrideQty", qint64(3)}}));
    EXPECT_EQ(InvoiceImportDraft::fromMap(map), draft);

    InvoiceImportDraft bare;
    bare.supplierId = QStringLiteral("s1");
    const QVariantMap sparse = bare.toMap();
    // File name and hint are always present, as nulls when unset, while the four keys below
    // disappear.
    EXPECT_TRUE(sparse.value("fileName").isNull());
    EXPECT_TRUE(sparse.value("hint").isNull());
    for (const char* key : {"pdfSize", "pdfBase64", "lineReviews", "savedBy"})
        EXPECT_FALSE(sparse.contains(key)) << key;
    EXPECT_EQ(InvoiceImportDraft::fromMap({}).currentStep, 0);
}

TEST(InvoiceImportDraft, EntriesOfTheWrongKindAreDroppedAndWrongFieldsMakeItUnreadable)
{
    QVariantMap map = fullDraft().toMap();
    map.insert("addToCatalogue", QVariantMap{{"Gin", true}, {"Rum", "yes"}});
    // "x" is no index and true is no number, so both go. The text "12" is parsed here, and 6.9 is
    // cut to 6.
    map.insert("packOverrides", QVariantMap{{"x", 6}, {"1", "12"}, {"2", 6.9}, {"3", true}});
    // Only the first review survives: the second is not a map, and the third holds text where a
    // tick must be a boolean.
    map.insert("lineReviews", QVariantMap{{"0||gin", QVariantMap{{"overrideQty", 2.7}}}, {"1||rum", "ticked"},
                                  {"2||vodka", QVariantMap{{"receiveStock", "yes"}}}});
    const InvoiceImportDraft read = InvoiceImportDraft::fromMap(map);
    EXPECT_EQ(read.addToCatalogue, (QMap<QString, bool>{{"Gin", true}}));
    EXPECT_EQ(read.packOverrides, (QMap<qint64, qint64>{{1, 12}, {2, 6}})) << "an override keyed \"x\" is dropped";
    ASSERT_EQ(read.lineReviews.keys(), QStringList{"0||gin"});
    // Ticks that were not stored read as false, and 2.7 is cut to 2.
    EXPECT_EQ(read.lineReviews.first(), (InvoiceLineReview{false, false, false, std::nullopt, std::nullopt, 2}));

    for (const char* key : {"supplierId", "savedAt", "fileName", "hint", "currentStep", "extraction", "pdfBase64", "savedBy"}) {
        QVariantMap wrong = fullDraft().toMap();
        // Comparing with a QByteArray compares the characters, not the pointers. The step gets
        // numeric text to show it is not parsed, and the other keys get a list, which fits neither
        // text nor a map.
        wrong.insert(QString::fromLatin1(key), key == QByteArray("currentStep") ? QVariant("2") : QVariant(QVariantList{1}));
        EXPECT_THROW(InvoiceImportDraft::fromMap(wrong), Error) << key;
    }
}

TEST(InvoiceImportDraft, LineKeysAndReviewsFollowTheLines)
{
    InvoiceLine malt;
    malt.productName = QStringLiteral(" Old Malt ");
    malt.supplierCode = QStringLiteral("AB12");
    // The name is trimmed and put in lower case, while the code keeps its capitals.
    EXPECT_EQ(invoiceLineKey(3, malt), "3|AB12|old malt");
    InvoiceLine plain;
    plain.productName = QStringLiteral("Gin");
    plain.receiveStock = true;
    InvoiceLine nothing;
    nothing.productName = QStringLiteral("Rum");
    InvoiceLine overridden;
    overridden.productName = QStringLiteral("Rum");
    overridden.overrideSellPrice = 30;
    // The untouched line is skipped but positions are not closed up: the third line keeps index 2,
    // so its review still finds it when reopened.
    const QMap<QString, InvoiceLineReview> reviews = buildLineReviews({plain, nothing, overridden});
    EXPECT_EQ(reviews.keys(), (QStringList{"0||gin", "2||rum"})) << "a line with nothing to keep is left out";
    EXPECT_EQ(reviews.value("2||rum").overrideSellPrice, 30);

    // The id part comes before the supplier, and without one the supplier id alone is the key.
    EXPECT_EQ(InvoiceImportDraft::keyFor("s1", "abc"), "abc::s1");
    EXPECT_EQ(InvoiceImportDraft::keyFor("s1", ""), "s1");
}

} // namespace
