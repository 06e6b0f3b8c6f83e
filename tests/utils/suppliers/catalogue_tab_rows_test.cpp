/*
 * Takes one supplier's catalogue through the steps behind its tab. CatalogueRowIndex picks and
 * sorts the rows, filterCatalogueRows splits them into stocked and not-stocked groups, and
 * catalogueListEntries lays those out with a header. The groups hold places in the index's rows,
 * not copies, so a place has meaning only with the index it came from. Selections hold row ids
 * instead, and can therefore be pruned against a newer index.
 */
#include "utils/suppliers/catalogue_tab_rows.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

const QString kSupplier = QStringLiteral("S1");

SupplierProduct row(const QString& id, const QString& name, std::optional<QString> code = std::nullopt)
{
    SupplierProduct made;
    made.id = id;
    made.supplierId = kSupplier;
    made.supplierName = name;
    made.supplierCode = std::move(code);
    return made;
}

// Sets both Shopify ids from the row's own id. The RRP is overwritten even when none is passed, so
// set it here and not beforehand.
SupplierProduct mapped(SupplierProduct made, std::optional<double> rrp = std::nullopt)
{
    made.shopifyProductId = "P-" + made.id;
    made.shopifyVariantId = "V-" + made.id;
    made.rrp = rrp;
    return made;
}

SupplierProduct notStocked(SupplierProduct made)
{
    made.notStocked = true;
    return made;
}

ProductMatch match(MatchConfidence confidence)
{
    ProductMatch made;
    made.confidence = confidence;
    return made;
}

// One supplier's catalogue with every kind of row, and rows the tab never lists.
struct SupplierRows {
    // The index below is built from these rows as the struct is initialised, and members are
    // initialised in the order they are declared, so this list must stay above it. Tests also
    // reach the absolut row as rows[1], so its place here matters.
    QList<SupplierProduct> rows{
        row("zub", "Zubrowka", "Z-9"),
        mapped(row("abs", "absolut"), 20),
        notStocked(row("ard10", "Ardbeg 10", "ARD10")),
        notStocked(mapped(row("bow", "Bowmore", "bw-12"))),
        row("cot", "Cotswolds", "XYZ"),
        row("uig", "Ardbeg Uigeadail"),
        [] {
            SupplierProduct archived = row("old", "Ardbeg Old");
            archived.archived = true;
            return archived;
        }(),
        [] {
            SupplierProduct other = row("oth", "Ardbeg Other");
            other.supplierId = "S2";
            return other;
        }(),
    };
    QHash<QString, ProductMatch> suggestions{{"zub", match(MatchConfidence::high)},
        {"uig", match(MatchConfidence::medium)}, {"cot", match(MatchConfidence::low)}};
    CatalogueRowIndex index{rows, kSupplier};

    // Turns places into supplier names so that failures read well. There is no range check: each
    // place must be within the index's rows.
    QStringList names(const QList<qsizetype>& places) const
    {
        QStringList found;
        for (qsizetype place : places)
            found.append(index.rows()[place].supplierName);
        return found;
    }
};

} // namespace

TEST(CatalogueTabRows, TheSupplierRowsInCharacterCodeOrderWithTheirCounts)
{
    const SupplierRows catalogue;
    // Capitals come before small letters in character code order, which puts absolut after
    // Zubrowka. The archived row and the row of supplier S2 are left out, so six of the eight
    // remain.
    EXPECT_EQ(catalogue.names({0, 1, 2, 3, 4, 5}),
        (QStringList{"Ardbeg 10", "Ardbeg Uigeadail", "Bowmore", "Cotswolds", "Zubrowka", "absolut"}));
    EXPECT_EQ(catalogue.index.rows().size(), 6);
    // Two of the six are not stocked, which leaves 4. Bowmore is mapped but not stocked, so it
    // does not add to the mapped count and only absolut does.
    EXPECT_EQ(catalogue.index.stockedCount(), 4);
    EXPECT_EQ(catalogue.index.mappedCount(), 1);
    EXPECT_EQ(mappedCountText(catalogue.index), "1 / 4 mapped");
    EXPECT_EQ(catalogue.index.indexOf("abs"), 5);
    EXPECT_EQ(catalogue.index.indexOf("old"), std::nullopt);

    // Every row not stocked: no count text, and every row behind the collapsed header.
    const CatalogueRowIndex shut({notStocked(row("a", "A")), notStocked(row("b", "B"))}, kSupplier);
    EXPECT_EQ(mappedCountText(shut), "");
    const CatalogueGroups groups = filterCatalogueRows(shut, {}, {});
    // The header stands for no row and so carries the place -1. The flag says whether the
    // not-stocked group is open; when it is false the rows behind the header are left out.
    EXPECT_EQ(catalogueListEntries(groups, false),
        (QList<CatalogueListEntry>{{CatalogueListEntry::Kind::notStockedHeader, -1}}));
    EXPECT_EQ(catalogueListEntries(groups, true),
        (QList<CatalogueListEntry>{{CatalogueListEntry::Kind::notStockedHeader, -1},
            {CatalogueListEntry::Kind::notStockedRow, 0}, {CatalogueListEntry::Kind::notStockedRow, 1}}));
    EXPECT_TRUE(filterCatalogueRows(CatalogueRowIndex({}, kSupplier), {}, {}).isEmpty());
}

TEST(CatalogueTabRows, FiltersInTurn)
{
    struct Case {
        const char* name;
        CatalogueFilter filter;
        QStringList stocked;
        QStringList notStocked;
    };
    const QStringList allStocked{"Ardbeg Uigeadail", "Cotswolds", "Zubrowka", "absolut"};
    const QStringList allNotStocked{"Ardbeg 10", "Bowmore"};
    // The filters narrow the list together: a row must pass each one that is set. With the letter
    // A and the search 10, Ardbeg Uigeadail fits the letter but not the search, so only Ardbeg 10
    // is left. The unmapped filter also drops Ardbeg 10, although it has no mapping, because it is
    // not stocked.
    const Case cases[] = {
        {"no filter", {}, allStocked, allNotStocked},
        {"blanks only filter nothing", {.query = "   "}, allStocked, allNotStocked},
        {"the name, ignoring case", {.query = "ARDBEG"}, {"Ardbeg Uigeadail"}, {"Ardbeg 10"}},
        {"the code, ignoring case", {.query = "BW-"}, {}, {"Bowmore"}},
        {"the query is trimmed", {.query = " xyz "}, {"Cotswolds"}, {}},
        {"a row without a code by its name", {.query = "absol"}, {"absolut"}, {}},
        {"nothing found", {.query = "tequila"}, {}, {}},
        {"letter A takes capital and small", {.letter = QChar('A')}, {"Ardbeg Uigeadail", "absolut"}, {"Ardbeg 10"}},
        {"letter with a search", {.query = "10", .letter = QChar('A')}, {}, {"Ardbeg 10"}},
        {"mapped", {.mapping = CatMappingFilter::mapped}, {"absolut"}, {"Bowmore"}},
        {"unmapped leaves the not-stocked group empty", {.mapping = CatMappingFilter::unmapped},
            {"Ardbeg Uigeadail", "Cotswolds", "Zubrowka"}, {}},
        {"stocked", {.stock = CatStockFilter::stocked}, allStocked, {}},
        {"not stocked", {.stock = CatStockFilter::notStocked}, {}, allNotStocked},
        {"no suggestion", {.score = CatScoreFilter::none}, {"absolut"}, allNotStocked},
        {"high", {.score = CatScoreFilter::high}, {"Zubrowka"}, {}},
        {"medium", {.score = CatScoreFilter::med}, {"Ardbeg Uigeadail"}, {}},
        {"low", {.score = CatScoreFilter::low}, {"Cotswolds"}, {}},
        {"mapped and not stocked", {.mapping = CatMappingFilter::mapped, .stock = CatStockFilter::notStocked}, {},
            {"Bowmore"}},
    };
    const SupplierRows catalogue;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CatalogueGroups groups = filterCatalogueRows(catalogue.index, c.filter, catalogue.suggestions);
        EXPECT_EQ(catalogue.names(groups.stocked), c.stocked);
        EXPECT_EQ(catalogue.names(groups.notStocked), c.notStocked);
        // The header shows only over rows of its group.
        const QList<CatalogueListEntry> entries = catalogueListEntries(groups, false);
        // With the group closed, the list is the stocked rows plus one header if the other group
        // has rows: four and one make 5 entries without a filter.
        EXPECT_EQ(entries.size(), c.stocked.size() + (c.notStocked.isEmpty() ? 0 : 1));
    }
}

// Picking the value already in force goes back to the one that filters nothing, and picking
// another replaces it. That resting value differs by type: all for mapping and stock, any for the
// score, and nullopt for the letter.
TEST(CatalogueTabRows, ChipsToggleTheirFilter)
{
    EXPECT_EQ(toggled(CatMappingFilter::all, CatMappingFilter::mapped), CatMappingFilter::mapped);
    EXPECT_EQ(toggled(CatMappingFilter::mapped, CatMappingFilter::mapped), CatMappingFilter::all);
    EXPECT_EQ(toggled(CatMappingFilter::mapped, CatMappingFilter::unmapped), CatMappingFilter::unmapped);
    EXPECT_EQ(toggled(CatStockFilter::notStocked, CatStockFilter::notStocked), CatStockFilter::all);
    EXPECT_EQ(toggled(CatScoreFilter::high, CatScoreFilter::low), CatScoreFilter::low);
    EXPECT_EQ(toggled(CatScoreFilter::low, CatScoreFilter::low), CatScoreFilter::any);
    EXPECT_EQ(toggled(std::nullopt, QChar('B')), QChar('B'));
    EXPECT_EQ(toggled(QChar('B'), QChar('B')), std::nullopt);
    EXPECT_EQ(toggled(QChar('B'), QChar('C')), QChar('C'));
}

TEST(CatalogueTabRows, SelectionCountsHeaderBoxAndPruning)
{
    SupplierRows catalogue;
    const QHash<QString, ProductMatch>& suggestions = catalogue.suggestions;
    EXPECT_TRUE(isSelectable(catalogue.index.rows()[5], suggestions)); // mapped with an RRP
    EXPECT_FALSE(isSelectable(catalogue.index.rows()[2], suggestions)); // Bowmore: mapped, no RRP

    // Two suggestions and one mapped row with an RRP.
    RowSelection selected({"zub", "cot", "abs"});
    // zub and cot have suggestions and abs has none, so it is not counted here although it is
    // selected.
    EXPECT_EQ(selectedWithSuggestion(selected, suggestions), 2);
    ASSERT_EQ(rrpCandidates(catalogue.index, selected).size(), 1);
    EXPECT_EQ(rrpCandidates(catalogue.index, selected)[0].id, "abs");
    // Two of the three suggestions are selected, since uig is missing, hence partial. With no
    // suggestions at all there is nothing to tick and the box is hidden.
    EXPECT_EQ(headerBoxState(selected, suggestions), HeaderBox::partial);
    EXPECT_EQ(headerBoxState({}, suggestions), HeaderBox::unticked);
    EXPECT_EQ(headerBoxState({}, {}), HeaderBox::hidden);

    // The header box adds every suggestion, keeping the order of what came first, and
    // then empties the whole selection, the mapped row included.
    selected = afterHeaderBox(selected, suggestions);
    // Only uig was missing, so three ids become four.
    EXPECT_EQ(selected.size(), 4);
    EXPECT_EQ(selected.ids().mid(0, 3), (QStringList{"zub", "cot", "abs"}));
    EXPECT_EQ(headerBoxState(selected, suggestions), HeaderBox::ticked);
    EXPECT_TRUE(afterHeaderBox(selected, suggestions).isEmpty());

    // Pruning: ids with a suggestion stay; a mapped row stays while it has an RRP above 0.
    selected = RowSelection({"zub", "abs", "bow", "gone"});
    // bow goes because it has no RRP, and gone because no row or suggestion has that id.
    EXPECT_EQ(prunedSelection(selected, catalogue.index, suggestions).ids(), (QStringList{"zub", "abs"}));
    for (const double rrp : {0.0, -1.0}) {
        SCOPED_TRACE(rrp);
        catalogue.rows[1].rrp = rrp;
        // The changed RRP is read through a fresh index over the edited rows. Names are unchanged,
        // so absolut is still at place 5.
        const CatalogueRowIndex changed(catalogue.rows, kSupplier);
        EXPECT_FALSE(isSelectable(changed.rows()[5], suggestions));
        EXPECT_EQ(prunedSelection(selected, changed, suggestions).ids(), (QStringList{"zub"}));
        EXPECT_TRUE(rrpCandidates(changed, selected).isEmpty());
    }
    // An RRP that is not set counts like one of 0 or below.
    catalogue.rows[1].rrp.reset();
    EXPECT_EQ(prunedSelection(selected, CatalogueRowIndex(catalogue.rows, kSupplier), suggestions).ids(),
        (QStringList{"zub"}));

    // Deselecting keeps the order of the others; selecting twice keeps one.
    selected.set("abs", false);
    selected.set("zub", true);
    EXPECT_EQ(selected.ids(), (QStringList{"zub", "bow", "gone"}));
}

TEST(CatalogueTabRows, CacheAgeText)
{
    const QDateTime now = QDateTime::fromString("2026-06-01T12:00:00Z", Qt::ISODate);
    struct Case {
        const char* name;
        std::optional<qint64> secondsAgo;
        const char* text;
    };
    // Ages are cut down to whole units, not rounded: 90 minutes is 1h and 47 hours is 1d. Each
    // unit starts at its exact boundary, 60 seconds, 60 minutes and 24 hours. A time later than
    // now, from a clock ahead, reads as just now rather than as a negative age.
    const Case cases[] = {
        {"never written", std::nullopt, "never synced"},
        {"seconds", 59, "just now"},
        {"a clock ahead", -600, "just now"},
        {"one minute", 60, "1m ago"},
        {"59 minutes", 59 * 60 + 59, "59m ago"},
        {"60 minutes", 60 * 60, "1h ago"},
        {"90 minutes", 90 * 60, "1h ago"},
        {"23 hours 59 minutes", (23 * 60 + 59) * 60, "23h ago"},
        {"24 hours", 24 * 3600, "1d ago"},
        {"47 hours", 47 * 3600, "1d ago"},
        {"ten days", 10 * 24 * 3600, "10d ago"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The age is subtracted from now, so the case with -600 lands ten minutes in the future.
        const std::optional<QDateTime> at
            = c.secondsAgo ? std::optional(now.addSecs(-*c.secondsAgo)) : std::nullopt;
        EXPECT_EQ(cacheAgeText(at, now), c.text);
    }
}
