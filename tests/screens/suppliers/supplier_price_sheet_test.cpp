#include "screens/suppliers/supplier_price_sheet.h"

#include "fakes/fake_shopify_store.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_catalogue_api_provider.h"
#include "providers/online_store/shopify_transport_provider.h"
#include "providers/pricing/price_labels_notifier.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "support/core/signed_in_store.h"
#include "support/shown_tool_tip.h"
#include "support/wait.h"
#include "utils/pricing/pricing_rules.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::suppliers::compareWithCost;
using ravelin::suppliers::CostDirection;
using ravelin::suppliers::PriceSheetVariant;
using ravelin::suppliers::sortedOffers;
using ravelin::suppliers::SupplierPriceSheet;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

SupplierProduct offer(const QString& supplierId, double price, std::optional<qint64> packSize,
    std::optional<double> bottlePrice = std::nullopt)
{
    SupplierProduct row = SupplierProduct::create({.supplierId = supplierId,
        .priceListId = "pl1",
        .supplierName = "Kestrel Gin 70cl",
        .supplierCode = QString("KG-") + supplierId,
        .price = price,
        .packSize = packSize});
    row.bottlePrice = bottlePrice;
    return row;
}

TEST(SupplierOffers, CheapestFirstWithTiesAllBest)
{
    const auto offers = sortedOffers({offer("A", 18.50, std::nullopt), offer("B", 103.50, 6),
        offer("C", 0, std::nullopt, 17.25)});
    ASSERT_EQ(offers.size(), 3);
    EXPECT_EQ(offers[0].bottlePrice, 17.25);
    EXPECT_EQ(offers[1].bottlePrice, 17.25);
    EXPECT_TRUE(offers[0].best && offers[1].best);
    EXPECT_EQ(offers[2].row.supplierId, "A");
    EXPECT_FALSE(offers[2].best);
    EXPECT_EQ(sortedOffers({offer("A", 120, 0)})[0].bottlePrice, 120);
}

TEST(SupplierOffers, ComparedWithTheCurrentCost)
{
    struct Case {
        double bottle;
        QString text;
        CostDirection direction;
    };
    for (const Case& c : {Case{20.004, "= current", CostDirection::same},
             Case{20.50, "\u25B2 £0.50 dearer", CostDirection::dearer},
             Case{19.00, "\u25BC £1.00 cheaper", CostDirection::cheaper}}) {
        const auto compared = compareWithCost(c.bottle, 20.00);
        EXPECT_EQ(compared.text, c.text) << c.bottle;
        EXPECT_EQ(compared.direction, c.direction) << c.bottle;
    }
}

// The embedded store signed in to a shop whose online store is the fake one, with the
// fake's catalogue downloaded to the device.
class SupplierPriceSheetTest : public test::SignedInStore {
protected:
    void startDevice(bool connected = true)
    {
        SignedInStore::SetUp();
        shop.setAccessToken(QStringLiteral("shpat_test"));
        await(boxes.open("products_cache"));
        gin = shop.addProduct("Kestrel Gin 70cl", {"30.00"});
        variantId = shop.product(gin).variantIds[0];
        itemId = shop.variant(variantId).itemId;
        shop.item(itemId).cost = QString("20");
        ShopifyTransport transport;
        transport.baseUrl = shop.baseUrl();
        transport.sleep = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
        std::vector<state::ProviderOverride> extra{state::overrideWithValue(shopifyTransportProvider, transport)};
        if (!connected)
            extra.push_back(state::overrideWithValue<std::shared_ptr<ShopifyCatalogueApi>>(shopifyCatalogueApiProvider, nullptr));
        start(std::move(extra));
        signIn();
        if (connected)
            await(container->notifier(productsProvider).downloadAll());
    }
    void SetUp() override {}

    SupplierPriceSheet* sheet(PriceSheetVariant variant)
    {
        window.show();
        auto* made = new SupplierPriceSheet(*container, std::move(variant),
            QList<SupplierProduct>{offer("S1", 18.50, std::nullopt), offer("S2", 103.50, 6)}, &window);
        made->show();
        return made;
    }
    QStringList messages() const
    {
        QStringList texts;
        for (const QLabel* label : window.findChildren<QLabel*>(QStringLiteral("transientMessage")))
            texts.append(label->text());
        return texts;
    }
    PriceSheetVariant heldVariant()
    {
        for (const ProductRecord& product : container->read(productsProvider).valueOr({})) {
            for (const ProductVariant& v : product->variants) {
                if (v.id == variantId)
                    return PriceSheetVariant::of(*product, v);
            }
        }
        ADD_FAILURE() << "the variant is not on the device";
        return {};
    }
    // The cost writes the fake received, whatever the operation is named.
    QList<QJsonObject> costWrites() const
    {
        QList<QJsonObject> writes;
        for (const QJsonObject& body : shop.graphqlBodies()) {
            if (body["query"].toString().contains("inventoryItemUpdate("))
                writes.append(body);
        }
        return writes;
    }

    fakes::FakeShopifyStore shop;
    QWidget window;
    QString gin;
    QString variantId;
    QString itemId;
};

TEST_F(SupplierPriceSheetTest, SetAsCostWritesFourDecimalsAndTheDeviceMargin)
{
    startDevice();
    const PriceSheetVariant variant = heldVariant();
    ASSERT_EQ(variant.cost, 20.0);
    auto shown = sheet(variant);
    ASSERT_NE(shown->costLine(), nullptr);
    EXPECT_EQ(shown->costLine()->text(), "Current cost: £20.00 per bottle");
    EXPECT_EQ(shown->comparisonLabels()[0]->text(), "\u25BC £2.75 cheaper");
    QStringList bottles;
    for (const QLabel* label : shown->findChildren<QLabel*>("bottlePrice"))
        bottles.append(label->text());
    EXPECT_EQ(bottles, QStringList({"£17.25/btl", "£18.50/btl"}));
    const QList<QLabel*> cases = shown->findChildren<QLabel*>("casePrice");
    ASSERT_EQ(cases.size(), 1);
    EXPECT_EQ(cases[0]->text(), "£103.50/cs6");

    await(shown->setCost(0));
    EXPECT_FALSE(shown->isVisible());
    EXPECT_EQ(messages(), QStringList("Cost set to £17.25 from S2"));
    ASSERT_EQ(costWrites().size(), 1);
    const QJsonObject sent = costWrites()[0]["variables"].toObject()["input"].toObject();
    EXPECT_EQ(sent["cost"].toString(), "17.2500");
    EXPECT_EQ(shop.item(itemId).cost, QString("17.25"));
    const PriceSheetVariant after = heldVariant();
    ASSERT_EQ(after.cost, 17.25);
    EXPECT_NEAR(*pricing::grossMarginFraction(30.00, *after.cost), 0.31, 1e-9);
}

TEST_F(SupplierPriceSheetTest, RefusalsAreShownAndTheSheetStaysOpen)
{
    startDevice();
    PriceSheetVariant noItem = heldVariant();
    noItem.inventoryItemId.clear();
    auto shown = sheet(noItem);
    await(shown->setCost(0));
    EXPECT_TRUE(costWrites().isEmpty());
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->error()->text(), "Failed to update cost: This variant has no inventory item in Shopify");

    shop.inject({.kind = fakes::FakeShopifyStore::Fault::Kind::UserErrors,
        .match = "inventoryItemUpdate",
        .messages = {"Cost is locked"}});
    auto refused = sheet(heldVariant());
    await(refused->setCost(1));
    EXPECT_TRUE(refused->isVisible());
    EXPECT_TRUE(refused->error()->text().startsWith("Failed to update cost: "));
    EXPECT_TRUE(refused->error()->text().contains("Cost is locked")) << refused->error()->text().toStdString();
    EXPECT_EQ(costWrites().size(), 1);
    EXPECT_EQ(shop.item(itemId).cost, QString("20"));
    for (QAbstractButton* button : refused->setCostButtons())
        EXPECT_TRUE(button->isEnabled() && button->isVisible());
}

TEST_F(SupplierPriceSheetTest, WhileOneOfferIsWrittenNoOtherCanBe)
{
    startDevice();
    shop.answerLate("inventoryItemUpdate", 400);
    auto shown = sheet(heldVariant());
    auto writing = shown->setCost(0);
    processUntil([&] { return !costWrites().isEmpty(); });
    for (QAbstractButton* button : shown->setCostButtons())
        EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(shown->setCostButtons()[0]->isVisible());
    await(shown->setCost(1));
    await(std::move(writing));
    EXPECT_EQ(costWrites().size(), 1);
    EXPECT_EQ(shop.item(itemId).cost, QString("17.25"));
}

// Opened for a variant, the sheet lists the active catalogue rows mapped to it under
// their suppliers' names.
TEST_F(SupplierPriceSheetTest, OpensWithTheVariantsActiveRows)
{
    startDevice();
    Supplier northern = Supplier::create("Northern Spirits");
    await(store->set(collection("suppliers") + "/" + northern.id, northern.toMap()));
    SupplierProduct mapped = offer(northern.id, 18.50, std::nullopt);
    mapped.shopifyVariantId = variantId;
    SupplierProduct unlisted = offer("S9", 17.00, std::nullopt);
    unlisted.shopifyVariantId = variantId;
    SupplierProduct archived = offer("S3", 10.00, std::nullopt);
    archived.shopifyVariantId = variantId;
    archived.archived = true;
    SupplierProduct other = offer("S4", 9.00, std::nullopt);
    other.shopifyVariantId = QString("gid://shopify/ProductVariant/other");
    for (const SupplierProduct& row : {mapped, unlisted, archived, other})
        await(store->set(collection("supplier_catalogue") + "/" + row.id, row.toMap()));
    await(container->notifier(supplierCatalogueProvider).refresh());
    processUntil([&] { return container->read(supplierCatalogueProvider).size() == 4; });
    processUntil([&] { return container->read(suppliersProvider).size() == 1; });

    ProductRecord product;
    for (const ProductRecord& held : container->read(productsProvider).valueOr({})) {
        if (held->id == gin)
            product = held;
    }
    ASSERT_TRUE(product);
    window.show();
    auto opening = SupplierPriceSheet::open(*container, product, variantId, &window);
    SupplierPriceSheet* shown = nullptr;
    processUntil([&] { return (shown = window.findChild<SupplierPriceSheet*>()) != nullptr; });
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->offers().size(), 2);
    EXPECT_EQ(shown->offers()[0].row.supplierId, "S9");
    EXPECT_EQ(shown->supplierName("S9"), "S9");
    EXPECT_EQ(shown->supplierName(northern.id), "Northern Spirits");
    shown->reject();
    await(std::move(opening));
}

TEST_F(SupplierPriceSheetTest, WithoutAClientNothingIsSent)
{
    startDevice(false);
    PriceSheetVariant variant;
    variant.label = "Kestrel <i>Gin</i> 70cl";
    variant.variantId = variantId;
    variant.inventoryItemId = itemId;
    auto shown = sheet(variant);
    EXPECT_EQ(test::shownToolTip(shown->findChild<QLabel*>("sheetHeading")->toolTip()), "Kestrel <i>Gin</i> 70cl");
    EXPECT_EQ(shown->costLine(), nullptr);
    EXPECT_EQ(shown->comparisonLabels()[0], nullptr);
    await(shown->setCost(0));
    EXPECT_EQ(shown->error()->text(), PriceLabelsNotifier::kNotConnectedMessage);
    EXPECT_TRUE(costWrites().isEmpty());
    EXPECT_TRUE(shown->isVisible());
}

} // namespace
