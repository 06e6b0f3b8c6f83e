#include "screens/suppliers/supplier_detail_screen.h"

#include "design/status_tone.h"
#include "fakes/fake_invoice_reader.h"
#include "navigation/route_table.h"
#include "navigation/router.h"
#include "platform/crash_log.h"
#include "platform/document_store/local_document_store.h"
#include "platform/file_storage/local_file_storage.h"
#include "platform/ids.h"
#include "providers/payables/bank_providers.h"
#include "providers/payables/invoices_provider.h"
#include "providers/platform_providers.h"
#include "providers/purchasing/reorder_cart_provider.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/store_fixture.h"
#include "providers/suppliers/due_diligence_providers.h"
#include "providers/suppliers/invoice_reader_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "providers/suppliers/suppliers_repositories.h"
#include "registry/application_areas.h"
#include "repositories/payables/firestore_bank_repository.h"
#include "repositories/payables/firestore_invoice_repository.h"
#include "repositories/payables/invoice_storage_service.h"
#include "repositories/suppliers/firestore_due_diligence_repository.h"
#include "screens/purchasing/cart_banner.h"
#include "screens/purchasing/stock_tab.h"
#include "screens/suppliers/brands_prices_tab.h"
#include "screens/suppliers/company_house_panel.h"
#include "screens/suppliers/compliance_tab.h"
#include "screens/suppliers/outcome_banner.h"
#include "screens/suppliers/policy_tab.h"
#include "screens/suppliers/price_sheet_import_screen.h"
#include "screens/suppliers/section_card.h"
#include "screens/suppliers/service_invoice_upload.h"
#include "support/desktop_stand_ins.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QInputDialog>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;
using suppliers::SupplierDetailScreen;
using suppliers::SupplierTab;

namespace {

// Register checks that record the reference the stored supplier holds, with the
// outcome the test sets.
struct RecordingRuns : DueDiligenceRuns {
    // Set by the fixture once the container exists. record() uses it without a check, so no check
    // may run before that.
    std::shared_ptr<FirestoreDueDiligenceRepository> repository;
    CheckOutcome outcome = CheckOutcome::approved;
    // Off: the stand-in that runs until the register lookups exist.
    bool available = true;
    // The references checked, in order of the calls, which shows whether a check used the typed or
    // the stored value.
    QStringList checked;

    // Shared by the three check methods. Suppliers and identifiers are taken by value, so they
    // live as long as the coroutine does.
    QCoro::Task<DueDiligenceCheck> record(Supplier supplier, CheckType type, QString identifier)
    {
        if (!available) {
            UnavailableDueDiligenceRuns standIn;
            co_return co_await standIn.runAwrsCheck(supplier);
        }
        checked << identifier;
        DueDiligenceCheck check;
        // A fresh id for each run, so that repeated checks of one reference are stored side by
        // side and the history grows by a row each time.
        check.id = platform::uuidV4();
        check.supplierId = supplier.id;
        check.supplierName = supplier.complianceName();
        check.type = type;
        check.outcome = outcome;
        check.checkedAt = QDateTime::currentDateTime();
        check.identifier = identifier;
        // Stored before the result is returned, so whoever awaits the check can find it in the
        // store.
        co_await repository->upsert(check);
        co_return check;
    }
    QCoro::Task<DueDiligenceCheck> runAwrsCheck(Supplier supplier) override
    {
        // Copied in a statement of its own, because the supplier is moved from in the next one and
        // its reference could be gone by then.
        const QString urn = supplier.awrsUrn.value_or(QString());
        co_return co_await record(std::move(supplier), CheckType::awrs, urn);
    }
    QCoro::Task<CheckRun> runVatCheck(Supplier supplier) override
    {
        if (!available) {
            UnavailableDueDiligenceRuns standIn;
            co_return co_await standIn.runVatCheck(supplier);
        }
        const QString vat = supplier.vatNumber.value_or(QString());
        DueDiligenceCheck check = co_await record(std::move(supplier), CheckType::vat, vat);
        co_return CheckRun{std::move(check), QString()};
    }
    QCoro::Task<CheckRun> runCompaniesHouseCheck(Supplier supplier) override
    {
        const QString number = supplier.companyRegNumber.value_or(QString());
        DueDiligenceCheck check = co_await record(std::move(supplier), CheckType::companiesHouse, number);
        co_return CheckRun{std::move(check), QString()};
    }
    // Ignores the number asked for and answers from companyReply, which a test must set
    // beforehand.
    QCoro::Task<CompanyLookupAnswer> lookupCompany(QString) override
    {
        CompanyLookupAnswer answer;
        // A reply with an "outcome" key counts as a failure and gives its message. Any other reply
        // is parsed as a company.
        if (companyReply.contains(QStringLiteral("outcome")))
            answer.errorMessage = companyReply.value(QStringLiteral("errorMessage")).toString();
        else
            answer.company = CompanyLookupResult::fromJson(companyReply);
        co_return answer;
    }
    QVariantMap companyReply;
};

// The detail screen on a signed-in device of the embedded store; a second device is the
// same store through a second connection to its file.
struct SupplierDetailScreenTest : test::StoreFixture {
    // The order matters: the key is written before the container is built, the configuration is
    // loaded before signing in, and the repository is taken from the finished container. A test
    // changes withAiKey before this runs or not at all.
    void SetUp() override
    {
        platform::CrashLog::init();
        areas = applicationAreas();
        configure();
        if (withAiKey)
            await(secrets->write(QStringLiteral("anthropic_api_key"), QStringLiteral("sk-test")));
        InvoiceReaderTransport reader;
        reader.baseUrl = aiReader.baseUrl();
        reader.network = &network;
        // Notes the wait in whole seconds and returns at once, so a retry after 3 seconds adds 3
        // to readerWaits without slowing the test.
        reader.sleep = [this](std::chrono::milliseconds wait) -> QCoro::Task<> {
            readerWaits << int(std::chrono::duration_cast<std::chrono::seconds>(wait).count());
            co_return;
        };
        container = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
            state::overrideWithValue(preferencesProvider, prefs),
            state::overrideWithValue<std::shared_ptr<platform::SecureStore>>(secureStoreProvider, secrets),
            state::overrideWithValue(documentStoreProvider, store),
            state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider, auth),
            state::overrideWithValue(areaRegistryProvider, areas),
            state::overrideWithValue(boxStoreProvider, &boxes),
            deviceId(),
            state::overrideWithValue<std::shared_ptr<DueDiligenceRuns>>(dueDiligenceRunsProvider, runs),
            state::overrideWithValue<std::shared_ptr<platform::FileStorage>>(fileStorageProvider, files),
            state::overrideWithValue(invoiceReaderTransportProvider, reader),
            state::overrideWithValue<std::shared_ptr<platform::DesktopLauncher>>(desktopLauncherProvider, launcher),
        });
        // Waits for the configuration, so that signing in and the reads after it do not meet a
        // provider that is still loading.
        ASSERT_TRUE(processUntil([&] { return !container->read(configProvider).isLoading(); }));
        signIn();
        runs->repository = container->read(dueDiligenceRepositoryProvider);
        await(suppliers().listed());
    }
    // The screen was given references to the container and the router, so it goes before the
    // fixture's members are destroyed.
    void TearDown() override { delete screen; }

    SuppliersNotifier& suppliers() { return container->notifier(suppliersProvider); }
    // Overwrites the screen pointer without deleting the old one, so a test that opens a second
    // screen deletes the first itself. No id opens the form for a new supplier.
    void open(std::optional<QString> id, SupplierTab tab = SupplierTab::contacts, QString tabId = {})
    {
        screen = new SupplierDetailScreen(*container, router, std::move(id), std::move(tabId), tab);
        screen->resize(1000, 800);
        screen->show();
    }
    // Reads the document straight from the store rather than from a provider, so it shows what was
    // really written. No document gives nullopt.
    std::optional<Supplier> storedSupplier(const QString& id)
    {
        const platform::DocumentSnapshot doc = await(store->get(path("suppliers/" + id)));
        return doc.exists ? std::optional(Supplier::fromMap(doc.data)) : std::nullopt;
    }
    // Lists the rules of the whole store, whichever supplier they name and however they were made.
    QStringList storedRuleIds()
    {
        QStringList ids;
        for (const auto& doc : await(store->get(platform::Query(path(FirestoreBankRepository::kCategoryRules)))).documents)
            ids << doc.id;
        return ids;
    }

    // Searches the whole window, since the message is not necessarily a child of the screen. With
    // several labels the last one found wins, and with none the text is empty.
    QString lastMessage()
    {
        QString text;
        for (QLabel* label : screen->window()->findChildren<QLabel*>())
            if (label->objectName() == QLatin1String("transientMessage"))
                text = label->text();
        return text;
    }
    std::shared_ptr<RecordingRuns> runs = std::make_shared<RecordingRuns>();
    std::shared_ptr<test::RecordingLauncher> launcher = std::make_shared<test::RecordingLauncher>();
    bool withAiKey = true;
    QNetworkAccessManager network;
    fakes::FakeInvoiceReader aiReader;
    QList<int> readerWaits;
    // Lies inside the fixture's own directory, where the upload tests look for stored files and
    // block the folder.
    std::shared_ptr<platform::LocalFileStorage> files = std::make_shared<platform::LocalFileStorage>(dir.filePath("files"));
    navigation::Router router{std::make_shared<navigation::RouteTable>()};
    SupplierDetailScreen* screen = nullptr;
};

TEST_F(SupplierDetailScreenTest, ANewSupplierIsAddedOnceNamedAndUnlocksItsTabs)
{
    TabManagerNotifier& tabs = container->notifier(tabManagerProvider);
    // The tab is opened first, so that its id can be given to the screen and the tab's title can
    // be seen to follow the name.
    tabs.openOrFocus(QStringLiteral("/suppliers/new"), std::nullopt, std::nullopt, true);
    open(std::nullopt, SupplierTab::contacts, tabs.state().activeTabId);
    EXPECT_EQ(screen->title(), "Add Supplier");
    EXPECT_EQ(screen->tabTitles().size(), 8);
    EXPECT_EQ(screen->saveIndicatorText(), "") << "nothing is saved before anything is typed";
    screen->field(FormText::name)->setText(QStringLiteral("Harbour Wines"));
    EXPECT_EQ(screen->saveIndicatorText(), "Saving\u2026");
    // supplierId() can be asked for before the first save, which lets the test wait for a document
    // under that id.
    ASSERT_TRUE(processUntil([&] { return storedSupplier(screen->supplierId()).has_value(); }));
    // Waited for separately, as the document can be in the store before the indicator changes.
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
    // The name alone would be enough to save. The switch in the next line turns it into a service
    // supplier, which also needs an expense type.
    screen->field(FormText::name)->setText(QStringLiteral("Ledger & Co"));
    screen->serviceSwitch()->setChecked(true);
    EXPECT_EQ(screen->tabTitles(), (QStringList{"Contacts", "Invoice"}));
    // Waits 300 ms beyond the autosave delay, so a save that was going to happen would have
    // happened by the check.
    test::processFor(SupplierDetailScreen::kAutoSaveMs + 300);
    EXPECT_FALSE(storedSupplier(screen->supplierId()));
    // The indicator stays on "Saving…" because the edit is still waiting to be saved.
    EXPECT_EQ(screen->saveIndicatorText(), "Saving\u2026");

    // The task is held rather than awaited, because closing waits for an answer to the dialog that
    // the test must give below.
    auto closing = tabs.closeTab(tabId);
    QDialog* ask = nullptr;
    ASSERT_TRUE(processUntil([&] {
        for (QDialog* d : screen->findChildren<QDialog*>())
            if (d->isVisible())
                ask = d;
        return ask != nullptr;
    }));
    // Turning the question down keeps the tab open and still saves nothing. The task is awaited
    // afterwards so that closing has ended before the checks.
    ask->reject();
    await(std::move(closing));
    EXPECT_TRUE(tabs.state().tab(tabId));
    EXPECT_FALSE(storedSupplier(screen->supplierId()));
}

TEST_F(SupplierDetailScreenTest, AServiceSuppliersPatternsWriteOneRuleEachAndALaterSaveNone)
{
    Supplier ledger = Supplier::create(QStringLiteral("Ledger & Co"));
    // Both set before the supplier is added: a service supplier needs its expense type for the
    // screen to save it.
    ledger.isService = true;
    ledger.expenseType = BankCategory::professionalServices;
    await(suppliers().add(ledger));
    open(ledger.id);
    screen->addPattern(QStringLiteral("LED\\d+"));
    screen->addPattern(QStringLiteral("ACC\\d{4}"));
    // Entered twice on purpose: the form keeps two patterns, and two rules are expected, not
    // three.
    screen->addPattern(QStringLiteral("ACC\\d{4}"));
    EXPECT_EQ(screen->form().invoiceRefPatterns.size(), 2);
    ASSERT_TRUE(processUntil([&] { return storedRuleIds().size() == 2; }));
    // Waits until the first save has ended, so that the next edit starts a save of its own.
    ASSERT_TRUE(processUntil([&] { return !screen->isDirty(); }));
    // Another save that leaves patterns and expense type alone writes no rule.
    const QStringList ids = storedRuleIds();
    // A field unrelated to patterns and expense type. Once the contact is in the store, the save
    // has run and the rule ids can be compared.
    screen->field(FormText::baName)->setText(QStringLiteral("Lee"));
    ASSERT_TRUE(processUntil([&] { return storedSupplier(ledger.id)->baContact.has_value(); }));
    EXPECT_EQ(storedRuleIds(), ids);
    EXPECT_EQ(container->read(bankCategoryRulesProvider).size(), 2);
    for (const BankCategoryRule& rule : container->read(bankCategoryRulesProvider))
        EXPECT_EQ(rule.matchType, RuleMatchType::regex);
}

TEST_F(SupplierDetailScreenTest, ARemovedPatternsRuleIsDeletedAndARewrittenRuleKeepsWhenItWasMade)
{
    Supplier ledger = Supplier::create(QStringLiteral("Ledger & Co"));
    ledger.isService = true;
    ledger.expenseType = BankCategory::professionalServices;
    await(suppliers().add(ledger));
    // A rule made on the bank screens that names the supplier is not one of its patterns'.
    BankCategoryRule byHand;
    byHand.id = QStringLiteral("hand-made");
    byHand.pattern = QStringLiteral("LEDGER DD");
    byHand.categoryId = BankCategory::professionalServices;
    // The link to the supplier makes this rule look like one of the supplier's own, so the
    // clean-up must tell them apart by more than the supplier id.
    byHand.supplierId = ledger.id;
    // A fixed past time, so any rewrite that set a new one would show.
    byHand.createdAt = QDateTime(QDate(2025, 1, 2), QTime(9, 0), Qt::UTC);
    await(container->notifier(bankCategoryRulesProvider).save(byHand));
    open(ledger.id);
    screen->addPattern(QStringLiteral("LED\\d+"));
    screen->addPattern(QStringLiteral("ACC\\d{4}"));
    // Two pattern rules and the one made by hand. Waiting for a form without changes keeps this
    // save apart from the removal below.
    ASSERT_TRUE(processUntil([&] { return storedRuleIds().size() == 3 && !screen->isDirty(); }));
    // Finds a stored rule by its pattern, so it also works if the rule's id changes. An invalid
    // time means that no rule has the pattern.
    const auto createdAt = [&](const QString& pattern) {
        for (const auto& doc : await(store->get(platform::Query(path(FirestoreBankRepository::kCategoryRules)))).documents)
            if (doc.data.value(BankCategoryRule::kPattern) == pattern)
                return BankCategoryRule::fromMap(doc.data).createdAt;
        return QDateTime();
    };
    const QDateTime made = createdAt(QStringLiteral("LED\\d+"));
    ASSERT_TRUE(made.isValid());

    screen->removePattern(QStringLiteral("ACC\\d{4}"));
    // Three less the removed one. The two left must be LED\d+ and the rule made by hand, which the
    // checks at the end confirm.
    ASSERT_TRUE(processUntil([&] { return storedRuleIds().size() == 2; }));
    EXPECT_EQ(createdAt(QStringLiteral("ACC\\d{4}")), QDateTime());
    EXPECT_EQ(container->read(bankCategoryRulesProvider).size(), 2);

    // Another expense type rewrites the rule, which keeps when it was first made.
    test::processFor(20); // a later write would carry a later time
    // The choice has one entry ahead of the categories, so a category's position in the list is
    // one less than its index here.
    screen->expenseChoice()->setCurrentIndex(supplierExpenseCategories().indexOf(BankCategory::other) + 1);
    // Two conditions, as the rewritten rule can reach the provider before the form has finished
    // saving.
    ASSERT_TRUE(processUntil([&] {
        const auto rules = container->read(bankCategoryRulesProvider);
        return std::any_of(rules.begin(), rules.end(), [](const BankCategoryRule& r) { return r.categoryId == BankCategory::other; })
            && !screen->isDirty();
    }));
    // The expense type changed and the creation time did not, so the rule was updated without
    // losing its origin.
    EXPECT_EQ(createdAt(QStringLiteral("LED\\d+")), made);
    EXPECT_EQ(createdAt(QStringLiteral("LEDGER DD")), byHand.createdAt);
}

TEST_F(SupplierDetailScreenTest, AnIdNotInTheListSaysTheSupplierIsGoneAndSavesNothing)
{
    // The id was never stored, so the screen learns from the loaded list that there is nothing to
    // show.
    open(QStringLiteral("gone-id"), SupplierTab::compliance);
    ASSERT_TRUE(processUntil([&] { return screen->isMissing(); }));
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("supplierMissing"))->text(), "This supplier no longer exists.");
    // The field still takes text, so the test can make a real edit and then wait past the autosave
    // delay to see that no document appears.
    screen->field(FormText::name)->setText(QStringLiteral("Ghost"));
    test::processFor(SupplierDetailScreen::kAutoSaveMs + 200);
    EXPECT_FALSE(storedSupplier(QStringLiteral("gone-id")));
}

TEST_F(SupplierDetailScreenTest, TheWholeFormIsSavedOverAnotherDevicesChangeOfOtherFields)
{
    Supplier beta = Supplier::create(QStringLiteral("Beta"));
    // Not touched by either device, so finding it afterwards shows that the save lost nothing.
    beta.brands = {QStringLiteral("Beta Gin")};
    await(suppliers().add(beta));
    open(beta.id);
    EXPECT_EQ(screen->title(), "Beta");

    // The other device changes the lead time as this one edits the policy.
    auto other = std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
    // Starts an edit that is not yet saved. The other device's lead time is written next, while
    // this form was loaded without one.
    screen->field(FormText::moq)->setText(QStringLiteral("5"));
    QVariantMap lead{{Supplier::kLeadTimeDays, 3}};
    // The list of field names limits the write to the lead time, as another device would do it,
    // and leaves the rest of the document alone.
    await(other->mergeFields(path("suppliers/" + beta.id), lead, {Supplier::kLeadTimeDays}));
    ASSERT_TRUE(processUntil([&] {
        const std::optional<Supplier> held = storedSupplier(beta.id);
        return held && held->moq == 5;
    }));
    // Holds both changes: 5 from this screen and a lead time of 3 from the other device. Writing
    // the form's old empty lead time would have removed the 3.
    const Supplier both = *storedSupplier(beta.id);
    EXPECT_EQ(both.leadTimeDays, 3);
    EXPECT_EQ(both.brands, beta.brands);
    ASSERT_TRUE(processUntil([&] { return screen->saveIndicatorText() == "Saved"; }));
}

TEST_F(SupplierDetailScreenTest, AnAwrsReferenceTypedAndCheckedAtOnceChecksTheNewReference)
{
    Supplier beta = Supplier::create(QStringLiteral("Beta"));
    // Fifteen characters, like the second reference, so both pass the format check and just the
    // value tells them apart.
    beta.awrsUrn = QStringLiteral("XMAW00000111111");
    await(suppliers().add(beta));
    open(beta.id, SupplierTab::compliance);
    EXPECT_EQ(screen->tabs()->tabText(screen->tabs()->currentIndex()), "Compliance");
    suppliers::ComplianceTab* tab = screen->complianceTab();
    // Waits until the form shows the stored reference, so that loading cannot overwrite the text
    // typed next.
    ASSERT_TRUE(processUntil([&] { return tab->fields().awrsUrn->text() == beta.awrsUrn; }));

    // Lower case, a hyphen and a space: it is tidied to XMAW00000222222 before it is checked and
    // stored. No pause follows, so the check cannot count on the autosave.
    tab->fields().awrsUrn->setText(QStringLiteral("xm-aw00000 222222"));
    EXPECT_TRUE(tab->awrsCheckButton()->isEnabled());
    await(tab->checkAwrs());
    // One call, with the typed reference. Using the stored supplier would have recorded the one
    // ending in 111111.
    EXPECT_EQ(runs->checked, QStringList{"XMAW00000222222"});
    EXPECT_EQ(storedSupplier(beta.id)->awrsUrn, "XMAW00000222222");
    EXPECT_EQ(lastMessage(), "Beta: Approved");
    ASSERT_TRUE(processUntil([&] { return tab->historyLines().size() == 1; }));
    EXPECT_TRUE(tab->awrsBannerText().startsWith("Approved"));

    // Each outcome's label; the banner follows the newest check.
    for (const auto& [outcome, label] : {std::pair{CheckOutcome::notApproved, "NOT approved"},
             {CheckOutcome::notFound, "Not found on register"}, {CheckOutcome::error, "Check failed"}}) {
        runs->outcome = outcome;
        await(tab->checkAwrs());
        EXPECT_EQ(lastMessage(), QStringLiteral("Beta: ") + QString::fromUtf8(label));
    }
    // The approval and the three outcomes of the loop. The error ran last, so the banner shows
    // that one.
    ASSERT_TRUE(processUntil([&] { return tab->historyLines().size() == 4; }));
    EXPECT_TRUE(tab->awrsBannerText().startsWith("Check failed"));

    // Eight characters instead of fifteen, so the button is off and the helper text gives the
    // expected form.
    tab->fields().awrsUrn->setText(QStringLiteral("XMAW0000"));
    EXPECT_FALSE(tab->awrsCheckButton()->isEnabled());
    EXPECT_EQ(tab->awrsHelperText(), "Not a valid AWRS reference \u2014 15 characters, e.g. XXAW00000123456");
}

TEST_F(SupplierDetailScreenTest, UntilChecksExistACheckSaysSoAndRecordsNothing)
{
    Supplier beta = Supplier::create(QStringLiteral("Beta"));
    beta.vatNumber = QStringLiteral("GB123456789");
    await(suppliers().add(beta));
    runs->available = false;
    open(beta.id, SupplierTab::compliance);
    suppliers::ComplianceTab* tab = screen->complianceTab();
    ASSERT_TRUE(processUntil([&] { return tab->fields().vatNumber->text() == beta.vatNumber; }));
    await(tab->checkVat());
    EXPECT_EQ(lastMessage(), QStringLiteral("VAT check failed: ") + UnavailableDueDiligenceRuns::kChecksUnavailableMessage);
    // The button works again after the failure, so the user can retry.
    EXPECT_TRUE(tab->vatCheckButton()->isEnabled());
    // The whole collection is empty, so the failed attempt left no entry in the history either.
    EXPECT_TRUE(await(store->get(platform::Query(path(FirestoreDueDiligenceRepository::kChecks)))).documents.isEmpty());
}

TEST_F(SupplierDetailScreenTest, ANewSuppliersComplianceTabAsksToSaveFirst)
{
    open(std::nullopt);
    suppliers::ComplianceTab* tab = screen->complianceTab();
    // isVisibleTo asks whether the button would show if the tab did. The screen opens on Contacts,
    // so plain isVisible would be false in any case.
    EXPECT_FALSE(tab->awrsCheckButton()->isVisibleTo(tab));
    EXPECT_FALSE(tab->vatCheckButton()->isVisibleTo(tab));
    QStringList cards;
    // Direct children only, so a card nested inside another would not be listed. The order is that
    // of the tab's children.
    for (const suppliers::SectionCard* card : tab->findChildren<suppliers::SectionCard*>(Qt::FindDirectChildrenOnly))
        cards << card->title();
    EXPECT_EQ(cards, (QStringList{"Company information", "AWRS verification", "VAT verification", "Check history"}));
}

// Builds a successful reply. The company is dissolved to bring up the warning, and the officer's
// name holds tags to show that they stay plain text.
QVariantMap companyReply(std::optional<QString> address)
{
    QVariantMap profile{{QStringLiteral("company_name"), QStringLiteral("Kestrel Wines Ltd")},
        {QStringLiteral("company_number"), QStringLiteral("SC123456")}, {QStringLiteral("company_status"), QStringLiteral("dissolved")}};
    // Without an address the key is left out altogether rather than set to an empty text, which is
    // the case where copying must leave the field alone.
    if (address)
        profile.insert(QStringLiteral("registered_office_address"), QVariantMap{{QStringLiteral("address_line_1"), *address}});
    return {{QStringLiteral("companyNumber"), QStringLiteral("SC123456")}, {QStringLiteral("profile"), profile},
        {QStringLiteral("officers"), QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("<b>FINCH, Ada</b>")},
                                         {QStringLiteral("officer_role"), QStringLiteral("director")}}}}};
}

TEST_F(SupplierDetailScreenTest, ALookupBeforeSavingShowsTheCompanyStoresNothingAndCopiesWhatItHas)
{
    open(std::nullopt);
    suppliers::ComplianceTab* tab = screen->complianceTab();
    const suppliers::ComplianceTab::Fields& fields = tab->fields();
    EXPECT_FALSE(tab->companyPanel()->isVisibleTo(tab));
    // Called before any lookup, so there is nothing to copy and the user is told to look the
    // company up first.
    tab->copyCompanyDetails();
    EXPECT_EQ(lastMessage(), "No Companies House record to copy \u2014 run the lookup first");

    struct Row {
        const char* name;
        std::optional<QString> address;
        QString addressAfter;
    };
    const Row rows[] = {
        {"with a registered office", QStringLiteral("1 Quay Street, Leith"), QStringLiteral("1 Quay Street, Leith")},
        {"without one the field keeps its text", std::nullopt, QStringLiteral("Old address")},
    };
    for (const Row& row : rows) {
        // Puts the fields back before each row, so that the second does not pass on what the first
        // copied. The old address is what must survive when the reply has none.
        fields.registeredAddress->setPlainText(QStringLiteral("Old address"));
        fields.legalName->clear();
        // Typed in lower case, so the SC123456 expected after copying can be seen to come from the
        // register.
        fields.companyRegNumber->setText(QStringLiteral("sc123456"));
        runs->companyReply = companyReply(row.address);
        await(tab->lookUpCompany());
        ASSERT_TRUE(tab->companyPanel()->isVisibleTo(tab)) << row.name;
        const QStringList lines = tab->companyPanel()->lines();
        EXPECT_TRUE(lines.contains("Kestrel Wines Ltd")) << row.name;
        EXPECT_TRUE(tab->companyPanel()->rows().contains(std::pair<QString, QString>("Status", "dissolved"))) << row.name;
        EXPECT_TRUE(lines.contains("Companies House lists this company as \"dissolved\" \u2014 not active. Check before "
                                   "placing further orders."))
            << row.name;
        // Register text is shown as it is, never as markup.
        EXPECT_TRUE(lines.contains("<b>FINCH, Ada</b> \u2014 director")) << row.name;
        // Goes through the labels of the whole panel, so a text added later in another format
        // fails here too.
        for (QLabel* label : tab->companyPanel()->findChildren<QLabel*>())
            EXPECT_EQ(label->textFormat(), Qt::PlainText);

        tab->companyPanel()->copyButton()->click();
        EXPECT_EQ(fields.legalName->text(), "Kestrel Wines Ltd") << row.name;
        EXPECT_EQ(fields.companyRegNumber->text(), "SC123456") << row.name;
        EXPECT_EQ(fields.registeredAddress->toPlainText(), row.addressAfter) << row.name;
        EXPECT_EQ(lastMessage(), "Company details copied to the supplier record") << row.name;
    }
    // The supplier was not saved, so neither lookup may leave a record that belongs to nobody.
    EXPECT_TRUE(await(store->get(platform::Query(path(FirestoreDueDiligenceRepository::kCompanyRecords)))).documents.isEmpty());

    // A failed lookup clears what an earlier one showed.
    runs->companyReply = {{QStringLiteral("outcome"), QStringLiteral("error")}, {QStringLiteral("errorMessage"), QStringLiteral("No such company")}};
    await(tab->lookUpCompany());
    EXPECT_EQ(lastMessage(), "No such company");
    // The panel showed a company until now, so this checks that it is hidden again, not that it
    // started out hidden.
    EXPECT_FALSE(tab->companyPanel()->isVisibleTo(tab));
}

TEST_F(SupplierDetailScreenTest, AStoredCompanyRecordShowsWithItsDateAndCopyingItIsSaved)
{
    Supplier beta = Supplier::create(QStringLiteral("Beta"));
    await(suppliers().add(beta));
    // Written to the store before the screen opens, so the panel must show it without a lookup.
    CompanyRecord record;
    record.supplierId = beta.id;
    record.companyNumber = QStringLiteral("SC654321");
    // A fixed local time, shown below as "recorded 2 Mar 2026" with the day not padded to two
    // digits.
    record.fetchedAt = QDateTime(QDate(2026, 3, 2), QTime(9, 30));
    record.profile.companyName = QStringLiteral("Beta Vintners Ltd");
    record.profile.companyStatus = QStringLiteral("active");
    record.profile.registeredOfficeAddress = QStringLiteral("2 Dock Road");
    await(runs->repository->upsertCompanyRecord(record));
    open(beta.id, SupplierTab::compliance);
    suppliers::ComplianceTab* tab = screen->complianceTab();
    // The record is read while the event loop runs, so the panel appears some time after the
    // screen.
    ASSERT_TRUE(processUntil([&] { return tab->companyPanel()->isVisibleTo(tab); }));
    EXPECT_TRUE(tab->companyPanel()->lines().contains("Beta Vintners Ltd"));
    // An active company brings up no warning, unlike the dissolved one in the lookup test.
    EXPECT_EQ(tab->companyPanel()->findChild<QWidget*>("notActiveWarning"), nullptr);
    bool recordedShown = false;
    for (QLabel* label : tab->companyPanel()->findChildren<QLabel*>())
        recordedShown = recordedShown || label->text() == "recorded 2 Mar 2026";
    EXPECT_TRUE(recordedShown);

    tab->companyPanel()->copyButton()->click();
    // Copying changes the form, and the autosave then writes it without a further step. Once the
    // legal name is stored, the other two copied fields are there as well.
    ASSERT_TRUE(processUntil([&] { return storedSupplier(beta.id)->legalName == "Beta Vintners Ltd"; }));
    EXPECT_EQ(storedSupplier(beta.id)->companyRegNumber, "SC654321");
    EXPECT_EQ(storedSupplier(beta.id)->registeredAddress, "2 Dock Road");
}

TEST_F(SupplierDetailScreenTest, BannersTakeTheNewestOutcomesToneAndTheTabMarkFollowsTheChecks)
{
    Supplier beta = Supplier::create(QStringLiteral("Beta"));
    beta.awrsUrn = QStringLiteral("XMAW00000111111");
    await(suppliers().add(beta));
    open(beta.id, SupplierTab::compliance);
    suppliers::ComplianceTab* tab = screen->complianceTab();
    // The starting state: a reference is held but has not been checked. Waiting for it makes sure
    // the tab mark is in place before the first check changes it.
    ASSERT_TRUE(processUntil([&] { return screen->complianceTabToolTip() == "Not verified \u2014 needs attention"; }));

    struct Row {
        CheckOutcome outcome;
        StatusTone tone;
        const char* mark;
    };
    // Approved comes first on purpose. The mark for "not found" is the same as the starting one,
    // so without a good mark in between the wait in that row could end before anything changed.
    const Row rows[] = {
        {CheckOutcome::approved, StatusTone::good, "Checks passed and up to date"},
        {CheckOutcome::notFound, StatusTone::bad, "Not verified \u2014 needs attention"},
        {CheckOutcome::error, StatusTone::warning, "Partly verified \u2014 work outstanding"},
    };
    for (const Row& row : rows) {
        runs->outcome = row.outcome;
        await(tab->checkAwrs());
        // The mark follows the stored checks, so it can lag behind the finished check and has to
        // be waited for.
        ASSERT_TRUE(processUntil([&] { return screen->complianceTabToolTip() == QString::fromUtf8(row.mark); }))
            << checkOutcomeLabel(row.outcome).toStdString();
        EXPECT_TRUE(tab->awrsBannerText().startsWith(checkOutcomeLabel(row.outcome)));
        // The tone follows the newest outcome alone, although the older checks are still in the
        // history.
        EXPECT_EQ(tab->awrsBanner()->tone(), row.tone);
    }

    // A history row generates its check's certificate, then opens it.
    ASSERT_TRUE(processUntil([&] { return tab->certificateButtons().size() == 3; }));
    // Three checks give three buttons, and the first one has no certificate yet. The button is
    // asked for again at every step instead of being kept in a pointer.
    EXPECT_EQ(tab->certificateButtons().front()->toolTip(), "Generate the certificate");
    tab->certificateButtons().front()->click();
    ASSERT_TRUE(processUntil([&] { return tab->certificateButtons().front()->toolTip() == "Open the certificate"; }));
    EXPECT_EQ(lastMessage(), "Certificate regenerated \u2014 tap again to open it");
    // The second click opens the file. The launcher just records the address, so no program
    // starts.
    tab->certificateButtons().front()->click();
    ASSERT_TRUE(processUntil([&] { return launcher->urls.size() == 1; }));
    QFile pdf(launcher->urls.front().toLocalFile());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A PDF starts with these four bytes, so a missing or empty file would fail here.
    EXPECT_TRUE(pdf.read(4) == "%PDF");
}

TEST_F(SupplierDetailScreenTest, TabsFollowTheKindAndBrandsAndPatternsStayTidy)
{
    Supplier ledger = Supplier::create(QStringLiteral("Ledger & Co"));
    ledger.isService = true;
    ledger.expenseType = BankCategory::rent;
    Supplier beta = Supplier::create(QStringLiteral("Beta"));
    beta.brands = {QStringLiteral("Zed Gin")};
    beta.csvNameAliases = {QStringLiteral("BETA LTD")};
    // Both suppliers are stored together, so the second screen can be opened without another
    // write.
    await(suppliers().importAll({ledger, beta}, {}));

    // A service supplier has no Compliance tab to open on.
    open(ledger.id, SupplierTab::compliance);
    // Two tabs instead of eight. The requested Compliance tab is not among them, so the screen
    // falls back to the first.
    EXPECT_EQ(screen->tabTitles(), (QStringList{"Contacts", "Invoice"}));
    EXPECT_EQ(screen->tabs()->currentIndex(), 0);
    // Deleted by hand, because open() puts the next screen into the same pointer.
    delete screen;

    open(beta.id);
    EXPECT_FALSE(screen->brandsTabToolTip().isEmpty()); // no price list yet
    // A tab that a service supplier does not have. When the switch takes it away, the selection
    // must move to the first tab and not stay on an index that is gone.
    screen->tabs()->setCurrentIndex(6);
    screen->serviceSwitch()->setChecked(true);
    EXPECT_EQ(screen->tabs()->currentIndex(), 0);
    screen->serviceSwitch()->setChecked(false);
    EXPECT_EQ(screen->tabTitles().size(), 8);

    // Spaces around the name are trimmed. It ends up ahead of Zed Gin although it was added later.
    screen->brandInput()->setText(QStringLiteral("  Anchor Rum "));
    screen->addBrand();
    // Already among the brands, so the list stays at two, but the input is still cleared.
    screen->brandInput()->setText(QStringLiteral("Zed Gin"));
    screen->addBrand();
    EXPECT_EQ(screen->form().brands, (QStringList{"Anchor Rum", "Zed Gin"}));
    EXPECT_TRUE(screen->brandInput()->text().isEmpty());

    // Patterns that do not compile are not added from the input.
    screen->policyTab()->fields().patternEntry->setText(QStringLiteral("INV-(\\d"));
    // The group in the text above is not closed, so the pattern does not compile and the button
    // adds nothing.
    screen->policyTab()->addPatternButton()->click();
    EXPECT_TRUE(screen->form().invoiceRefPatterns.isEmpty());

    screen->field(FormText::moqValue)->setText(QStringLiteral("150.5"));
    // A minimum in cases must be a whole number, so 6.5 is stored as no value. The minimum in
    // pounds may have decimals and is stored as 150.5.
    screen->field(FormText::moq)->setText(QStringLiteral("6.5"));
    ASSERT_TRUE(processUntil([&] { return storedSupplier(beta.id)->moqValue == 150.5; }));
    EXPECT_EQ(storedSupplier(beta.id)->moq, std::nullopt);
    // The aliases were not edited here, and they must come through a save of the whole form
    // unchanged.
    EXPECT_EQ(storedSupplier(beta.id)->csvNameAliases, beta.csvNameAliases);
    EXPECT_EQ(storedSupplier(beta.id)->brands, (QStringList{"Anchor Rum", "Zed Gin"}));
}

TEST_F(SupplierDetailScreenTest, TheStockTabShowsTheSuppliersReorderCartOnceItHasMappedRows)
{
    const Supplier beta = Supplier::create(QStringLiteral("Beta"));
    await(suppliers().importAll({beta}, {}));
    // Shared by the cart line and the catalogue row below, which ties the two to one product.
    const QString variant = QStringLiteral("gid://shopify/ProductVariant/7");
    // Two cases at 45.50 each, six to a case. The supplier has no catalogue row yet, so the line
    // sits in the cart before the tab can show it.
    container->notifier(reorderCartProvider)
        .addOrUpdate(beta.id, {std::nullopt, variant, QStringLiteral("Sloe Gin"), std::nullopt, std::nullopt, 2, 45.5, 6});
    open(beta.id);
    // Looked up by title, so the test does not depend on the tab's position.
    const int stock = screen->tabTitles().indexOf(QStringLiteral("Stock"));
    ASSERT_GE(stock, 0);
    screen->tabs()->setCurrentIndex(stock);
    // findChild looks at descendants and not at the widget itself. The cast below covers the case
    // where the page is the stock tab.
    auto* tab = screen->tabs()->widget(stock)->findChild<purchasing::StockTab*>();
    if (!tab)
        tab = qobject_cast<purchasing::StockTab*>(screen->tabs()->widget(stock));
    ASSERT_TRUE(tab);
    // Without mapped rows only the way to map them shows, even with lines in the cart.
    EXPECT_TRUE(processUntil([&] { return tab->emptyText()->isVisible(); }));
    EXPECT_FALSE(tab->banner()->isVisible());

    SupplierProduct row = SupplierProduct::create({.supplierId = beta.id, .priceListId = QStringLiteral("pl"),
        .supplierName = QStringLiteral("Sloe Gin"), .price = 45.5, .packSize = 6});
    // These two ids make the row a mapped one, which is what the tab is waiting for.
    row.shopifyProductId = QStringLiteral("gid://shopify/Product/7");
    row.shopifyVariantId = variant;
    await(store->set(path("supplier_catalogue/" + row.id), row.toMap()));
    // The row was written past the notifier, so the provider is told to read the catalogue again.
    await(container->notifier(supplierCatalogueProvider).refresh());
    EXPECT_TRUE(processUntil([&] { return tab->banner()->isVisible(); }));
    // 2 × 45.50 = 91.00. The pack size of 6 does not enter the sum, as the price is per case.
    EXPECT_EQ(tab->banner()->summary()->text(), "Reorder cart: 1 product · 2 cases · £91.00");
}

TEST_F(SupplierDetailScreenTest, APriceSheetIsImportedOnlyOnceSavedAndARepeatNamesItsEntry)
{
    open(std::nullopt);
    auto* import = screen->findChild<QPushButton*>(QStringLiteral("priceSheetImport"));
    ASSERT_TRUE(import);
    // Hidden, as a supplier that has not been saved has no stored record for the import to belong
    // to.
    EXPECT_FALSE(import->isVisibleTo(screen));
    delete screen;

    Supplier beta = Supplier::create(QStringLiteral("Beta"));
    // The path points to no existing file, which the "Open file" check below depends on.
    beta.priceLists = {PriceListRef::create(QStringLiteral("/lists/beta.csv"), QStringLiteral("Autumn"))};
    await(suppliers().importAll({beta}, {}));
    open(beta.id);
    auto* tab = screen->findChild<suppliers::BrandsPricesTab*>();
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->priceListRows()->findChildren<QWidget*>("priceListRow").size(), 1);

    // Attaching asks a label, offering the file's name; cancelling adds nothing.
    for (const bool add : {false, true}) {
        // Runs twice, first turned down and then accepted. The two entries at the end show that
        // only the accepted one was added.
        screen->askPriceListLabel(QStringLiteral("/lists/Winter 2026.v2.xlsx"));
        QInputDialog* ask = nullptr;
        ASSERT_TRUE(processUntil([&] { return (ask = screen->findChild<QInputDialog*>("priceListLabel")); }));
        // Just the last extension is dropped, so the dot inside the name stays.
        EXPECT_EQ(ask->textValue(), "Winter 2026.v2");
        // Spaces on both sides, which the stored label must not have.
        ask->setTextValue(QStringLiteral("  Winter  "));
        add ? ask->accept() : ask->reject();
        // Waits for the dialog to go, so that the next search by the same name cannot find the old
        // one.
        processUntil([&] { return !screen->findChild<QInputDialog*>("priceListLabel"); });
    }
    ASSERT_EQ(screen->form().priceLists.size(), 2);
    EXPECT_EQ(screen->form().priceLists[1].label, "Winter");
    // Finds the first row's button, so the import page must carry the id of the supplier's
    // original price list.
    tab->priceListRows()->findChild<QToolButton*>(QStringLiteral("priceSheetReimport"))->click();
    suppliers::PriceSheetImportScreen* page = nullptr;
    ASSERT_TRUE(processUntil([&] { return (page = screen->window()->findChild<suppliers::PriceSheetImportScreen*>()); }));
    EXPECT_EQ(page->priceListId(), beta.priceLists[0].id);
    page->reject();
    // The page must be gone before the test goes on with the rows behind it.
    EXPECT_TRUE(processUntil([&] { return !screen->window()->findChild<suppliers::PriceSheetImportScreen*>(); }));

    // "Open file" opens only an existing local price-list file; "Remove" drops the entry
    // at once and leaves the file where it is.
    QFile sheet(dir.filePath("winter.csv"));
    // Opening for writing creates the file. Its content does not matter, as it is opened by path
    // and not read.
    ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
    sheet.close();
    screen->askPriceListLabel(sheet.fileName());
    QInputDialog* ask = nullptr;
    ASSERT_TRUE(processUntil([&] { return (ask = screen->findChild<QInputDialog*>("priceListLabel")); }));
    ask->accept();
    ASSERT_TRUE(processUntil([&] { return screen->form().priceLists.size() == 3; }));
    // Collects the buttons anew on every call, so that index 2 refers to the rows as they are at
    // that moment.
    const auto buttons = [&](const char* name) { return tab->priceListRows()->findChildren<QToolButton*>(name); };
    // The first entry's file does not exist, so the user gets a message and the launcher is not
    // called.
    buttons("priceListOpen")[0]->click();
    EXPECT_EQ(lastMessage(), "Could not open file: /lists/beta.csv");
    EXPECT_TRUE(launcher->urls.isEmpty());
    // Index 2 is the entry just added, the one whose file exists.
    buttons("priceListOpen")[2]->click();
    EXPECT_EQ(launcher->urls, QList<QUrl>{QUrl::fromLocalFile(sheet.fileName())});
    buttons("priceListRemove")[2]->click();
    EXPECT_EQ(screen->form().priceLists.size(), 2);
    EXPECT_TRUE(sheet.exists());
    // Waits for the save after the removal. The file is then checked again, since saving might
    // have been the step that deleted it.
    ASSERT_TRUE(processUntil([&] { return storedSupplier(beta.id)->priceLists == screen->form().priceLists; }));
    EXPECT_TRUE(sheet.exists());
}

// A service supplier's PDF invoice, read by the stand-in AI reader, confirmed and saved.
struct ServiceInvoiceUploadTest : SupplierDetailScreenTest {
    // Runs the base set-up first, as it needs the container and the signed-in store. It then
    // leaves a saved service supplier open on its Invoice tab with a PDF ready.
    void SetUp() override
    {
        SupplierDetailScreenTest::SetUp();
        ledger = Supplier::create(QStringLiteral("Ledger & Co"));
        ledger.isService = true;
        ledger.expenseType = BankCategory::professionalServices;
        await(suppliers().add(ledger));
        ASSERT_TRUE(processUntil([&] { return !container->read(configProvider).isLoading(); }));
        open(ledger.id);
        // A service supplier's tabs are Contacts and Invoice, so index 1 is Invoice.
        screen->tabs()->setCurrentIndex(1);
        upload = screen->findChild<suppliers::ServiceInvoiceUploadButton*>();
        ASSERT_TRUE(upload);
        pdf = writePdf();
    }
    QString writePdf()
    {
        const QString path = dir.filePath("invoice.pdf");
        QPdfWriter writer(path);
        QPainter painter(&writer);
        painter.drawText(QPointF(200, 400), QStringLiteral("Invoice LED-1043 total 240.00"));
        // Ends painting before the path is handed out, which completes the file for the upload to
        // read.
        painter.end();
        return path;
    }
    // Starts the upload, waits for the dialog and hands it to the test.
    suppliers::ServiceInvoiceConfirmDialog* startUpload(std::optional<QCoro::Task<>>& running)
    {
        // The caller owns the task through the optional, so the upload stays alive while the test
        // works with the dialog. A second upload replaces a task that has already ended.
        running.emplace(upload->uploadFile(pdf));
        suppliers::ServiceInvoiceConfirmDialog* dialog = nullptr;
        // The dialog opens after the reading attempt, so up to ten seconds are allowed. The result
        // can be null, so tests check it before use.
        processUntil([&] {
            dialog = upload->findChild<suppliers::ServiceInvoiceConfirmDialog*>();
            return dialog && dialog->isVisible();
        }, 10000);
        return dialog;
    }
    // Uses a repository of its own on the same store, so the list comes from the stored documents
    // and not from a provider.
    QList<Invoice> storedInvoices() { return await(FirestoreInvoiceRepository(store, kStoreId).getAll()); }
    bool pdfStored(const QString& invoiceId)
    {
        // Looks at the disk under the folder given to the file storage, so it does not rely on the
        // invoice's own path field.
        return QFile::exists(dir.filePath("files/objects/" + InvoiceStorageService::pathFor(kStoreId, invoiceId)));
    }
    QString message()
    {
        // Like lastMessage(), but starts from the window the upload button is in. The last
        // matching label wins.
        QString text;
        for (QLabel* label : upload->window()->findChildren<QLabel*>())
            if (label->objectName() == QLatin1String("transientMessage"))
                text = label->text();
        return text;
    }

    Supplier ledger;
    suppliers::ServiceInvoiceUploadButton* upload = nullptr;
    QString pdf;
};

TEST_F(ServiceInvoiceUploadTest, TheReadInvoiceIsConfirmedAndAddedWithItsPdfAndADuplicateLeavesNoPdf)
{
    // The first answer is a 429 that asks for 3 seconds, the second a readable invoice, so the
    // upload succeeds on its second request.
    aiReader.answer({fakes::FakeInvoiceReader::busy(429, 3),
        fakes::FakeInvoiceReader::invoice({{"invoiceNumber", "LED-1043"}, {"invoiceDate", "2026-11-03"},
            {"dueDate", "2026-12-03"}, {"totalGross", 240}})});
    std::optional<QCoro::Task<>> running;
    suppliers::ServiceInvoiceConfirmDialog* dialog = startUpload(running);
    ASSERT_TRUE(dialog);
    // One wait of 3 seconds, taken from the busy answer. The fixture's sleep records it without
    // waiting.
    EXPECT_EQ(readerWaits, QList<int>{3});
    EXPECT_FALSE(dialog->showsReadFailure());
    EXPECT_EQ(dialog->numberField()->text(), "LED-1043");
    EXPECT_EQ(dialog->amountField()->text(), "240.00");
    EXPECT_EQ(dialog->invoiceDate().date(), QDate(2026, 11, 3));
    // Taken from the supplier's expense type, as the reader's answer holds no category.
    EXPECT_EQ(dialog->categoryChoice()->currentText(), "Professional Services");
    dialog->saveButton()->click();
    // Saving ends with the upload's task, so the register and the stored file are not looked at
    // before it is done.
    await(std::move(*running));
    EXPECT_EQ(message(), "Invoice added to the register.");
    const QList<Invoice> stored = storedInvoices();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].invoiceNumber, "LED-1043");
    // value_or gives an invalid date if the due date is missing, so the comparison fails instead
    // of reading an empty optional.
    EXPECT_EQ(stored[0].dueDate.value_or(QDateTime()).date(), QDate(2026, 12, 3));
    EXPECT_EQ(stored[0].invoiceAmount, 240);
    EXPECT_EQ(stored[0].status, InvoiceStatus::outstanding);
    EXPECT_EQ(stored[0].pdfStoragePath, InvoiceStorageService::pathFor(kStoreId, stored[0].id));
    // Both halves are needed: the invoice names the path, and the file is really there.
    EXPECT_TRUE(pdfStored(stored[0].id));

    // The same number again: refused before its PDF is stored.
    dialog = startUpload(running);
    ASSERT_TRUE(dialog);
    // Other case and extra spaces, so the comparison must ignore both. The message shows the
    // number trimmed but in the case it was typed.
    dialog->numberField()->setText(QStringLiteral(" led-1043 "));
    dialog->saveButton()->click();
    await(std::move(*running));
    EXPECT_EQ(message(), "Could not save the invoice: Invoice led-1043 from Ledger & Co already exists (outstanding).");
    EXPECT_EQ(storedInvoices().size(), 1);
    // Counts the folders under invoices. One is left from the first upload, so the refused one
    // stored nothing, not even under an id that no invoice has.
    EXPECT_EQ(QDir(dir.filePath("files/objects/stores/" + kStoreId + "/invoices")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
}

TEST_F(ServiceInvoiceUploadTest, AnUnreadableAnswerOpensTheDialogEmptyAndATotalIsRequired)
{
    // The request succeeds but its content cannot be parsed, which is why the diagnostic line
    // speaks of HTTP 200.
    aiReader.answer({fakes::FakeInvoiceReader::malformed()});
    std::optional<QCoro::Task<>> running;
    suppliers::ServiceInvoiceConfirmDialog* dialog = startUpload(running);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->showsReadFailure());
    EXPECT_EQ(dialog->diagnosticText(),
        "text: HTTP 200, stop=end_turn, 20 chars, 0 line objects recovered \u2014 but no header/lines parsed from the JSON");
    EXPECT_TRUE(dialog->numberField()->text().isEmpty());
    // Without a date from the reader the field starts at today.
    EXPECT_EQ(dialog->invoiceDate().date(), QDate::currentDate());
    // An empty total and two ways of writing zero are refused alike. The dialog stays open, so
    // what was entered is not lost.
    for (const char* total : {"", "0", "0.00"}) {
        dialog->amountField()->setText(QString::fromLatin1(total));
        dialog->saveButton()->click();
        EXPECT_EQ(dialog->errorText(), "Enter the invoice total (gross).") << total;
        EXPECT_TRUE(dialog->isVisible());
    }
    dialog->amountField()->clear();
    // Sent key by key, as setText would bypass a validator on the field. "12.34" is taken, then
    // the 5 would be a third decimal, the next point a second one and the 6 again a third decimal.
    QTest::keyClicks(dialog->amountField(), QStringLiteral("12.345.6"));
    EXPECT_EQ(dialog->amountField()->text(), "12.34");
    // Turning the dialog down also ends the upload, so the task can be awaited, the button is free
    // again and nothing was stored.
    dialog->reject();
    await(std::move(*running));
    EXPECT_FALSE(upload->isBusy());
    EXPECT_TRUE(storedInvoices().isEmpty());
}

TEST_F(ServiceInvoiceUploadTest, APdfThatCannotBeStoredLeavesTheInvoiceAddedWithoutIt)
{
    // The storage folder is a file: nothing can be stored under it.
    QDir(dir.filePath("files")).removeRecursively();
    // The folder had to be removed first, since a file cannot take the name of an existing
    // directory.
    QFile blocker(dir.filePath("files"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    aiReader.answer({fakes::FakeInvoiceReader::invoice({{"invoiceNumber", "LED-2000"}, {"totalGross", 10}})});
    std::optional<QCoro::Task<>> running;
    suppliers::ServiceInvoiceConfirmDialog* dialog = startUpload(running);
    ASSERT_TRUE(dialog);
    dialog->saveButton()->click();
    await(std::move(*running));
    // The reason after the colon comes from the storage layer and may differ by platform, so just
    // the start is compared.
    EXPECT_TRUE(message().startsWith("Invoice added to the register, but its PDF could not be stored: ")) << message().toStdString();
    ASSERT_EQ(storedInvoices().size(), 1);
    // The invoice must not name a file that is not there, so its path stays unset.
    EXPECT_EQ(storedInvoices()[0].pdfStoragePath, std::nullopt);
}

struct ServiceInvoiceWithoutKeyTest : ServiceInvoiceUploadTest {
    void SetUp() override
    {
        // Set before the base set-up, which reads it to decide whether to write the key.
        withAiKey = false;
        ServiceInvoiceUploadTest::SetUp();
    }
};

TEST_F(ServiceInvoiceWithoutKeyTest, NoKeyOpensTheDialogAtOnceWithTheFailureLine)
{
    std::optional<QCoro::Task<>> running;
    suppliers::ServiceInvoiceConfirmDialog* dialog = startUpload(running);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->showsReadFailure());
    // No request reached the server, so the failure was decided from the missing key alone.
    EXPECT_TRUE(aiReader.received().isEmpty());
    // The upload goes on by hand: a total is enough to save, and one decimal is accepted.
    dialog->amountField()->setText(QStringLiteral("99.5"));
    dialog->saveButton()->click();
    await(std::move(*running));
    EXPECT_EQ(message(), "Invoice added to the register.");
    ASSERT_EQ(storedInvoices().size(), 1);
    // The number field was left empty, and the invoice is stored without a number rather than with
    // an empty text.
    EXPECT_EQ(storedInvoices()[0].invoiceNumber, std::nullopt);
}

} // namespace
