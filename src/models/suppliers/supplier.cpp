#include "models/suppliers/supplier.h"

#include "models/stored_fields.h"
#include "platform/error.h"

namespace ravelin {

namespace {
namespace key {
const QString id = QStringLiteral("id");
const QString name = QStringLiteral("name");
const QString phone = QStringLiteral("phone");
const QString email = QStringLiteral("email");
const QString label = QStringLiteral("label");
const QString filePath = QStringLiteral("filePath");
const QString baContact = QStringLiteral("baContact");
const QString ordersContact = QStringLiteral("ordersContact");
const QString casePolicy = QStringLiteral("casePolicy");
const QString moq = QStringLiteral("moq");
const QString moqValue = QStringLiteral("moqValue");
const QString leadTimeDays = QStringLiteral("leadTimeDays");
const QString onlineOrderUrl = QStringLiteral("onlineOrderUrl");
const QString orderProcessNotes = QStringLiteral("orderProcessNotes");
const QString brands = QStringLiteral("brands");
const QString priceLists = QStringLiteral("priceLists");
const QString shopifyVendors = QStringLiteral("shopifyVendors");
const QString csvNameAliases = QStringLiteral("csvNameAliases");
const QString invoiceRefPatterns = QStringLiteral("invoiceRefPatterns");
const QString paymentTerms = QStringLiteral("paymentTerms");
const QString paymentTermsNote = QStringLiteral("paymentTermsNote");
const QString isService = QStringLiteral("isService");
const QString expenseType = QStringLiteral("expenseType");
const QString awrsUrn = QStringLiteral("awrsUrn");
const QString vatNumber = QStringLiteral("vatNumber");
const QString companyRegNumber = QStringLiteral("companyRegNumber");
const QString legalName = QStringLiteral("legalName");
const QString tradingName = QStringLiteral("tradingName");
const QString registeredAddress = QStringLiteral("registeredAddress");
// Keys of older documents, read but never written.
const QString notes = QStringLiteral("notes");
const QString contactName = QStringLiteral("contactName");
const QString shopifyVendor = QStringLiteral("shopifyVendor");
} // namespace key

// The optional texts that are written only when not empty.
const std::pair<const QString*, std::optional<QString> Supplier::*> kNonEmptyTexts[] = {
    {&key::paymentTermsNote, &Supplier::paymentTermsNote},
    {&key::awrsUrn, &Supplier::awrsUrn},
    {&key::vatNumber, &Supplier::vatNumber},
    {&key::companyRegNumber, &Supplier::companyRegNumber},
    {&key::legalName, &Supplier::legalName},
    {&key::tradingName, &Supplier::tradingName},
    {&key::registeredAddress, &Supplier::registeredAddress},
};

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

std::optional<SupplierContact> contactAt(const QVariantMap& map, const QString& name)
{
    const QVariant value = map.value(name);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.typeId() != QMetaType::QVariantMap)
        throw Error(QStringLiteral("The stored field \"%1\" is not a contact.").arg(name));
    return SupplierContact::fromMap(value.toMap());
}

std::optional<int> checkedInt(const QVariantMap& map, const QString& name)
{
    const auto value = stored::checkedInteger(map, name);
    return value ? std::optional<int>(int(*value)) : std::nullopt;
}
} // namespace

bool SupplierContact::isEmpty() const
{
    const auto blank = [](const std::optional<QString>& v) { return !v || v->isEmpty(); };
    return blank(name) && blank(phone) && blank(email);
}

QVariantMap SupplierContact::toMap() const
{
    return {{key::name, stored::nullable(name)}, {key::phone, stored::nullable(phone)},
        {key::email, stored::nullable(email)}};
}

SupplierContact SupplierContact::fromMap(const QVariantMap& map)
{
    return SupplierContact{stored::checkedText(map, key::name), stored::checkedText(map, key::phone),
        stored::checkedText(map, key::email)};
}

QVariantMap PriceListRef::toMap() const
{
    return {{key::id, id}, {key::label, label}, {key::filePath, filePath}};
}

PriceListRef PriceListRef::fromMap(const QVariantMap& map)
{
    return PriceListRef{stored::requiredText(map, key::id), stored::requiredText(map, key::label),
        stored::requiredText(map, key::filePath)};
}

QVariantMap Supplier::toMap() const
{
    QVariantMap map{{key::id, id}, {key::name, name}};
    if (baContact && !baContact->isEmpty())
        map.insert(key::baContact, baContact->toMap());
    if (ordersContact && !ordersContact->isEmpty())
        map.insert(key::ordersContact, ordersContact->toMap());
    if (casePolicy)
        map.insert(key::casePolicy, stored::enumName(*casePolicy, kCasePolicyNames));
    if (moq)
        map.insert(key::moq, qint64(*moq));
    stored::putPounds(map, key::moqValue, moqValue);
    if (leadTimeDays)
        map.insert(key::leadTimeDays, qint64(*leadTimeDays));
    stored::putText(map, key::onlineOrderUrl, onlineOrderUrl);
    stored::putText(map, key::orderProcessNotes, orderProcessNotes);
    putList(map, key::brands, brands, true);
    QVariantList lists;
    for (const PriceListRef& ref : priceLists)
        lists.append(ref.toMap());
    map.insert(key::priceLists, lists);
    putList(map, key::shopifyVendors, shopifyVendors, false);
    putList(map, key::csvNameAliases, csvNameAliases, false);
    putList(map, key::invoiceRefPatterns, invoiceRefPatterns, false);
    if (paymentTerms)
        map.insert(key::paymentTerms, stored::enumName(*paymentTerms, kPaymentTermsPolicyNames));
    if (isService)
        map.insert(key::isService, true);
    if (expenseType)
        map.insert(key::expenseType, bankCategoryName(*expenseType));
    for (const auto& [name, field] : kNonEmptyTexts)
        putNonEmpty(map, *name, this->*field);
    return map;
}

Supplier Supplier::fromMap(const QVariantMap& map)
{
    Supplier supplier;
    supplier.id = stored::requiredText(map, key::id);
    supplier.name = stored::requiredText(map, key::name);
    supplier.baContact = contactAt(map, key::baContact);
    supplier.ordersContact = contactAt(map, key::ordersContact);
    if (!supplier.ordersContact) {
        // Older documents keep the orders contact in three top-level keys.
        SupplierContact legacy{stored::checkedText(map, key::contactName), stored::checkedText(map, key::phone),
            stored::checkedText(map, key::email)};
        if (legacy.name || legacy.phone || legacy.email)
            supplier.ordersContact = legacy;
    }
    if (const auto policy = stored::checkedText(map, key::casePolicy))
        supplier.casePolicy =
            stored::enumFromName<CasePolicy>(*policy, kCasePolicyNames).value_or(CasePolicy::fullCasesOnly);
    supplier.moq = checkedInt(map, key::moq);
    supplier.moqValue = stored::checkedPounds(map, key::moqValue);
    supplier.leadTimeDays = checkedInt(map, key::leadTimeDays);
    supplier.onlineOrderUrl = stored::checkedText(map, key::onlineOrderUrl);
    supplier.orderProcessNotes = map.contains(key::orderProcessNotes) ? stored::checkedText(map, key::orderProcessNotes)
                                                                      : stored::checkedText(map, key::notes);
    supplier.brands = stored::textList(map, key::brands);
    for (const QVariantMap& ref : stored::mapList(map, key::priceLists))
        supplier.priceLists.append(PriceListRef::fromMap(ref));
    if (map.value(key::shopifyVendors).typeId() == QMetaType::QVariantList) {
        for (const QVariant& vendor : map.value(key::shopifyVendors).toList())
            supplier.shopifyVendors.append(vendor.toString());
    } else if (const auto vendor = stored::optionalText(map, key::shopifyVendor); vendor && !vendor->isEmpty()) {
        supplier.shopifyVendors = {*vendor};
    }
    supplier.csvNameAliases = stored::textList(map, key::csvNameAliases);
    supplier.invoiceRefPatterns = stored::textList(map, key::invoiceRefPatterns);
    supplier.paymentTerms =
        stored::enumFromName<PaymentTermsPolicy>(stored::text(map, key::paymentTerms), kPaymentTermsPolicyNames);
    supplier.isService = stored::flag(map, key::isService, false);
    supplier.expenseType = bankCategoryFromName(stored::text(map, key::expenseType));
    for (const auto& [name, field] : kNonEmptyTexts)
        supplier.*field = stored::checkedText(map, *name);
    return supplier;
}

} // namespace ravelin
