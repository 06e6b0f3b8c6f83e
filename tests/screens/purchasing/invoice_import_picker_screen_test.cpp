// The invoice import's way in without a supplier, and the compliance details offered
// from a loaded PDF.
#include "screens/purchasing/invoice_import_picker_screen.h"

#include "models/suppliers/supplier.h"
#include "models/suppliers/supplier_parsing_template.h"
#include "providers/area_registry.h"
#include "registry/application_areas.h"
#include "providers/purchasing/invoice_import_session.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "support/core/signed_in_store.h"
#include "support/wait.h"
#include "utils/purchasing/recent_invoice_suppliers.h"

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;
using purchasing::InvoiceImportPickerScreen;

namespace {

Supplier namedSupplier(const QString& id, const QString& name)
{
    Supplier supplier;
    supplier.id = id;
    supplier.name = name;
    return supplier;
}

// Makes a template with a use count and, when a day is given, a last use at 09:00 on that day of
// March 2025. Without a day lastUsedAt stays unset, which stands for a supplier with no known
// time.
SupplierParsingTemplate usedTemplate(const QString& supplierId, const QString& type, qint64 count, std::optional<int> day)
{
    SupplierParsingTemplate t;
    t.supplierId = supplierId;
    t.templateType = type;
    t.successCount = count;
    if (day)
        t.lastUsedAt = QDateTime(QDate(2025, 3, *day), QTime(9, 0));
    return t;
}

// Checks the ranking as a plain function on lists, with no store or container.
TEST(RecentInvoiceSuppliers, MostImportsFirstThenLatestAtMostFiveAndOnlyKnownSuppliers)
{
    QList<Supplier> suppliers;
    for (int i = 1; i <= 7; ++i)
        suppliers.append(namedSupplier(QStringLiteral("s%1").arg(i), QStringLiteral("Supplier %1").arg(i)));
    const QString invoice = SupplierParsingTemplate::kInvoice;
    const QString finance = SupplierParsingTemplate::kFinancialInvoice;
    // The supplier called gone has the highest count, 9, and would lead if unknown ids were let
    // in. s5 has a recent time but no invoice imports, so it is left out, and s1 with a count of 1
    // comes sixth and falls to the limit of five.
    const QList<SupplierParsingTemplate> templates{usedTemplate("s1", invoice, 1, 1), usedTemplate("s2", invoice, 3, 2),
        usedTemplate("s3", invoice, 3, 9), usedTemplate("s4", invoice, 3, std::nullopt), usedTemplate("s5", invoice, 0, 5),
        usedTemplate("s6", invoice, 2, 1), usedTemplate("s7", invoice, 4, 1), usedTemplate("s7", finance, 0, 20),
        usedTemplate("gone", invoice, 9, 1), usedTemplate("s5", SupplierParsingTemplate::kPriceSheet, 50, 1)};
    QStringList ids;
    for (const Supplier& supplier : recentInvoiceSuppliers(suppliers, templates))
        ids << supplier.id;
    // s7 counts 4 from its invoice template whatever its finance template says; s3 and
    // s2 tie at 3, latest first, s4 without a time after them; a deleted supplier and
    // price sheets count for nothing.
    EXPECT_EQ(ids, (QStringList{"s7", "s3", "s2", "s4", "s6"}));
    // With no templates the result is empty; it is not filled up with suppliers that were never
    // used.
    EXPECT_TRUE(recentInvoiceSuppliers(suppliers, {}).isEmpty());
}

struct InvoiceImportPickerTest : SignedInStore {
    void SetUp() override
    {
        SignedInStore::SetUp();
        await(boxes.open(QStringLiteral("tab_prefs")));
        start({state::overrideWithValue(areaRegistryProvider, areas)});
        signIn();
    }
    void TearDown() override
    {
        delete screen;
        SignedInStore::TearDown();
    }
    // Writes the suppliers to the store and waits until the provider has caught up. The wait
    // compares list sizes, so the call must name as many suppliers, with distinct ids, as the
    // store is to hold afterwards.
    void putSuppliers(const QList<Supplier>& suppliers)
    {
        for (const Supplier& supplier : suppliers)
            await(store->set(collection("suppliers") + "/" + supplier.id, supplier.toMap()));
        ASSERT_TRUE(processUntil([&] { return container->read(suppliersProvider).size() == suppliers.size(); }));
    }
    InvoiceImportPickerScreen* open()
    {
        screen = new InvoiceImportPickerScreen(*container);
        screen->resize(800, 600);
        screen->show();
        return screen;
    }
    QStringList chipNames() const
    {
        QStringList names;
        for (const QPushButton* chip : screen->chips())
            names << chip->text();
        return names;
    }
    // Created with the fixture object, so it is ready when SetUp passes it to the registry
    // override.
    std::shared_ptr<const AreaRegistry> areas = applicationAreas();
    InvoiceImportPickerScreen* screen = nullptr;
};

// With two suppliers and no templates there is nothing to suggest and nothing is preselected, so
// Start stays disabled until the list shrinks to one.
TEST_F(InvoiceImportPickerTest, WithoutTemplatesOnlyTheListAndOneSupplierIsChosenAtOnce)
{
    putSuppliers({namedSupplier("s1", "Speyside Traders"), namedSupplier("s2", "alba Wines")});
    open();
    EXPECT_TRUE(screen->chips().isEmpty());
    EXPECT_FALSE(screen->startButton()->isEnabled());
    // The order is by character code, where S comes before the lower case a.
    EXPECT_EQ(screen->supplierBox()->itemText(0), "Speyside Traders") << "upper case sorts first";

    // The removal happens while the screen is open, so the screen has to follow the provider and
    // select the remaining supplier by itself.
    await(store->remove(collection("suppliers") + "/s2"));
    ASSERT_TRUE(processUntil([&] { return container->read(suppliersProvider).size() == 1; }));
    EXPECT_EQ(screen->selected(), "s1");
    EXPECT_TRUE(screen->startButton()->isEnabled());
}

TEST_F(InvoiceImportPickerTest, AChipOpensTheSuppliersImportOrFocusesItsTab)
{
    putSuppliers({namedSupplier("s1", "Speyside Traders"), namedSupplier("s2", "Kestrel Wines")});
    open();
    // The templates are saved after the screen has opened, so the chips must appear without
    // reopening it. s2 is saved first but has 2 imports against 4 for s1, which makes it the
    // second chip, index 1.
    container->notifier(parsingTemplatesProvider).save(usedTemplate("s2", SupplierParsingTemplate::kInvoice, 2, 1));
    container->notifier(parsingTemplatesProvider).save(usedTemplate("s1", SupplierParsingTemplate::kInvoice, 4, 1));
    ASSERT_TRUE(processUntil([&] { return screen->chips().size() == 2; }));
    EXPECT_EQ(chipNames(), (QStringList{"Speyside Traders", "Kestrel Wines"}));

    TabManagerNotifier& tabs = container->notifier(tabManagerProvider);
    screen->chips()[1]->click();
    const QString path = QStringLiteral("/suppliers/s2/invoice-import");
    // There may be no active tab yet, so it is tested before its path is read.
    ASSERT_TRUE(processUntil([&] { return tabs.state().activeTab() && tabs.state().activeTab()->path == path; }));
    const qsizetype open = tabs.state().tabs.size();
    // Moves the focus to another tab, so that the next click has to bring the supplier's tab back.
    // The orders tab accounts for the one extra tab in the count below; a second import tab would
    // make it two.
    tabs.openOrFocus(QStringLiteral("/suppliers/orders"));
    screen->chips()[1]->click();
    ASSERT_TRUE(processUntil([&] { return tabs.state().activeTab()->path == path; }));
    EXPECT_EQ(tabs.state().tabs.size(), open + 1) << "the supplier's tab is focused, not opened again";
}

struct ComplianceOffersTest : SignedInStore {
    void SetUp() override
    {
        SignedInStore::SetUp();
        start({state::overrideWithValue(areaRegistryProvider, areas)});
        signIn();
    }
    // Waits for equality and not just for the size, because replacing a supplier leaves the list
    // at one entry and a size check would pass on the old one.
    void put(const Supplier& supplier)
    {
        await(store->set(collection("suppliers") + "/" + supplier.id, supplier.toMap()));
        ASSERT_TRUE(processUntil([&] {
            const QList<Supplier> held = container->read(suppliersProvider);
            return held.size() == 1 && held[0] == supplier;
        }));
    }
    // Gives a default supplier while the list is empty, so it can be called inside a wait.
    Supplier held() { return container->read(suppliersProvider).value(0); }
    // Runs both offers as the screen does, answering each with `answer`; gives the
    // titles asked in order and the messages shown.
    QStringList offer(bool answer, QStringList* messages = nullptr)
    {
        InvoiceImportSession session(*container, QStringLiteral("s1"));
        // The list is shared between this function and the question, which adds a title whenever
        // it is asked. An empty list therefore means that no question came up.
        auto asked = std::make_shared<QStringList>();
        // A coroutine lambda reads its captures from the lambda object, so ask has to stay alive
        // until both offers have been awaited.
        InvoiceImportSession::ComplianceQuestion ask = [asked, answer](ComplianceOffer offer) -> QCoro::Task<bool> {
            asked->append(offer.title);
            co_return answer;
        };
        // The first offer is finished before the second starts, which fixes the order of the
        // titles. A result without a value means there is no message to show.
        const std::optional<QString> urn = await(session.offerScannedUrn(pages, ask));
        const std::optional<QString> vat = await(session.offerScannedVatNumber(pages, ask));
        if (messages) {
            if (urn)
                messages->append(*urn);
            if (vat)
                messages->append(*vat);
        }
        return *asked;
    }
    std::shared_ptr<const AreaRegistry> areas = applicationAreas();
    // The first page holds neither number. The second has both in loose form, with spaces, lower
    // case letters and a GB prefix, so finding them also tests how they are normalised.
    QStringList pages{QStringLiteral("Speyside Traders Ltd"), QStringLiteral("AWRS: xq aw 00000 111222\nVAT Reg No: GB 123 4567 82")};
};

TEST_F(ComplianceOffersTest, FoundValuesAreOfferedAwrsFirstAndSavedInTheirNormalForm)
{
    Supplier supplier = namedSupplier("s1", "Speyside Traders");
    put(supplier);
    QStringList messages;
    EXPECT_EQ(offer(true, &messages), (QStringList{"AWRS reference found", "VAT number found"}));
    // The VAT number is offered last, so once it has arrived the AWRS reference has been through
    // its own offer too. The saved forms drop the spaces and the GB prefix and use upper case: xq
    // aw 00000 111222 becomes XQAW00000111222.
    ASSERT_TRUE(processUntil([&] { return held().vatNumber.has_value(); }));
    EXPECT_EQ(held().awrsUrn, "XQAW00000111222");
    EXPECT_EQ(held().vatNumber, "123456782");
    EXPECT_EQ(messages, (QStringList{"AWRS reference saved to Speyside Traders", "VAT number saved to Speyside Traders"}));
}

TEST_F(ComplianceOffersTest, OtherFormsOfTheSameValuesAskNothingAndKeepExistingChangesNothing)
{
    Supplier same = namedSupplier("s1", "Speyside Traders");
    // Hyphens here and spaces in the VAT number differ from what is on the page, but both sides
    // come to the same normal form, so there is nothing to ask.
    same.awrsUrn = QStringLiteral("XQAW-00000-111222");
    same.vatNumber = QStringLiteral("GB 123 4567 82");
    put(same);
    EXPECT_TRUE(offer(true).isEmpty());

    // Keeps the id and changes both numbers, so put() replaces the stored supplier. The offers now
    // come with the titles for a conflict, and answering no must leave the record equal to what
    // was put.
    Supplier other = same;
    other.awrsUrn = QStringLiteral("XKAW00000654321");
    other.vatNumber = QStringLiteral("GB123456727");
    put(other);
    EXPECT_EQ(offer(false), (QStringList{"Different AWRS reference on this invoice", "Different VAT number on this invoice"}));
    EXPECT_EQ(held(), other);
}

TEST(ComplianceOfferTexts, AConflictShowsWhatIsHeldAndItsNote)
{
    const std::optional<ComplianceOffer> offer =
        awrsOffer(FoundUrn{"XQAW00000111222", "AWRS: XQAW00000111222"}, "Kestrel", QString("XKAW00000654321"));
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->text, "This invoice quotes an AWRS reference that does not match the one held for Kestrel.");
    EXPECT_EQ(offer->held, "XKAW00000654321");
    EXPECT_EQ(offer->foundOn, "Found on: \"AWRS: XQAW00000111222\"");
    EXPECT_EQ(offer->no, "Keep existing");
    EXPECT_EQ(offer->yes, "Replace");
    // A held value of one space counts as nothing held. The offer is then worded as a first save,
    // with no held value or note, and declining reads Not now where a conflict has Keep existing.
    const std::optional<ComplianceOffer> fresh = vatOffer(FoundVatNumber{"123456782", "VAT 123456782"}, "Kestrel", QString(" "));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->text, "This invoice quotes a VAT registration number. Save it to Kestrel for their HMRC due-diligence record?");
    EXPECT_FALSE(fresh->held);
    EXPECT_FALSE(fresh->note);
    EXPECT_EQ(fresh->no, "Not now");
}

} // namespace
