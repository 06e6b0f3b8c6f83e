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

// A person or address at a supplier; stored with all three keys, null when absent.
struct SupplierContact {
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
    QString id;
    QString label;
    QString filePath;

    bool operator==(const PriceListRef&) const = default;

    QVariantMap toMap() const;
    static PriceListRef fromMap(const QVariantMap& map);
};

// A firm the shop buys stock or services from. A document that holds a value of the
// wrong kind cannot be read: fromMap throws ravelin::Error naming the field.
struct Supplier {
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

    QVariantMap toMap() const;
    static Supplier fromMap(const QVariantMap& map);
};

} // namespace ravelin
