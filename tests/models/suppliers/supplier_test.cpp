#include "models/suppliers/supplier.h"
#include "utils/suppliers/price_list_freshness.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

const QRegularExpression kUuidV4(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));

TEST(Supplier, ANewSupplierIsStoredWithItsIdNameAndTwoEmptyLists)
{
    const Supplier a = Supplier::create("Acme Wines");
    EXPECT_TRUE(kUuidV4.match(a.id).hasMatch()) << a.id.toStdString();
    EXPECT_NE(a.id, Supplier::create("Acme Wines").id);
    EXPECT_EQ(a.toMap(), (QVariantMap{{"id", a.id}, {"name", "Acme Wines"}, {"brands", QVariantList()},
                             {"priceLists", QVariantList()}}));
    EXPECT_FALSE(a.orderByBottle());

    EXPECT_TRUE(kUuidV4.match(PriceListRef::create("/p/list.csv", "Spring").id).hasMatch());
    EXPECT_EQ(PriceListRef::create("/p/list.csv", "Spring", "pl1"), (PriceListRef{"pl1", "Spring", "/p/list.csv"}));
}

TEST(Supplier, ReadingAndWritingTheStoredMap)
{
    const QVariantMap base{{"id", "u1"}, {"name", "Acme"}};
    const auto with = [&](QVariantMap extra) {
        QVariantMap map = base;
        map.insert(extra);
        return Supplier::fromMap(map);
    };

    // Only true is written; a stored true reads back.
    Supplier service = with({});
    EXPECT_FALSE(service.toMap().contains("isService"));
    service.isService = true;
    EXPECT_EQ(service.toMap().value("isService"), true);
    EXPECT_TRUE(Supplier::fromMap(service.toMap()).isService);

    // An empty contact is not stored, so it reads back as none.
    Supplier contacts = with({});
    contacts.baContact = SupplierContact{"", "", ""};
    EXPECT_EQ(Supplier::fromMap(contacts.toMap()).baContact, std::nullopt);

    // Notes are written even when empty; the terms note is not.
    Supplier notes = with({});
    notes.orderProcessNotes = "";
    notes.paymentTermsNote = "";
    EXPECT_EQ(notes.toMap().value("orderProcessNotes"), "");
    EXPECT_FALSE(notes.toMap().contains("paymentTermsNote"));

    // The older "notes" is read only when "orderProcessNotes" is absent.
    EXPECT_EQ(with({{"notes", "By fax"}, {"orderProcessNotes", "Online"}}).orderProcessNotes, "Online");
    EXPECT_EQ(with({{"shopifyVendor", ""}}).shopifyVendors, QStringList());
    EXPECT_EQ(with({{"shopifyVendors", QVariantList{"A"}}, {"shopifyVendor", "B"}}).shopifyVendors, QStringList{"A"});

    // A policy name this version does not know: orders stay by the case, terms unknown.
    EXPECT_EQ(with({{"casePolicy", "byThePallet"}}).casePolicy, CasePolicy::fullCasesOnly);
    EXPECT_EQ(with({}).casePolicy, std::nullopt);
    EXPECT_EQ(with({{"paymentTerms", "days45"}}).paymentTerms, std::nullopt);

    // Everything survives a round trip, in the stored names.
    Supplier full = with({});
    full.casePolicy = CasePolicy::both;
    full.moq = 3;
    full.moqValue = 99.5;
    full.leadTimeDays = 4;
    full.paymentTerms = PaymentTermsPolicy::endOfMonthFollowing;
    full.expenseType = BankCategory::utilities;
    full.ordersContact = SupplierContact{"Ann", std::nullopt, "ann@acme.example"};
    full.priceLists = {PriceListRef{"pl1", "Spring", "/p"}};
    full.invoiceRefPatterns = {"INV\\d+"};
    full.legalName = "Acme Ltd";
    EXPECT_EQ(full.toMap().value("casePolicy"), "both");
    EXPECT_EQ(full.toMap().value("paymentTerms"), "endOfMonthFollowing");
    EXPECT_EQ(Supplier::fromMap(full.toMap()), full);
}

TEST(Supplier, ComplianceNamePrefersTheTrimmedLegalName)
{
    const struct {
        std::optional<QString> legalName;
        const char* expected;
    } cases[] = {
        {std::nullopt, "Acme"},
        {"   ", "Acme"},
        {"  Acme Wines Ltd ", "Acme Wines Ltd"},
    };
    for (const auto& c : cases) {
        Supplier supplier = Supplier::create("Acme");
        supplier.legalName = c.legalName;
        EXPECT_EQ(supplier.complianceName(), c.expected);
    }
}

TEST(Supplier, TheEnumerationsTextFormsNameTheirEnumerationAndValue)
{
    const struct {
        QString shown;
        const char* expected;
    } cases[] = {
        {textForm(CasePolicy::both), "CasePolicy.both"},
        {textForm(CasePolicy::fullCasesOnly), "CasePolicy.fullCasesOnly"},
        {textForm(PaymentTermsPolicy::days30), "PaymentTermsPolicy.days30"},
        {textForm(PaymentTermsPolicy::secondWednesdayAfterDelivery), "PaymentTermsPolicy.secondWednesdayAfterDelivery"},
        {textForm(PriceListFreshness::stale), "PriceListFreshness.stale"},
        {textForm(PriceListFreshness::missing), "PriceListFreshness.missing"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, c.expected);
}

TEST(Supplier, PolicyLabelsAndOrderingBasis)
{
    const struct {
        CasePolicy policy;
        const char* label;
        bool byBottle;
    } policies[] = {
        {CasePolicy::fullCasesOnly, "Full cases only", false},
        {CasePolicy::splitCase, "Split case", true},
        {CasePolicy::both, "Full or split", true},
    };
    for (const auto& c : policies) {
        EXPECT_EQ(casePolicyLabel(c.policy), c.label);
        Supplier supplier = Supplier::create("Acme");
        supplier.casePolicy = c.policy;
        EXPECT_EQ(supplier.orderByBottle(), c.byBottle) << c.label;
    }

    const struct {
        PaymentTermsPolicy terms;
        const char* label;
        std::optional<int> days;
    } terms[] = {
        {PaymentTermsPolicy::days7, "7 days", 7},
        {PaymentTermsPolicy::days14, "14 days", 14},
        {PaymentTermsPolicy::days30, "30 days", 30},
        {PaymentTermsPolicy::days60, "60 days", 60},
        {PaymentTermsPolicy::days90, "90 days", 90},
        {PaymentTermsPolicy::secondWednesdayAfterDelivery, "2nd Wed after delivery", std::nullopt},
        {PaymentTermsPolicy::endOfMonthFollowing, "End of month following", std::nullopt},
        {PaymentTermsPolicy::custom, "Custom / other", std::nullopt},
    };
    for (const auto& c : terms) {
        EXPECT_EQ(paymentTermsLabel(c.terms), c.label);
        EXPECT_EQ(defaultDays(c.terms), c.days) << c.label;
    }
    EXPECT_EQ(paymentTermsLabel(std::optional<PaymentTermsPolicy>()), "Not specified");
}

} // namespace
