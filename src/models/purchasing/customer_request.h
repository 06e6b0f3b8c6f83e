#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

namespace ravelin {

// Where a customer's request stands; the first four are open.
enum class RequestStatus { noted, sourcing, ordered, arrived, completed, unavailable, cancelled };
inline constexpr std::array<const char*, 7> kRequestStatusNames = {
    "noted", "sourcing", "ordered", "arrived", "completed", "unavailable", "cancelled"};
inline constexpr std::array<RequestStatus, 7> kRequestStatuses = {RequestStatus::noted, RequestStatus::sourcing,
    RequestStatus::ordered, RequestStatus::arrived, RequestStatus::completed, RequestStatus::unavailable,
    RequestStatus::cancelled};
// "Noted", "Sourcing", "Ordered", "Arrived", "Completed", "Not available", "Cancelled".
QString requestStatusLabel(RequestStatus status);
bool requestStatusIsOpen(RequestStatus status);

enum class ContactPreference { any, phone, text, email, doNotCall };
inline constexpr std::array<const char*, 5> kContactPreferenceNames = {"any", "phone", "text", "email", "doNotCall"};
inline constexpr std::array<ContactPreference, 5> kContactPreferences = {ContactPreference::any,
    ContactPreference::phone, ContactPreference::text, ContactPreference::email, ContactPreference::doNotCall};
QString contactPreferenceLabel(ContactPreference preference);

enum class RequestActionKind { note, contacted, statusChange, ordered };
inline constexpr std::array<const char*, 4> kRequestActionKindNames = {"note", "contacted", "statusChange", "ordered"};

// The time a request or history entry stored without one is read as: 1 January 2026 at
// midnight, local time.
QDateTime customerRequestEpoch();

// One entry of a request's history.
struct RequestAction {
    static inline const QString kAt = QStringLiteral("at");
    static inline const QString kBy = QStringLiteral("by");
    static inline const QString kText = QStringLiteral("text");
    static inline const QString kKind = QStringLiteral("kind");

    QDateTime at;
    std::optional<QString> by;
    QString text;
    RequestActionKind kind = RequestActionKind::note;

    bool operator==(const RequestAction&) const = default;

    // `by` only when present.
    QVariantMap toMap() const;
    static RequestAction fromMap(const QVariantMap& map);
};

// A customer's request for a bottle the shop lacks, from noted to finished. Every
// stored key is always written, null for an absent value. Prices are pounds.
struct CustomerRequest {
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kProductText = QStringLiteral("productText");
    static inline const QString kVariantId = QStringLiteral("variantId");
    static inline const QString kProductId = QStringLiteral("productId");
    static inline const QString kProductTitle = QStringLiteral("productTitle");
    static inline const QString kVariantTitle = QStringLiteral("variantTitle");
    static inline const QString kQtyWanted = QStringLiteral("qtyWanted");
    static inline const QString kCustomerId = QStringLiteral("customerId");
    static inline const QString kCustomerName = QStringLiteral("customerName");
    static inline const QString kCustomerPhone = QStringLiteral("customerPhone");
    static inline const QString kCustomerEmail = QStringLiteral("customerEmail");
    static inline const QString kContactPreference = QStringLiteral("contactPreference");
    static inline const QString kPriceQuoted = QStringLiteral("priceQuoted");
    static inline const QString kBudget = QStringLiteral("budget");
    static inline const QString kNotes = QStringLiteral("notes");
    static inline const QString kSupplierId = QStringLiteral("supplierId");
    static inline const QString kSupplierName = QStringLiteral("supplierName");
    static inline const QString kSupplierProductId = QStringLiteral("supplierProductId");
    static inline const QString kSupplierCode = QStringLiteral("supplierCode");
    static inline const QString kSupplierUnitPrice = QStringLiteral("supplierUnitPrice");
    static inline const QString kSupplierPackSize = QStringLiteral("supplierPackSize");
    static inline const QString kOrderByBottle = QStringLiteral("orderByBottle");
    static inline const QString kMatchScore = QStringLiteral("matchScore");
    static inline const QString kStatus = QStringLiteral("status");
    static inline const QString kContactedAt = QStringLiteral("contactedAt");
    static inline const QString kLongTerm = QStringLiteral("longTerm");
    static inline const QString kSupplierOrderId = QStringLiteral("supplierOrderId");
    static inline const QString kOrderedAt = QStringLiteral("orderedAt");
    static inline const QString kArrivedAt = QStringLiteral("arrivedAt");
    static inline const QString kActions = QStringLiteral("actions");
    static inline const QString kTakenBy = QStringLiteral("takenBy");
    static inline const QString kCreatedAt = QStringLiteral("createdAt");
    static inline const QString kUpdatedAt = QStringLiteral("updatedAt");

    QString id;
    QString productText;
    std::optional<QString> variantId;
    std::optional<QString> productId;
    std::optional<QString> productTitle;
    std::optional<QString> variantTitle;
    int qtyWanted = 1;
    std::optional<QString> customerId;
    QString customerName;
    std::optional<QString> customerPhone;
    std::optional<QString> customerEmail;
    ContactPreference contactPreference = ContactPreference::any;
    std::optional<double> priceQuoted;
    std::optional<double> budget;
    std::optional<QString> notes;
    std::optional<QString> supplierId;
    std::optional<QString> supplierName;
    std::optional<QString> supplierProductId;
    std::optional<QString> supplierCode;
    // One bottle when ordered by the bottle, else one case.
    std::optional<double> supplierUnitPrice;
    std::optional<int> supplierPackSize;
    bool orderByBottle = false;
    std::optional<int> matchScore;
    RequestStatus status = RequestStatus::noted;
    std::optional<QDateTime> contactedAt;
    bool longTerm = false;
    std::optional<QString> supplierOrderId;
    std::optional<QDateTime> orderedAt;
    std::optional<QDateTime> arrivedAt;
    QList<RequestAction> actions; // oldest first
    std::optional<QString> takenBy;
    QDateTime createdAt;
    QDateTime updatedAt;

    bool operator==(const CustomerRequest&) const = default;

    bool isOpen() const { return requestStatusIsOpen(status); }
    bool needsContact() const { return status == RequestStatus::arrived && !contactedAt; }
    // Whole days from updatedAt to `at`, truncated toward zero.
    qint64 daysSinceUpdate(const QDateTime& at) const;
    // The same to a time given in milliseconds since the epoch, for counting many
    // requests against one time converted once.
    qint64 daysSinceUpdate(qint64 atMSecsSinceEpoch) const;
    // The product title where there is one, else the customer's words.
    const QString& shownProduct() const { return productTitle ? *productTitle : productText; }

    QVariantMap toMap() const;
    // Fails (ravelin::Error) on a value of the wrong kind for its key; unknown names of
    // the enumerations read as their first value.
    static CustomerRequest fromMap(const QVariantMap& map);
    static QString newId();

    // The changes copyWith makes: a value left unset keeps the current one.
    struct Changes {
        std::optional<RequestStatus> status;
        std::optional<QDateTime> contactedAt;
        std::optional<bool> longTerm;
        std::optional<QString> supplierOrderId;
        std::optional<QDateTime> orderedAt;
        std::optional<QDateTime> arrivedAt;
        std::optional<QList<RequestAction>> actions;
        std::optional<QString> supplierId;
        std::optional<QString> supplierName;
        std::optional<QString> supplierProductId;
        std::optional<QString> supplierCode;
        std::optional<double> supplierUnitPrice;
        std::optional<int> supplierPackSize;
        std::optional<bool> orderByBottle;
        // Empties the supplier, its row, code, price, pack size and match score,
        // whatever else is given; orderByBottle is kept.
        bool clearSupplier = false;
    };
    CustomerRequest copyWith(const Changes& changes, const QDateTime& updatedAt) const;
};

// Open before finished; then arrived and not contacted first; then earliest taken;
// then by id.
QList<CustomerRequest> sortCustomerRequests(QList<CustomerRequest> requests);
bool customerRequestBefore(const CustomerRequest& a, const CustomerRequest& b);

} // namespace ravelin
