/*
 * Tests the supplier catalogue in the places that hold it: the list in memory, the documents in
 * the store, the cache on the device and, for mapped rows, the backups on the shop's products. A
 * test seeds the store, starts a device, changes rows through the notifier and then compares those
 * places, often by restarting the device on its cache. Seeding before the start gives the device
 * its rows, while seeding later puts in the store what the device has not read. Seeds and checks
 * go directly to the local store and the device goes through a refusing wrapper, so checks still
 * work while the device's writes fail.
 */
#include "platform/crash_log.h"
#include "platform/document_store/local_document_store.h"
#include "providers/online_store/products_provider.h"
#include "providers/suppliers/catalogue_device.h"
#include "providers/suppliers/mapping_backup_road.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "support/refusing_store.h"

#include <QJsonArray>
#include <QSet>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::catalogueRow;
using ravelin::test::processUntil;

namespace {

const QString kStoreA = QStringLiteral("store_a");
const QString kStoreB = QStringLiteral("store_b");

// Keeps the order of the rows, so a caller that does not care about the order sorts the ids first.
QStringList idsOf(const QList<SupplierProduct>& rows)
{
    QStringList ids;
    for (const SupplierProduct& row : rows)
        ids.append(row.id);
    return ids;
}

class SupplierCatalogueTest : public ::testing::Test {
protected:
    // Several tests read the crash log to see which row or document was named.
    SupplierCatalogueTest() { platform::CrashLog::init(); }

    // A null client stands for a device with no shop connection. A test may call this again after
    // device.stop() to see what a restart finds.
    void start(const QString& storeId = kStoreA, std::shared_ptr<ShopifyClient> client = nullptr,
        std::vector<state::ProviderOverride> extra = {})
    {
        device.start({refusing, storeId, std::move(client), std::move(extra)});
    }
    SupplierCatalogueNotifier& catalogue() { return device.catalogue(); }
    // Reads the local store directly, so it sees what was really written, even while the wrapper
    // refuses the device.
    QList<SupplierProduct> stored(const QString& storeId = kStoreA)
    {
        QList<SupplierProduct> rows;
        for (const auto& doc : await(local->get(platform::Query("stores/" + storeId + "/supplier_catalogue"))).documents)
            rows.append(SupplierProduct::fromMap(doc.data));
        return rows;
    }
    // Looks in store A only, and gives nothing when no stored row has the id.
    std::optional<SupplierProduct> storedRow(const QString& id)
    {
        for (const SupplierProduct& row : stored())
            if (row.id == id)
                return row;
        return std::nullopt;
    }
    // Writes each row under its id: a row with the same id is replaced and the others stay, so a
    // later seed adds to what the store holds.
    void seed(const QList<SupplierProduct>& rows, const QString& storeId = kStoreA)
    {
        for (const SupplierProduct& row : rows)
            await(local->set("stores/" + storeId + "/supplier_catalogue/" + row.id, row.toMap()));
    }
    // Waits until the store and the list hold the same ids in any order. It does not compare
    // values, so a changed price needs a check of its own.
    bool storedMatchesState()
    {
        return processUntil([&] {
            QStringList a = idsOf(stored());
            QStringList b = idsOf(device.rows());
            a.sort();
            b.sort();
            return a == b;
        });
    }
    static SupplierProduct mapped(SupplierProduct row, const QString& product, const QString& variant)
    {
        row.shopifyProductId = product;
        row.shopifyVariantId = variant;
        return row;
    }

    // Members are destroyed in reverse order: the device goes first, then the stores it uses, and
    // the directory with the database file last.
    QTemporaryDir dir;
    std::shared_ptr<platform::DocumentStore> local
        = std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
    std::shared_ptr<test::RefusingStore> refusing = std::make_shared<test::RefusingStore>(local);
    test::CatalogueDevice device;
};

TEST_F(SupplierCatalogueTest, StartsFromItsCacheAndKeepsEveryChangeInOrder)
{
    const SupplierProduct gin = catalogueRow("S1", QString("G1"), "Gin");
    const SupplierProduct rum = catalogueRow("S1", QString("R1"), "Rum");
    const SupplierProduct vodka = catalogueRow("S2", QString("V1"), "Vodka");
    seed({gin, rum, vodka});
    start();
    ASSERT_TRUE(device.loadedFromStore());
    ASSERT_EQ(device.rows().size(), 3);

    // Not awaited yet, so the changes that follow are made before this one is known to be written;
    // the store must still end up with the same rows as the list.
    auto repricing = catalogue().changeRows({{gin.id, {.price = 12.5}}});
    catalogue().addProduct(catalogueRow("S2", QString("W1"), "Whisky"));
    // The rum has an id the list already holds, so it takes the place of the old row, while the
    // tequila is new.
    catalogue().addProducts({rum.copyWith({.price = 7.0}), catalogueRow("S1", QString("T1"), "Tequila")});
    await(catalogue().removeProducts({vodka.id}));
    await(std::move(repricing));
    catalogue().markNotStocked(gin.id);
    const QList<SupplierProduct> expected = device.rows();
    ASSERT_TRUE(storedMatchesState());

    // The store now holds other rows: a start from the cache does not read it.
    seed({catalogueRow("S9", QString("X1"), "Elsewhere")});
    device.stop();
    start();
    ASSERT_TRUE(processUntil([&] { return !device.rows().isEmpty(); }));
    // Compares whole rows in their order, not just ids, so the cache has to keep every changed
    // value and each row's place.
    EXPECT_EQ(device.rows(), expected);
    EXPECT_TRUE(catalogue().cachedAt().has_value());
}

TEST_F(SupplierCatalogueTest, AnotherStoresCacheIsNeitherShownNorWrittenToThisStore)
{
    seed({catalogueRow("S1", QString("G1"), "Gin")});
    start(kStoreA);
    ASSERT_TRUE(device.loadedFromStore());
    ASSERT_EQ(device.rows().size(), 1);
    device.stop();

    seed({catalogueRow("S7", QString("B1"), "Beer")}, kStoreB);
    start(kStoreB);
    // Checked directly after the start: the cache left by store A must not count as a cache of
    // store B.
    EXPECT_FALSE(catalogue().cachedAt().has_value());
    ASSERT_TRUE(processUntil([&] { return device.rows().size() == 1 && device.rows()[0].supplierId == "S7"; }));
    catalogue().addProducts({catalogueRow("S7", QString("B2"), "Stout")});
    // Waits for the write, then checks that both rows are the S7 ones: store A's gin must not have
    // been carried into store B.
    ASSERT_TRUE(processUntil([&] { return stored(kStoreB).size() == 2; }));
    EXPECT_EQ(stored(kStoreB).size(), 2);
    for (const SupplierProduct& row : stored(kStoreB))
        EXPECT_EQ(row.supplierId, "S7");

    // Back on store A, its rows come from the store again, not from B's cache.
    device.stop();
    start(kStoreA);
    ASSERT_TRUE(device.loadedFromStore());
    ASSERT_TRUE(processUntil([&] { return device.rows().size() == 1; }));
    EXPECT_EQ(device.rows()[0].supplierId, "S1");
}

TEST_F(SupplierCatalogueTest, AnEarlierCacheTextIsReadOnceAndKeptAsRows)
{
    const SupplierProduct gin = catalogueRow("S1", QString("G1"), "Gin");
    // The store holds only the vodka, so the name of the loaded row tells its source: the gin
    // comes from the cached text, the vodka from the store.
    struct Case {
        const char* name;
        QString data;
        bool fromText;
    };
    const Case cases[] = {
        {"a list of rows", QString("[") + QJsonDocument(QJsonObject::fromVariantMap(gin.toMap())).toJson() + "]", true},
        {"an empty list", "[]", false},
        {"empty", "", false},
        {"not JSON", "[{", false},
        {"a row that cannot be read", R"([{"id": "x", "supplierId": "S1", "price": "ten"}])", false},
    };
    seed({catalogueRow("S2", QString("V1"), "Vodka")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.stop();
        // Clears the cache completely first, so the text under the data key is all this start
        // finds.
        device.box().clear();
        device.box().put(SupplierCatalogueCache::kDataKey, c.data);
        start();
        ASSERT_TRUE(processUntil([&] { return device.rows().size() == 1; }));
        EXPECT_EQ(device.rows()[0].supplierName, c.fromText ? "Gin" : "Vodka");
        // The text is removed whether or not it could be used, and the row now shown is kept under
        // a key of its own.
        ASSERT_TRUE(processUntil([&] { return !device.box().contains(SupplierCatalogueCache::kDataKey); }));
        EXPECT_TRUE(device.box().contains(SupplierCatalogueCache::kRowPrefix + device.rows()[0].id));
    }
}

TEST_F(SupplierCatalogueTest, AStartFromTheCacheReadsEveryRowWhateverCountItHolds)
{
    seed({catalogueRow("S1", QString("G1"), "Gin"), catalogueRow("S1", QString("R1"), "Rum"),
        catalogueRow("S2", QString("V1"), "Vodka")});
    start();
    ASSERT_TRUE(device.loadedFromStore());
    const QList<SupplierProduct> expected = device.rows();
    // Waits until the cache is written before the device is stopped; otherwise the starts below
    // might find only part of it.
    ASSERT_TRUE(processUntil(
        [&] { return device.box().get(SupplierCatalogueCache::kRowCountKey) == QVariant(qlonglong(3)); }));
    // The store now holds another row: these starts read the cache alone.
    seed({catalogueRow("S9", QString("X1"), "Elsewhere")});
    struct Case {
        const char* name;
        QVariant count; // invalid: none kept
    };
    // The kept count may be missing, wrong or of another type, and all three rows must still load.
    // The largest, 1 << 50, is about 10 to the power 15, so a start that reserved room for that
    // many rows would fail. The last is the right number, but as text.
    const Case cases[] = {
        {"none kept", QVariant()},
        {"too few", qlonglong(1)},
        {"nothing", qlonglong(0)},
        {"below nothing", qlonglong(-5)},
        {"far too many", qlonglong(1) << 50},
        {"not a number", QStringLiteral("3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.stop();
        // An invalid value stands for a cache without a count, so the key is removed instead of
        // being set.
        if (c.count.isValid())
            device.box().put(SupplierCatalogueCache::kRowCountKey, c.count);
        else
            device.box().remove(SupplierCatalogueCache::kRowCountKey);
        start();
        ASSERT_TRUE(processUntil([&] { return !device.rows().isEmpty(); }));
        // The row seeded later is absent, which shows that the wrong count did not send the start
        // to the store.
        EXPECT_EQ(device.rows(), expected);
    }
}

TEST_F(SupplierCatalogueTest, ACachedRowThatCannotBeReadMakesTheStartReadTheStoreAndIsNamed)
{
    const SupplierProduct gin = catalogueRow("S1", QString("G1"), "Gin");
    seed({gin, catalogueRow("S1", QString("R1"), "Rum")});
    start();
    ASSERT_TRUE(device.loadedFromStore());
    device.stop();
    // The store now holds another row, which only a read of the store brings.
    seed({catalogueRow("S9", QString("X1"), "Elsewhere")});
    struct Case {
        const char* name;
        QVariant row;
        QString logged;
    };
    // A cached row is kept as bytes of JSON. The first case has the wrong type although its text
    // would parse, the second does not parse, and the third parses but is not a complete row.
    const Case cases[] = {
        {"text, not bytes", QStringLiteral("{}"), "The cached catalogue row row/" + gin.id + " is not JSON text."},
        {"not JSON", QByteArray("[{"), QStringLiteral("The catalogue cache is not valid JSON")},
        {"a field of another kind", QByteArray(R"({"id": "x", "supplierId": "S1", "price": "ten"})"),
            QStringLiteral("The stored field \"priceListId\" is missing or not text.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.box().put(SupplierCatalogueCache::kRowPrefix + gin.id, c.row);
        // Remembers how long the log is, so that only what this start adds is searched and a line
        // from an earlier case cannot satisfy the check.
        const qsizetype logged = platform::CrashLog::readOrNull().value_or(QString()).size();
        start();
        // The two cached rows and the one seeded later make three, a number that only a read of
        // the store can reach.
        ASSERT_TRUE(processUntil([&] { return device.rows().size() == 3; }));
        const QString log = platform::CrashLog::readOrNull().value_or(QString()).mid(logged);
        EXPECT_TRUE(log.contains(c.logged)) << log.toStdString();
        EXPECT_TRUE(log.contains("The catalogue is read from the store.")) << log.toStdString();
        // The read from the store rewrote the cache, so the row is broken again for the next case.
        ASSERT_TRUE(processUntil([&] { return device.box().get(SupplierCatalogueCache::kRowCountKey) == QVariant(qlonglong(3)); }));
        device.stop();
    }
}

TEST_F(SupplierCatalogueTest, ARowChangedWhileARefreshWaitsSurvivesIt)
{
    const SupplierProduct gin = catalogueRow("S1", QString("G1"), "Gin");
    seed({gin});
    start();
    ASSERT_TRUE(device.loadedFromStore());
    auto first = catalogue().refresh();
    // The first refresh is still waiting for its read. A second one asked for meanwhile is
    // finished at once and starts no wait of its own.
    EXPECT_FALSE(first.isReady());
    auto second = catalogue().refresh();
    EXPECT_TRUE(second.isReady());
    // Both changes fall between the start and the end of the refresh, so the rows it read may be
    // older than the list. The new price and the added rum must outlast them.
    auto repricing = catalogue().changeRows({{gin.id, {.price = 30}}});
    catalogue().addProduct(catalogueRow("S1", QString("R1"), "Rum"));
    await(std::move(first));
    await(std::move(repricing));
    ASSERT_EQ(device.rows().size(), 2);
    EXPECT_EQ(device.rows()[0].price, 30);
    ASSERT_TRUE(processUntil([&] { return storedRow(gin.id) && storedRow(gin.id)->price == 30; }));
}

TEST_F(SupplierCatalogueTest, AnUnreadableDocumentIsLeftOutAndNamed)
{
    seed({catalogueRow("S1", QString("G1"), "Gin"), catalogueRow("S1", QString("R1"), "Rum")});
    // This document has an id and a supplier but none of a row's other fields. The two good rows
    // still load, and the log gives the path of the broken one.
    await(local->set("stores/" + kStoreA + "/supplier_catalogue/broken", {{"id", "broken"}, {"supplierId", "S1"}}));
    start();
    ASSERT_TRUE(processUntil([&] { return device.rows().size() == 2; }));
    EXPECT_TRUE(platform::CrashLog::readOrNull().value_or(QString()).contains("supplier_catalogue/broken"));
}

TEST_F(SupplierCatalogueTest, WarmUpReadsOnlyASupplierNotInMemory)
{
    seed({catalogueRow("S1", QString("G1"), "Gin")});
    start();
    ASSERT_TRUE(device.loadedFromStore());
    seed({catalogueRow("S1", QString("R1"), "Rum"), catalogueRow("S2", QString("V1"), "Vodka")});
    // S1 already has a row in memory, so the store is not asked and the rum seeded after the start
    // stays unseen. S2 has none, so its vodka is read and added at the end of the list.
    await(catalogue().warmUpForSupplier("S1"));
    EXPECT_EQ(device.rows().size(), 1);
    await(catalogue().warmUpForSupplier("S2"));
    ASSERT_EQ(device.rows().size(), 2);
    EXPECT_EQ(device.rows()[1].supplierName, "Vodka");
    ASSERT_TRUE(processUntil([&] { return device.box().contains("supplier_S2"); }));

    // A read that fails changes nothing and is not passed on.
    seed({catalogueRow("S3", QString("Q1"), "Quince")});
    // The refused read is awaited without an error, and the list keeps its two rows.
    refusing->refuseReads("supplier_catalogue");
    await(catalogue().warmUpForSupplier("S3"));
    EXPECT_EQ(device.rows().size(), 2);
}

TEST_F(SupplierCatalogueTest, RowOperationsOnMissingIdsAndNoOps)
{
    const SupplierProduct gin = catalogueRow("S1", QString("G1"), "Gin").copyWith({.packSize = 6});
    seed({gin});
    start();
    ASSERT_TRUE(device.loadedFromStore());
    const QList<SupplierProduct> before = device.rows();
    // The call itself throws, before there is a task to await, so a caller learns of an unknown id
    // at once.
    EXPECT_THROW(catalogue().saveMapping("nope", "P", "V"), NoSuchCatalogueRow);
    // The known id comes first, so the ids must be checked before the first row is changed; the
    // later comparison with the rows kept before shows that the gin's price did not move.
    EXPECT_THROW(catalogue().changeRows({{gin.id, {.price = 1}}, {"nope", {.price = 1}}}), NoSuchCatalogueRow)
        << "no row changes when one id is unknown";
    EXPECT_THROW(catalogue().clearNotStocked("nope"), NoSuchCatalogueRow);
    refusing->refuse("supplier_catalogue", 0, 100);
    await(catalogue().changeRows({}));
    catalogue().addProducts({});
    // Unlike the single form, the bulk form passes over an unknown id without an error.
    await(catalogue().saveMappingBulk({{"nope", "P", "V"}}));
    EXPECT_EQ(device.rows(), before);
    // Writes are refused by now, so this succeeds only because an unknown id leaves nothing to
    // write. The same call with the gin's id fails below.
    await(catalogue().archiveProducts({"nope"}));

    // A failed write of a list operation reaches its caller after the list changed.
    EXPECT_THROW(await(catalogue().archiveProducts({gin.id})), Error);
    EXPECT_TRUE(device.rows()[0].archived);
    // The archived and active lists follow the list in memory, so they show the change although
    // the store refused it.
    EXPECT_EQ(device.container().read(archivedSupplierCatalogueProvider).size(), 1);
    EXPECT_TRUE(device.container().read(activeSupplierCatalogueProvider).isEmpty());
}

// Many rows' changes at once land as one row's change after another would, in the list,
// the store and the cache: a row named twice keeps both, the later over the earlier.
TEST_F(SupplierCatalogueTest, ChangesOfManyRowsLandTogetherAsEachInTurnWould)
{
    const SupplierProduct gin = catalogueRow("S1", QString("G1"), "Gin").copyWith({.packSize = 6});
    const SupplierProduct rum = catalogueRow("S1", QString("R1"), "Rum").copyWith({.packSize = 12});
    const SupplierProduct vodka = catalogueRow("S2", QString("V1"), "Vodka");
    seed({gin, rum, vodka});
    start();
    ASSERT_TRUE(device.loadedFromStore());
    const QList<SupplierProduct> before = device.rows();

    // The gin is named twice. The first change sets price 30 and strength 43, the second price
    // 31.5 and pack size 24, so the row ends with 31.5, 43 and 24: a later value wins, and a field
    // the later change leaves out keeps the earlier one.
    await(catalogue().changeRows({{gin.id, {.price = 30.0, .abv = 43.0}}, {vodka.id, {.abv = 40.0, .packSize = 6}},
        {gin.id, {.price = 31.5, .packSize = 24}}}));
    const SupplierProduct newGin = gin.copyWith({.price = 31.5, .abv = 43.0, .packSize = 24});
    const SupplierProduct newVodka = vodka.copyWith({.abv = 40.0, .packSize = 6});
    QList<SupplierProduct> expected = before;
    // Puts the new rows in the places of the old ones, because changing rows must not reorder the
    // list.
    for (SupplierProduct& row : expected)
        row = row.id == gin.id ? newGin : row.id == vodka.id ? newVodka : row;
    EXPECT_EQ(device.rows(), expected);
    EXPECT_EQ(storedRow(gin.id), newGin);
    EXPECT_EQ(storedRow(vodka.id), newVodka);
    // A row that no change names is stored exactly as it was.
    EXPECT_EQ(storedRow(rum.id), rum);
    device.stop();
    start();
    ASSERT_TRUE(processUntil([&] { return !device.rows().isEmpty(); }));
    EXPECT_EQ(device.rows(), expected);
}

// Merging a price list into a catalogue that holds:
//   mapped "AB1" (not stocked), mapped "cd2", unmapped "Old Name", an archived "ARC",
//   and a row of another price list.
TEST_F(SupplierCatalogueTest, ImportKeepsMappingsByCodeNameAndId)
{
    const SupplierProduct ab1 = mapped(catalogueRow("S1", QString("AB1"), "Glen One"), "P1", "V1").copyWith({.notStocked = true});
    const SupplierProduct cd2 = mapped(catalogueRow("S1", QString("cd2"), "Glen Two"), "P2", "V2");
    // Has no supplier code, so an imported row can find it only by its name and size.
    const SupplierProduct oldName = mapped(catalogueRow("S1", std::nullopt, "Old Name"), "P3", "V3");
    const SupplierProduct archived = catalogueRow("S1", QString("ARC"), "Archived").copyWith({.archived = true});
    // Belongs to another price list, so it must not be reported as gone from this one.
    const SupplierProduct other = catalogueRow("S1", QString("OT1"), "Other list", "pl2");
    const SupplierProduct untouched = catalogueRow("S1", QString("GONE"), "Dropped");
    seed({ab1, cd2, oldName, archived, other, untouched});
    start();
    ASSERT_TRUE(device.loadedFromStore());
    // Gives an empty row, with no mapping, for an id that is not in the list.
    const auto byId = [&](const QString& id) {
        for (const SupplierProduct& row : device.rows())
            if (row.id == id)
                return row;
        return SupplierProduct();
    };

    // The code differs from the stored one only by a blank at its end, the next one only in its
    // case. The first gets the same id, the second an id of its own.
    const SupplierProduct renamed = catalogueRow("S1", QString("AB1 "), "Glen One Renamed", "pl1", 20);
    const SupplierProduct upper = catalogueRow("S1", QString("CD2"), "Glen Two", "pl1", 21);
    const SupplierProduct sameNameOtherCase = catalogueRow("S1", std::nullopt, "OLD NAME", "pl1", 22);
    const SupplierProduct trailingBlank = catalogueRow("S1", std::nullopt, "Old Name ", "pl1", 23);
    const SupplierProduct back = catalogueRow("S1", QString("ARC"), "Archived", "pl1", 24);
    SupplierProduct miniature = catalogueRow("S1", std::nullopt, "Old Name", "pl1", 5);
    miniature.unitSize = QStringLiteral("5cl");
    // The size is part of the id, so the id is worked out again after the size is set; otherwise
    // the miniature would have the id of the full bottle.
    miniature.id = SupplierProduct::stableId("S1", std::nullopt, "Old Name", miniature.unitSize);
    // The two rows share a code and so an id. They make one row, and the later one gives its
    // values.
    const SupplierProduct twiceA = catalogueRow("S1", QString("NEW"), "New", "pl1", 1);
    const SupplierProduct twiceB = catalogueRow("S1", QString("NEW"), "New again", "pl1", 2);
    // The merge and its write are awaited separately: the first await gives the result and the
    // rows gone, the second makes sure that the store can be checked.
    auto import = await(catalogue().importForPriceList(
        "pl1", {renamed, upper, sameNameOtherCase, trailingBlank, back, miniature, twiceA, twiceB}));
    await(std::move(import.written));

    // "AB1 " has the id of "AB1": same row, mapping and not-stocked kept, new values.
    EXPECT_EQ(renamed.id, ab1.id);
    EXPECT_EQ(byId(ab1.id).shopifyVariantId, "V1");
    EXPECT_TRUE(byId(ab1.id).notStocked);
    EXPECT_EQ(byId(ab1.id).price, 20);
    // Codes compare in lower case; the ids keep the case, so "cd2" stays and is gone.
    EXPECT_EQ(byId(upper.id).shopifyVariantId, "V2");
    EXPECT_EQ(byId(sameNameOtherCase.id).shopifyVariantId, "V3");
    // "Old Name " has the id of "Old Name" (ids trim): it is that row, and keeps its mapping.
    EXPECT_EQ(trailingBlank.id, oldName.id);
    EXPECT_EQ(byId(trailingBlank.id).shopifyVariantId, "V3");
    // An archived row that appears in the price list again becomes active.
    EXPECT_FALSE(byId(back.id).archived);
    EXPECT_FALSE(byId(miniature.id).shopifyVariantId) << "a name in another size is another product";
    EXPECT_EQ(byId(twiceA.id).supplierName, "New again");
    QStringList gone = idsOf(import.gone);
    gone.sort();
    // The old "cd2" row counts as gone although its mapping moved to "CD2", because the imported
    // row has another id. "Old Name" is not gone, since the row with the blank at its end is that
    // same row.
    QStringList expectedGone{cd2.id, untouched.id};
    expectedGone.sort();
    EXPECT_EQ(gone, expectedGone);
    // Six rows were seeded and four ids are new: "CD2", "OLD NAME", the miniature and "NEW". The
    // gone rows are only reported and stay in the list, which makes ten.
    EXPECT_EQ(device.rows().size(), 10);
    EXPECT_EQ(storedRow(ab1.id)->shopifyVariantId, "V1");

    // Nothing to merge: nothing changes.
    EXPECT_TRUE(await(catalogue().importForPriceList("pl1", {})).gone.isEmpty());
    EXPECT_EQ(device.rows().size(), 10);
}

// The merge is worked out off the UI thread against the list as it was; changes made
// meanwhile (a row removed before the merged one, shifting every position, and a price
// changed) are kept, and the merge is laid onto the list they left.
TEST_F(SupplierCatalogueTest, ImportKeepsChangesMadeWhileItIsWorkedOut)
{
    const SupplierProduct first = catalogueRow("S2", QString("F1"), "First");
    const SupplierProduct gin = mapped(catalogueRow("S1", QString("G1"), "Gin"), "P1", "V1");
    const SupplierProduct rum = catalogueRow("S1", QString("R1"), "Rum");
    const SupplierProduct vodka = catalogueRow("S2", QString("V1"), "Vodka");
    start();
    ASSERT_TRUE(device.loadedFromStore());
    // Added one by one instead of seeded, so their order in the list is known: the first row, gin,
    // rum, vodka.
    for (const SupplierProduct& row : {first, gin, rum, vodka})
        catalogue().addProduct(row);

    const SupplierProduct newGin = catalogueRow("S1", QString("G1"), "Gin", "pl1", 25);
    const SupplierProduct whisky = catalogueRow("S1", QString("W1"), "Whisky", "pl1", 40);
    // Not awaited until the other two changes are under way. Removing the first row moves the gin
    // from place 1 to 0, so a merge laid on by the old places would hit the wrong rows.
    auto importing = catalogue().importForPriceList("pl1", {newGin, whisky});
    auto removing = catalogue().removeProducts({first.id});
    auto repricing = catalogue().changeRows({{vodka.id, {.price = 31}}});
    auto import = await(std::move(importing));
    await(std::move(repricing));
    await(std::move(removing));
    await(std::move(import.written));

    // The removed row does not come back, the whisky goes to the end, and the rum stays in the
    // list although it is reported as gone.
    ASSERT_EQ(idsOf(device.rows()), (QStringList{gin.id, rum.id, vodka.id, whisky.id}));
    // The gin takes its price from the price list and its mapping from the row it had before.
    EXPECT_EQ(device.rows()[0].price, 25);
    EXPECT_EQ(device.rows()[0].shopifyVariantId, "V1");
    EXPECT_EQ(device.rows()[2].price, 31);
    EXPECT_EQ(idsOf(import.gone), QStringList{rum.id});
    EXPECT_EQ(storedRow(gin.id)->price, 25);
    EXPECT_TRUE(storedMatchesState());
}

TEST_F(SupplierCatalogueTest, ImportReturnsItsWriteSoAFailureCanBeShown)
{
    start();
    ASSERT_TRUE(device.loadedFromStore());
    // The merge itself does not fail when the store refuses. Only its write does, and the list
    // then already holds the imported row.
    refusing->refuse("supplier_catalogue");
    auto import = await(catalogue().importForPriceList("pl1", {catalogueRow("S1", QString("G1"), "Gin")}));
    EXPECT_THROW(await(std::move(import.written)), Error);
    EXPECT_EQ(device.rows().size(), 1);
}

// Adds a fake online shop to the fixture, so that a test can follow a mapping from its row into
// the backup on the product. Tests that need the shop pass its client to start().
struct MirrorTest : SupplierCatalogueTest {
    test::CatalogueShop online;

    // A backup that is missing or not JSON gives an empty array too. A test that must see an
    // emptied backup written compares the text with "[]" instead.
    QJsonArray backup(const QString& product)
    {
        return QJsonDocument::fromJson(online.backupOf(product).toUtf8()).array();
    }
    // Counts requests and not products, since one request can carry the backups of up to 25
    // products.
    int mappingWrites() { return int(online.shop.operations().count("MetafieldsSet")); }
};

TEST_F(MirrorTest, MovingAMappingRewritesBothProductsAndRestoresNothingToTheOld)
{
    const QString p1 = online.shop.addProduct("Gin");
    const QString p2 = online.shop.addProduct("Gin 70cl");
    const QString v1 = online.shop.product(p1).variantIds[0];
    const QString v2 = online.shop.product(p2).variantIds[0];
    const SupplierProduct gin = catalogueRow("S1", QString("G1"), "Gin");
    const SupplierProduct tonic = catalogueRow("S1", QString("T1"), "Tonic");
    seed({gin, tonic});
    start(kStoreA, online.client);
    ASSERT_TRUE(device.loadedFromStore());

    catalogue().saveMapping(gin.id, p1, v1);
    catalogue().saveMapping(tonic.id, p1, v1);
    // Waits until both rows are in the backup of the first product, so that the move has an entry
    // to take out of it.
    ASSERT_TRUE(processUntil([&] { return backup(p1).size() == 2; }));
    // A move changes two backups: the new product gains the gin, and the old one is written again
    // with the tonic alone.
    catalogue().saveMapping(gin.id, p2, v2);
    ASSERT_TRUE(processUntil([&] { return backup(p1).size() == 1 && backup(p2).size() == 1; }));
    EXPECT_EQ(backup(p1)[0].toObject().value("code").toString(), "T1");
    EXPECT_EQ(backup(p2)[0].toObject(), QJsonObject({{"s", "S1"}, {"code", "G1"}, {"v", v2}, {"n", "Gin"}}));
    catalogue().clearMapping(tonic.id);
    // Clearing the last mapping writes an empty list, so that no old entry is left for a restore
    // to find.
    ASSERT_TRUE(processUntil([&] { return online.backupOf(p1) == "[]"; }));
    ASSERT_TRUE(processUntil([&] { return storedRow(gin.id)->shopifyProductId == p2 && !storedRow(tonic.id)->isMapped(); }));

    // A device without the mappings restores from the backups: the gin goes to P2 only.
    const Catalogue products = await(ShopifyCatalogueApi(online.client).getProducts({}));
    // Puts the gin's row back as it was before it was mapped, so the second device can learn the
    // mapping only from the backup.
    await(local->set("stores/" + kStoreA + "/supplier_catalogue/" + gin.id, gin.toMap()));
    test::CatalogueDevice other;
    other.start({local, kStoreA, online.client,
        {state::overrideWithValue(allProductsCachedProvider, state::AsyncValue<Catalogue>::data(products))}});
    ASSERT_TRUE(other.loadedFromStore());
    ASSERT_TRUE(processUntil([&] { return other.rows().size() == 2; }));
    const std::optional<MappingRestoreResult> result = await(other.catalogue().restoreMappingsFromShopify());
    ASSERT_TRUE(result);
    // One operation and no more: the first product's emptied backup asks for nothing, so the gin
    // is not pulled back to it and the tonic stays unmapped.
    EXPECT_EQ(result->operations, (QList<MappingRestoreOperation>{{gin.id, p2, v2}}));
    for (const SupplierProduct& row : other.rows())
        EXPECT_EQ(row.shopifyProductId, row.id == gin.id ? std::optional<QString>(p2) : std::nullopt);
}

TEST_F(MirrorTest, AnEditedRowIsWrittenAndItsProductsBackupFollowsItsNewCode)
{
    const QString p1 = online.shop.addProduct("Gin");
    const QString v1 = online.shop.product(p1).variantIds[0];
    const SupplierProduct gin = catalogueRow("S1", QString("G1"), "Gin");
    seed({gin});
    start(kStoreA, online.client);
    ASSERT_TRUE(device.loadedFromStore());
    catalogue().saveMapping(gin.id, p1, v1);
    ASSERT_TRUE(processUntil([&] { return backup(p1).size() == 1; }));
    // Counted after the first backup has landed, so that only the writes caused by the edits below
    // are compared.
    const int writes = mappingWrites();

    // A price alone leaves the backup as it is.
    SupplierProduct edited = device.rows()[0];
    edited.price = 12;
    await(catalogue().updateProduct(edited));
    EXPECT_EQ(storedRow(gin.id)->price, 12);
    // The code is part of the backup entry and the price is not. Of the two edits only this one
    // sends a write, which makes the one more expected below.
    edited.supplierCode = QStringLiteral("G1-70");
    await(catalogue().updateProduct(edited));
    ASSERT_TRUE(processUntil([&] { return backup(p1).size() == 1 && backup(p1)[0].toObject().value("code") == "G1-70"; }));
    EXPECT_EQ(mappingWrites(), writes + 1);
    EXPECT_EQ(*storedRow(gin.id), edited);

    refusing->refuse("supplier_catalogue");
    edited.price = 14;
    // The failed write reaches the caller, but the edit is not taken back from the list.
    EXPECT_THROW(await(catalogue().updateProduct(edited)), Error);
    EXPECT_EQ(device.rows()[0].price, 14) << "the list holds the edit, as with every write";
}

TEST_F(MirrorTest, BackupWritesTwentyFiveProductsACall)
{
    // Started without a client first: a backup then fails with a message, while a restore only
    // gives no result.
    start(kStoreA, nullptr);
    ASSERT_TRUE(device.loadedFromStore());
    try {
        await(catalogue().backupAllMappingsToShopify());
        ADD_FAILURE() << "backed up without a client";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Shopify is not configured — cannot back up mappings.");
    }
    EXPECT_FALSE(await(catalogue().restoreMappingsFromShopify()).has_value());

    start(kStoreA, online.client);
    ASSERT_TRUE(device.loadedFromStore());
    // With no mapped rows there is nothing to back up, and not even an empty request is sent.
    EXPECT_EQ(await(catalogue().backupAllMappingsToShopify()), 0);
    EXPECT_EQ(mappingWrites(), 0);
    QList<SupplierProduct> rows;
    // Thirty products need two requests, one of 25 and one of 5.
    for (int i = 0; i < 30; ++i) {
        const QString product = online.shop.addProduct(QString("Product %1").arg(i));
        rows.append(mapped(catalogueRow("S1", QString("C%1").arg(i), "Row"), product, online.shop.product(product).variantIds[0]));
    }
    // This archived row points to the first product as well. It must be left out, so that
    // product's backup keeps one entry and the count stays at 30.
    rows.append(mapped(catalogueRow("S1", QString("ARCH"), "Archived"), online.shop.productIds()[0], "V").copyWith({.archived = true}));
    await(catalogue().addProducts(rows));
    EXPECT_EQ(await(catalogue().backupAllMappingsToShopify()), 30);
    // Both writes come from the backup: adding rows that are already mapped sent none.
    EXPECT_EQ(mappingWrites(), 2);
    EXPECT_EQ(backup(online.shop.productIds()[0]).size(), 1);
}

TEST_F(MirrorTest, ABackupOfSixtyProductsGoesInThreeRequestsAndARefusalStopsTheRest)
{
    using Fault = fakes::FakeShopifyStore::Fault;
    QList<SupplierProduct> rows;
    QStringList products;
    for (int i = 0; i < 60; ++i) {
        products.append(online.shop.addProduct(QString("Product %1").arg(i)));
        rows.append(mapped(catalogueRow("S1", QString("C%1").arg(i), QString("Row %1").arg(i)), products.last(),
            online.shop.product(products.last()).variantIds[0]));
    }
    seed(rows);
    start(kStoreA, online.client);
    ASSERT_TRUE(device.loadedFromStore());
    // Lists how many metafields each request carried, from the given position in the shop's record
    // of requests. Requests without metafields, such as queries, are passed over.
    const auto sentSizes = [&](qsizetype from) {
        QList<qsizetype> sizes;
        const QList<QJsonObject>& bodies = online.shop.graphqlBodies();
        for (qsizetype i = from; i < bodies.size(); ++i) {
            const QJsonArray metafields = bodies[i].value("variables").toObject().value("metafields").toArray();
            if (!metafields.isEmpty())
                sizes.append(metafields.size());
        }
        return sizes;
    };

    EXPECT_EQ(await(catalogue().backupAllMappingsToShopify()), 60);
    EXPECT_EQ(sentSizes(0), (QList<qsizetype>{25, 25, 10}));
    for (const SupplierProduct& row : rows) {
        // Compares the exact text, so each product must hold its own row's entry and nothing else.
        EXPECT_EQ(online.backupOf(*row.shopifyProductId),
            QString::fromUtf8(SupplierMappingEntry::listJson({{"S1", *row.supplierCode, *row.shopifyVariantId, row.supplierName}})));
    }

    // Empties the backups directly in the shop, so that what the next run wrote can be told from
    // what it did not reach.
    for (const QString& product : products)
        online.shop.setMetafield(product, "supplierMappings", "json", "[]");
    qsizetype before = online.shop.graphqlBodies().size();
    // The first request passes and the second is refused. The first 25 products are then written,
    // and the other 35 are still owed.
    online.shop.inject({.kind = Fault::Kind::UserErrors, .match = "MetafieldsSet", .messages = {"Owner is busy"}, .skip = 1});
    try {
        await(catalogue().backupAllMappingsToShopify());
        ADD_FAILURE() << "a refused request was taken for written";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith("Failed to save supplier-mapping backup: ")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("Owner is busy"));
    }
    EXPECT_EQ(sentSizes(before), (QList<qsizetype>{25, 25})) << "the third is not sent";
    QStringList inOrder = products; // written in the order of their ids
    inOrder.sort();
    EXPECT_EQ(backup(inOrder.first()).size(), 1) << "the first is kept";
    EXPECT_EQ(online.backupOf(inOrder.last()), "[]");
    // The refused backup stays open in the journal, and the next one starts from that entry.
    EXPECT_EQ(MappingBackupRoad(device.container()).unfinished().size(), 1);

    // The next backup finishes the one left open first, starting where it stopped.
    before = online.shop.graphqlBodies().size();
    online.shop.inject({.kind = Fault::Kind::Throttled, .match = "MetafieldsSet"});
    // The answer counts the products of the new backup alone: 60, without the 35 still written for
    // the one left open.
    EXPECT_EQ(await(catalogue().backupAllMappingsToShopify()), 60);
    EXPECT_EQ(sentSizes(before), (QList<qsizetype>{25, 25, 10, 25, 25, 10}))
        << "the rest of the one left open (its first answer throttled and sent again), then the new one";
    EXPECT_EQ(online.shop.throttledReplies(), 1);
    EXPECT_EQ(backup(inOrder.last()).size(), 1);
    EXPECT_TRUE(MappingBackupRoad(device.container()).unfinished().isEmpty());
}

TEST_F(MirrorTest, ABackupWhoseDeviceClosesWhileItCarriesOnTheOneLeftOpenEndsInWords)
{
    const QString p = online.shop.addProduct("Gin");
    seed({mapped(catalogueRow("S1", QString("G1"), "Gin"), p, online.shop.product(p).variantIds[0])});
    start(kStoreA, online.client);
    ASSERT_TRUE(device.loadedFromStore());
    // One refused backup leaves an unfinished entry, which the next call has to carry on before it
    // starts its own.
    online.shop.inject({.kind = fakes::FakeShopifyStore::Fault::Kind::UserErrors, .match = "MetafieldsSet", .messages = {"Owner is busy"}});
    EXPECT_THROW(await(catalogue().backupAllMappingsToShopify()), Error);
    ASSERT_EQ(MappingBackupRoad(device.container()).unfinished().size(), 1);

    // The next backup first carries on the one left open; the device closes before its
    // answer comes, and nothing of the device is touched after.
    online.shop.answerLate("MetafieldsSet", 300);
    const int writesBefore = mappingWrites();
    QCoro::Task<int> backingUp = catalogue().backupAllMappingsToShopify();
    // Stops the device only once the request has reached the shop, so the task is sure to be
    // waiting for its answer and not still preparing.
    ASSERT_TRUE(processUntil([&] { return mappingWrites() > writesBefore; }));
    device.stop();
    try {
        // The waiting task must end with an error in words. It may neither hang nor report a count
        // for a backup that was cut short.
        await(std::move(backingUp));
        ADD_FAILURE() << "a backup of a closed device was taken for done";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith("The program is closing")) << e.message().toStdString();
    }
    EXPECT_EQ(mappingWrites(), writesBefore + 1) << "the new backup is never sent";
}

TEST_F(MirrorTest, ABackupAfterAGivenUpMoveEmptiesTheBackupOfTheProductItLeft)
{
    const QString p1 = online.shop.addProduct("Gin");
    const QString p2 = online.shop.addProduct("Gin 70cl");
    const SupplierProduct gin = catalogueRow("S1", QString("G1"), "Gin");
    seed({gin});
    start(kStoreA, online.client);
    ASSERT_TRUE(device.loadedFromStore());
    // The bulk form is awaited until the backup is written, so the next line can check it without
    // waiting.
    await(catalogue().saveMappingBulk({{gin.id, p1, online.shop.product(p1).variantIds[0]}}));
    ASSERT_EQ(backup(p1).size(), 1);

    // The move's backups are refused and the move given up: the gin's row is stored on
    // P2 while P1's backup still holds it, so a restore could take it back to P1.
    online.shop.inject({.kind = fakes::FakeShopifyStore::Fault::Kind::UserErrors, .match = "MetafieldsSet", .messages = {"Owner is busy"}});
    // The refused backup is not thrown to the caller. It shows only as an unfinished entry in the
    // journal.
    await(catalogue().saveMappingBulk({{gin.id, p2, online.shop.product(p2).variantIds[0]}}));
    const QList<OperationEntry> open = MappingBackupRoad(device.container()).unfinished();
    ASSERT_EQ(open.size(), 1);
    // An entry given up is no longer carried on, so the next backup has to find the first product
    // without its help.
    await(device.journal().giveUp(open.first().kind, open.first().id, "staff", "given up"));

    // Only one row is mapped, but two products are written: the second gets the gin's entry, and
    // the first an empty list in place of its old one.
    EXPECT_EQ(await(catalogue().backupAllMappingsToShopify()), 2);
    EXPECT_EQ(online.backupOf(p1), "[]");
    EXPECT_EQ(backup(p2).size(), 1);
}

TEST_F(MirrorTest, TwoDevicesMappingOneProductBothLandInItsBackupAndAThirdRestoresBoth)
{
    const QString p = online.shop.addProduct("Islay Malt");
    const QString v = online.shop.product(p).variantIds[0];
    const SupplierProduct r1 = catalogueRow("S1", QString("R1"), "Islay Malt 70cl");
    const SupplierProduct r2 = catalogueRow("S2", QString("R2"), "Islay Malt");
    seed({r1, r2});
    start(kStoreA, online.client);
    // A second device on the same store and the same shop, with its own list and its own journal.
    test::CatalogueDevice b;
    b.start({refusing, kStoreA, online.client, {}});
    ASSERT_TRUE(device.loadedFromStore());
    ASSERT_TRUE(processUntil([&] { return b.rows().size() == 2; }));

    await(catalogue().saveMappingBulk({{r1.id, p, v}}));
    ASSERT_EQ(backup(p).size(), 1);
    for (const SupplierProduct& row : b.rows())
        ASSERT_FALSE(row.isMapped()) << "B has not read A's mapping";
    // This device does not know of the first mapping. Its write must therefore keep the entry
    // already in the backup and add its own; a list made from its own rows alone would lose the
    // first.
    await(b.catalogue().saveMapping(r2.id, p, v));
    ASSERT_TRUE(processUntil([&] { return backup(p).size() == 2; }));
    const QList<SupplierMappingEntry> both = SupplierMappingEntry::listFromJson(online.backupOf(p));
    // Compared as sets, since the order of the entries in the backup does not matter here.
    EXPECT_EQ(QSet<SupplierMappingEntry>(both.begin(), both.end()),
        (QSet<SupplierMappingEntry>{{"S1", "R1", v, "Islay Malt 70cl"}, {"S2", "R2", v, "Islay Malt"}}));
    // Waits until the second device has closed its journal entry, so that its backup is finished
    // before the stored rows are reset below.
    ASSERT_TRUE(processUntil([&] { return b.journal().entriesOf(MappingBackupRoad::kJournalKind).size() == 1
                                       && MappingBackupRoad(b.container()).unfinished().isEmpty(); }));

    // The catalogue's mappings lost: a third device restores both from the backup.
    seed({r1, r2});
    // Downloaded after both mappings reached the backup, so the third device starts from products
    // as they are now.
    const Catalogue downloaded = await(ShopifyCatalogueApi(online.client).getProducts({}));
    test::CatalogueDevice c;
    c.start({refusing, kStoreA, online.client,
        {state::overrideWithValue(allProductsCachedProvider, state::AsyncValue<Catalogue>::data(downloaded))}});
    ASSERT_TRUE(processUntil([&] { return c.rows().size() == 2; }));
    const std::optional<MappingRestoreResult> result = await(c.catalogue().restoreMappingsFromShopify());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->operations.size(), 2);
    // The restored mappings are in the store once the restore has been awaited, and not only in
    // the third device's list.
    EXPECT_EQ(storedRow(r1.id)->shopifyVariantId, v);
    EXPECT_EQ(storedRow(r2.id)->shopifyVariantId, v);
    // Restoring leaves the backup with both entries, so it neither drops nor doubles one.
    EXPECT_EQ(backup(p).size(), 2);
}

} // namespace
