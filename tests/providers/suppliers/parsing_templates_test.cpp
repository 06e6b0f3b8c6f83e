/*
 * Seeds parsing templates as documents in an embedded store, opens the notifier over them, and
 * checks its lookups and saves. Documents are put first and open() comes after, which starts the
 * load without waiting for it. A save changes the held list at once and reaches the document
 * later, so the tests compare memory directly but poll the store. The document id ties the two
 * together: a template saved under an id already held takes that one's place.
 */
#include "platform/crash_log.h"
#include "platform/document_store/local_document_store.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "state/provider_container.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

const QString kTemplatesStore = QStringLiteral("kestrel_myshopify_com");
const QString kTemplates = QStringLiteral("stores/kestrel_myshopify_com/parsing_templates/");

class ParsingTemplates : public ::testing::Test {
protected:
    ParsingTemplates() { platform::CrashLog::init(); }

    void put(const QString& id, const QVariantMap& data) { await(store->set(kTemplates + id, data)); }
    // An absent document gives nullopt, which sets it apart from one that exists with no fields.
    std::optional<QVariantMap> stored(const QString& id)
    {
        const platform::DocumentSnapshot snapshot = await(store->get(kTemplates + id));
        return snapshot.exists ? std::optional(snapshot.data) : std::nullopt;
    }
    // The notifier belongs to the container made here, so the reference is good until the next
    // open() or the end of the test.
    ParsingTemplatesNotifier& open(const QString& storeId = kTemplatesStore)
    {
        container = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
            state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(documentStoreProvider, store),
            state::overrideWithValue(storeIdProvider, storeId),
        });
        return container->notifier(parsingTemplatesProvider);
    }
    // The ids are worked out from the templates' fields: with a price list the id is that list's,
    // otherwise it starts from the supplier's. Supplier s1 and its list pl1 thus give "s1" and
    // "pl1".
    QStringList idsHeld() const
    {
        QStringList ids;
        for (const SupplierParsingTemplate& t : container->read(parsingTemplatesProvider))
            ids.append(t.firestoreDocId());
        return ids;
    }

    // The order of these members matters twice: the store's initialiser needs the directory, and
    // on the way out the container goes first, then its store, then the files.
    QTemporaryDir dir;
    std::shared_ptr<platform::DocumentStore> store =
        std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
    std::unique_ptr<state::ProviderContainer> container;
};

TEST_F(ParsingTemplates, LookUpsFindEachKindOfTemplate)
{
    put("pl1", {{"supplierId", "s1"}, {"priceListId", "pl1"}, {"nameColumn", 0}});
    put("s1", {{"supplierId", "s1"}, {"nameColumn", 1}});
    put("s1_finvoice", {{"supplierId", "s1"}, {"templateType", "financialInvoice"}, {"llmHint", "Net prices"}});
    put("s1_po", {{"supplierId", "s1"}, {"templateType", "purchaseOrder"}});
    put("s2_po", {{"supplierId", "s2"}, {"templateType", "purchaseOrder"}});
    // Text where a column number belongs, so this template can't be read.
    put("s3", {{"supplierId", "s3"}, {"nameColumn", "first"}});
    put("pl9", {{"supplierId", "s4"}, {"priceListId", "pl9"}});
    ParsingTemplatesNotifier& templates = open();
    // Seven documents less the unreadable one.
    ASSERT_TRUE(processUntil([&] { return idsHeld().size() == 6; }));
    EXPECT_FALSE(idsHeld().contains("s3")) << "a template that cannot be read is left out, the others kept";
    const QString log = platform::CrashLog::readOrNull().value_or(QString());
    EXPECT_TRUE(log.contains("parsing_templates") && log.contains("s3 is left out")) << log.toStdString();

    // Both pl1 and s1 match this supplier; pl1 has nameColumn 0 and s1 has 1, so the value shows
    // which was picked.
    EXPECT_EQ(templates.forSupplier("s1")->nameColumn, 1) << "the one without a price list, whatever the order";
    EXPECT_EQ(templates.forSupplier("s4")->priceListId, "pl9") << "else the first";
    EXPECT_EQ(templates.forSupplier("s2"), std::nullopt) << "never a purchase-order layout";
    EXPECT_EQ(templates.forSupplierInvoice("s1")->llmHint, "Net prices");
    EXPECT_EQ(templates.forSupplierInvoice("s2"), std::nullopt);
    // The purchase-order layout that forSupplier passes over is found by its own lookup.
    EXPECT_EQ(templates.forSupplierPurchaseOrder("s2")->supplierId, "s2");
    EXPECT_EQ(templates.forSupplier("nobody"), std::nullopt);
}

TEST_F(ParsingTemplates, SavingEitherColumnLayoutKeepsTheOthersOwnFields)
{
    // A sheet template with fields that an invoice layout doesn't have, such as the boundaries and
    // the bottle price, to see which of them outlive an invoice save.
    put("s1", {{"supplierId", "s1"}, {"mode", "pdfColumns"}, {"nameColumn", 0}, {"priceColumn", 2},
                  {"columnBoundaries", QVariantList{0, 30}}, {"columnFields", QVariantList{"name", "price"}},
                  {"bottlePriceColumn", 3}, {"successCount", 40}});
    put("pl1", {{"supplierId", "s1"}, {"priceListId", "pl1"}});
    ParsingTemplatesNotifier& templates = open();
    // Waits for the list, so that the save below merges with a loaded template.
    ASSERT_TRUE(processUntil([&] { return idsHeld() == QStringList{"pl1", "s1"}; }));

    // Saved under the same document id, s1. Shared fields are replaced, so nameColumn goes from 0
    // to 1 and the mode falls to its default, csv; the sheet's own boundaries and bottle price are
    // carried over.
    templates.save({.supplierId = "s1", .nameColumn = 1, .priceColumn = 4, .quantityColumn = 3, .singlesSuffix = "s",
        .templateType = SupplierParsingTemplate::kInvoice, .successCount = 12});
    EXPECT_EQ(idsHeld(), (QStringList{"pl1", "s1"})) << "one template per document, the saved one last";
    const SupplierParsingTemplate invoice = *templates.forSupplier("s1");
    EXPECT_EQ(invoice.templateType, "invoice") << "forSupplier prefers the one without a price list";
    EXPECT_EQ(invoice.nameColumn, 1);
    EXPECT_EQ(invoice.quantityColumn, 3);
    EXPECT_EQ(invoice.columnBoundaries, (QList<qint64>{0, 30})) << "the sheet's own fields are kept in memory";
    EXPECT_EQ(invoice.bottlePriceColumn, 3);
    EXPECT_EQ(invoice.mode, TemplateMode::csv) << "the shared fields are the saved layout's";
    // The seed has no templateType, so its appearance marks the write as done.
    ASSERT_TRUE(processUntil([&] { return stored("s1").value_or(QVariantMap()).value("templateType") == "invoice"; }));
    QVariantMap document = *stored("s1");
    EXPECT_EQ(SupplierParsingTemplate::fromMap(document), invoice) << "and in the store";

    // The sheet saved again keeps the invoice's quantity and singles.
    templates.save({.supplierId = "s1", .mode = TemplateMode::excel, .nameColumn = 0, .priceColumn = 2});
    // The merge now runs the other way: quantity 3 and suffix "s" come from the invoice saved
    // above, while the sheet's own fields are taken from the new sheet even where it leaves them
    // unset. That is how the boundaries 0 and 30 disappear.
    const SupplierParsingTemplate sheet = *templates.forSupplier("s1");
    EXPECT_EQ(sheet.templateType, "priceSheet");
    EXPECT_EQ(sheet.quantityColumn, 3);
    EXPECT_EQ(sheet.singlesSuffix, "s");
    EXPECT_EQ(sheet.columnBoundaries, std::nullopt);
    EXPECT_EQ(sheet.successCount, 0);
    // A price sheet is stored without the key, so its absence marks this write as done. It also
    // shows that the save removes keys that no longer apply.
    ASSERT_TRUE(processUntil([&] { return !stored("s1")->contains("templateType"); }));
    EXPECT_EQ(SupplierParsingTemplate::fromMap(*stored("s1")), sheet);

    // The list held pl1 then s1; saving pl1 takes it out and appends it.
    templates.save({.supplierId = "s1", .priceListId = "pl1", .nameColumn = 5});
    EXPECT_EQ(idsHeld(), (QStringList{"s1", "pl1"})) << "a saved template moves to the end";
    ASSERT_TRUE(processUntil([&] { return stored("pl1")->value("nameColumn") == 5; }));
}

TEST_F(ParsingTemplates, ASaveMadeWhileTheListLoadsIsKeptOverIt)
{
    put("pl1", {{"supplierId", "s1"}, {"priceListId", "pl1"}});
    put("s1", {{"supplierId", "s1"}, {"templateType", "invoice"}, {"quantityColumn", 4}});
    ParsingTemplatesNotifier& templates = open();
    // Nothing has let the event loop turn since open(), so this save comes before the list has
    // loaded.
    templates.save({.supplierId = "s1", .nameColumn = 2});
    // Until the load ends only the saved template can be held, so a size of 2 shows that the list
    // has arrived.
    ASSERT_TRUE(processUntil([&] { return idsHeld().size() == 2; }));
    EXPECT_EQ(idsHeld(), (QStringList{"pl1", "s1"}));
    EXPECT_EQ(templates.forSupplier("s1")->nameColumn, 2);
    // The 2 above is from the save and this 4 from the stored invoice: the early save is merged
    // with its document once that is loaded, not simply laid over it.
    EXPECT_EQ(templates.forSupplier("s1")->quantityColumn, 4);
}

TEST_F(ParsingTemplates, WithoutAStoreNothingIsLoaded)
{
    // The document exists under the usual store id, so an empty list below can't be put down to an
    // empty store.
    put("s1", {{"supplierId", "s1"}});
    open(QString());
    // A read started now ends after any the list would have started.
    ASSERT_TRUE(stored("s1"));
    EXPECT_TRUE(idsHeld().isEmpty());
}

} // namespace
