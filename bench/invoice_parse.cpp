// The invoice import's lines over the generated catalogue (20,000 products, about
// 40,000 variants) and one supplier's 5,000 catalogue rows. A parse of a 300-line
// invoice (half found by code, half by name through the fuzzy matcher) with the
// seeding of its stock rows, beside building the variant price and cost maps alone
// (goal: at most 3×); a keystroke of the link dialog's search over the 20,000 products,
// beside a plain scan of the pre-lowered titles for the typed text (goal: at most 2×);
// and the longest event-loop gap while the "Stock Receipt" step with 300 lines is drawn,
// scrolled and tapped (goal: at most 50 ms). Medians of the rounds, each measured in
// turn with its floor, so that a busy machine slows both alike.
#include "bench_figures.h"
#include "screen_scroll.h"
#include "platform/box_store.h"
#include "platform/document_store/local_document_store.h"
#include "platform/preferences.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/online_store/inventory_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/platform_providers.h"
#include "providers/purchasing/invoice_import_session.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/suppliers_settings.h"
#include "screens/purchasing/invoice_import/allocation_cards.h"
#include "screens/purchasing/invoice_import/stock_receipt_section.h"
#include "state/provider_container.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"
#include "synthetic_catalogue.h"
#include "synthetic_supplier_catalogue.h"
#include "utils/purchasing/invoice_linking.h"
#include "utils/purchasing/invoice_rows.h"
#include "utils/purchasing/stock_allocation.h"
#include "utils/suppliers/product_matcher.h"

#include <QApplication>
#include <QListView>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace ravelin;

namespace {

// The numbers hang together: invoiceCsv steps through the supplier's rows by 13, and 299 × 13 =
// 3,887 stays under 5,000, so the 300 invoice lines come from 300 different rows. Fewer supplier
// rows or more invoice lines could make the index wrap and repeat rows.
constexpr int kProducts = 20'000;
constexpr int kSupplierRows = 5'000;
constexpr int kInvoiceLines = 300;
constexpr int kRounds = 9;
// Typed one character at a time in main, so a query gives size − kShortestQuery + 1 samples a
// round, and one shorter than kShortestQuery gives none.
const QStringList kQueries{"kestrel", "rum no. 1", "70cl", "harbour gin"};

// Answers from memory without awaiting anything. The ids come from syntheticLocationId with the
// same two names main uses for its places and settings, so a name changed here must change there
// too.
class BenchLocations : public LocationsNotifier {
protected:
    QCoro::Task<QList<ShopifyLocation>> load(state::Ref&) override
    {
        co_return QList<ShopifyLocation>{{bench::syntheticLocationId("Warehouse"), QStringLiteral("Warehouse")},
            {bench::syntheticLocationId("Shop"), QStringLiteral("Shop")}};
    }
};

// 300 rows of the supplier's: the even ones by their code, the odd ones by their name
// with its words in another order, so that the matcher is asked.
QByteArray invoiceCsv(const QList<SupplierProduct>& rows)
{
    // The column order is the one benchTemplate gives by position; the two must change together.
    QByteArray csv("Code,Name,Price,Qty,Pack\n");
    for (int i = 0; i < kInvoiceLines; ++i) {
        // The remainder needs at least one supplier row; an empty list would divide by zero.
        const SupplierProduct& row = rows.at((i * 13) % rows.size());
        QString name = row.supplierName;
        if (i % 2) {
            QStringList words = name.split(QLatin1Char(' '));
            // Moves the first word to the end: "Old Harbour Gin" becomes "Harbour Gin Old". A name
            // of one word comes out unchanged, and split gives at least one part, so begin() + 1
            // is valid even for an empty name.
            std::rotate(words.begin(), words.begin() + 1, words.end());
            name = words.join(QLatin1Char(' '));
        }
        // Odd lines carry no code, which leaves the name as the only way to find them. An even
        // line whose row has no supplier code is left blank as well.
        const QString code = i % 2 ? QString() : row.supplierCode.value_or(QString());
        // The name is quoted so that a comma inside it stays in its column. The price is 5% above
        // the catalogue's (20.00 is written as 21.00), quantities run 1, 2, 3 and round again, and
        // a row without a pack size is written as 6.
        csv += QStringLiteral("%1,\"%2\",%3,%4,%5\n")
                   .arg(code, name)
                   .arg(row.price * 1.05, 0, 'f', 2)
                   .arg(1 + i % 3)
                   .arg(row.packSize.value_or(6))
                   .toUtf8();
    }
    return csv;
}

SupplierParsingTemplate benchTemplate()
{
    // Columns count from 0, in the order of invoiceCsv's header. The supplier id is the one main
    // gives to the generated rows and to the import session.
    SupplierParsingTemplate t;
    t.supplierId = QStringLiteral("s1");
    t.codeColumn = 0;
    t.nameColumn = 1;
    t.priceColumn = 2;
    t.quantityColumn = 3;
    t.packSizeColumn = 4;
    t.templateType = SupplierParsingTemplate::kInvoice;
    return t;
}

// The parse as the wizard runs it: the two maps, the catalogue parsed once, the rows
// read and matched, then every line's stock rows seeded.
qsizetype parseAndSeed(const QByteArray& csv, const Catalogue& shop, const QList<SupplierProduct>& rows,
    const MappingConfig& config, const AllocationPlaces& places)
{
    // Both maps are built inside the timed call although the floor builds them too, so the floor's
    // work is part of what is measured and the ratio tells how much the rest adds.
    const QHash<QString, double> prices = variantPriceMap(shop);
    InvoiceRowsOptions options;
    options.variantCosts = variantCostMap(shop);
    PreParsedCatalogue parsed = preParseCatalogue(rows, config);
    // The matcher holds parsed and config by reference, so both must outlive the parse below. The
    // catalogue is prepared once, ahead of the lines, and not again for each name looked up.
    options.catalogueMatcher = [&parsed, &config](const QString& name, const std::optional<QString>& unit) {
        return parsed.bestFor(name, unit, config);
    };
    const InvoiceParseResult result = parseInvoiceCsvBytes(csv, rows, benchTemplate(), prices, options);
    // Built once for the whole invoice and shared by every line's seeding.
    const ShopRoomIndex rooms(shop, 6);
    qsizetype seeded = 0;
    for (const InvoiceLine& line : result.lines)
        seeded += seedLineAllocation(line.totalBottlesReceived(), line, places, rooms, true).size();
    // Adding the lines to the seeded rows makes the result depend on both halves of the work.
    return result.lines.size() + seeded;
}

const char* met(bool yes) { return yes ? "met" : "missed"; }

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin as it is constructed; with
    // "offscreen" the windows need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Catalogue shop = bench::syntheticCatalogue(kProducts);
    const QList<SupplierProduct> rows = bench::syntheticSupplierRowsOver(shop, QStringLiteral("s1"), kSupplierRows, 7);
    const QByteArray csv = invoiceCsv(rows);
    const MappingConfig config;
    // Used by the timed parse only; the session further down gets its places from the container's
    // providers.
    const AllocationPlaces places{ReceiptMode::split, SplitFill::toMax, bench::syntheticLocationId("Warehouse"),
        bench::syntheticLocationId("Shop")};
    qsizetype variants = 0;
    for (const ProductRecord& product : shop)
        variants += product->variants.size();

    std::vector<double> parse;
    std::vector<double> maps;
    for (int round = 0; round < kRounds; ++round) {
        // The two are timed one after the other within a round, not in two separate loops, so a
        // slow spell falls on both.
        parse.push_back(bench::timedMs([&] { bench::keep(parseAndSeed(csv, shop, rows, config, places)); }));
        maps.push_back(bench::timedMs([&] {
            bench::keep(variantPriceMap(shop).size());
            bench::keep(variantCostMap(shop).size());
        }));
    }
    std::printf("%d invoice lines, %lld supplier rows, %lld shop variants\n", kInvoiceLines, qlonglong(rows.size()),
        qlonglong(variants));
    bench::reportRatio("parse and seeding / the two maps", parse, maps, 3.0);

    // Built outside the timing, so a keystroke is charged for the search alone and not for
    // preparing it.
    const ProductLinkSearch search(shop);
    QStringList lowered;
    for (const ProductRecord& product : shop)
        lowered.append(product->title.toLower());
    std::vector<double> keystrokes;
    std::vector<double> scans;
    for (int round = 0; round < kRounds; ++round) {
        for (const QString& query : kQueries) {
            for (qsizetype typed = ProductLinkSearch::kShortestQuery; typed <= query.size(); ++typed) {
                const QString text = query.left(typed);
                keystrokes.push_back(bench::timedMs([&] { bench::keep(search.search(text).size()); }));
                scans.push_back(bench::timedMs([&] {
                    // The typed text is lowered inside the timing because that is done afresh at
                    // each keystroke, while the titles were lowered once beforehand.
                    const QString needle = text.toLower();
                    qsizetype found = 0;
                    for (const QString& title : lowered)
                        found += title.contains(needle);
                    bench::keep(found);
                }));
            }
        }
    }
    bench::reportRatio("link dialog keystroke / lowered-title scan", keystrokes, scans, 2.0);

    // Declared before the stores and the container, so it is destroyed after them and the folder
    // outlasts whatever keeps files in it. The container holds a plain pointer to boxes, which for
    // the same reason must come first.
    QTemporaryDir home;
    platform::BoxStore boxes;
    boxes.init(home.path());
    test::await(boxes.open(InvoiceImportDraft::kBox));
    state::ProviderContainer container({
        state::overrideWithValue(boxStoreProvider, &boxes),
        state::overrideWithValue(storeIdProvider, QStringLiteral("kestrel_myshopify_com")),
        state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(documentStoreProvider,
            std::make_shared<platform::LocalDocumentStore>(home.filePath(QStringLiteral("store.sqlite")))),
        state::overrideWithValue(
            preferencesProvider, std::make_shared<platform::Preferences>(home.filePath(QStringLiteral("prefs.ini")))),
        state::overrideProvider(locationsProvider, [](state::Ref&) { return std::make_unique<BenchLocations>(); }),
        state::overrideWithValue(allProductsUnfilteredProvider, state::AsyncValue<Catalogue>::data(Catalogue(shop))),
        state::overrideWithValue(allProductsCachedProvider, state::AsyncValue<Catalogue>::data(Catalogue(shop))),
    });
    // Both ids are set before the session exists, and match those BenchLocations returns.
    container.notifier(shopLocationIdProvider).set(bench::syntheticLocationId("Shop"));
    container.notifier(defaultReceivingLocationProvider).set(bench::syntheticLocationId("Warehouse"));
    // The locations arrive asynchronously, so events are run until they hold a value. Without them
    // the run ends with 1 instead of timing a receipt that has no places.
    if (!test::processUntil([&] { return container.read(locationsProvider).hasValue(); })) {
        std::printf("the locations did not load\n");
        return 1;
    }
    InvoiceImportSession session(container, QStringLiteral("s1"));
    PreParsedCatalogue parsed = preParseCatalogue(rows, config);
    InvoiceRowsOptions options;
    options.catalogueMatcher = [&parsed, &config](const QString& name, const std::optional<QString>& unit) {
        return parsed.bestFor(name, unit, config);
    };
    // Parsed before any gap is measured, so reading the invoice does not count towards the
    // receipt's figures.
    const QList<InvoiceLine> lines = parseInvoiceCsvBytes(csv, rows, benchTemplate(), variantPriceMap(shop), options).lines;
    session.update([&lines](InvoiceImportState& s) { s.lines = lines; });

    QWidget window;
    window.resize(1280, 800);
    // The window owns the section and deletes it. The session is declared earlier, so it outlives
    // the section that refers to it.
    auto* receipt = new purchasing::StockReceiptSection(session, &window);
    receipt->setGeometry(0, 0, 1280, 800);
    window.show();
    test::EventLoopGaps drawing;
    // Started before the seeding and the change of step: no events run until processFor, so the
    // time those two calls block the loop belongs to the measured stretch.
    drawing.start();
    session.initAllocations();
    session.setStep(4);
    test::processFor(100);
    drawing.stop();
    QListView* cards = receipt->cards();
    const bench::ScreenScroll scrolled = bench::scrollToEnd(cards);
    const double scrolling = scrolled.longestGapMs;
    test::EventLoopGaps tapping;
    tapping.start();
    purchasing::AllocationCardDelegate* delegate = receipt->cardsDelegate();
    for (int i = 0; i < 20; ++i) {
        const QModelIndex card = receipt->cardsModel()->index(i);
        const QRect rect = cards->visualRect(card);
        // The layout is worked out from the same rectangle that is passed to tap, so the button's
        // centre and the card share one set of coordinates. The tap goes straight to the delegate,
        // with no mouse event sent. The rectangle is read again for each card, in case an earlier
        // tap moved it.
        const purchasing::AllocationCardLayout layout = delegate->layoutFor(rect, receipt->cardsModel()->lineAt(i));
        // A card without allocation rows has no button to tap, and first() on an empty list is not
        // allowed.
        if (!layout.rows.isEmpty())
            delegate->tap(card, rect, layout.rows.first().increase.center());
        // Lets the work a tap sets off run before the next one, so that it shows up as a gap of
        // its own.
        test::processFor(5);
    }
    tapping.stop();
    // The worst of the three phases, not a median: gaps of 12, 30 and 18 ms give 30, which meets
    // the goal. Exactly 50 ms still counts as met.
    const double longest = std::max({drawing.longestMs(), scrolling, tapping.longestMs()});
    std::printf("%-44s %9.2f ms (goal ≤ 50 ms: %s)\n", "stock receipt of 300 lines: longest gap", longest,
        met(longest <= 50));
    std::printf("  seeding and drawing %.2f ms, scrolling %.2f ms, tapping %.2f ms; %d cards\n", drawing.longestMs(),
        scrolling, tapping.longestMs(), receipt->cardsModel()->rowCount());
    // A missed goal is only printed; the exit code stays 0.
    return 0;
}
