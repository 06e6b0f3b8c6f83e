/*
 * Drives the suppliers list against the embedded store and checks both what the list shows and
 * which documents the store is left with. The list follows the store through a live query, so a
 * test writes documents or calls the notifier, then processes events until the expected state
 * arrives. Where a change should show at once, the list is read before the pending write is
 * awaited. The fixture puts a refusing wrapper in front of the store before the container starts,
 * which lets a test make a commit under a chosen path fail and look at what remains.
 */
#include "platform/crash_log.h"
#include "providers/background_failures.h"
#include "providers/store_fixture.h"
#include "providers/suppliers/suppliers_provider.h"
#include "providers/suppliers/suppliers_repositories.h"
#include "registry/application_areas.h"
#include "repositories/suppliers/firestore_supplier_repository.h"
#include "support/refusing_store.h"

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

// The suppliers list on the embedded store, whose commits to a path can be refused.
struct SuppliersNotifierTest : test::StoreFixture {
    // The base fixture is constructed before this member, so `store` is already initialised when
    // it is wrapped here.
    std::shared_ptr<test::RefusingStore> refusing = std::make_shared<test::RefusingStore>(store);

    void SetUp() override
    {
        // Set up before the list reads anything, because one test looks in this log for the line
        // that an unreadable supplier leaves.
        platform::CrashLog::init();
        // Swapped in ahead of configure() and start(), so the notifier's writes go through the
        // wrapper. The helpers below use `store` too, so a pending refusal applies to their writes
        // as well.
        store = refusing;
        areas = applicationLogic();
        configure();
        start();
        signIn();
        // Lets a test begin with a list that has loaded. The overlapping-syncs test signs out and
        // in again to get back to the state before this point.
        await(notifier().listed());
    }

    SuppliersNotifier& notifier() { return container->notifier(suppliersProvider); }
    // Reads the current state without waiting, so it can lag behind the store after put().
    QList<Supplier> listed() { return container->read(suppliersProvider); }

    // Waits for the store to take the document, not for the list to show it; follow it with
    // processUntil or listsIds.
    void put(const QString& relative, const QVariantMap& data) { await(store->set(path(relative), data)); }
    QVariantMap stored(const QString& id) { return await(store->get(path("suppliers/" + id))).data; }
    // Ids come in the order the query returns them and are not sorted here, so comparisons rely on
    // ids such as u1, u2, u3 coming back in that order.
    QStringList storedIds(const QString& collection = QStringLiteral("suppliers"))
    {
        QStringList ids;
        for (const auto& doc : await(store->get(platform::Query(path(collection)))).documents)
            ids << doc.id;
        return ids;
    }
    // For suppliers whose ids the test does not choose. Names are returned exactly as stored, with
    // case and blanks kept.
    QStringList storedNames()
    {
        QStringList names;
        for (const auto& doc : await(store->get(platform::Query(path("suppliers")))).documents)
            names << doc.data.value("name").toString();
        names.sort();
        return names;
    }
    // Empties the collections the cases of a table write, and waits for the empty list.
    void clear(const QStringList& collections)
    {
        for (const QString& collection : collections) {
            for (const QString& id : storedIds(collection))
                await(store->remove(path(collection + "/" + id)));
        }
        // Without this wait, the next case could take the last case's suppliers for its own: two
        // left over would satisfy a wait for a size of two.
        ASSERT_TRUE(processUntil([&] { return listed().isEmpty(); }));
    }
    // Sorts the held ids before comparing, as the list itself is ordered by name. The ids passed
    // in must therefore be in ascending order.
    bool listsIds(const QStringList& ids)
    {
        return processUntil([&] {
            QStringList held;
            for (const Supplier& s : listed())
                held << s.id;
            held.sort();
            return held == ids;
        });
    }
};

// Goes through toMap() so that the document has the shape the application itself reads; only the
// variant and the supplier differ between rules.
QVariantMap rule(const char* variantId, const char* supplierId)
{
    ReorderThreshold threshold;
    threshold.variantId = variantId;
    threshold.productTitle = "Gin";
    threshold.variantTitle = "70cl";
    threshold.threshold = 3;
    threshold.supplierId = QString(supplierId);
    return threshold.toMap();
}

// Only the raw comma-separated suppliers text is filled in, since that is the field the sync tests
// vary.
ProductRecord productFrom(const char* suppliers)
{
    ShopifyProduct product;
    product.suppliers = QString::fromUtf8(suppliers);
    return makeProductRecord(product);
}

// A raw map rather than a Supplier, so a test can store values of the wrong type. The id and name
// replace any given in `extra`.
QVariantMap supplier(const char* id, const char* name, QVariantMap extra = {})
{
    extra.insert("id", id);
    extra.insert("name", name);
    return extra;
}

// Names are split on commas, trimmed, and compared without regard to case, both with existing
// suppliers and with each other. In the last case "atom supplies" matches the existing one,
// "Diageo" is new, " diageo " repeats it and "Maverick Drinks" is new, which makes three. The
// first spelling met is kept, and an existing name is not rewritten, blanks included.
TEST_F(SuppliersNotifierTest, NamesOnTheProductsThatNoSupplierHasBecomeSuppliersOnce)
{
    const struct {
        const char* name;
        QStringList existing;
        QList<const char*> products;
        QStringList expected;
    } cases[] = {
        {"names known in another case or with blanks", {"ACME WINES"}, {"Acme Wines, Beta", "  acme wines  "},
            {"ACME WINES", "Beta"}},
        {"only commas and blanks", {}, {" , ,, "}, {}},
        {"a known name stored with blanks", {" Beta "}, {"beta"}, {" Beta "}},
        {"repeats across products, empty fields", {"Atom Supplies"},
            {"atom supplies, Diageo", " diageo ,  , Maverick Drinks", ""},
            {"Atom Supplies", "Diageo", "Maverick Drinks"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear({"suppliers"});
        for (int i = 0; i < c.existing.size(); ++i)
            put(QString("suppliers/u%1").arg(i), {{"id", QString("u%1").arg(i)}, {"name", c.existing[i]}});
        ASSERT_TRUE(processUntil([&] { return listed().size() == c.existing.size(); }));
        Catalogue products;
        for (const char* field : c.products)
            products.append(productFrom(field));
        await(notifier().syncFromProducts(products));
        EXPECT_EQ(storedNames(), c.expected);
        // Read without waiting: the list must already hold the new suppliers when the sync
        // completes.
        EXPECT_EQ(listed().size(), c.expected.size());
    }
}

TEST_F(SuppliersNotifierTest, OverlappingSyncsBeforeTheFirstDeliveryMakeEachSupplierOnce)
{
    // A new sign-in starts the list again from empty, as at start-up.
    signOut();
    await(auth->signIn("ann@example.com", "secret-password"));
    // Waits only until the store id is known, not for the list, so both syncs start ahead of its
    // first delivery.
    ASSERT_TRUE(processUntil([&] { return container->read(listenerStoreIdProvider) == kStoreId; }));
    const Catalogue products{productFrom("Diageo, Maverick Drinks")};
    // Neither call is awaited before the other begins, so the second cannot count on finding the
    // first one's suppliers already listed.
    auto first = notifier().syncFromProducts(products);
    auto second = notifier().syncFromProducts(products);
    await(std::move(first));
    await(std::move(second));
    EXPECT_EQ(storedNames(), (QStringList{"Diageo", "Maverick Drinks"}));
}

TEST_F(SuppliersNotifierTest, AnUnreadableSupplierIsLeftOutAndNamedInTheCrashLog)
{
    put("suppliers/u1", supplier("u1", "Acme"));
    // The moq is a double here, where the readable documents use qint64; that alone makes this
    // supplier unreadable.
    put("suppliers/u2", supplier("u2", "Beta", {{"moq", 5.0}}));
    put("suppliers/u3", supplier("u3", "Cask"));
    ASSERT_TRUE(listsIds({"u1", "u3"}));
    EXPECT_TRUE(platform::CrashLog::readOrNull().value_or(QString()).contains("the supplier u2 is left out"));

    // Its name is still known: the sync does not make it again.
    await(notifier().syncFromProducts({productFrom("beta, Acme")}));
    EXPECT_EQ(storedIds(), (QStringList{"u1", "u2", "u3"}));
    // Merging reads past it too.
    EXPECT_EQ(await(notifier().deduplicateByName()), SupplierDedupe());
}

// Suppliers whose names match after trimming and ignoring case form a group, and the one with the
// richer details survives. A loser is deleted only if no other record names it. The result counts
// the deleted first and those kept because they are named second: with u2 free and u3 on an
// invoice, u2 goes, u3 stays and the result is {1, 1}.
TEST_F(SuppliersNotifierTest, MergingSameNamedSuppliersKeepsTheRicherAndEveryOneStillNamed)
{
    // An AWRS number alone weighs as much as brands, moq and casePolicy together: whichever of the
    // two comes first, u1 is the one left.
    const QVariantMap awrsOnly{{"awrsUrn", "XQAW00000101234"}};
    const QVariantMap brandsMoqPolicy{{"brands", QVariantList{"Gin"}}, {"moq", qint64(2)}, {"casePolicy", "both"}};
    const QVariantMap five{{"vatNumber", "GB1"}, {"brands", QVariantList{"Gin"}}, {"moq", qint64(2)},
        {"leadTimeDays", qint64(3)}};
    const struct {
        const char* name;
        QList<QVariantMap> suppliers; // in the store's order
        QList<std::pair<QString, QVariantMap>> naming; // other records
        QStringList left;
        SupplierDedupe result;
    } cases[] = {
        {"the richer met second survives", {supplier("u1", "Acme", brandsMoqPolicy), supplier("u2", " acme", five)}, {},
            {"u2"}, {1, 0}},
        {"equal richness: the first met survives", {supplier("u1", "Gin Co"), supplier("u2", "gin co ")}, {}, {"u1"},
            {1, 0}},
        {"AWRS alone first wins the tie", {supplier("u1", "Acme", awrsOnly), supplier("u2", "ACME", brandsMoqPolicy)},
            {}, {"u1"}, {1, 0}},
        {"AWRS alone second loses the tie", {supplier("u1", "Acme", brandsMoqPolicy), supplier("u2", "ACME", awrsOnly)},
            {}, {"u1"}, {1, 0}},
        {"no duplicates", {supplier("u1", "Acme"), supplier("u2", "Beta")}, {}, {"u1", "u2"}, {0, 0}},
        {"the loser has catalogue rows", {supplier("u1", "Acme", five), supplier("u2", "acme")},
            {{"supplier_catalogue/r1", {{"id", "r1"}, {"supplierId", "u2"}}}}, {"u1", "u2"}, {0, 1}},
        {"one loser on an invoice, one free",
            {supplier("u1", "Acme", five), supplier("u2", "acme"), supplier("u3", "ACME")},
            {{"invoices/i1", {{"id", "i1"}, {"supplierId", "u3"}}}}, {"u1", "u3"}, {1, 1}},
        {"the loser on a purchase order",
            {supplier("u1", "Acme", five), supplier("u2", "acme")},
            {{"supplier_orders/o1", {{"id", "o1"}, {"supplierId", "u2"}}}}, {"u1", "u2"}, {0, 1}},
        {"the loser on a restock line",
            {supplier("u1", "Acme", five), supplier("u2", "acme")},
            {{"restock_list/l1", {{"id", "l1"}, {"supplierId", "u2"}}}}, {"u1", "u2"}, {0, 1}},
        {"the loser has due-diligence checks",
            {supplier("u1", "Acme", five), supplier("u2", "acme")},
            {{"due_diligence_checks/c1", {{"id", "c1"}, {"supplierId", "u2"}}}}, {"u1", "u2"}, {0, 1}},
        {"the loser has a company record",
            {supplier("u1", "Acme", five), supplier("u2", "acme")},
            {{"supplier_company_records/u2", {{"supplierId", "u2"}, {"companyNumber", "01234567"}}}}, {"u1", "u2"}, {0, 1}},
        {"the loser named by a bank rule",
            {supplier("u1", "Acme", five), supplier("u2", "acme")},
            {{"bank_category_rules/r1", {{"id", "r1"}, {"supplierId", "u2"}}}}, {"u1", "u2"}, {0, 1}},
        {"the loser suggested for a bank line",
            {supplier("u1", "Acme", five), supplier("u2", "acme")},
            {{"bank_ledger/l1", {{"id", "l1"}, {"suggestedSupplierId", "u2"}}}}, {"u1", "u2"}, {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear({"suppliers", "supplier_catalogue", "invoices", "supplier_orders", "restock_list", "due_diligence_checks",
            "supplier_company_records", "bank_category_rules", "bank_ledger"});
        // Ids rise in table order, which keeps the store's order the same as the order written in
        // each case.
        for (const QVariantMap& s : c.suppliers)
            put("suppliers/" + s.value("id").toString(), s);
        for (const auto& [relative, data] : c.naming)
            put(relative, data);
        ASSERT_TRUE(processUntil([&] { return listed().size() == c.suppliers.size(); }));
        EXPECT_EQ(await(notifier().deduplicateByName()), c.result);
        EXPECT_EQ(storedIds(), c.left);
        EXPECT_TRUE(listsIds(c.left));
    }
}

TEST_F(SuppliersNotifierTest, AFailedDeleteLeavesTheListAsItWas)
{
    put("suppliers/u1", supplier("u1", "Acme"));
    put("suppliers/u2", supplier("u2", "acme"));
    ASSERT_TRUE(listsIds({"u1", "u2"}));
    // Matches by the start of the path, so the delete of either supplier is refused.
    refusing->refuse("suppliers/");
    EXPECT_THROW(await(notifier().deduplicateByName()), Error);
    // The error reaches the caller through the awaited result, and the list still holds both
    // without waiting for a new delivery.
    EXPECT_EQ(listed().size(), 2);
    EXPECT_EQ(storedIds(), (QStringList{"u1", "u2"}));
}

TEST_F(SuppliersNotifierTest, AnUpdateWritesOnlyWhatChangedSoOtherChangesSurvive)
{
    Supplier before = Supplier::create("Acme");
    before.moq = 6;
    before.leadTimeDays = 2;
    await(notifier().add(before));
    ASSERT_TRUE(listsIds({before.id}));

    // Meanwhile a price-sheet import elsewhere adds a price list to the stored supplier.
    Supplier imported = before;
    imported.priceLists = {PriceListRef{"pl1", "Spring", "/lists/spring.csv"}};
    // Goes straight to the repository, so the notifier has no part in this change and `before`
    // does not know of it.
    await(container->read(supplierRepositoryProvider)->updateChanged(before, imported));

    Supplier after = before;
    // Against `before`, moq is cleared and the lead time goes from 2 to 5. The price lists are
    // equal in both copies, so they are not part of the write.
    after.moq.reset();
    after.leadTimeDays = 5;
    auto writing = notifier().update(before, after);
    // The list takes `after` whole before the commit ends, so the imported price list is absent
    // from it until the live query delivers the stored document.
    EXPECT_EQ(listed().value(0), after);
    await(std::move(writing));
    const QVariantMap doc = stored(before.id);
    // A cleared value removes the field from the document rather than storing a null.
    EXPECT_FALSE(doc.contains("moq"));
    EXPECT_EQ(doc.value("leadTimeDays"), qint64(5));
    EXPECT_EQ(Supplier::fromMap(doc).priceLists, imported.priceLists);
    EXPECT_TRUE(processUntil([&] { return listed().value(0).priceLists == imported.priceLists; }));

    // A supplier the list does not hold: the list stays, the store gets it, and the
    // live query brings it.
    const Supplier stranger = Supplier::create("Zeta");
    Supplier named = stranger;
    named.tradingName = "Zeta Trading";
    await(notifier().update(stranger, named));
    EXPECT_EQ(Supplier::fromMap(stored(stranger.id)).tradingName, "Zeta Trading");
    // Created ids have no order the test can foresee, and listsIds needs them ascending.
    QStringList both{before.id, stranger.id};
    both.sort();
    EXPECT_TRUE(listsIds(both));
}

TEST_F(SuppliersNotifierTest, ImportAppendsCreatedAndMergesChangedSuppliers)
{
    // Nothing to import writes nothing: the refused write is left for the add below.
    refusing->refuse("suppliers/");
    await(notifier().importAll({}, {}));
    const Supplier first = Supplier::create("Acme");
    EXPECT_THROW(await(notifier().add(first)), Error);
    // After the refused add the list still shows the supplier while the store has none; the wait
    // for u1 and u2 below also shows that it has gone.
    EXPECT_EQ(listed(), QList<Supplier>{first});
    EXPECT_EQ(storedIds(), QStringList());

    put("suppliers/u1", supplier("u1", "Acme", {{"moq", qint64(1)}}));
    put("suppliers/u2", supplier("u2", "Beta"));
    ASSERT_TRUE(listsIds({"u1", "u2"}));
    // Acme sorts before Beta, so the first entry is u1.
    const Supplier read = listed().value(0);
    Supplier changed = read;
    changed.moq = 12;
    // Another device sets the lead time of the stored supplier after this list was read.
    await(store->update(path("suppliers/u1"), {{"leadTimeDays", qint64(4)}}));
    const Supplier created = Supplier::create("Cask");

    // A changed supplier is passed as the copy that was read and the edited copy. Only their
    // difference, moq from 1 to 12, is written, which is why the lead time of 4 set in between
    // survives.
    auto writing = notifier().importAll({created}, {{read, changed}});
    // Taken before the write is awaited: the changed supplier is replaced in its place and the
    // created one is added at the end.
    const QList<Supplier> shown = listed();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].moq, 12);
    EXPECT_EQ(shown[2], created);
    await(std::move(writing));
    EXPECT_EQ(Supplier::fromMap(stored(created.id)), created);
    const Supplier merged = Supplier::fromMap(stored("u1"));
    EXPECT_EQ(merged.moq, 12);
    EXPECT_EQ(merged.leadTimeDays, 4);
}

TEST_F(SuppliersNotifierTest, ListedByNameInCodeUnitOrder)
{
    put("suppliers/u1", supplier("u1", "alpha"));
    put("suppliers/u2", supplier("u2", "Zeta"));
    put("suppliers/u3", supplier("u3", "beta"));
    ASSERT_TRUE(processUntil([&] { return listed().size() == 3; }));
    QStringList names;
    for (const Supplier& s : listed())
        names << s.name;
    // Capitals have lower code units than small letters, 'Z' being 90 and 'a' 97, so Zeta comes
    // before alpha. Case counts here, unlike in name matching.
    EXPECT_EQ(names, (QStringList{"Zeta", "alpha", "beta"}));
}

TEST_F(SuppliersNotifierTest, RemovingASupplierDeletesItAndItsReorderRulesInOneCommit)
{
    put("suppliers/u1", supplier("u1", "Acme"));
    put("suppliers/u2", supplier("u2", "Beta"));
    put("reorder_thresholds/v1", rule("v1", "u1"));
    put("reorder_thresholds/v2", rule("v2", "u2"));
    // The document id is only the last part of the variant id, since its slashes would split the
    // path. The full id stays in the variantId field.
    put("reorder_thresholds/3", rule("gid://shopify/ProductVariant/3", "u1"));
    const auto& rules = container->notifier(reorderThresholdsProvider);
    ASSERT_TRUE(listsIds({"u1", "u2"}));
    // The rules have to be loaded before the removal, or the checks that they leave and return to
    // this list would show nothing.
    ASSERT_TRUE(processUntil([&] { return rules.state().size() == 3; }));
    const auto& failures = container->notifier(backgroundFailuresProvider);
    const auto ruleIds = [&] {
        QStringList ids;
        for (const ReorderThreshold& r : rules.state())
            ids << r.variantId;
        ids.sort();
        return ids;
    };

    // One of the rules' deletes is refused: nothing is deleted, the failure is shown
    // and the supplier and its rules are listed again.
    refusing->refuse("reorder_thresholds/3");
    // The removal is not awaited, so its failure is seen through the background failures instead
    // of a thrown error.
    notifier().remove("u1");
    ASSERT_TRUE(processUntil([&] { return failures.state().sequence == 1; }));
    EXPECT_EQ(failures.state().message, "Delete failed: " + test::RefusingStore::kRefused);
    EXPECT_TRUE(listsIds({"u1", "u2"}));
    EXPECT_EQ(ruleIds(), (QStringList{"gid://shopify/ProductVariant/3", "v1", "v2"}));
    EXPECT_EQ(storedIds(), (QStringList{"u1", "u2"}));
    // Only one rule's delete was refused, yet v1 and the supplier are still stored too, because
    // all the deletes share one commit.
    EXPECT_EQ(storedIds("reorder_thresholds").size(), 3);

    // Again, committed: both lists lose them at once; the other supplier's rule stays,
    // and a rule another device made after this one read the rules goes too.
    put("reorder_thresholds/v4", rule("v4", "u1"));
    notifier().remove("u1");
    // No events are processed after the call, so both lists must have changed within remove()
    // itself.
    EXPECT_EQ(listed().size(), 1);
    EXPECT_EQ(ruleIds(), QStringList{"v2"});
    ASSERT_TRUE(processUntil([&] { return storedIds() == QStringList{"u2"}; }));
    // With v4 gone as well, the rules to delete cannot have come only from those this list held
    // earlier.
    EXPECT_EQ(storedIds("reorder_thresholds"), QStringList{"v2"});
    EXPECT_TRUE(listsIds({"u2"}));
    EXPECT_EQ(ruleIds(), QStringList{"v2"});

    // An id the list does not hold changes neither list.
    notifier().remove("u9");
    EXPECT_TRUE(listsIds({"u2"}));
    EXPECT_EQ(ruleIds(), QStringList{"v2"});
}

} // namespace
