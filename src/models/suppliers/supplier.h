#pragma once

#include "models/bank_category.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <optional>

namespace ravelin {

enum class CasePolicy { fullCasesOnly, splitCase, both };
inline constexpr std::array<const char*, 3> kCasePolicyNames = {"fullCasesOnly", "splitCase", "both"};

QString casePolicyLabel(CasePolicy policy);
// For diagnostics: "CasePolicy.both".
QString textForm(CasePolicy policy);
// Whether a supplier of this policy takes orders by the bottle (else by the case).
bool orderByBottle(CasePolicy policy);

enum class PaymentTermsPolicy {
    days7,
    days14,
    days30,
    days60,
    days90,
    secondWednesdayAfterDelivery,
    endOfMonthFollowing,
    custom,
};
inline constexpr std::array<const char*, 8> kPaymentTermsPolicyNames = {
    "days7", "days14", "days30", "days60", "days90", "secondWednesdayAfterDelivery", "endOfMonthFollowing", "custom"};

QString paymentTermsLabel(PaymentTermsPolicy terms);
// For diagnostics: "PaymentTermsPolicy.days30".
QString textForm(PaymentTermsPolicy terms);
// "Not specified" for a supplier without payment terms.
QString paymentTermsLabel(std::optional<PaymentTermsPolicy> terms);
// The days after the invoice date that an invoice without a due date falls due; none
// for terms that are not a fixed number of days.
std::optional<int> defaultDays(PaymentTermsPolicy terms);

// A person or address at a supplier; stored with all three keys, null when absent.
struct SupplierContact {
    static inline const QString kName = QStringLiteral("name");
    static inline const QString kPhone = QStringLiteral("phone");
    static inline const QString kEmail = QStringLiteral("email");

    std::optional<QString> name;
    std::optional<QString> phone;
    std::optional<QString> email;

    bool operator==(const SupplierContact&) const = default;

    // Every field absent or empty text: such a contact is not stored.
    bool isEmpty() const;

    QVariantMap toMap() const;
    static SupplierContact fromMap(const QVariantMap& map);
};

// One price-list file the supplier sent.
struct PriceListRef {
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kLabel = QStringLiteral("label");
    static inline const QString kFilePath = QStringLiteral("filePath");

    QString id;
    QString label;
    QString filePath;

    bool operator==(const PriceListRef&) const = default;

    // A fresh random id unless one is given.
    static PriceListRef create(QString filePath, QString label, std::optional<QString> id = std::nullopt);

    QVariantMap toMap() const;
    static PriceListRef fromMap(const QVariantMap& map);
};

// A firm the shop buys stock or services from. A document that holds a value of the
// wrong kind cannot be read: fromMap throws ravelin::Error naming the field.
struct Supplier {
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kName = QStringLiteral("name");
    static inline const QString kBaContact = QStringLiteral("baContact");
    static inline const QString kOrdersContact = QStringLiteral("ordersContact");
    static inline const QString kCasePolicy = QStringLiteral("casePolicy");
    static inline const QString kMoq = QStringLiteral("moq");
    static inline const QString kMoqValue = QStringLiteral("moqValue");
    static inline const QString kLeadTimeDays = QStringLiteral("leadTimeDays");
    static inline const QString kOnlineOrderUrl = QStringLiteral("onlineOrderUrl");
    static inline const QString kOrderProcessNotes = QStringLiteral("orderProcessNotes");
    static inline const QString kBrands = QStringLiteral("brands");
    static inline const QString kPriceLists = QStringLiteral("priceLists");
    static inline const QString kShopifyVendors = QStringLiteral("shopifyVendors");
    static inline const QString kCsvNameAliases = QStringLiteral("csvNameAliases");
    static inline const QString kInvoiceRefPatterns = QStringLiteral("invoiceRefPatterns");
    static inline const QString kPaymentTerms = QStringLiteral("paymentTerms");
    static inline const QString kPaymentTermsNote = QStringLiteral("paymentTermsNote");
    static inline const QString kIsService = QStringLiteral("isService");
    static inline const QString kExpenseType = QStringLiteral("expenseType");
    static inline const QString kAwrsUrn = QStringLiteral("awrsUrn");
    static inline const QString kVatNumber = QStringLiteral("vatNumber");
    static inline const QString kCompanyRegNumber = QStringLiteral("companyRegNumber");
    static inline const QString kLegalName = QStringLiteral("legalName");
    static inline const QString kTradingName = QStringLiteral("tradingName");
    static inline const QString kRegisteredAddress = QStringLiteral("registeredAddress");
    // Keys of older documents, read but never written.
    static inline const QString kNotes = QStringLiteral("notes");
    static inline const QString kContactName = QStringLiteral("contactName");
    static inline const QString kShopifyVendor = QStringLiteral("shopifyVendor");

    QString id;
    QString name;
    std::optional<SupplierContact> baContact;
    std::optional<SupplierContact> ordersContact;
    std::optional<CasePolicy> casePolicy;
    std::optional<int> moq;
    std::optional<double> moqValue;
    std::optional<int> leadTimeDays;
    std::optional<QString> onlineOrderUrl;
    std::optional<QString> orderProcessNotes;
    QStringList brands;
    QList<PriceListRef> priceLists;
    QStringList shopifyVendors;
    QStringList csvNameAliases;
    QStringList invoiceRefPatterns;
    std::optional<PaymentTermsPolicy> paymentTerms;
    std::optional<QString> paymentTermsNote;
    bool isService = false;
    std::optional<BankCategory> expenseType;
    std::optional<QString> awrsUrn;
    std::optional<QString> vatNumber;
    std::optional<QString> companyRegNumber;
    std::optional<QString> legalName;
    std::optional<QString> tradingName;
    std::optional<QString> registeredAddress;

    bool operator==(const Supplier&) const = default;

    // A new supplier of that name with a fresh random id and nothing else set.
    static Supplier create(QString name);

    // The name the compliance checks record: the legal name trimmed, else the name.
    QString complianceName() const;
    // Ordered from by the bottle; a supplier without a case policy takes cases.
    bool orderByBottle() const { return casePolicy && ravelin::orderByBottle(*casePolicy); }

    QVariantMap toMap() const;
    static Supplier fromMap(const QVariantMap& map);
};

} // namespace ravelin
