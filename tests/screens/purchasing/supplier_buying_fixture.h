#pragma once

#include "models/bank_category.h"
#include "models/purchasing/supplier_order.h"
#include "models/suppliers/supplier.h"
#include "models/suppliers/supplier_product.h"
#include "platform/file_storage/local_file_storage.h"
#include "providers/area_registry.h"
#include "providers/online_store/products_provider.h"
#include "providers/platform_providers.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "registry/application_areas.h"
#include "screens/stock_take/stock_take_screen_fixture.h"
#include "support/wait.h"

#include <QHash>

namespace ravelin::test {

// The fake online store with a gin (4 over two locations, minimum 4), a sloe gin (-2,
// minimum 5) and a rum (3, minimum 10); a supplier ordered by the case (Speyside
// Traders, s1) and one by the bottle (Lowland Wines, s2) offering all three, two more
// offering the rum (Coastal Wines at £20.00 a bottle, Highland Direct at £18.50, against
// Speyside's £19.00), and a service supplier (Ledger & Co). The whole application's
// areas, on a signed-in device with a local file storage.
class SupplierBuyingFixture : public StockTakeScreenFixture {
protected:
    void SetUp() override
    {
        StockTakeScreenFixture::SetUp();
        for (const char* name : {"supplier_catalogue", "suggestion_cache", "operation_journal"})
            await(boxes.open(QString::fromLatin1(name)));
        gin = addStocked("Hedgerow Gin 70cl", {{shop, 3}, {bar, 1}}, 4);
        sloe = addStocked("Sloe Gin 70cl", {{shop, -2}}, 5);
        rum = addStocked("Dark Rum 70cl", {{shop, 3}}, 10);
        putSupplier("s1", "Speyside Traders", CasePolicy::fullCasesOnly);
        putSupplier("s2", "Lowland Wines", CasePolicy::splitCase);
        putSupplier("s3", "Coastal Wines", std::nullopt);
        putSupplier("s4", "Highland Direct", std::nullopt);
        Supplier service;
        service.id = QStringLiteral("svc");
        service.name = QStringLiteral("Ledger & Co");
        service.isService = true;
        service.expenseType = BankCategory::professionalServices;
        await(store->set(collection("suppliers") + "/svc", service.toMap()));
        putRow("s1", "Hedgerow Gin", gin, 54, 6);
        putRow("s1", "Sloe Gin", sloe, 60, 6);
        putRow("s1", "Dark Rum", rum, 114, 6); // £19.00 a bottle
        putRow("s2", "Hedgerow Gin", gin, 60, 6);
        putRow("s2", "Dark Rum", rum, 126, 6); // £21.00 a bottle
        putRow("s3", "Dark Rum", rum, 120, 6);
        putRow("s4", "Dark Rum", rum, 111, 6);
        files = std::make_shared<platform::LocalFileStorage>(dir.filePath("files"));
        std::vector<state::ProviderOverride> overrides{state::overrideWithValue(areaRegistryProvider, applicationAreas()),
            state::overrideWithValue<std::shared_ptr<platform::FileStorage>>(fileStorageProvider, files)};
        for (state::ProviderOverride& more : moreOverrides())
            overrides.push_back(std::move(more));
        startWith(onlineCatalogue(), std::move(overrides));
        ASSERT_TRUE(processUntil([&] {
            return container->read(suppliersProvider).size() == 5
                && container->read(activeSupplierCatalogueProvider).size() == 7
                && container->read(allProductsCachedProvider).valueOr({}).size() == 3;
        }));
    }

    // What a test's device has besides the application's areas and the file storage.
    virtual std::vector<state::ProviderOverride> moreOverrides() { return {}; }

    // A product of one variant stocked at the locations, with its min-stock setting.
    QString addStocked(const QString& title, const QList<std::pair<QString, qint64>>& levels, qint64 minStock)
    {
        const QString product = online.addProduct(title);
        const QString variant = online.product(product).variantIds[0];
        for (const auto& [location, available] : levels)
            online.stock(online.variant(variant).itemId, location, available);
        online.setMetafield(product, QStringLiteral("MinStock"), QStringLiteral("number_integer"), QString::number(minStock));
        productOf.insert(variant, product);
        return variant;
    }
    void putSupplier(const QString& id, const QString& name, std::optional<CasePolicy> policy)
    {
        Supplier supplier;
        supplier.id = id;
        supplier.name = name;
        supplier.casePolicy = policy;
        await(store->set(collection("suppliers") + "/" + id, supplier.toMap()));
    }
    void putRow(const QString& supplier, const QString& name, const QString& variant, double price, qint64 pack)
    {
        SupplierProduct row = SupplierProduct::create(
            {supplier, QStringLiteral("pl1"), name, "C-" + name.left(3).toUpper(), price, pack, QStringLiteral("70cl")});
        row.shopifyProductId = productOf.value(variant);
        row.shopifyVariantId = variant;
        await(store->set(collection("supplier_catalogue") + "/" + row.id, row.toMap()));
    }
    // A stored order of the supplier with that many lines.
    SupplierOrder putOrder(const QString& supplier, qsizetype lines, const QDateTime& createdAt)
    {
        QList<SupplierOrderLine> held;
        for (qsizetype i = 0; i < lines; ++i)
            held.append({std::nullopt, gin, QStringLiteral("Hedgerow Gin 70cl"), std::nullopt, std::nullopt, 1, 54, 6});
        const SupplierOrder order = SupplierOrder::create(held, supplier, createdAt);
        await(store->set(collection("supplier_orders") + "/" + order.id, order.toMap()));
        return order;
    }
    // The path of the shell tab in front.
    QString frontPath() { return container->read(tabManagerProvider).activePath(); }

    std::shared_ptr<platform::LocalFileStorage> files;
    QHash<QString, QString> productOf;
    QString gin;
    QString sloe;
    QString rum;
};

} // namespace ravelin::test
