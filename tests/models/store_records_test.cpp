#include "models/payables/bank_account_config.h"
#include "models/payables/bank_statement.h"
#include "models/payables/capital_loan.h"
#include "models/payables/capital_transaction.h"
#include "models/accounting/hmrc_config.h"
#include "models/payables/invoice.h"
#include "models/payables/loan.h"
#include "models/payables/planned_payment.h"
#include "models/payables/recurring_cost.h"
#include "models/suppliers/reorder_threshold.h"
#include "models/suppliers/supplier.h"
#include "models/purchasing/supplier_order.h"
#include "models/suppliers/supplier_parsing_template.h"
#include "models/suppliers/supplier_product.h"
#include "models/accounting/vat_return.h"
#include "models/stored_fields.h"
#include "platform/error.h"
#include "repositories/suppliers/firestore_reorder_threshold_repository.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <limits>

using namespace ravelin;

namespace {

const QDateTime kDay(QDate(2026, 3, 5), QTime(0, 0));
const QDateTime kLater(QDate(2026, 10, 25), QTime(14, 30, 5, 123));

template <typename T>
void expectRoundTrip(const T& record)
{
    EXPECT_EQ(T::fromMap(record.toMap()), record);
}

TEST(StoreRecords, EveryFieldSurvivesTheStoredForm)
{
    Invoice invoice{
        "i1", InvoiceType::expenseReceipt, "", "Acme", "p1", BankCategory::rent, "o1", "INV-7", kDay, kLater, 120.5};
    invoice.createdAt = kLater;
    CsvColumnMapping mapping{
        "Date", "Details", true, std::nullopt, "Out", "In", "Balance", "Ref", "Sort", "Acc", "Merchant"};
    BankAccountConfig bank{
        "12-34-56", "12345678", "Lloyds", mapping, {{"supplier", "Payee"}}, 1, 1500.25, kDay, -3.0, 500.0};
    Loan loan{"n1", "Bank loan", "Lloyds", 10000, 2500, kLater, 250, 5, 3.5, kDay, kLater, false, "note", kLater};
    CapitalLoan capital{10000, 1200, 4000.5, 0.12, kDay, kLater, kDay, "", kLater};
    CapitalTransaction transaction{"t1", kDay, CapitalTransactionType::payment, 800, -96, kLater, "completed", 3904.5};
    RecurringCost cost{"rc1", "Rent", 900, CostFrequency::quarterly, kDay, BankCategory::rent, true, false, kLater};
    PlannedPayment planned{"p1", "i1", "", "Acme", kDay, 50.25, "half", PlannedPaymentStatus::cancelled, kLater};
    VatReturn vat{"v1", kDay, kLater, "123456789", 1, 2, 3, 4, 5, 6, 7, 8, 9, VatReturnStatus::submitted, kDay, kLater,
        "18A1", "RCPT"};
    SupplierOrder order{"o1", "u1", SupplierOrderStatus::partial, kDay, kLater, "", {}, "gid://shopify/PurchaseOrder/1",
        "#PO1", kLater};
    order.lines = {{"sp1", "gid://shopify/ProductVariant/1", "Gin", "70cl", "G1", 2, 120.5, 6},
        {std::nullopt, "", "Free text", std::nullopt, std::nullopt, 3, 9.99, 1}};
    Supplier supplier;
    supplier.id = "u1";
    supplier.name = "Acme";
    supplier.baContact = SupplierContact{"Ben", std::nullopt, "ben@acme.example"};
    supplier.ordersContact = SupplierContact{std::nullopt, "0123", std::nullopt};
    supplier.casePolicy = CasePolicy::splitCase;
    supplier.moq = 5;
    supplier.moqValue = 250;
    supplier.leadTimeDays = 3;
    supplier.onlineOrderUrl = "";
    supplier.orderProcessNotes = "Call first";
    supplier.brands = {"Kestrel"};
    supplier.priceLists = {{"pl1", "Spring", "/tmp/spring.xlsx"}};
    supplier.shopifyVendors = {"Acme Ltd"};
    supplier.csvNameAliases = {"ACME"};
    supplier.invoiceRefPatterns = {"INV\\d+"};
    supplier.paymentTerms = PaymentTermsPolicy::endOfMonthFollowing;
    supplier.paymentTermsNote = "net";
    supplier.isService = true;
    supplier.expenseType = BankCategory::utilities;
    supplier.awrsUrn = "XQAW00000100000";
    supplier.vatNumber = "GB123";
    supplier.companyRegNumber = "0123";
    supplier.legalName = "Acme Ltd";
    supplier.tradingName = "Acme";
    supplier.registeredAddress = "1 High St";

    expectRoundTrip(invoice);
    expectRoundTrip(bank);
    expectRoundTrip(loan);
    expectRoundTrip(capital);
    expectRoundTrip(transaction);
    expectRoundTrip(cost);
    expectRoundTrip(planned);
    expectRoundTrip(vat);
    expectRoundTrip(order);
    expectRoundTrip(supplier);
    expectRoundTrip(HmrcConfig{"123456789", true});
    expectRoundTrip(SupplierProduct{"sp1", "u1", "pl1", "Gin", "G1", 90.5, 16, 21.99, 40.0, "new", "GBP", 6, "70cl",
        kLater, "gid://shopify/Product/1", "gid://shopify/ProductVariant/1", true, true});
    expectRoundTrip(SupplierParsingTemplate{
        .supplierId = "u1", .priceListId = "pl1", .mode = TemplateMode::pdfLlm, .templateType = "financialInvoice"});
    expectRoundTrip(ReorderThreshold{"gid://shopify/ProductVariant/1", "Gin", "70cl", "G1", "inv1", 2, 6, "u1"});
}

TEST(StoreRecords, MissingFieldsTakeTheirDefaults)
{
    EXPECT_EQ(BankAccountConfig::fromMap({}).fiscalYearStartMonth, 4);
    EXPECT_TRUE(Loan::fromMap({}).isActive);
    EXPECT_EQ(RecurringCost::fromMap({}).frequency, CostFrequency::monthly);
    EXPECT_TRUE(RecurringCost::fromMap({}).active);
    EXPECT_EQ(PlannedPayment::fromMap({}).status, PlannedPaymentStatus::planned);
    EXPECT_EQ(SupplierParsingTemplate::fromMap({{"supplierId", "u1"}}).mode, TemplateMode::csv);
    EXPECT_EQ(SupplierParsingTemplate::fromMap({{"supplierId", "u1"}}).templateType, "priceSheet");
    EXPECT_EQ(HmrcConfig::fromMap({}), HmrcConfig());
}

TEST(StoreRecords, UnknownNamesReadAsEachRecordSays)
{
    const QVariantMap unknown{{"invoiceType", "bill"}, {"expenseCategory", "retired"}, {"category", "retired"},
        {"categoryId", "retired"}, {"frequency", "daily"}, {"status", "lost"}, {"matchType", "fuzzy"}, {"group", "odd"},
        {"fileFormat", "qif"}, {"mode", "word"}, {"type", "refund"}};
    QVariantMap unknownInvoice = unknown;
    unknownInvoice.insert(QVariantMap{{"id", "i1"}, {"supplierName", "Acme"}, {"invoiceDate", "2026-03-05"}, {"invoiceAmount", 1}});
    EXPECT_EQ(Invoice::fromMap(unknownInvoice).invoiceType, InvoiceType::supplierInvoice);
    EXPECT_EQ(Invoice::fromMap(unknownInvoice).expenseCategory, BankCategory::other);
    EXPECT_EQ(RecurringCost::fromMap(unknown).category, std::nullopt);
    EXPECT_EQ(RecurringCost::fromMap(unknown).frequency, CostFrequency::monthly);
    EXPECT_EQ(PlannedPayment::fromMap(unknown).status, PlannedPaymentStatus::planned);
    EXPECT_EQ(VatReturn::fromMap(unknown).status, VatReturnStatus::draft);
    QVariantMap unknownTemplate = unknown;
    unknownTemplate.insert("supplierId", "u1");
    EXPECT_EQ(SupplierParsingTemplate::fromMap(unknownTemplate).mode, TemplateMode::csv);
    EXPECT_EQ(CapitalTransaction::fromMap(unknown).type, CapitalTransactionType::unknown);
    EXPECT_EQ(CapitalTransaction::fromMap({{"type", "  FUNDING "}}).type, CapitalTransactionType::funding);
    EXPECT_EQ(CapitalTransaction::fromMap({{"type", "Payment"}}).type, CapitalTransactionType::payment);
}

TEST(StoreRecords, NumbersKeepTheirStoredKinds)
{
    const QVariantMap loan = Loan{"n1", "Loan"}.toMap();
    EXPECT_EQ(loan.value("paymentDay").typeId(), QMetaType::LongLong);
    EXPECT_EQ(loan.value("originalAmount").typeId(), QMetaType::Double);
    EXPECT_EQ(BankStatement().toMap().value("transactionCount").typeId(), QMetaType::LongLong);

    EXPECT_EQ(Loan::fromMap({{"paymentDay", 5.7}}).paymentDay, 5);
    // A fraction that no whole number stands for keeps the default.
    for (double day : {1e300, -1e300, qQNaN(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(day);
        EXPECT_EQ(Loan::fromMap({{"paymentDay", day}}).paymentDay, 1);
    }
    EXPECT_EQ(Loan::fromMap({{"interestRate", qint64(3)}}).interestRate, 3.0);
    EXPECT_EQ(RecurringCost::fromMap({{"amount", qint64(900)}}).amount, 900.0);
    EXPECT_EQ(CapitalLoan::fromMap({{"totalBorrowed", "lots"}}).totalBorrowed, 0.0);
}

TEST(StoreRecords, DatesAreLocalTextWithMilliseconds)
{
    const QVariantMap map = Loan{"n1", "Loan", std::nullopt, 0, 0, std::nullopt, 0, 1, std::nullopt, kLater}.toMap();
    EXPECT_EQ(map.value("startDate"), "2026-10-25T14:30:05.123");

    const struct {
        const char* text;
        std::optional<QDateTime> expected;
    } cases[] = {
        {"2026-03-05T00:00:00.000", kDay},
        {"2026-03-05T00:00:00", kDay},
        {"2026-03-05", kDay},
        {"2026-03-05T00:00:00.000Z", QDateTime(QDate(2026, 3, 5), QTime(0, 0), Qt::UTC)},
        {"5 March 2026", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Loan::fromMap({{"balanceDate", c.text}}).balanceDate, c.expected);
    }
}

TEST(StoreRecords, TheStoredFormOfATimeIsReadBackAsLocalTime)
{
    EXPECT_EQ(stored::isoText(QDateTime(QDate(2025, 7, 4), QTime(13, 5, 9, 42), Qt::UTC)), "2025-07-04T14:05:09.042");
    EXPECT_EQ(stored::isoText(QDateTime()), "");
    // Written as the general form writes it, years of other lengths and the ends of a day too.
    QRandomGenerator random(17);
    QList<QDateTime> times{QDateTime(QDate(999, 12, 31), QTime(23, 59, 59, 999)), QDateTime(QDate(1000, 1, 1), QTime(0, 0)),
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)), QDateTime(QDate(12345, 1, 1), QTime(1, 2, 3, 4)),
        QDateTime(QDate(2025, 3, 30), QTime(1, 30), Qt::UTC), QDateTime(QDate(2025, 10, 26), QTime(1, 30), Qt::UTC)};
    for (int i = 0; i < 500; ++i)
        times.append(QDateTime::fromMSecsSinceEpoch(qint64(random.bounded(4'000'000'000.0)) * 1000 + random.bounded(1000),
            i % 2 ? Qt::UTC : Qt::LocalTime));
    for (const QDateTime& time : times)
        EXPECT_EQ(stored::isoText(time), time.toLocalTime().toString("yyyy-MM-ddTHH:mm:ss.zzz")) << time.toString(Qt::ISODateWithMs).toStdString();
    const struct {
        const char* text;
        std::optional<QDateTime> expected;
    } cases[] = {
        {"2025-07-04T13:05:09.042", QDateTime(QDate(2025, 7, 4), QTime(13, 5, 9, 42))},
        {"2025-10-26T00:00:00.000", QDateTime(QDate(2025, 10, 26), QTime(0, 0))},
        {"2025-07-04T13:05:09", QDateTime(QDate(2025, 7, 4), QTime(13, 5, 9))},
        {"2025-07-04T13:05:09.042Z", QDateTime(QDate(2025, 7, 4), QTime(13, 5, 9, 42), Qt::UTC)},
        {"2025-02-30T00:00:00.000", std::nullopt},
        {"abcd-07-04T13:05:09.042", std::nullopt},
        {"2025-07-04T13:05:09.04x", std::nullopt},
        {"yesterday", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stored::isoTime(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(StoreRecords, OptionalFieldsAreLeftOutUnlessSet)
{
    EXPECT_EQ(Invoice{"i1"}.toMap().keys(),
        (QStringList{"createdAt", "currency", "id", "invoiceAmount", "invoiceDate", "status", "supplierName"}));
    Invoice numbered{"i1"};
    numbered.invoiceNumber = "";
    EXPECT_TRUE(numbered.toMap().contains("invoiceNumber")); // an empty text counts as set

    EXPECT_FALSE(RecurringCost().toMap().contains("isEstimate"));
    EXPECT_FALSE(RecurringCost().toMap().contains("category"));
    EXPECT_FALSE(BankAccountConfig().toMap().contains("invoiceCsvMapping"));
    EXPECT_EQ(BankAccountConfig().toMap().keys(), QStringList{"fiscalYearStartMonth"});
    EXPECT_EQ(SupplierOrder().toMap().value("lines"), QVariantList());

    const QVariantMap threshold = ReorderThreshold{"v1", "Gin", "70cl"}.toMap();
    EXPECT_EQ(threshold.size(), 8);
    EXPECT_TRUE(threshold.value("sku").isNull());
    EXPECT_TRUE(threshold.value("supplierId").isNull());
}

TEST(StoreRecords, SuppliersStoreOnlyTheKeysTheyUse)
{
    Supplier created;
    created.id = "u1";
    created.name = "Acme";
    created.baContact = SupplierContact{"", "", std::nullopt};
    created.paymentTermsNote = "";
    created.orderProcessNotes = "";
    EXPECT_EQ(created.toMap().keys(), (QStringList{"brands", "id", "name", "orderProcessNotes", "priceLists"}));

    // Older documents: the orders contact at the top level, "notes" and one vendor.
    const Supplier legacy = Supplier::fromMap({{"id", "u1"}, {"name", "Acme"}, {"contactName", "Ann"},
        {"notes", "By fax"}, {"shopifyVendor", "ACME"}, {"casePolicy", "halfCases"}, {"paymentTerms", "days45"}});
    EXPECT_EQ(legacy.ordersContact, (SupplierContact{"Ann", std::nullopt, std::nullopt}));
    EXPECT_EQ(legacy.orderProcessNotes, "By fax");
    EXPECT_EQ(legacy.shopifyVendors, QStringList{"ACME"});
    EXPECT_EQ(legacy.casePolicy, CasePolicy::fullCasesOnly);
    EXPECT_EQ(legacy.paymentTerms, std::nullopt);
    const QVariantMap rewritten = legacy.toMap();
    EXPECT_FALSE(rewritten.contains("contactName"));
    EXPECT_FALSE(rewritten.contains("notes"));
    EXPECT_EQ(rewritten.value("ordersContact").toMap(),
        (QVariantMap{
            {"name", "Ann"}, {"phone", QVariant::fromValue(nullptr)}, {"email", QVariant::fromValue(nullptr)}}));
    EXPECT_EQ(Supplier::fromMap({{"id", "u1"}, {"name", "Acme"}, {"moqValue", qint64(250)}}).moqValue, 250.0);
}

TEST(StoreRecords, ARecordWithAValueOfTheWrongKindCannotBeRead)
{
    const QVariantMap supplier{{"id", "u1"}, {"name", "Acme"}};
    const QVariantMap threshold{{"variantId", "v1"}, {"productTitle", "Gin"}, {"variantTitle", "70cl"},
        {"threshold", qint64(2)}, {"reorderQty", qint64(6)}};
    const struct {
        const char* name;
        std::function<void()> read;
    } cases[] = {
        {"supplier without a name",
            [&] {
                Supplier::fromMap({{"id", "u1"}});
            }},
        {"supplier moq of 5.0",
            [&] {
                QVariantMap m = supplier;
                m.insert("moq", 5.0);
                Supplier::fromMap(m);
            }},
        {"supplier price list without a label",
            [&] {
                QVariantMap m = supplier;
                m.insert("priceLists", QVariantList{QVariantMap{{"id", "pl1"}, {"filePath", "/x"}}});
                Supplier::fromMap(m);
            }},
        {"supplier contact phone as a number",
            [&] {
                QVariantMap m = supplier;
                m.insert("baContact", QVariantMap{{"phone", qint64(123)}});
                Supplier::fromMap(m);
            }},
        {"threshold of 2.5",
            [&] {
                QVariantMap m = threshold;
                m.insert("threshold", 2.5);
                ReorderThreshold::fromMap(m);
            }},
        {"threshold without a product title",
            [&] {
                QVariantMap m = threshold;
                m.remove("productTitle");
                ReorderThreshold::fromMap(m);
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.read(), Error);
    }
    EXPECT_NO_THROW(ReorderThreshold::fromMap(threshold));
    EXPECT_NO_THROW(Supplier::fromMap(supplier));
}

TEST(StoreRecords, NaNAndInfinityAreNoPounds)
{
    for (const double odd : {qQNaN(), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(odd);
        const QVariantMap map{{"price", odd}};
        EXPECT_EQ(stored::optionalPounds(map, "price"), std::nullopt);
        EXPECT_EQ(stored::pounds(map, "price", 7.5), 7.5);
        EXPECT_EQ(stored::checkedPounds(map, "price"), std::nullopt);
        EXPECT_THROW(stored::requiredPounds(map, "price"), Error);
        const stored::WrongKind wrongKind = [](const QString& key, const QString& kind) { return key + u' ' + kind; };
        EXPECT_EQ(stored::checkedPounds(QJsonObject{{"price", odd}}, "price", wrongKind), std::nullopt)
            << "a JSON record's pounds are no NaN either";
        // A purchase order line holding one cannot be read, so it never round-trips unequal.
        QVariantMap line = SupplierOrderLine{}.toMap();
        line.insert(SupplierOrderLine::kUnitPrice, odd);
        EXPECT_THROW(SupplierOrderLine::fromMap(line), Error);
    }
    EXPECT_EQ(stored::checkedPounds(QVariantMap{{"price", 12.5}}, "price"), 12.5);
}

TEST(StoreRecords, DocumentIds)
{
    const struct {
        SupplierParsingTemplate parsingTemplate;
        const char* id;
    } templates[] = {
        {{.supplierId = "u1", .priceListId = "pl1", .templateType = "financialInvoice"}, "u1_finvoice"},
        {{.supplierId = "u1", .priceListId = "pl1", .templateType = "purchaseOrder"}, "u1_po"},
        {{.supplierId = "u1", .priceListId = "pl1", .templateType = "priceSheet"}, "pl1"},
        {{.supplierId = "u1", .templateType = "invoice"}, "u1"},
        {{.supplierId = "u1"}, "u1"},
    };
    for (const auto& c : templates)
        EXPECT_EQ(c.parsingTemplate.firestoreDocId(), c.id);
    EXPECT_EQ(FirestoreReorderThresholdRepository::documentId("gid://shopify/ProductVariant/42"), "42");
    EXPECT_EQ(FirestoreReorderThresholdRepository::documentId("42"), "42");
}

} // namespace
