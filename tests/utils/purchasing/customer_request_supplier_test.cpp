/*
 * Checks how the text of a request is matched to a supplier's catalogue row, and how the price of
 * that row is turned into the unit the supplier sells. The row gives the product, the code and the
 * case price; the supplier list gives the name and the case policy, joined by supplier id.
 */
#include "utils/purchasing/customer_request_supplier.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// The field supplierName holds the product's name here, and it is the text a request is matched
// against.
SupplierProduct requestCatalogueRow(const QString& supplierId, double price, std::optional<qint64> pack)
{
    SupplierProduct row;
    row.id = "row-" + supplierId;
    row.supplierId = supplierId;
    row.supplierName = "Caol Ila 12yo 70cl";
    row.supplierCode = "CI12";
    row.price = price;
    row.packSize = pack;
    return row;
}

Supplier requestSupplier(const QString& id, CasePolicy policy)
{
    Supplier s;
    s.id = id;
    s.name = "Supplier " + id;
    s.casePolicy = policy;
    return s;
}

} // namespace

TEST(CustomerRequestSupplier, PricesByTheBottleOrTheCaseAsTheSupplierSells)
{
    // "gone" is left out on purpose: a row without a supplier record still resolves, shows the id
    // as its name and is sold by the case.
    const QList<Supplier> suppliers{requestSupplier("split", CasePolicy::splitCase), requestSupplier("full", CasePolicy::fullCasesOnly)};
    struct Case {
        const char* what;
        SupplierProduct row;
        QString name;
        double unitPrice;
        bool byBottle;
    };
    // A split case of 6 at 60 gives 60 / 6 = 10 a bottle. With a pack of 0 or none there is
    // nothing to divide by, so the 60 stays whole, yet the order is still by the bottle.
    const Case cases[] = {
        {"split case of 6", requestCatalogueRow("split", 60.0, 6), "Supplier split", 10.0, true},
        {"split, pack 0", requestCatalogueRow("split", 60.0, 0), "Supplier split", 60.0, true},
        {"split, no pack", requestCatalogueRow("split", 60.0, std::nullopt), "Supplier split", 60.0, true},
        {"full cases", requestCatalogueRow("full", 60.0, 6), "Supplier full", 60.0, false},
        {"no supplier record", requestCatalogueRow("gone", 60.0, 6), "gone", 60.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<SupplierResolution> found = resolveSupplierForText("Caol Ila 12yo", {c.row}, MappingConfig{}, suppliers);
        // Stops the test here, as the lines below read through the optional.
        ASSERT_TRUE(found);
        EXPECT_EQ(found->supplierId, c.row.supplierId);
        EXPECT_EQ(found->supplierName, c.name);
        EXPECT_EQ(found->supplierProductId, c.row.id);
        EXPECT_EQ(found->supplierCode, "CI12");
        EXPECT_DOUBLE_EQ(found->unitPrice, c.unitPrice);
        EXPECT_EQ(found->orderByBottle, c.byBottle);
    }
}

TEST(CustomerRequestSupplier, NoConfidentRowNoSupplier)
{
    const QList<SupplierProduct> rows{requestCatalogueRow("split", 60.0, 6)};
    // Blank text, an empty catalogue and a different product each give no result. The empty
    // supplier list is not the cause, since a matching row resolves without a supplier record.
    EXPECT_FALSE(resolveSupplierForText("  ", rows, MappingConfig{}, {}));
    EXPECT_FALSE(resolveSupplierForText("Caol Ila 12yo", {}, MappingConfig{}, {}));
    EXPECT_FALSE(resolveSupplierForText("Glenfarclas 25", rows, MappingConfig{}, {}));
}
