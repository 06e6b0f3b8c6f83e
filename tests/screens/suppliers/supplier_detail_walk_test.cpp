/*
 * Walks the supplier detail screen through one long scenario on real widgets, checking steps
 * against what the screen shows, what the provider holds and what the store contains. The steps
 * build on one another: the supplier saved by typing a name is the one later given a policy,
 * patterns, checks and company details, so their order matters. Saves and updates arrive
 * asynchronously, so expectations on them poll the event loop first. At the end a second container
 * on the same store writes to that supplier while the screen has its own edit pending, and both
 * edits must survive.
 */
#include "platform/document_store/local_document_store.h"
#include "providers/payables/bank_providers.h"
#include "providers/payables/invoices_provider.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/store_due_diligence_device.h"
#include "providers/suppliers/suppliers_provider.h"
#include "repositories/payables/firestore_bank_repository.h"
#include "navigation/route_table.h"
#include "navigation/router.h"
#include "screens/suppliers/brands_prices_tab.h"
#include "screens/suppliers/company_accounts_table.h"
#include "screens/suppliers/company_house_panel.h"
#include "screens/suppliers/compliance_tab.h"
#include "screens/suppliers/policy_tab.h"
#include "screens/suppliers/price_list_standing_banner.h"
#include "screens/suppliers/removable_chip.h"
#include "screens/suppliers/suggested_pattern_dialog.h"
#include "screens/suppliers/supplier_detail_screen.h"
#include "support/core/second_device.h"
#include "utils/suppliers/sic_codes.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace ravelin;
using namespace Qt::StringLiterals;
using ravelin::test::await;
using ravelin::test::processUntil;
using suppliers::SupplierDetailScreen;

namespace {

// A company with officers, SIC codes and two filed years, as the register answers.
fakes::FakeCheckFunctions::Company registeredCompany()
{
    fakes::FakeCheckFunctions::Company company = test::activeCompany();
    // The test looks for both codes in the panel line that follows "SIC codes", so a change here
    // needs the same change there.
    company.profile.insert(u"sic_codes"_s, QJsonArray{u"11010"_s, u"46342"_s});
    company.officers = QJsonArray{QJsonObject{{u"name"_s, u"FINCH, Ada"_s}, {u"officer_role"_s, u"director"_s}}};
    company.accounts = QJsonObject{{u"available"_s, true}, {u"currency"_s, u"GBP"_s},
        {u"periods"_s, QJsonArray{QJsonObject{{u"made_up_to"_s, u"2025-03-31"_s}, {u"turnover"_s, 410000}},
                           QJsonObject{{u"made_up_to"_s, u"2024-03-31"_s}, {u"turnover"_s, 380000}}}}};
    return company;
}

// Device A on the loopback registers, check functions and file storage with the
// detail screen open in a shell tab; device B is the same shop on a second connection
// to the store's file, with the same registers.
struct SupplierDetailWalk : test::DueDiligenceDevice {
    void SetUp() override
    {
        DueDiligenceDevice::SetUp();
        // A skip inside the base SetUp leaves only that function, so it is tested for here, before
        // the members it would have prepared are used.
        if (IsSkipped())
            return;
        functions.addCompany(test::kCompany, registeredCompany());
        await(container->notifier(suppliersProvider).listed());
        onB = &startOtherDevice(u"device-b"_s, true);
    }
    void TearDown() override
    {
        // The screen was handed the container and the router, so it goes while both still exist.
        // When the test was skipped or stopped early the pointer is null and the delete does
        // nothing.
        delete screen;
        other.stop();
    }

    // Looks in the container's in-memory list, so it tells what that device knows, not what is
    // stored. The result is a copy and stays usable after the list changes.
    std::optional<Supplier> held(state::ProviderContainer& on, const QString& id)
    {
        for (const Supplier& s : on.read(suppliersProvider))
            if (s.id == id)
                return s;
        return std::nullopt;
    }
    // Reads the document past the providers, which proves that a save reached the store. It does
    // not test whether the document exists, so call it with an id already saved.
    Supplier inStore(const QString& id) { return Supplier::fromMap(await(store->get(path(u"suppliers/"_s + id))).data); }
    QStringList saveFirstTexts() const
    {
        QStringList shown;
        // A waiting tab has a bare label as its page; the cast gives null for other pages and they
        // are passed over.
        for (int i = 0; i < screen->tabs()->count(); ++i)
            if (auto* label = qobject_cast<QLabel*>(screen->tabs()->widget(i));
                label && label->text().startsWith(u"Save the supplier first"_s))
                shown << label->text();
        return shown;
    }
    QString lastMessage() const
    {
        QString text;
        // With several messages present the one listed last wins. No match gives an empty string,
        // which the test uses to show that no message appeared.
        for (QLabel* label : screen->window()->findChildren<QLabel*>())
            if (label->objectName() == QLatin1String("transientMessage"))
                text = label->text();
        return text;
    }
    static void typeAndEnter(QLineEdit* field, const QString& text)
    {
        // Sends key events because setText would not emit returnPressed. Clearing first keeps text
        // left from a refused entry out of the new one.
        field->clear();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // The title must match exactly: an unknown one gives index -1, and the current tab stays.
    void showTab(const QString& title) { screen->tabs()->setCurrentIndex(screen->tabTitles().indexOf(title)); }

    state::ProviderContainer* onB = nullptr;
    navigation::Router router{std::make_shared<navigation::RouteTable>()};
    // Built in the test body, since it needs the id of the shell tab opened there, and deleted in
    // TearDown.
    SupplierDetailScreen* screen = nullptr;
};

TEST_F(SupplierDetailWalk, ANewSupplierIsNamedSetUpAndCheckedWhileTheOtherDeviceChecksAndEditsItsContacts)
{
    // A new supplier: eight tabs, four of them waiting for the first save.
    TabManagerNotifier& shell = container->notifier(tabManagerProvider);
    // The tab is opened before the screen is built, because the constructor takes the active tab's
    // id; the tab's title is later expected to follow the supplier's name.
    shell.openOrFocus(u"/suppliers/new"_s, std::nullopt, std::nullopt, true);
    screen = new SupplierDetailScreen(*container, router, std::nullopt, shell.state().activeTabId,
        suppliers::SupplierTab::contacts);
    screen->resize(1100, 900);
    screen->show();
    EXPECT_EQ(screen->tabTitles().size(), 8);
    EXPECT_EQ(saveFirstTexts().size(), 4);
    // The id exists before the first save, so the lookups below can wait for it to appear.
    const QString id = screen->supplierId();

    // A name: saved once typing has stopped for 700 ms, and the tabs unlock.
    QTest::keyClicks(screen->field(FormText::name), u"Kestrel Spirits"_s);
    QElapsedTimer sinceTyping;
    sinceTyping.start();
    EXPECT_EQ(screen->saveIndicatorText(), u"Saving\u2026"_s);
    ASSERT_TRUE(processUntil([&] { return held(*container, id).has_value(); }));
    // The timer starts a moment after the last key restarts the screen's delay, so it may read
    // slightly short; with 700 ms the bound is 695.
    EXPECT_GE(sinceTyping.elapsed(), SupplierDetailScreen::kAutoSaveMs - 5);
    ASSERT_TRUE(processUntil([&] { return screen->saveIndicatorText() == u"Saved"_s; }));
    EXPECT_TRUE(saveFirstTexts().isEmpty());
    EXPECT_EQ(shell.state().activeTab()->title, u"Kestrel Spirits"_s);

    // Policy: "Either" stores both and a second tap clears it.
    showTab(u"Policy"_s);
    suppliers::PolicyTab* policy = screen->policyTab();
    policy->caseSegment(CasePolicy::both)->click();
    // Waiting until the screen is no longer dirty keeps the store from being read before the
    // delayed save has landed.
    ASSERT_TRUE(processUntil([&] { return !screen->isDirty(); }));
    EXPECT_EQ(inStore(id).toMap().value(Supplier::kCasePolicy), u"both"_s);
    policy->caseSegment(CasePolicy::both)->click();
    ASSERT_TRUE(processUntil([&] { return !screen->isDirty(); }));
    // A cleared policy must leave no key at all in the map, not an empty value.
    EXPECT_FALSE(inStore(id).toMap().contains(Supplier::kCasePolicy));

    // Patterns: the typed one trimmed; one that does not compile stays in the field.
    QLineEdit* entry = policy->fields().patternEntry;
    typeAndEnter(entry, u" INV-\\d+ "_s);
    // The open bracket is never closed, so this is no valid expression. The refusal raises no
    // transient message either.
    typeAndEnter(entry, u"INV-("_s);
    EXPECT_EQ(entry->text(), u"INV-("_s);
    EXPECT_TRUE(lastMessage().isEmpty());
    entry->clear();

    // The suggestion from two invoices and a bank line that names one of them.
    for (const QString& number : {u"WC-53090"_s, u"WC-53101"_s})
        await(container->notifier(invoicesProvider)
                  .create(Invoice::create({.invoiceDate = QDateTime::currentDateTime(),
                      .supplierId = id,
                      .supplierName = u"Kestrel Spirits"_s,
                      .amount = 96,
                      .invoiceNumber = number})));
    BankLedgerEntry paid;
    paid.id = u"line-1"_s;
    paid.date = QDateTime::currentDateTime();
    paid.description = u"FPO KESTREL SPIRITS WC-53090"_s;
    paid.amount = -96;
    paid.categoryId = BankCategory::supplierPayment;
    paid.importedAt = paid.date;
    // The line goes straight into the store, so the ledger provider is invalidated to read again,
    // and the suggestion is asked for only once it holds the line.
    await(store->set(path(FirestoreBankRepository::kLedger + u"/line-1"_s), paid.toMap()));
    container->invalidate(bankLedgerProvider);
    ASSERT_TRUE(processUntil([&] { return container->read(bankLedgerProvider).size() == 1; }));
    // Not awaited yet: the call finishes only after the dialog is answered, so waiting here would
    // never reach the click.
    auto suggesting = policy->suggestPattern();
    suppliers::SuggestedPatternDialog* dialog = nullptr;
    ASSERT_TRUE(processUntil([&] { return (dialog = policy->findChild<suppliers::SuggestedPatternDialog*>()); }));
    dialog->addButton()->click();
    await(std::move(suggesting));
    QStringList chips;
    for (const suppliers::RemovableChip* chip : policy->patternChips())
        chips << chip->text();
    // Typed pattern first, suggested one after it. WC-53090 and WC-53101 share "WC-" and then
    // differ within five digits, which gives WC\-\d{5} with the hyphen escaped.
    EXPECT_EQ(chips, (QStringList{u"INV-\\d+"_s, u"WC\\-\\d{5}"_s}));
    ASSERT_TRUE(processUntil([&] { return !screen->isDirty(); }));
    EXPECT_EQ(inStore(id).invoiceRefPatterns, chips);

    // Brands & Prices: the banner and the tab's mark tell the price-list standing.
    showTab(u"Brands & Prices"_s);
    suppliers::BrandsPricesTab* brands = screen->findChild<suppliers::BrandsPricesTab*>();
    ASSERT_TRUE(brands);
    // isVisibleTo asks about the banner relative to its tab, so the answer does not depend on
    // whether the windows around it are shown.
    EXPECT_TRUE(brands->banner()->isVisibleTo(brands));
    EXPECT_EQ(brands->banner()->message()->text(), u"No price list imported"_s);
    EXPECT_EQ(screen->brandsTabToolTip(), u"No price list imported"_s);

    // Compliance: an AWRS check on the register gives the banner with the review date
    // (its certificate not stored yet: the storage refuses for now).
    showTab(u"Compliance"_s);
    suppliers::ComplianceTab* compliance = screen->complianceTab();
    compliance->fields().awrsUrn->setText(test::kUrn);
    storageAccepts = false;
    await(compliance->checkAwrs());
    // Accepting again from here on lets the certificate be generated further down, while the check
    // just made stays without one.
    storageAccepts = true;
    ASSERT_TRUE(processUntil([&] { return compliance->awrsBannerText().contains(u"Next review due "_s); }));
    EXPECT_TRUE(compliance->awrsBannerText().startsWith(u"Approved"_s));

    // A company look-up: the officers, the SIC codes with their descriptions and the accounts table.
    SicCodes::ensureLoaded();
    compliance->fields().companyRegNumber->setText(test::kCompany);
    await(compliance->lookUpCompany());
    suppliers::CompanyHousePanel* panel = compliance->companyPanel();
    ASSERT_TRUE(processUntil([&] { return panel->isVisibleTo(compliance); }));
    const QStringList lines = panel->lines();
    EXPECT_TRUE(lines.contains(u"FINCH, Ada \u2014 director"_s)) << lines.join('\n').toStdString();
    const qsizetype sic = lines.indexOf(u"SIC codes"_s);
    // A missing heading gives -1, and sic + 1 would then point at the first line, so the test
    // stops here instead.
    ASSERT_GE(sic, 0) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.value(sic + 1).contains(u"11010 \u2014 Distilling, rectifying and blending of spirits"_s))
        << lines.value(sic + 1).toStdString();
    EXPECT_TRUE(lines.value(sic + 1).contains(u"46342 \u2014 "_s));
    ASSERT_TRUE(panel->findChild<suppliers::CompanyAccountsTable*>());

    // "Copy to supplier": the three fields, saved.
    panel->copyButton()->click();
    EXPECT_EQ(compliance->fields().legalName->text(), u"KESTREL SPIRITS LIMITED"_s);
    ASSERT_TRUE(processUntil([&] { return inStore(id).legalName == u"KESTREL SPIRITS LIMITED"_s; }));
    EXPECT_EQ(inStore(id).companyRegNumber, test::kCompany);
    EXPECT_TRUE(inStore(id).registeredAddress.value_or(QString()).contains(u"1 High Street"_s));

    // The AWRS check's history row makes its certificate, then opens it from storage.
    ASSERT_TRUE(processUntil([&] { return compliance->certificateButtons().size() == 2; }));
    QPushButton* certificate = compliance->certificateButtons().back();
    EXPECT_EQ(certificate->toolTip(), u"Generate the certificate"_s);
    certificate->click();
    ASSERT_TRUE(processUntil([&] { return lastMessage() == u"Certificate regenerated \u2014 tap again to open it"_s; }));
    // The button is fetched anew on each poll, because the history may rebuild its rows once the
    // certificate is stored and leave the earlier pointer stale.
    ASSERT_TRUE(processUntil(
        [&] { return compliance->certificateButtons().back()->toolTip() == u"Open the certificate"_s; }));
    const int opened = int(launcher->urls.size());
    compliance->certificateButtons().back()->click();
    ASSERT_TRUE(processUntil([&] { return int(launcher->urls.size()) == opened + 1; }));
    // Only the host is compared: it shows that the link leads to the storage bucket without fixing
    // the rest of the address.
    EXPECT_EQ(launcher->urls.back().host(), bucket.baseUrl().host());

    // B records a check and edits the contacts while A edits the order website.
    ASSERT_TRUE(processUntil([&] { return held(*onB, id) && held(*onB, id)->awrsUrn == test::kUrn; }, 10000));
    const int before = int(compliance->historyLines().size());
    const Supplier onBBefore = *held(*onB, id);
    await(onB->notifier(dueDiligenceProvider).runAwrsCheck(onBBefore));
    Supplier onBAfter = onBBefore;
    onBAfter.ordersContact = SupplierContact{u"Orders desk"_s, u"0113 496 0000"_s, std::nullopt};
    // Started but not awaited, so that A's edit begins while B's write may still be under way. B
    // changes only the contact and A only the website, so neither has cause to overwrite the
    // other.
    auto writingB = onB->notifier(suppliersProvider).update(onBBefore, onBAfter);
    policy->fields().onlineOrderUrl->setText(u"https://trade.kestrel.example"_s);
    EXPECT_TRUE(processUntil([&] { return int(compliance->historyLines().size()) == before + 1; }, 10000))
        << "A's history shows B's check live";
    await(std::move(writingB));
    ASSERT_TRUE(processUntil([&] { return !screen->isDirty(); }));
    const auto both = [&](state::ProviderContainer& on) {
        const std::optional<Supplier> s = held(on, id);
        // The patterns and legal name from earlier steps are checked too, since a write of a whole
        // outdated supplier would roll them back. A missing contact compares as an empty name and
        // fails.
        return s && s->onlineOrderUrl == u"https://trade.kestrel.example"_s
            && s->ordersContact.value_or(SupplierContact{}).name == u"Orders desk"_s
            && s->invoiceRefPatterns == chips && s->legalName == u"KESTREL SPIRITS LIMITED"_s;
    };
    EXPECT_TRUE(processUntil([&] { return both(*container) && both(*onB); }, 10000));
    // Asked again for A alone, so that a failure shows which device lacks the edits.
    EXPECT_TRUE(both(*container)) << "A";
    const Supplier stored = inStore(id);
    EXPECT_EQ(stored.onlineOrderUrl, u"https://trade.kestrel.example"_s);
    EXPECT_EQ(stored.ordersContact.value_or(SupplierContact{}).name, u"Orders desk"_s);
}

} // namespace
