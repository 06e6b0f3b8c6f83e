/*
 * Runs the shared restock list as devices of one shop see it, against each backend. A test's
 * fixture fills the shop's database and online store, then builds devices with their own boxes and
 * provider container. Changes go in through a device's list notifier and are checked in that
 * device's state, in another device's, or in the store itself through the separate seed instance.
 * Line ids are made from variant and supplier, which lets devices meet on one document and lets
 * tests name a line before it exists. A device is usable once ready() has returned.
 */
#include "models/suppliers/supplier.h"
#include "platform/auth/embedded_auth_service.h"
#include "models/suppliers/supplier_product.h"
#include "platform/crash_log.h"
#include "platform/memory_secure_store.h"
#include "platform/preferences.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/platform_providers.h"
#include "providers/stock/restock_list_provider.h"
#include "providers/stock/stock_take_fixture.h"
#include "providers/store_id_provider.h"
#include "providers/auth_provider.h"
#include "providers/suppliers/restock_offers_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "repositories/stock/firestore_restock_list_repository.h"
#include "services/online_store/catalogue_cache.h"
#include "support/refusing_store.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ravelin;
using namespace ravelin::test;

namespace {

// One device of the shop with the restock list, on its own store instance and boxes.
struct RestockDevice {
    RestockDevice(std::shared_ptr<platform::DocumentStore> documents, const QString& id, const Catalogue& catalogue,
        std::function<QDateTime()> clock)
        : store(std::move(documents))
    {
        boxes.init(home.path());
        // The boxes are opened before the container exists, because a box that is not open reads
        // empty and drops what is written to it.
        for (const char* name : {"products_cache", "device_info", "supplier_catalogue", "suggestion_cache"})
            await(boxes.open(QString::fromLatin1(name)));
        await(CatalogueCache(boxes.box(QStringLiteral("products_cache"))).write(catalogue));
        container = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
            state::overrideWithValue(preferencesProvider,
                std::make_shared<platform::Preferences>(home.filePath(QStringLiteral("prefs.ini")))),
            state::overrideWithValue<std::shared_ptr<platform::SecureStore>>(
                secureStoreProvider, std::make_shared<platform::MemorySecureStore>()),
            state::overrideWithValue(documentStoreProvider, store),
            // Signed out: the lists are watched by the store id given below.
            state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider,
                std::make_shared<platform::EmbeddedAuthService>(home.filePath(QStringLiteral("auth.sqlite")), id)),
            state::overrideWithValue(boxStoreProvider, &boxes),
            state::overrideWithValue(storeIdProvider, StockTakeShop::kStoreId),
            state::overrideWithValue(listenerStoreIdProvider, StockTakeShop::kStoreId),
            state::overrideWithValue(deviceIdProvider, id),
            state::overrideWithValue(clockProvider, std::move(clock)),
        });
    }
    // The container goes first, since its providers hold a plain pointer to the boxes.
    ~RestockDevice() { container.reset(); }

    RestockListNotifier& list() { return container->notifier(restockListProvider); }
    const QList<RestockItem>& lines() { return list().state(); }
    // Waits until the sign-in state, the catalogue, the suppliers, the offers of the
    // variants and the list are in.
    void ready(const QStringList& offered)
    {
        // The count of 2 matches the suppliers of the fixture, so a third one there would make
        // this time out. A timeout leaves ready() only: the failure is recorded, but device()
        // still returns the device and the test goes on.
        ASSERT_TRUE(processUntil([&] {
            const RestockOffers offers = container->read(restockOffersProvider);
            return container->read(authNotifierProvider) != AuthStatus::loading
                && container->read(suppliersProvider).size() == 2
                && container->read(allProductsCachedProvider).hasValue()
                && std::all_of(offered.cbegin(), offered.cend(), [&](const QString& v) { return offers.contains(v); });
        }));
        // The condition above does not look at the list. The test with the unreadable line counts
        // lines() straight after this, with no wait of its own.
        await(list().delivered());
    }
    bool until(const std::function<bool(const QList<RestockItem>&)>& condition)
    {
        return processUntil([&] { return condition(lines()); });
    }

    QTemporaryDir home;
    platform::BoxStore boxes;
    std::shared_ptr<platform::DocumentStore> store;
    std::unique_ptr<state::ProviderContainer> container;
};

// The online store with two gins and a rum, two suppliers (one splitting cases) whose
// catalogues offer both gins, and the shop's database on the test's backend.
struct RestockListTest : StockTakeShop {
    void SetUp() override
    {
        gin = addVariant(QStringLiteral("Hedgerow Gin 70cl"), 1);
        sloe = addVariant(QStringLiteral("Sloe Gin 70cl"), 0);
        rum = addVariant(QStringLiteral("Dark Rum 70cl"), 0);
        seed = newStore(std::chrono::milliseconds(50));
        putSupplier("s1", "Speyside Traders", CasePolicy::fullCasesOnly);
        putSupplier("s2", "Lowland Wines", CasePolicy::splitCase);
        // The price is for the case and is divided by the pack: the gin costs 66 / 6 = 11 a bottle
        // at s2, the sloe gin 72 / 6 = 12 at s1. The gin is therefore cheapest where full cases
        // are required and the sloe gin where cases are split, which gives the tests a line of
        // each kind. The rum gets no row, so its lines have no supplier.
        putRow("s1", gin, 60, 6); // 10 a bottle: the cheapest
        putRow("s2", gin, 66, 6);
        putRow("s1", sloe, 72, 6);
        putRow("s2", sloe, 60, 6); // 10 a bottle: the cheapest
        // Taken last, once the three variants exist; each device writes this copy into its cache
        // box.
        products = catalogue();
    }

    void put(const QString& path, const QVariantMap& data) { await(seed->set(path, data)); }
    void putSupplier(const QString& id, const QString& name, CasePolicy policy)
    {
        Supplier supplier;
        supplier.id = id;
        supplier.name = name;
        supplier.casePolicy = policy;
        put(collection("suppliers") + "/" + id, supplier.toMap());
    }
    void putRow(const QString& supplier, const QString& variant, double price, qint64 pack)
    {
        SupplierProduct row = SupplierProduct::create(
            {supplier, QStringLiteral("pl1"), "Row " + variant, variant, price, pack, QStringLiteral("70cl")});
        row.shopifyProductId = productOf(variant);
        row.shopifyVariantId = variant;
        put(collection("supplier_catalogue") + "/" + row.id, row.toMap());
    }
    // Compares the first variant of each product only. A variant further down, or an unknown one,
    // gives an empty id.
    QString productOf(const QString& variant)
    {
        for (const ProductRecord& product : catalogue()) {
            if (product->variants.front().id == variant)
                return product->id;
        }
        return {};
    }
    // Without a store passed in, the device gets an instance of its own, so two devices share what
    // the backend holds and no state in memory. The wait names the gin and the sloe gin only: the
    // rum has no offer, and waiting for one would time out.
    std::unique_ptr<RestockDevice> device(const QString& id, std::shared_ptr<platform::DocumentStore> documents = {})
    {
        auto made = std::make_unique<RestockDevice>(
            documents ? documents : newStore(std::chrono::milliseconds(50)), id, products, clock);
        made->ready({gin, sloe});
        return made;
    }
    // The lines the store holds now, as another device would read them.
    QList<RestockItem> stored()
    {
        const platform::QuerySnapshot snapshot = await(seed->get(platform::Query(collection("restock_list"))));
        QList<RestockItem> lines;
        for (const platform::DocumentSnapshot& doc : snapshot.documents)
            lines.append(RestockItem::fromMap(doc.data));
        return lines;
    }
    // The result follows the order of the catalogue, not of the argument, and unknown ids are left
    // out. Each suggestion has the same figures: the 0 comes back as stockAtAdd and the 12 as the
    // quantity of a new line. The variant pointer leads into a product record of the fixture, so
    // the suggestions must not outlive products.
    QList<RestockSuggestion> suggestionsFor(const QStringList& variants)
    {
        QList<RestockSuggestion> out;
        for (const ProductRecord& product : products) {
            if (variants.contains(product->variants.front().id))
                out.append(RestockSuggestion{product, &product->variants.front(), RestockReason::soldOut, 2, 0, 12});
        }
        return out;
    }
    // The same variant and supplier give the same id on each device, which is why two adds end as
    // one line.
    static QString lineOf(const QString& variant, const char* supplier)
    {
        return RestockItem::stableId(variant, QString::fromLatin1(supplier));
    }

    QString gin;
    QString sloe;
    QString rum;
    Catalogue products;
    std::shared_ptr<platform::DocumentStore> seed;
};

// The lines as the failure message shows them.
std::string describe(const QList<RestockItem>& lines)
{
    // A variant id ending in /404 with no supplier and a quantity of 2 becomes "404@none x2". The
    // lines keep the order of the list, so two lists compare equal only in the same order.
    QStringList out;
    for (const RestockItem& line : lines)
        out.append(line.variantId.section(u'/', -1) + "@" + line.supplierId.value_or("none") + " x"
            + QString::number(line.qty));
    return out.join(", ").toStdString();
}

// Counts across suppliers: a variant with a line at s1 and another at s2 gives 2.
int countOf(const QList<RestockItem>& lines, const QString& variant)
{
    return int(std::count_if(
        lines.cbegin(), lines.cend(), [&](const RestockItem& line) { return line.variantId == variant; }));
}

// The pointer leads into the list passed in and must not be used after that list changes, for
// instance across an await that updates the notifier's state. Null when no line has the id.
const RestockItem* lineIn(const QList<RestockItem>& lines, const QString& id)
{
    const auto found = std::find_if(lines.cbegin(), lines.cend(), [&](const RestockItem& line) { return line.id == id; });
    return found == lines.cend() ? nullptr : &*found;
}

} // namespace

TEST_P(RestockListTest, TwoDevicesAddMoveSetAndGenerateOneListWithoutLosingEachOthersWork)
{
    auto a = device("device-a");
    auto b = device("device-b");

    // Both add the gin at once: one line, at the cheapest supplier, by the case.
    auto addOnA = a->list().addFromVariant(gin, RestockReason::soldRecently, RestockSource::pos);
    // Started before A's add is awaited, so B may not have seen A's line. Both adds work out the
    // same id from the gin and s1.
    auto addOnB = b->list().addFromVariant(gin, RestockReason::soldRecently, RestockSource::findStock);
    ASSERT_TRUE(await(std::move(addOnA)));
    ASSERT_TRUE(await(std::move(addOnB)));
    const QString atS1 = lineOf(gin, "s1");
    for (RestockDevice* d : {a.get(), b.get()})
        ASSERT_TRUE(d->until([&](const QList<RestockItem>& lines) { return lines.size() == 1 && lineIn(lines, atS1); }));
    EXPECT_FALSE(lineIn(a->lines(), atS1)->orderByBottle);

    // A moves the line to the other supplier while B sets its quantity: B's stays.
    auto move = a->list().changeSupplier(atS1, QStringLiteral("s2"));
    // B addresses the line by the id that A is moving away from. Whichever write lands first, the
    // 7 has to arrive on the line at s2.
    auto set = b->list().setQty(atS1, 7);
    await(std::move(move));
    await(std::move(set));
    const QString atS2 = lineOf(gin, "s2");
    for (RestockDevice* d : {a.get(), b.get()}) {
        // The size rules out that B's write brings the old line back, and the 7 rules out that the
        // move overwrites the quantity.
        ASSERT_TRUE(d->until([&](const QList<RestockItem>& lines) {
            const RestockItem* moved = lineIn(lines, atS2);
            return lines.size() == 1 && moved && moved->qty == 7;
        })) << describe(d->lines());
    }
    // These two flags decide what the generation below may change. The chosen supplier keeps the
    // gin at s2 although s1 is cheaper, 10 against 11 a bottle, and the edited quantity keeps the
    // 7 although 12 is suggested.
    EXPECT_TRUE(lineIn(a->lines(), atS2)->supplierChosen);
    EXPECT_TRUE(lineIn(a->lines(), atS2)->qtyEdited);

    // Both generate from the same sales: every variant once, the moved gin refreshed on
    // its chosen supplier's line with its quantity kept.
    auto generateOnA = a->list().mergeGenerated(suggestionsFor({gin, sloe, rum}));
    auto generateOnB = b->list().mergeGenerated(suggestionsFor({gin, sloe, rum}));
    await(std::move(generateOnA));
    await(std::move(generateOnB));
    for (RestockDevice* d : {a.get(), b.get()}) {
        ASSERT_TRUE(d->until([&](const QList<RestockItem>& lines) {
            return lines.size() == 3 && countOf(lines, gin) == 1 && countOf(lines, sloe) == 1 && countOf(lines, rum) == 1;
        })) << describe(d->lines());
    }
    // Read from the store and not from a device, so that the checks below see what was written.
    const QList<RestockItem> held = stored();
    ASSERT_EQ(held.size(), 3);
    const RestockItem* movedGin = lineIn(held, atS2);
    ASSERT_TRUE(movedGin);
    // The suggestion came with 12, soldOut and a stock of 0. The last two are taken over; the
    // quantity is not.
    EXPECT_EQ(movedGin->qty, 7);
    EXPECT_EQ(movedGin->reason, RestockReason::soldOut);
    EXPECT_EQ(movedGin->stockAtAdd, 0);
    const RestockItem* sloeLine = lineIn(held, lineOf(sloe, "s2"));
    ASSERT_TRUE(sloeLine);
    // The sloe gin goes to s2 at 10 a bottle, and s2 splits cases, so the line is ordered by the
    // bottle.
    EXPECT_TRUE(sloeLine->orderByBottle);
    EXPECT_EQ(sloeLine->qty, 12);
    EXPECT_EQ(sloeLine->source, RestockSource::sales);
    // Without an offer the line has no supplier, and its id is made from the variant alone.
    EXPECT_FALSE(lineIn(held, RestockItem::stableId(rum, std::nullopt))->supplierId);
}

TEST_P(RestockListTest, AddingRefreshesALineAndKeepsAQuantitySetByHand)
{
    auto a = device("device-a");
    // A variant that is not in the catalogue gives no line.
    EXPECT_FALSE(await(a->list().addFromVariant(QStringLiteral("gid://shopify/ProductVariant/404"),
        RestockReason::manual, RestockSource::pos)));

    // No offer: an unassigned line by the case, as for a pack of 1.
    const std::optional<RestockItem> unassigned
        = await(a->list().addFromVariant(rum, RestockReason::picking, RestockSource::orders, 2));
    ASSERT_TRUE(unassigned);
    EXPECT_EQ(unassigned->id, RestockItem::stableId(rum, std::nullopt));
    EXPECT_FALSE(unassigned->unitPrice || unassigned->supplierName);
    EXPECT_FALSE(unassigned->orderByBottle);
    EXPECT_EQ(unassigned->qty, 2); // the fill level of a full-size bottle, from nothing in stock
    EXPECT_EQ(unassigned->soldQty, 2);

    // The gin is on the list as soon as it is added here, before the store has it.
    auto adding = a->list().addFromVariant(gin, RestockReason::manual, RestockSource::pos);
    // Read between starting the add and awaiting it, so the notifier has to put the line into its
    // state before it first waits for the store.
    EXPECT_TRUE(a->container->read(isOnRestockListProvider(gin)));
    const std::optional<RestockItem> added = await(std::move(adding));
    ASSERT_TRUE(added);
    // s1 sells full cases, so the unit price is that of the case, while the bottle cost is 60 / 6
    // = 10.
    EXPECT_EQ(added->unitPrice, 60);
    EXPECT_EQ(added->cheapestBottleCost, 10);
    EXPECT_EQ(added->stockAtAdd, 1);
    await(a->list().setQty(added->id, 3));
    EXPECT_TRUE(lineIn(a->lines(), added->id)->qtyEdited);

    // Adding again with another reason and source changes neither: a line added by hand stays
    // manual and keeps its first source, as well as the 3. In the test of two devices,
    // soldRecently did give way to soldOut.
    const std::optional<RestockItem> again = await(a->list().addFromVariant(gin, RestockReason::soldOut, RestockSource::sales));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->qty, 3);
    EXPECT_EQ(again->reason, RestockReason::manual);
    EXPECT_EQ(again->source, RestockSource::pos);
    EXPECT_EQ(again->addedByDeviceId, "device-a");

    // The flag follows from comparing with the suggestion, so setting the suggested quantity by
    // hand clears it.
    await(a->list().setQty(added->id, added->suggestedQty));
    EXPECT_FALSE(lineIn(a->lines(), added->id)->qtyEdited);
    // A quantity of 0 removes the line. The rum's line is the one left in the store.
    await(a->list().setQty(added->id, 0));
    EXPECT_TRUE(a->until([&](const QList<RestockItem>& lines) { return !lineIn(lines, added->id); }));
    EXPECT_TRUE(processUntil([&] { return stored().size() == 1; }));
}

TEST_P(RestockListTest, AFailedAddIsNotAnnouncedAndLeavesNoLine)
{
    auto refusing = std::make_shared<RefusingStore>(newStore(std::chrono::milliseconds(50)));
    auto a = device("device-a", refusing);
    // Switched on once the device is ready. The seed store is another instance without the
    // refusal, so stored() still reads.
    refusing->refuse(FirestoreRestockListRepository::kCollection);
    EXPECT_FALSE(await(a->list().addFromVariant(gin, RestockReason::manual, RestockSource::pos)));
    // A line shows on the device before the store has it, so a refused write has to take it out
    // again.
    EXPECT_FALSE(a->container->read(isOnRestockListProvider(gin)));
    EXPECT_TRUE(stored().isEmpty());
}

TEST_P(RestockListTest, MovingOntoTheSuppliersOwnLineKeepsTheLargerQuantity)
{
    auto a = device("device-a");
    const std::optional<RestockItem> atS1 = await(a->list().addFromVariant(gin, RestockReason::manual, RestockSource::pos));
    ASSERT_TRUE(atS1);
    await(a->list().setQty(atS1->id, 4));
    await(a->list().changeSupplier(atS1->id, QStringLiteral("s2")));
    const QString atS2 = lineOf(gin, "s2");
    await(a->list().setQty(atS2, 6));
    const std::optional<RestockItem> back = await(a->list().addFromVariant(gin, RestockReason::manual, RestockSource::pos));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, atS2); // refreshed on the chosen supplier's line, not added again
    EXPECT_EQ(back->qty, 6);

    // A second line at the first supplier, then moved onto the one of 6.
    FirestoreRestockListRepository repository(seed, kStoreId);
    // A copy of the gin's line as first added, still with the id and the price of s1.
    RestockItem four = *atS1;
    four.qty = 4;
    // Written past the notifier, because adding the gin there would refresh the line at s2, as
    // just checked, and make no second one.
    await(repository.upsert(four, {}));
    // The device has to know both lines before the move, or it would have nothing to merge.
    ASSERT_TRUE(a->until([&](const QList<RestockItem>& lines) { return lines.size() == 2; }));
    await(a->list().changeSupplier(atS1->id, QStringLiteral("s2")));
    const QList<RestockItem> held = stored();
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held[0].id, atS2);
    // The 4 that moves meets the 6 already there: the larger is kept, neither the sum of 10 nor
    // the quantity of the moved line.
    EXPECT_EQ(held[0].qty, 6);
    EXPECT_TRUE(held[0].qtyEdited);
    EXPECT_EQ(held[0].unitPrice, 11); // by the bottle from the supplier that splits cases
    // The gin costs 11 at s2 and 10 at s1.
    EXPECT_FALSE(held[0].chosenIsCheapest);
}

TEST_P(RestockListTest, TwoQuickSupplierChangesEndAtTheSecond)
{
    auto a = device("device-a");
    ASSERT_TRUE(await(a->list().addFromVariant(gin, RestockReason::manual, RestockSource::pos)));
    // The second change is made on the line as the first left it, before its write ends.
    auto first = a->list().changeSupplier(lineOf(gin, "s1"), QStringLiteral("s2"));
    auto second = a->list().changeSupplier(lineOf(gin, "s2"), QStringLiteral("s1"));
    await(std::move(first));
    await(std::move(second));
    const QList<RestockItem> held = stored();
    // The device and the store have to agree, which they would not if the first change's write
    // landed last.
    EXPECT_EQ(describe(held), describe(a->lines()));
    ASSERT_EQ(held.size(), 1) << describe(held);
    EXPECT_EQ(held[0].id, lineOf(gin, "s1"));
    // The line is back at the supplier it started from, but by choice, so the flag stays set.
    EXPECT_TRUE(held[0].supplierChosen);
}

TEST_P(RestockListTest, GenerationLeavesHandAddedLinesAloneAndReportsStaleOnes)
{
    auto a = device("device-a");
    ASSERT_TRUE(await(a->list().addFromVariant(gin, RestockReason::manual, RestockSource::pos)));
    // Both lines on the list have a suggestion here, so none is stale.
    QList<RestockItem> stale = await(a->list().mergeGenerated(suggestionsFor({gin, sloe})));
    EXPECT_TRUE(stale.isEmpty());
    const RestockItem* manual = lineIn(a->lines(), lineOf(gin, "s1"));
    ASSERT_TRUE(manual);
    EXPECT_EQ(manual->reason, RestockReason::manual);

    // Without a suggestion for the sloe gin, its line from the first generation is returned as
    // stale. It is reported and not removed, as the last check shows.
    stale = await(a->list().mergeGenerated(suggestionsFor({gin})));
    ASSERT_EQ(stale.size(), 1);
    EXPECT_EQ(stale[0].variantId, sloe);
    EXPECT_TRUE(lineIn(a->lines(), lineOf(sloe, "s2")));
}

TEST_P(RestockListTest, AnUnreadableLineIsLeftOutAndNamedInTheCrashLog)
{
    // The id is a number here, and the variant is missing. Both documents are put before the
    // device starts, so its first delivery holds the bad one and the good one together.
    put(collection("restock_list") + "/broken", {{RestockItem::kId, 12}, {RestockItem::kQty, 2}});
    RestockItem good;
    good.id = lineOf(rum, "s1");
    good.variantId = rum;
    put(collection("restock_list") + "/" + good.id, good.toMap());
    auto a = device("device-a");
    EXPECT_EQ(a->lines().size(), 1);
    // The log names the document by its own name in the collection, as the id field inside it is
    // of no use.
    EXPECT_TRUE(platform::CrashLog::readOrNull().value_or(QString()).contains("restock_list document broken left out"));
}

// Each test above runs once per backend.
INSTANTIATE_TEST_SUITE_P(Backends, RestockListTest, ::testing::Values(Backend::Local, Backend::Cloud), backendName);
