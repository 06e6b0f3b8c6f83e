#include "screens/suppliers/supplier_detail_screen.h"

#include "app/area_list.h"
#include "navigation/route_table.h"
#include "navigation/router.h"
#include "platform/crash_log.h"
#include "platform/document_store/local_document_store.h"
#include "providers/payables/bank_providers.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/store_fixture.h"
#include "providers/suppliers/suppliers_provider.h"
#include "repositories/payables/firestore_bank_repository.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;
using suppliers::SupplierDetailScreen;
using suppliers::SupplierTab;

namespace {

// The detail screen on a signed-in device of the embedded store; a second device is the
// same store through a second connection to its file.
struct SupplierDetailScreenTest : test::StoreFixture {
    void SetUp() override
    {
        platform::CrashLog::init();
        areas = app::applicationAreas();
        configure();
        start();
        signIn();
        await(suppliers().listed());
    }
    void TearDown() override { delete screen; }

    SuppliersNotifier& suppliers() { return container->notifier(suppliersProvider); }
    void open(std::optional<QString> id, SupplierTab tab = SupplierTab::contacts, QString tabId = {})
    {
        screen = new SupplierDetailScreen(*container, router, std::move(id), std::move(tabId), tab);
        screen->resize(1000, 800);
        screen->show();
    }
    std::optional<Supplier> storedSupplier(const QString& id)
    {
        const platform::DocumentSnapshot doc = await(store->get(path("suppliers/" + id)));
        return doc.exists ? std::optional(Supplier::fromMap(doc.data)) : std::nullopt;
    }
    QStringList storedRuleIds()
    {
        QStringList ids;
        for (const auto& doc : await(store->get(platform::Query(path(FirestoreBankRepository::kCategoryRules)))).documents)
            ids << doc.id;
        return ids;
    }

    navigation::Router router{std::make_shared<navigation::RouteTable>()};
    SupplierDetailScreen* screen = nullptr;
};

TEST_F(SupplierDetailScreenTest, ANewSupplierIsAddedOnceNamedAndUnlocksItsTabs)
{
    TabManagerNotifier& tabs = container->notifier(tabManagerProvider);
    tabs.openOrFocus(QStringLiteral("/suppliers/new"), std::nullopt, std::nullopt, true);
    open(std::nullopt, SupplierTab::contacts, tabs.state().activeTabId);
    EXPECT_EQ(screen->title(), "Add Supplier");
    EXPECT_EQ(screen->tabTitles().size(), 8);
    screen->field(FormText::name)->setText(QStringLiteral("Harbour Wines"));
    EXPECT_EQ(screen->saveIndicatorText(), "Saving\u2026");
    ASSERT_TRUE(processUntil([&] { return storedSupplier(screen->supplierId()).has_value(); }));
    ASSERT_TRUE(processUntil([&] { return screen->saveIndicatorText() == "Saved"; }));
    EXPECT_FALSE(screen->isNew());
    EXPECT_EQ(screen->title(), "Harbour Wines");
    EXPECT_EQ(tabs.state().activeTab()->title, "Harbour Wines");
    EXPECT_EQ(storedSupplier(screen->supplierId())->name, "Harbour Wines");
}

TEST_F(SupplierDetailScreenTest, AServiceSupplierWithoutAnExpenseTypeIsNeverSavedAndTheCloseGuardAsks)
{
    TabManagerNotifier& tabs = container->notifier(tabManagerProvider);
    tabs.openOrFocus(QStringLiteral("/suppliers/new"), std::nullopt, std::nullopt, true);
    const QString tabId = tabs.state().activeTabId;
    open(std::nullopt, SupplierTab::contacts, tabId);
    screen->field(FormText::name)->setText(QStringLiteral("Ledger & Co"));
    screen->serviceSwitch()->setChecked(true);
    EXPECT_EQ(screen->tabTitles(), (QStringList{"Contacts", "Invoice"}));
    test::processFor(SupplierDetailScreen::kAutoSaveMs + 300);
    EXPECT_FALSE(storedSupplier(screen->supplierId()));
    EXPECT_EQ(screen->saveIndicatorText(), "Saving\u2026");

    auto closing = tabs.closeTab(tabId);
    QDialog* ask = nullptr;
    ASSERT_TRUE(processUntil([&] {
        for (QDialog* d : screen->findChildren<QDialog*>())
            if (d->isVisible())
                ask = d;
        return ask != nullptr;
    }));
    ask->reject();
    await(std::move(closing));
    EXPECT_TRUE(tabs.state().tab(tabId));
    EXPECT_FALSE(storedSupplier(screen->supplierId()));
}

TEST_F(SupplierDetailScreenTest, AServiceSuppliersPatternsWriteOneRuleEachAndALaterSaveNone)
{
    Supplier ledger = Supplier::create(QStringLiteral("Ledger & Co"));
    ledger.isService = true;
    ledger.expenseType = BankCategory::professionalServices;
    await(suppliers().add(ledger));
    open(ledger.id);
    screen->addPattern(QStringLiteral("LED\\d+"));
    screen->addPattern(QStringLiteral("ACC\\d{4}"));
    screen->addPattern(QStringLiteral("ACC\\d{4}"));
    EXPECT_EQ(screen->form().invoiceRefPatterns.size(), 2);
    ASSERT_TRUE(processUntil([&] { return storedRuleIds().size() == 2; }));
    ASSERT_TRUE(processUntil([&] { return !screen->isDirty(); }));
    // Another save that leaves patterns and expense type alone writes no rule.
    const QStringList ids = storedRuleIds();
    screen->field(FormText::baName)->setText(QStringLiteral("Lee"));
    ASSERT_TRUE(processUntil([&] { return storedSupplier(ledger.id)->baContact.has_value(); }));
    EXPECT_EQ(storedRuleIds(), ids);
    EXPECT_EQ(container->read(bankCategoryRulesProvider).size(), 2);
    for (const BankCategoryRule& rule : container->read(bankCategoryRulesProvider))
        EXPECT_EQ(rule.matchType, RuleMatchType::regex);
}

TEST_F(SupplierDetailScreenTest, AnIdNotInTheListSaysTheSupplierIsGoneAndSavesNothing)
{
    open(QStringLiteral("gone-id"), SupplierTab::compliance);
    ASSERT_TRUE(processUntil([&] { return screen->isMissing(); }));
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("supplierMissing"))->text(), "This supplier no longer exists.");
    screen->field(FormText::name)->setText(QStringLiteral("Ghost"));
    test::processFor(SupplierDetailScreen::kAutoSaveMs + 200);
    EXPECT_FALSE(storedSupplier(QStringLiteral("gone-id")));
}

TEST_F(SupplierDetailScreenTest, TheWholeFormIsSavedOverAnotherDevicesChangeOfOtherFields)
{
    Supplier beta = Supplier::create(QStringLiteral("Beta"));
    beta.brands = {QStringLiteral("Beta Gin")};
    await(suppliers().add(beta));
    open(beta.id);
    EXPECT_EQ(screen->title(), "Beta");

    // The other device changes the lead time as this one edits the policy.
    auto other = std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
    screen->field(FormText::moq)->setText(QStringLiteral("5"));
    QVariantMap lead{{Supplier::kLeadTimeDays, 3}};
    await(other->mergeFields(path("suppliers/" + beta.id), lead, {Supplier::kLeadTimeDays}));
    ASSERT_TRUE(processUntil([&] {
        const std::optional<Supplier> held = storedSupplier(beta.id);
        return held && held->moq == 5;
    }));
    const Supplier both = *storedSupplier(beta.id);
    EXPECT_EQ(both.leadTimeDays, 3);
    EXPECT_EQ(both.brands, beta.brands);
    ASSERT_TRUE(processUntil([&] { return screen->saveIndicatorText() == "Saved"; }));
}

} // namespace
