/*
 * Drives the supplier detail screen through its widgets, by typing, clicking and choosing, and
 * checks both what the tabs show and what ends up in the local store. A typical test adds a
 * supplier through the suppliers notifier, opens a screen on its id, edits a field, waits until
 * the screen is no longer dirty, and then reads the document back from the store. That wait
 * matters, because there is no save button pressed here: edits are saved by the screen itself, and
 * a read before it settles could see the old record. The fixture holds one screen at a time, and
 * opening another destroys the first.
 */
#include "screens/suppliers/supplier_detail_screen.h"

#include "navigation/route_table.h"
#include "navigation/router.h"
#include "platform/crash_log.h"
#include "platform/document_store/local_document_store.h"
#include "providers/payables/bank_providers.h"
#include "providers/payables/invoices_provider.h"
#include "providers/store_fixture.h"
#include "providers/suppliers/suppliers_provider.h"
#include "registry/application_areas.h"
#include "repositories/payables/firestore_bank_repository.h"
#include "screens/suppliers/compliance_tab.h"
#include "screens/suppliers/contacts_tab.h"
#include "screens/suppliers/policy_tab.h"
#include "screens/suppliers/removable_chip.h"
#include "screens/suppliers/substitutions_section.h"
#include "screens/suppliers/suggested_pattern_dialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QPushButton>
#include <QToolButton>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;
using suppliers::PolicyTab;
using suppliers::SupplierDetailScreen;
using suppliers::SupplierTab;

namespace {

// The detail screen's tabs on a signed-in device of the embedded store.
struct SupplierDetailTabsTest : test::StoreFixture {
    void SetUp() override
    {
        platform::CrashLog::init();
        areas = applicationAreas();
        configure();
        start();
        signIn();
        // Holds the test body back until the supplier listing asked for after sign-in has
        // completed.
        await(suppliers().listed());
    }
    // The test framework calls this before the fixture's members are destroyed, so the screen goes
    // while the router and container it was given still exist. Deleting a null pointer is harmless
    // when a test opened no screen.
    void TearDown() override { delete screen; }

    SuppliersNotifier& suppliers() { return container->notifier(suppliersProvider); }
    // Returns the record it was handed, not one read back, so its id is the one that
    // Supplier::create gave it. Because the add is awaited, the result can go straight into
    // open().
    Supplier added(Supplier supplier)
    {
        await(suppliers().add(supplier));
        return supplier;
    }
    void open(std::optional<QString> id, SupplierTab tab = SupplierTab::contacts)
    {
        // Widget pointers taken from an earlier screen dangle from here on, so a test that reopens
        // must fetch its tabs and fields again.
        delete screen;
        screen = new SupplierDetailScreen(*container, router, std::move(id), QString(), tab);
        screen->resize(1000, 900);
        screen->show();
    }
    PolicyTab* policy() const { return screen->policyTab(); }
    // Reads the document itself rather than the notifier or the form, so an expectation on it
    // proves what was written and not merely what the screen holds in memory.
    Supplier stored(const QString& id)
    {
        const platform::DocumentSnapshot doc = await(store->get(path("suppliers/" + id)));
        return Supplier::fromMap(doc.data);
    }
    // True at once if nothing has been edited, so it says something only after a change. Tests
    // assert it before reading the store, which stops them there if the screen stays dirty.
    bool saved() { return processUntil([&] { return !screen->isDirty(); }); }
    QString currentTab() const { return screen->tabs()->tabText(screen->tabs()->currentIndex()); }
    QString lastMessage()
    {
        // Searches the whole window, not just the screen, and keeps the last matching label. With
        // no message showing, the result is an empty string, which one test relies on to prove
        // that nothing was announced.
        QString text;
        for (QLabel* label : screen->window()->findChildren<QLabel*>())
            if (label->objectName() == QLatin1String("transientMessage"))
                text = label->text();
        return text;
    }
    static QStringList texts(const QList<suppliers::RemovableChip*>& chips)
    {
        QStringList shown;
        for (const suppliers::RemovableChip* chip : chips)
            shown << chip->text();
        return shown;
    }
    // Types into the field as a person does and presses Enter.
    static void typeAndEnter(QLineEdit* field, const QString& text)
    {
        field->clear();
        // Key events pass through the field's own input checks, which setText would bypass. That
        // is why tests about refused characters type their text instead of setting it.
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    navigation::Router router{std::make_shared<navigation::RouteTable>()};
    // Owned by the fixture: replaced in open() and deleted in TearDown().
    SupplierDetailScreen* screen = nullptr;
};

TEST_F(SupplierDetailTabsTest, TheTabSetAndTheOpeningTabFollowTheKindAndTheRoute)
{
    Supplier ledger = Supplier::create(QStringLiteral("Ledger & Co"));
    ledger.isService = true;
    ledger.expenseType = BankCategory::rent;
    added(ledger);
    const Supplier beta = added(Supplier::create(QStringLiteral("Beta")));
    const QStringList eight = {"Contacts", "Policy", "Brands & Prices", "Catalogue", "Invoice", "Stock",
        "Purchase Orders", "Compliance"};
    struct Row {
        const char* name;
        QString id;
        SupplierTab opening;
        QStringList tabs;
        QString selected;
    };
    // The first row asks for a tab that a service supplier does not have, so the screen is
    // expected to fall back to Contacts. The other two show that the requested tab is honoured
    // when it exists.
    const Row rows[] = {
        {"a service supplier opened on compliance", ledger.id, SupplierTab::compliance, {"Contacts", "Invoice"}, "Contacts"},
        {"a stock supplier opened on compliance", beta.id, SupplierTab::compliance, eight, "Compliance"},
        {"a stock supplier opened on contacts", beta.id, SupplierTab::contacts, eight, "Contacts"},
    };
    for (const Row& row : rows) {
        open(row.id, row.opening);
        EXPECT_EQ(screen->tabTitles(), row.tabs) << row.name;
        if (row.tabs.size() == 8) {
            // QTabWidget reads a single "&" as the mark of a shortcut key, so the tab text has to
            // double it, while tabTitles() gives the plain title with one.
            EXPECT_EQ(screen->tabs()->tabText(2), "Brands && Prices") << "its \"&\" drawn, not taken as a shortcut mark";
        }
        EXPECT_EQ(currentTab(), row.selected) << row.name;
    }

    // Turning it into a service supplier while on Compliance, and back: Contacts each time.
    open(beta.id, SupplierTab::compliance);
    // Kept so that the check further down can prove the switch changes the pages inside the same
    // tab widget instead of building a new one.
    QTabWidget* tabs = screen->tabs();
    screen->serviceSwitch()->setChecked(true);
    EXPECT_EQ(screen->tabTitles(), (QStringList{"Contacts", "Invoice"}));
    EXPECT_EQ(currentTab(), "Contacts");
    EXPECT_EQ(screen->contactsTab()->cardTitles(), QStringList{"Company Contact"});
    screen->serviceSwitch()->setChecked(false);
    EXPECT_EQ(screen->tabTitles(), eight);
    EXPECT_EQ(currentTab(), "Contacts");
    EXPECT_EQ(screen->tabs(), tabs);
    EXPECT_EQ(screen->contactsTab()->cardTitles(), (QStringList{"Brand Ambassador (BA)", "Orders Contact"}));
}

TEST_F(SupplierDetailTabsTest, ANewSupplierShowsEveryTabAndItsSaveFirstTextsUntilItIsSaved)
{
    open(std::nullopt);
    // A new supplier has its id before anything is saved. It is a UUID without braces, 36
    // characters in groups of 8-4-4-4-12, so index 14 (8 + 1 + 4 + 1) is the version digit, 4 for
    // a random one.
    EXPECT_EQ(screen->supplierId().size(), 36);
    EXPECT_EQ(screen->supplierId()[14], QLatin1Char('4'));
    EXPECT_EQ(screen->tabTitles().size(), 8);
    // A tab that needs a saved supplier has a bare QLabel as its page, so the cast picks those out
    // and passes over real pages. The texts come back in tab order.
    const auto saveFirst = [&] {
        QStringList shown;
        for (int i = 0; i < screen->tabs()->count(); ++i)
            if (auto* label = qobject_cast<QLabel*>(screen->tabs()->widget(i));
                label && label->text().startsWith(QLatin1String("Save the supplier first")))
                shown << label->text();
        return shown;
    };
    EXPECT_EQ(saveFirst(),
        (QStringList{"Save the supplier first to manage catalogue.", "Save the supplier first to import invoices.",
            "Save the supplier first to view stock.", "Save the supplier first to raise purchase orders."}));
    // Asks whether the button would show if the Policy tab did. Plain isVisible() would be false
    // in any case here, since Contacts is the current tab.
    EXPECT_FALSE(policy()->suggestButton()->isVisibleTo(policy()));
    EXPECT_EQ(policy()->substitutions(), nullptr);

    // Giving the name is enough to get the supplier saved. Once isNew() turns false, the
    // placeholder pages must be gone and the pattern button and substitutions section must have
    // appeared on the Policy tab.
    screen->field(FormText::name)->setText(QStringLiteral("Harbour Wines"));
    ASSERT_TRUE(processUntil([&] { return !screen->isNew(); }));
    EXPECT_TRUE(saveFirst().isEmpty());
    EXPECT_TRUE(policy()->suggestButton()->isVisibleTo(policy()));
    ASSERT_TRUE(policy()->substitutions());
    EXPECT_EQ(policy()->substitutions()->title(), "Word Substitutions");
}

TEST_F(SupplierDetailTabsTest, AMinimumOrderValueShowsAsItWasStored)
{
    // Only the first element names std::pair: the list takes its type from that one, and the
    // others convert to it. The values cover a whole number shown without a decimal part, one
    // decimal, and 20.05, which binary floating point cannot hold exactly and which must still
    // show without stray digits.
    for (const auto& [value, shown] : {std::pair{20.0, "20"}, {12.5, "12.5"}, {20.05, "20.05"}}) {
        Supplier beta = Supplier::create(QStringLiteral("Beta"));
        beta.moqValue = value;
        open(added(beta).id);
        EXPECT_EQ(screen->field(FormText::moqValue)->text(), QString::fromLatin1(shown)) << shown;
        // Filling the field from the record must not count as an edit, or merely opening a
        // supplier would set off a save.
        EXPECT_FALSE(screen->isDirty()) << shown;
    }
}

TEST_F(SupplierDetailTabsTest, CasePolicySegmentsSelectOneAndASecondTapClears)
{
    const Supplier beta = added(Supplier::create(QStringLiteral("Beta")));
    open(beta.id);
    // Gathers every checked segment rather than the first, so two being on at once would show up
    // as a longer list.
    const auto checked = [&] {
        QStringList on;
        for (CasePolicy choice : {CasePolicy::fullCasesOnly, CasePolicy::splitCase, CasePolicy::both})
            if (policy()->caseSegment(choice)->isChecked())
                on << policy()->caseSegment(choice)->text();
        return on;
    };
    EXPECT_TRUE(checked().isEmpty());
    QAbstractButton* either = policy()->caseSegment(CasePolicy::both);
    EXPECT_EQ(either->text(), "Either");
    either->click();
    EXPECT_EQ(checked(), QStringList{"Either"});
    ASSERT_TRUE(saved());
    EXPECT_EQ(stored(beta.id).casePolicy, CasePolicy::both);
    // The label and the stored word differ: the segment reads "Either" while the record holds
    // "both".
    EXPECT_EQ(stored(beta.id).toMap().value(Supplier::kCasePolicy), "both");
    policy()->caseSegment(CasePolicy::fullCasesOnly)->click();
    EXPECT_EQ(checked(), QStringList{"Full cases"});
    // The same segment clicked again leaves none checked, and the save that follows removes the
    // choice from the record instead of keeping the last one.
    policy()->caseSegment(CasePolicy::fullCasesOnly)->click();
    EXPECT_TRUE(checked().isEmpty());
    ASSERT_TRUE(saved());
    EXPECT_EQ(stored(beta.id).casePolicy, std::nullopt);

    // Reopened, the screen shows what is stored.
    Supplier split = beta;
    split.casePolicy = CasePolicy::splitCase;
    split.paymentTerms = PaymentTermsPolicy::days30;
    // The current record is read afresh for the first argument, since beta was copied before the
    // clicks above were saved.
    await(suppliers().update(stored(beta.id), split));
    open(beta.id);
    EXPECT_EQ(checked(), QStringList{"Split case"});
    EXPECT_EQ(policy()->paymentTermsChoice()->currentText(), "30 days");
}

TEST_F(SupplierDetailTabsTest, PaymentTermsAreChosenAndNotSpecifiedClearsThem)
{
    Supplier beta = Supplier::create(QStringLiteral("Beta"));
    beta.paymentTerms = PaymentTermsPolicy::days14;
    open(added(beta).id);
    QComboBox* terms = policy()->paymentTermsChoice();
    EXPECT_EQ(terms->currentText(), "14 days");
    // Eight payment terms plus the "Not specified" entry at index 0.
    EXPECT_EQ(terms->count(), 9);
    EXPECT_EQ(terms->itemText(0), "Not specified");
    struct Row {
        const char* item;
        std::optional<PaymentTermsPolicy> stored;
    };
    for (const Row& row : {Row{"2nd Wed after delivery", PaymentTermsPolicy::secondWednesdayAfterDelivery},
             Row{"Not specified", std::nullopt}}) {
        const int index = terms->findText(QString::fromLatin1(row.item));
        terms->setCurrentIndex(index);
        // Setting the index from code does not emit activated, which Qt sends only when a person
        // picks an item, so the test emits it by hand.
        emit terms->activated(index);
        ASSERT_TRUE(saved()) << row.item;
        EXPECT_EQ(stored(beta.id).paymentTerms, row.stored) << row.item;
        EXPECT_EQ(terms->currentText(), row.item);
    }
}

TEST_F(SupplierDetailTabsTest, CountsTakeDigitsOnlyAndANumberThatCannotBeStoredSaysSoAndKeepsTheStoredOne)
{
    Supplier beta = Supplier::create(QStringLiteral("Beta"));
    beta.moq = 5;
    beta.moqValue = 150;
    beta.leadTimeDays = 3;
    open(added(beta).id);
    for (QLineEdit* count : {policy()->fields().moq, policy()->fields().leadTimeDays}) {
        count->clear();
        // Refused characters are dropped one by one and typing carries on, so of "1.2a-3" the
        // digits 1, 2 and 3 remain and the field reads 123.
        QTest::keyClicks(count, QStringLiteral("1.2a-3"));
        EXPECT_EQ(count->text(), "123");
    }
    ASSERT_TRUE(saved());
    EXPECT_EQ(stored(beta.id).moq, 123);
    EXPECT_EQ(stored(beta.id).leadTimeDays, 123);

    // Text that is not pounds, and a count past the record's range: each says so under
    // its field and is not saved, while the other fields of the same save are.
    const QString pounds = QStringLiteral("Enter an amount in pounds, e.g. 150 or 12.50");
    QLineEdit* value = policy()->fields().moqValue;
    value->clear();
    QTest::keyClicks(value, QStringLiteral("about 200"));
    EXPECT_EQ(policy()->problemShown(FormText::moqValue), pounds);
    policy()->fields().moq->clear();
    // Eleven digits are all accepted as typing, but the number is above 2147483647, the largest a
    // signed 32-bit integer holds, so the message appears instead of a wrapped value being stored.
    QTest::keyClicks(policy()->fields().moq, QStringLiteral("99999999999"));
    EXPECT_EQ(policy()->problemShown(FormText::moq), "Enter a whole number of cases, at most 2147483647");
    screen->field(FormText::baName)->setText(QStringLiteral("Ann Lee"));
    // The screen settles even though two fields still hold text that cannot be stored. The name is
    // written, while the amount stays at 150 from the start of the test and the count at 123 from
    // the first save.
    ASSERT_TRUE(saved());
    Supplier now = stored(beta.id);
    EXPECT_EQ(now.baContact.value_or(SupplierContact{}).name, "Ann Lee");
    EXPECT_EQ(now.moqValue, 150);
    EXPECT_EQ(now.moq, 123);

    value->clear();
    // The escape is the pound sign, which is accepted in front of the amount: the field's text is
    // stored as 12.5 and the message goes away.
    QTest::keyClicks(value, QStringLiteral("\u00a312.50"));
    EXPECT_TRUE(policy()->problemShown(FormText::moqValue).isEmpty());
    policy()->fields().moq->setText(QStringLiteral("6"));
    EXPECT_TRUE(policy()->problemShown(FormText::moq).isEmpty());
    ASSERT_TRUE(saved());
    now = stored(beta.id);
    EXPECT_EQ(now.moqValue, 12.5);
    EXPECT_EQ(now.moq, 6);
}

TEST_F(SupplierDetailTabsTest, PatternsAreAddedTrimmedOnlyWhenTheyCompileAndAliasesOnlyOnce)
{
    const Supplier beta = added(Supplier::create(QStringLiteral("Beta")));
    open(beta.id);
    QLineEdit* entry = policy()->fields().patternEntry;
    typeAndEnter(entry, QStringLiteral(" INV-\\d+ "));
    EXPECT_EQ(texts(policy()->patternChips()), QStringList{"INV-\\d+"});
    EXPECT_TRUE(entry->text().isEmpty());
    // The unclosed group makes this an invalid expression. The text stays in the field so it can
    // be corrected, no chip is added and no passing message is shown.
    typeAndEnter(entry, QStringLiteral("INV-("));
    EXPECT_EQ(entry->text(), "INV-(");
    EXPECT_EQ(texts(policy()->patternChips()), QStringList{"INV-\\d+"});
    EXPECT_TRUE(lastMessage().isEmpty());
    entry->clear();
    // With the field empty, the button adds nothing, so the form still holds the one pattern.
    policy()->addPatternButton()->click();
    EXPECT_EQ(screen->form().invoiceRefPatterns, QStringList{"INV-\\d+"});
    ASSERT_TRUE(saved());
    EXPECT_EQ(stored(beta.id).invoiceRefPatterns, QStringList{"INV-\\d+"});

    QLineEdit* alias = policy()->fields().aliasEntry;
    typeAndEnter(alias, QStringLiteral("  G&M "));
    EXPECT_TRUE(alias->text().isEmpty());
    // Equal to the first alias once that one's spaces were trimmed, so it is refused. The text
    // staying in the field is the sign of that, as an accepted entry clears it.
    typeAndEnter(alias, QStringLiteral("G&M"));
    EXPECT_EQ(alias->text(), "G&M");
    EXPECT_EQ(texts(policy()->aliasChips()), QStringList{"G&M"});
    ASSERT_TRUE(saved());
    EXPECT_EQ(stored(beta.id).shopifyVendors, QStringList{"G&M"});

    // Each chip's delete mark removes its entry.
    policy()->aliasChips().front()->removeButton()->click();
    policy()->patternChips().front()->removeButton()->click();
    // The chip lists are fetched again on each pass, so the condition follows the tab as it
    // changes and keeps no pointer to a removed chip.
    EXPECT_TRUE(processUntil([&] { return policy()->aliasChips().isEmpty() && policy()->patternChips().isEmpty(); }));
    ASSERT_TRUE(saved());
    EXPECT_TRUE(stored(beta.id).shopifyVendors.isEmpty());
    EXPECT_TRUE(stored(beta.id).invoiceRefPatterns.isEmpty());
}

TEST_F(SupplierDetailTabsTest, APatternIsSuggestedFromInvoicesAndAPaymentAndNotOfferedTwice)
{
    const Supplier kestrel = added(Supplier::create(QStringLiteral("Kestrel Wines")));
    open(kestrel.id);
    // Nothing to go on yet.
    await(policy()->suggestPattern());
    EXPECT_EQ(lastMessage(), "Not enough invoice data to suggest a pattern.");

    // Two numbers of the same shape, "WC-" and five digits, and the first of them appears again in
    // the payment's description below.
    for (const char* number : {"WC-53090", "WC-53101"}) {
        await(container->notifier(invoicesProvider)
                  .create(Invoice::create({.invoiceDate = QDateTime::currentDateTime(),
                      .supplierId = kestrel.id,
                      .supplierName = kestrel.name,
                      .amount = 120,
                      .invoiceNumber = QString::fromLatin1(number)})));
    }
    BankLedgerEntry paid;
    paid.id = QStringLiteral("line-1");
    paid.date = QDateTime::currentDateTime();
    paid.description = QStringLiteral("FPO KESTREL WINES WC-53090");
    paid.amount = -120;
    paid.categoryId = BankCategory::supplierPayment;
    paid.importedAt = paid.date;
    await(store->set(path(FirestoreBankRepository::kLedger + "/line-1"), paid.toMap()));
    // The ledger line was put straight into the store, so the provider is told to read again. The
    // wait after it makes sure the one payment and both invoices are visible before a suggestion
    // is asked for.
    container->invalidate(bankLedgerProvider);
    ASSERT_TRUE(processUntil([&] {
        return container->read(bankLedgerProvider).size() == 1 && container->read(invoicesProvider).size() == 2;
    }));

    // The refusal has to come first. Once the pattern has been added, asking again opens no
    // dialog, so the other order would leave the second pass waiting for one.
    for (const bool add : {false, true}) {
        // Not awaited yet, because the call finishes only after the dialog is answered. Awaiting
        // it here would leave nobody to press the button.
        auto suggesting = policy()->suggestPattern();
        suppliers::SuggestedPatternDialog* dialog = nullptr;
        ASSERT_TRUE(processUntil([&] { return (dialog = policy()->findChild<suppliers::SuggestedPatternDialog*>()); }));
        // As a regular expression this is WC\-\d{5}: the shared prefix with its hyphen escaped,
        // then exactly five digits, which fits both 53090 and 53101.
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("suggestedPattern"))->text(), "WC\\-\\d{5}");
        add ? dialog->addButton()->click() : dialog->reject();
        await(std::move(suggesting));
    }
    EXPECT_EQ(screen->form().invoiceRefPatterns, QStringList{"WC\\-\\d{5}"});
    await(policy()->suggestPattern());
    EXPECT_EQ(lastMessage(), "Pattern already added: WC\\-\\d{5}");
    EXPECT_FALSE(policy()->findChild<suppliers::SuggestedPatternDialog*>());
    ASSERT_TRUE(saved());
    EXPECT_EQ(stored(kestrel.id).invoiceRefPatterns, QStringList{"WC\\-\\d{5}"});
}

TEST_F(SupplierDetailTabsTest, AServiceSuppliersSingleContactIsTheSameFirstContact)
{
    Supplier ledger = Supplier::create(QStringLiteral("Ledger & Co"));
    ledger.isService = true;
    ledger.expenseType = BankCategory::professionalServices;
    open(added(ledger).id);
    EXPECT_EQ(screen->contactsTab()->cardTitles(), QStringList{"Company Contact"});
    // The single card of a service supplier writes to the same baContact that a stock supplier's
    // first card uses. The part left blank is stored as absent, not as empty text, and
    // ordersContact stays unset.
    const suppliers::ContactsTab::Fields& fields = screen->contactsTab()->fields();
    fields.firstName->setText(QStringLiteral("Ada Finch"));
    fields.firstEmail->setText(QStringLiteral("ada@ledger.test"));
    ASSERT_TRUE(saved());
    EXPECT_EQ(stored(ledger.id).baContact,
        (SupplierContact{QStringLiteral("Ada Finch"), std::nullopt, QStringLiteral("ada@ledger.test")}));
    EXPECT_EQ(stored(ledger.id).ordersContact, std::nullopt);
}

TEST_F(SupplierDetailTabsTest, ListsAndReferencesSaveOnlyWhatThisScreenChanged)
{
    const Supplier beta = added(Supplier::create(QStringLiteral("Beta")));
    open(beta.id);
    QLineEdit* vat = screen->complianceTab()->fields().vatNumber;
    vat->setText(QStringLiteral("GB111111111"));
    // This save has to finish before the other device writes. From here on the VAT number is no
    // longer a pending change of this screen.
    ASSERT_TRUE(saved());
    // Another device records an AWRS reference, a VAT number and a contact while this
    // screen is open.
    auto other = std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
    await(other->mergeFields(path("suppliers/" + beta.id),
        {{Supplier::kAwrsUrn, QStringLiteral("XMAW00000123456")}, {Supplier::kVatNumber, QStringLiteral("GB999999999")},
            {Supplier::kOrdersContact, SupplierContact{QStringLiteral("Orders desk"), std::nullopt, std::nullopt}.toMap()}},
        {Supplier::kAwrsUrn, Supplier::kVatNumber, Supplier::kOrdersContact}));
    // The blank AWRS field takes the stored reference; the VAT field keeps what was typed.
    QLineEdit* awrs = screen->complianceTab()->fields().awrsUrn;
    // Waiting for the reference to appear shows that the screen has taken in the outside change
    // before the next edits are made.
    ASSERT_TRUE(processUntil([&] { return awrs->text() == QLatin1String("XMAW00000123456"); }));
    EXPECT_EQ(vat->text(), "GB111111111");
    typeAndEnter(policy()->fields().patternEntry, QStringLiteral("BETA\\d+"));
    typeAndEnter(policy()->fields().aliasEntry, QStringLiteral("Beta Distillers"));
    ASSERT_TRUE(saved());
    const Supplier now = stored(beta.id);
    EXPECT_EQ(now.invoiceRefPatterns, QStringList{"BETA\\d+"});
    EXPECT_EQ(now.shopifyVendors, QStringList{"Beta Distillers"});
    EXPECT_EQ(now.awrsUrn, "XMAW00000123456");
    // The field still shows GB111111111, yet the later value survives: the last save carried only
    // the pattern and the alias, since the VAT field had not been touched after its own save. The
    // orders contact is kept in the same way.
    EXPECT_EQ(now.vatNumber, "GB999999999");
    EXPECT_EQ(now.ordersContact.value_or(SupplierContact{}).name, "Orders desk");
}

} // namespace
