/*
 * Feeds a small catalogue through syncSuppliersFromProducts, then checks the stored supplier
 * documents and the list that suppliersProvider holds.
 */
#include "providers/store_fixture.h"
#include "providers/suppliers/suppliers_provider.h"

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

struct SuppliersSyncTest : test::StoreFixture {};

ProductRecord productFrom(const char* suppliers)
{
    ShopifyProduct product;
    product.suppliers = QString::fromUtf8(suppliers);
    return makeProductRecord(product);
}

TEST_F(SuppliersSyncTest, NewSupplierNamesFromTheCatalogueBecomeSuppliersOnce)
{
    configure();
    start();
    signIn();
    // Stored in another case than the catalogue's "atom supplies", so a case-sensitive match would
    // add a second supplier.
    await(store->set(path("suppliers/u1"), {{"id", "u1"}, {"name", "Atom Supplies"}}));
    await(syncSuppliersFromProducts(*container,
        Catalogue{productFrom("atom supplies, Diageo"), productFrom(" diageo ,  , Maverick Drinks"), productFrom("")}));
    // Two products name Diageo, yet it is made once and in its first spelling; the blank entry
    // between commas and the empty text make nothing.
    const auto stored = await(store->get(platform::Query(path("suppliers"))));
    QStringList names;
    for (const auto& doc : stored.documents)
        names << doc.data.value("name").toString();
    names.sort();
    EXPECT_EQ(names, (QStringList{"Atom Supplies", "Diageo", "Maverick Drinks"}));
    EXPECT_TRUE(processUntil([&] { return container->read(suppliersProvider).size() == 3; }));
}

} // namespace
