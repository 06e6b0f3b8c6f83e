/*
 * Converts suppliers, with their contacts and price-list references, to and from stored maps, and
 * gives the labels and day counts of their policies. Writing leaves out most unset values, and
 * reading turns a missing key back into an absent value or a default. Reading also accepts keys of
 * older documents, which writing replaces with the current ones, so a supplier that is read and
 * written again comes out in the current form. Several texts are driven by one table of key and
 * member pairs that both directions walk.
 */
#include "models/suppliers/supplier.h"

#include "models/stored_fields.h"
#include "platform/error.h"
#include "platform/ids.h"

namespace ravelin {

namespace {
// The optional texts that are written only when not empty.
const std::pair<const QString*, std::optional<QString> Supplier::*> kNonEmptyTexts[] = {
    {&Supplier::kPaymentTermsNote, &Supplier::paymentTermsNote},
    {&Supplier::kAwrsUrn, &Supplier::awrsUrn},
    {&Supplier::kVatNumber, &Supplier::vatNumber},
    {&Supplier::kCompanyRegNumber, &Supplier::companyRegNumber},
    {&Supplier::kLegalName, &Supplier::legalName},
    {&Supplier::kTradingName, &Supplier::tradingName},
    {&Supplier::kRegisteredAddress, &Supplier::registeredAddress},
};

// The string list is converted to a list of variants, the type fromMap tests for when it reads the
// vendors. With always set, an empty list is written as an empty list; otherwise its key is left
// out.
void putList(QVariantMap& map, const QString& name, const QStringList& list, bool always)
{
    if (always || !list.isEmpty())
        map.insert(name, QVariant(list).toList());
}

void putNonEmpty(QVariantMap& map, const QString& name, const std::optional<QString>& value)
{
    if (value && !value->isEmpty())
        map.insert(name, *value);
}

// A missing key and a stored null both mean no contact, which lets fromMap go on to the older
// keys. A value of another kind throws instead of being taken as absent.
std::optional<SupplierContact> contactAt(const QVariantMap& map, const QString& name)
{
    const QVariant value = map.value(name);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.typeId() != QMetaType::QVariantMap)
        throw Error(QStringLiteral("The stored field \"%1\" is not a contact.").arg(name));
    return SupplierContact::fromMap(value.toMap());
}

// Keeps an absent number apart from a stored 0.
std::optional<int> checkedInt(const QVariantMap& map, const QString& name)
{
    const auto value = stored::checkedInteger(map, name);
    return value ? std::optional<int>(int(*value)) : std::nullopt;
}
} // namespace

QString casePolicyLabel(CasePolicy policy)
{
    switch (policy) {
    case CasePolicy::fullCasesOnly:
        return QStringLiteral("Full cases only");
    case CasePolicy::splitCase:
        return QStringLiteral("Split case");
    case CasePolicy::both:
        return QStringLiteral("Full or split");
    }
    // Reached just for a value outside the enum. The switch has no default, so a compiler with
    // switch warnings on can point out an enumerator added without a label.
    return {};
}

QString textForm(CasePolicy policy) { return QStringLiteral("CasePolicy.") + stored::enumName(policy, kCasePolicyNames); }

QString textForm(PaymentTermsPolicy terms)
{
    return QStringLiteral("PaymentTermsPolicy.") + stored::enumName(terms, kPaymentTermsPolicyNames);
}

bool orderByBottle(CasePolicy policy)
{
    // A supplier that takes both forms counts as ordering by the bottle.
    return policy == CasePolicy::splitCase || policy == CasePolicy::both;
}

QString paymentTermsLabel(PaymentTermsPolicy terms)
{
    switch (terms) {
    case PaymentTermsPolicy::days7:
        return QStringLiteral("7 days");
    case PaymentTermsPolicy::days14:
        return QStringLiteral("14 days");
    case PaymentTermsPolicy::days30:
        return QStringLiteral("30 days");
    case PaymentTermsPolicy::days60:
        return QStringLiteral("60 days");
    case PaymentTermsPolicy::days90:
        return QStringLiteral("90 days");
    case PaymentTermsPolicy::secondWednesdayAfterDelivery:
        return QStringLiteral("2nd Wed after delivery");
    case PaymentTermsPolicy::endOfMonthFollowing:
        return QStringLiteral("End of month following");
    case PaymentTermsPolicy::custom:
        return QStringLiteral("Custom / other");
    }
    return {};
}

QString paymentTermsLabel(std::optional<PaymentTermsPolicy> terms)
{
    return terms ? paymentTermsLabel(*terms) : QStringLiteral("Not specified");
}

std::optional<int> defaultDays(PaymentTermsPolicy terms)
{
    switch (terms) {
    case PaymentTermsPolicy::days7:
        return 7;
    case PaymentTermsPolicy::days14:
        return 14;
    case PaymentTermsPolicy::days30:
        return 30;
    case PaymentTermsPolicy::days60:
        return 60;
    case PaymentTermsPolicy::days90:
        return 90;
    // These terms depend on a calendar date or on a private arrangement, so no number of days is
    // given; the caller must handle the absent value and not read it as 0 days.
    case PaymentTermsPolicy::secondWednesdayAfterDelivery:
    case PaymentTermsPolicy::endOfMonthFollowing:
    case PaymentTermsPolicy::custom:
        return std::nullopt;
    }
    return std::nullopt;
}

// Blanks are not trimmed, so a contact whose name is a single space counts as filled and is
// stored.
bool SupplierContact::isEmpty() const
{
    const auto blank = [](const std::optional<QString>& v) { return !v || v->isEmpty(); };
    return blank(name) && blank(phone) && blank(email);
}

QVariantMap SupplierContact::toMap() const
{
    return {{kName, stored::nullable(name)}, {kPhone, stored::nullable(phone)},
        {kEmail, stored::nullable(email)}};
}

SupplierContact SupplierContact::fromMap(const QVariantMap& map)
{
    return SupplierContact{stored::checkedText(map, kName), stored::checkedText(map, kPhone),
        stored::checkedText(map, kEmail)};
}

// The parameters come in another order than the members: the path is first here but last in the
// struct, and both are QString, so a swap would compile unnoticed. An id that is given is used
// unchanged, even when it is empty text.
PriceListRef PriceListRef::create(QString filePath, QString label, std::optional<QString> id)
{
    return PriceListRef{id ? std::move(*id) : platform::uuidV4(), std::move(label), std::move(filePath)};
}

QVariantMap PriceListRef::toMap() const
{
    return {{kId, id}, {kLabel, label}, {kFilePath, filePath}};
}

// All three texts are required, so one incomplete reference makes the reading of its whole
// supplier fail.
PriceListRef PriceListRef::fromMap(const QVariantMap& map)
{
    return PriceListRef{stored::requiredText(map, kId), stored::requiredText(map, kLabel),
        stored::requiredText(map, kFilePath)};
}

Supplier Supplier::create(QString name)
{
    Supplier supplier;
    supplier.id = platform::uuidV4();
    supplier.name = std::move(name);
    return supplier;
}

// Trimming comes before the test, so a legal name made up of blanks falls back to the name, which
// is returned untrimmed.
QString Supplier::complianceName() const
{
    const QString legal = legalName.value_or(QString()).trimmed();
    return legal.isEmpty() ? name : legal;
}

// Id, name, brands and price lists are written for every supplier; other keys appear when they
// hold something. The keys of older documents are not written: their values go out under the
// current keys that fromMap moved them to.
QVariantMap Supplier::toMap() const
{
    QVariantMap map{{kId, id}, {kName, name}};
    // A contact with nothing filled in is left out, so it reads back as absent and not as an empty
    // contact.
    if (baContact && !baContact->isEmpty())
        map.insert(kBaContact, baContact->toMap());
    if (ordersContact && !ordersContact->isEmpty())
        map.insert(kOrdersContact, ordersContact->toMap());
    if (casePolicy)
        map.insert(kCasePolicy, stored::enumName(*casePolicy, kCasePolicyNames));
    if (moq)
        map.insert(kMoq, qint64(*moq));
    stored::putPounds(map, kMoqValue, moqValue);
    if (leadTimeDays)
        map.insert(kLeadTimeDays, qint64(*leadTimeDays));
    stored::putText(map, kOnlineOrderUrl, onlineOrderUrl);
    stored::putText(map, kOrderProcessNotes, orderProcessNotes);
    putList(map, kBrands, brands, true);
    QVariantList lists;
    for (const PriceListRef& ref : priceLists)
        lists.append(ref.toMap());
    map.insert(kPriceLists, lists);
    putList(map, kShopifyVendors, shopifyVendors, false);
    putList(map, kCsvNameAliases, csvNameAliases, false);
    putList(map, kInvoiceRefPatterns, invoiceRefPatterns, false);
    if (paymentTerms)
        map.insert(kPaymentTerms, stored::enumName(*paymentTerms, kPaymentTermsPolicyNames));
    // Written when true; fromMap takes a missing key as false.
    if (isService)
        map.insert(kIsService, true);
    if (expenseType)
        map.insert(kExpenseType, bankCategoryName(*expenseType));
    // The table holds pointers to keys and to members. A further optional text that should be
    // dropped when empty needs just a new row there to be both written and read.
    for (const auto& [name, field] : kNonEmptyTexts)
        putNonEmpty(map, *name, this->*field);
    return map;
}

Supplier Supplier::fromMap(const QVariantMap& map)
{
    Supplier supplier;
    supplier.id = stored::requiredText(map, kId);
    supplier.name = stored::requiredText(map, kName);
    supplier.baContact = contactAt(map, kBaContact);
    supplier.ordersContact = contactAt(map, kOrdersContact);
    // The fallback runs when the current key gives no contact. The older phone and email keys are
    // spelt as they are inside a contact, but stand at the top level of the document; the name has
    // a key of its own.
    if (!supplier.ordersContact) {
        // Older documents keep the orders contact in three top-level keys.
        SupplierContact legacy{stored::checkedText(map, kContactName),
            stored::checkedText(map, SupplierContact::kPhone), stored::checkedText(map, SupplierContact::kEmail)};
        // This tests for presence, not for content: three empty texts still make a contact here,
        // which toMap then leaves out.
        if (legacy.name || legacy.phone || legacy.email)
            supplier.ordersContact = legacy;
    }
    // A policy name that is not recognised becomes full cases only, while a missing policy stays
    // unset. Payment terms have no such fallback.
    if (const auto policy = stored::checkedText(map, kCasePolicy))
        supplier.casePolicy =
            stored::enumFromName<CasePolicy>(*policy, kCasePolicyNames).value_or(CasePolicy::fullCasesOnly);
    supplier.moq = checkedInt(map, kMoq);
    supplier.moqValue = stored::checkedPounds(map, kMoqValue);
    supplier.leadTimeDays = checkedInt(map, kLeadTimeDays);
    supplier.onlineOrderUrl = stored::checkedText(map, kOnlineOrderUrl);
    // The presence of the current key decides, not its value: if it is stored as null, the older
    // notes are not brought back.
    supplier.orderProcessNotes = map.contains(kOrderProcessNotes) ? stored::checkedText(map, kOrderProcessNotes)
                                                                      : stored::checkedText(map, kNotes);
    supplier.brands = stored::textList(map, kBrands);
    for (const QVariantMap& ref : stored::mapList(map, kPriceLists))
        supplier.priceLists.append(PriceListRef::fromMap(ref));
    // A stored list wins over the older single vendor even when it is empty. Elements are
    // converted to text, not checked, so a number 5 becomes "5".
    if (map.value(kShopifyVendors).typeId() == QMetaType::QVariantList) {
        for (const QVariant& vendor : map.value(kShopifyVendors).toList())
            supplier.shopifyVendors.append(vendor.toString());
    } else if (const auto vendor = stored::optionalText(map, kShopifyVendor); vendor && !vendor->isEmpty()) {
        supplier.shopifyVendors = {*vendor};
    }
    supplier.csvNameAliases = stored::textList(map, kCsvNameAliases);
    supplier.invoiceRefPatterns = stored::textList(map, kInvoiceRefPatterns);
    supplier.paymentTerms =
        stored::enumFromName<PaymentTermsPolicy>(stored::text(map, kPaymentTerms), kPaymentTermsPolicyNames);
    supplier.isService = stored::flag(map, kIsService, false);
    supplier.expenseType = bankCategoryFromName(stored::text(map, kExpenseType));
    // Empty texts are taken in as they are and disappear at the next toMap.
    for (const auto& [name, field] : kNonEmptyTexts)
        supplier.*field = stored::checkedText(map, *name);
    return supplier;
}

} // namespace ravelin
