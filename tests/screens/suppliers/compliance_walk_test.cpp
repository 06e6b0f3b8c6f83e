/*
 * Drives the Compliance tab of the supplier screen over loopback services and checks what it
 * shows, what it stores and what a second device sees. A test seeds a supplier document, or opens
 * the tab with no id, then runs checks through the tab and reads back its widgets, the transient
 * message and the store. A stored change reaches the widgets and the other device some time after
 * the write, so the tests poll with processUntil before asserting on it. The fixture must be set
 * up before a tab is opened, because the screen is built on the container that set-up leaves
 * behind.
 */
#include "navigation/route_table.h"
#include "navigation/router.h"
#include "platform/auth/embedded_auth_service.h"
#include "platform/document_store/local_document_store.h"
#include "providers/store_due_diligence_device.h"
#include "providers/suppliers/suppliers_provider.h"
#include "repositories/suppliers/due_diligence_storage_service.h"
#include "screens/suppliers/check_history_row.h"
#include "screens/suppliers/company_accounts_table.h"
#include "screens/suppliers/company_house_panel.h"
#include "screens/suppliers/compliance_look.h"
#include "screens/suppliers/compliance_tab.h"
#include "screens/suppliers/outcome_banner.h"
#include "screens/suppliers/supplier_detail_screen.h"
#include "support/core/second_device.h"
#include "utils/suppliers/sic_codes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace ravelin;
using namespace Qt::StringLiterals;
using ravelin::test::await;
using ravelin::test::processUntil;
using suppliers::ComplianceTab;
using suppliers::SupplierDetailScreen;
using suppliers::SupplierTab;

namespace {

// A company as the look-up function answers it: two directors, one resigned, two
// industry codes and two years of accounts.
fakes::FakeCheckFunctions::Company registeredCompany()
{
    // Starts from the shared active company and replaces its codes, officers and accounts. The
    // resigned director is there to prove that the panel leaves such officers out, and the two
    // periods are what the panel later sums up as "2 years".
    fakes::FakeCheckFunctions::Company company = test::activeCompany();
    company.profile.insert(u"sic_codes"_s, QJsonArray{u"11010"_s, u"46342"_s});
    company.officers = QJsonDocument::fromJson(R"([
        {"name": "FINCH, Ada", "officer_role": "director", "appointed_on": "2019-05-04"},
        {"name": "WREN, Bo", "officer_role": "director", "appointed_on": "2010-01-01", "resigned_on": "2018-01-01"}])")
                           .array();
    company.accounts = QJsonDocument::fromJson(R"({"available": true, "currency": "GBP", "periods": [
        {"madeUpTo": "2025-03-31", "turnover": 1200000}, {"madeUpTo": "2024-03-31", "turnover": 950000}]})")
                           .object();
    return company;
}

// The Compliance tab of a supplier on device A, over the loopback register, check
// functions and file storage, with device B on a second connection to the same store.
struct ComplianceWalk : test::DueDiligenceDevice {
    navigation::Router router{std::make_shared<navigation::RouteTable>()};
    SupplierDetailScreen* screen = nullptr;

    void SetUp() override
    {
        // A skip raised in the base set-up returns from that function alone, so it has to be
        // tested for here before the container is touched.
        DueDiligenceDevice::SetUp();
        if (IsSkipped())
            return;
        // The panel is expected to print a description beside each industry code, so the table is
        // loaded before a tab can open.
        SicCodes::ensureLoaded();
        await(container->notifier(suppliersProvider).listed());
    }
    void TearDown() override
    {
        // The screen has no parent widget, so the fixture owns it. It is deleted here, while the
        // container and the router it refers to still exist; if no tab was opened the pointer is
        // null and the delete does nothing.
        delete screen;
        other.stop();
    }
    state::ProviderContainer& deviceB() { return startOtherDevice(u"device-2"_s); }
    ComplianceTab* open(std::optional<QString> id)
    {
        // An empty id opens the form for a supplier that is not saved yet. The last argument puts
        // the Compliance tab in front.
        screen = new SupplierDetailScreen(*container, router, std::move(id), QString(), SupplierTab::compliance);
        screen->resize(1000, 900);
        screen->show();
        return screen->complianceTab();
    }
    static std::optional<Supplier> held(state::ProviderContainer& device, const QString& id)
    {
        // Returns a copy, so the result stays usable after the device's list changes. An empty
        // result means the supplier has not arrived yet, which lets callers poll on it.
        for (const Supplier& supplier : device.read(suppliersProvider))
            if (supplier.id == id)
                return supplier;
        return std::nullopt;
    }
    QString lastMessage() const
    {
        // The loop does not stop at the first match: several messages can be present at once, and
        // the last one found is returned. With none the text is empty.
        QString text;
        for (QLabel* label : screen->window()->findChildren<QLabel*>())
            if (label->objectName() == QLatin1String("transientMessage"))
                text = label->text();
        return text;
    }
};

TEST_F(ComplianceWalk, ChecksFromEitherDeviceTheirCertificatesAndTheCompanyCopiedToTheSupplier)
{
    // The supplier holds an AWRS reference and a company number but no VAT number, so the VAT
    // details seen below can come only from the check that B records.
    await(store->set(path(u"suppliers/s1"_s), supplierWith(test::kUrn, std::nullopt, test::kCompany).toMap()));
    state::ProviderContainer& b = deviceB();
    ASSERT_TRUE(processUntil([&] { return held(*container, u"s1"_s) && held(b, u"s1"_s); }));
    ComplianceTab* tab = open(u"s1"_s);
    // The look-up works from the form, so the test waits until the stored company number has
    // reached its field.
    ASSERT_TRUE(processUntil([&] { return tab->fields().companyRegNumber->text() == test::kCompany; }));
    EXPECT_TRUE(tab->historyRows().isEmpty());

    // B records a VAT check: A's history and VAT banner show it as it lands.
    DueDiligenceCheck fields;
    fields.supplierId = u"s1"_s;
    fields.supplierName = u"Kestrel Spirits Ltd"_s;
    fields.type = CheckType::vat;
    fields.outcome = CheckOutcome::approved;
    // Dated an hour back so that the AWRS check made later in this test is the newer of the two
    // and takes the head of the history.
    fields.checkedAt = QDateTime::currentDateTime().addSecs(-3600);
    fields.identifier = test::kVrn;
    fields.checkedByName = u"Bea"_s;
    const DueDiligenceCheck fromB = DueDiligenceCheck::create(fields);
    // B records through its own notifier, so A can learn of the check only by way of the shared
    // store.
    await(b.notifier(dueDiligenceProvider).record(fromB));
    ASSERT_TRUE(processUntil([&] { return tab->historyRows().size() == 1; }, 10000));
    EXPECT_EQ(tab->historyRows().front()->lines().last(),
        suppliers::complianceTime(fromB.checkedAt) + u" \u00b7 Bea \u00b7 "_s + test::kVrn);
    EXPECT_TRUE(tab->vatBanner()->lines().contains(u"Next review due "_s + suppliers::complianceDay(fromB.nextReviewDue())));
    // A VAT check alone must not bring up the AWRS banner; the two are filled independently.
    EXPECT_FALSE(tab->awrsBanner()->isVisibleTo(tab));

    // Its certificate: a refused upload says so and still offers to make it; once made
    // the row opens it from storage.
    QPushButton* certificate = tab->certificateButtons().front();
    EXPECT_EQ(certificate->toolTip(), u"Generate the certificate"_s);
    storageAccepts = false;
    await(tab->historyRows().front()->openCertificate());
    EXPECT_TRUE(lastMessage().startsWith(u"Could not generate the certificate: "_s)) << lastMessage().toStdString();
    EXPECT_EQ(tab->certificateButtons().front()->toolTip(), u"Generate the certificate"_s);
    storageAccepts = true;
    // The first click only makes the certificate, which is why no address has been launched yet;
    // the second click opens it. The message and the tool tip are waited for separately because
    // the tool tip follows the stored check.
    tab->certificateButtons().front()->click();
    ASSERT_TRUE(processUntil([&] { return lastMessage() == u"Certificate regenerated \u2014 tap again to open it"_s; }));
    ASSERT_TRUE(processUntil([&] { return tab->certificateButtons().front()->toolTip() == u"Open the certificate"_s; }));
    EXPECT_TRUE(launcher->urls.isEmpty());
    tab->certificateButtons().front()->click();
    ASSERT_TRUE(processUntil([&] { return launcher->urls.size() == 1; }));
    EXPECT_EQ(launcher->urls.front().host(), bucket.baseUrl().host());

    // An AWRS check on the register: its banner, and a row at the head of the history.
    await(tab->checkAwrs());
    EXPECT_EQ(lastMessage(), u"Kestrel: Approved"_s);
    ASSERT_TRUE(processUntil([&] { return tab->historyRows().size() == 2; }));
    const DueDiligenceCheck awrs = tab->historyRows().front()->check();
    EXPECT_EQ(awrs.type, CheckType::awrs);
    EXPECT_EQ(tab->awrsBanner()->lines(),
        (QStringList{u"Approved"_s, suppliers::complianceTime(awrs.checkedAt), u"No action needed."_s,
            u"HMRC holds: Kestrel Spirits Ltd"_s, u"Next review due "_s + suppliers::complianceDay(awrs.nextReviewDue())}));

    // A company look-up: stored, then shown with its officers, industry codes and accounts.
    functions.addCompany(test::kCompany, registeredCompany());
    await(tab->lookUpCompany());
    EXPECT_EQ(lastMessage(), u"Companies House record saved."_s);
    suppliers::CompanyHousePanel* panel = tab->companyPanel();
    ASSERT_TRUE(processUntil([&] { return panel->isVisibleTo(tab); }));
    const QList<std::pair<QString, QString>> rows = panel->rows();
    EXPECT_TRUE(rows.contains(std::pair<QString, QString>(u"SIC codes"_s,
        u"11010 \u2014 Distilling, rectifying and blending of spirits\n46342 \u2014 Wholesale of wine, beer, spirits and other "
        "alcoholic beverages"_s)));
    // The resigned director must be absent altogether, so the lines are joined and searched for
    // the name. The watch list sentence belongs to an answer that is not stored, as the next test
    // shows, and its absence here tells the two cases apart.
    const QStringList lines = panel->lines();
    EXPECT_TRUE(lines.contains(u"FINCH, Ada \u2014 director (since 4 May 2019)"_s));
    EXPECT_FALSE(lines.join(u'\n').contains(u"WREN"_s));
    EXPECT_TRUE(lines.contains(u"2 years"_s));
    EXPECT_TRUE(lines.contains(u"recorded "_s + suppliers::complianceDay(QDateTime::currentDateTime())));
    EXPECT_FALSE(lines.join(u'\n').contains(u"watch list"_s)) << "a stored record is shown";
    const QStringList figures = panel->findChild<suppliers::CompanyAccountsTable*>()->texts();
    EXPECT_TRUE(figures.contains(u"31 Mar 2025"_s) && figures.contains(u"31 Mar 2024"_s));

    // Copying it fills the three fields and saves them, as B sees.
    tab->fields().legalName->clear();
    tab->fields().registeredAddress->clear();
    panel->copyButton()->click();
    EXPECT_EQ(lastMessage(), u"Company details copied to the supplier record"_s);
    EXPECT_EQ(tab->fields().legalName->text(), u"KESTREL SPIRITS LIMITED"_s);
    EXPECT_EQ(tab->fields().registeredAddress->toPlainText(), u"1 High Street\nLeeds"_s);
    // B's list, read without a listener, may be listing again when first asked.
    ASSERT_TRUE(processUntil([&] {
        const std::optional<Supplier> onB = held(b, u"s1"_s);
        return onB && onB->legalName == u"KESTREL SPIRITS LIMITED"_s;
    }, 10000));
    // The copy writes into a supplier that already exists, so the AWRS reference seeded at the
    // start has to survive it, along with the company number.
    const Supplier seen = *held(b, u"s1"_s);
    EXPECT_EQ(seen.companyRegNumber, test::kCompany);
    EXPECT_EQ(seen.registeredAddress, u"1 High Street\nLeeds"_s);
    EXPECT_EQ(seen.awrsUrn, test::kUrn);
}

TEST_F(ComplianceWalk, ALookUpBeforeTheSupplierIsSavedShowsTheAnswerAndStoresNothing)
{
    // There is no stored supplier behind this tab, so the look-up has only the number typed into
    // the field to go on.
    ComplianceTab* tab = open(std::nullopt);
    tab->fields().companyRegNumber->setText(test::kCompany);
    await(tab->lookUpCompany());
    ASSERT_TRUE(tab->companyPanel()->isVisibleTo(tab));
    const QStringList lines = tab->companyPanel()->lines();
    EXPECT_TRUE(lines.contains(u"KESTREL SPIRITS LIMITED"_s));
    EXPECT_TRUE(lines.contains(
        u"This company has been added to the shared Skelvane watch list, which keeps its details up to date."_s));
    EXPECT_FALSE(lines.join(u'\n').contains(u"recorded "_s)) << "nothing is stored for it";

    // A number the register does not hold: its message, and no company held any more.
    tab->fields().companyRegNumber->setText(u"09999999"_s);
    await(tab->lookUpCompany());
    EXPECT_EQ(lastMessage(), u"Companies House has no company 09999999 (company-profile-not-found)."_s);
    EXPECT_FALSE(tab->companyPanel()->isVisibleTo(tab));
    // Both collections are queried after the successful and the failed look-up, so finding them
    // empty covers both outcomes.
    EXPECT_TRUE(await(store->get(platform::Query(path(FirestoreDueDiligenceRepository::kCompanyRecords)))).documents.isEmpty());
    EXPECT_TRUE(await(store->get(platform::Query(path(FirestoreDueDiligenceRepository::kChecks)))).documents.isEmpty());
}

// The Compliance tab on an installation without the shop's cloud functions.
struct ComplianceWithoutFunctions : ComplianceWalk {
    void SetUp() override
    {
        // The flag has to be set before the inherited set-up runs, since that is where the device
        // is built.
        withoutFunctions = true;
        ComplianceWalk::SetUp();
    }
};

TEST_F(ComplianceWithoutFunctions, EachCheckThatCannotBeMadeSaysThePlatformsOwnReason)
{
    const QString noFunctions = u"Cloud functions are not configured on this installation."_s;
    // The VAT and company numbers are both held, so a missing number cannot be the reason why
    // either check is refused.
    await(store->set(path(u"suppliers/s1"_s), supplierWith(std::nullopt, test::kVrn, test::kCompany).toMap()));
    ASSERT_TRUE(processUntil([&] { return held(*container, u"s1"_s).has_value(); }));
    ComplianceTab* tab = open(u"s1"_s);
    ASSERT_TRUE(processUntil([&] { return tab->fields().companyRegNumber->text() == test::kCompany; }));
    // The rows hold functions and not tasks because a QCoro task starts running as soon as it is
    // created. Calling each one inside the loop keeps the second check from starting before the
    // first has reported.
    const struct {
        const char* name;
        std::function<QCoro::Task<>()> run;
    } rows[] = {
        {"the VAT check", [&] { return tab->checkVat(); }},
        {"the Companies House look-up with its number there", [&] { return tab->lookUpCompany(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        await(row.run());
        EXPECT_EQ(lastMessage(), noFunctions);
    }
    EXPECT_TRUE(await(store->get(platform::Query(path(FirestoreDueDiligenceRepository::kChecks)))).documents.isEmpty());
}

} // namespace
