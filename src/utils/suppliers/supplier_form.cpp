#include "utils/suppliers/supplier_form.h"

#include "platform/ids.h"
#include "utils/suppliers/awrs_reference.h"
#include "utils/suppliers/invoice_ref_pattern.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <limits>

namespace ravelin {

namespace {

std::optional<QString> trimmedOrNone(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

const QString kPoundsProblem = QStringLiteral("Enter an amount in pounds, e.g. 150 or 12.50");
// Whole pounds of up to eleven digits keep the value's pence exact in the record's double.
constexpr int kMostPoundDigits = 11;

std::optional<int> wholeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

bool isBlank(const QString& text) { return text.trimmed().isEmpty(); }

// A count the record holds as a whole number: none of a sign or a point, and never one
// beyond its range, which would otherwise be stored wrapped or cleared.
std::optional<QString> wholeProblem(const QString& text, const QString& unit)
{
    static const QRegularExpression digits(QStringLiteral(R"(^\d+$)"));
    if (digits.match(text.trimmed()).hasMatch() && wholeNumber(text))
        return std::nullopt;
    return QStringLiteral("Enter a whole number of %1, at most %2").arg(unit).arg(std::numeric_limits<int>::max());
}

// The stored value when the field has a problem, else what the text reads as.
template <typename T>
std::optional<T> numberOrStored(FormText field, const QString& text, std::optional<T> read, const std::optional<T>& kept)
{
    return formTextProblem(field, text) ? kept : read;
}

QString moqValueText(double value)
{
    QString text = QString::number(value, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

std::optional<SupplierContact> contact(const QString& name, const QString& phone, const QString& email)
{
    SupplierContact made{trimmedOrNone(name), trimmedOrNone(phone), trimmedOrNone(email)};
    if (!made.name && !made.phone && !made.email)
        return std::nullopt;
    return made;
}

} // namespace

SupplierForm SupplierForm::of(const Supplier& s)
{
    SupplierForm form;
    const auto put = [&form](FormText field, const std::optional<QString>& value) { form[field] = value.value_or(QString()); };
    form[FormText::name] = s.name;
    if (s.baContact) {
        put(FormText::baName, s.baContact->name);
        put(FormText::baPhone, s.baContact->phone);
        put(FormText::baEmail, s.baContact->email);
    }
    if (s.ordersContact) {
        put(FormText::ordersName, s.ordersContact->name);
        put(FormText::ordersPhone, s.ordersContact->phone);
        put(FormText::ordersEmail, s.ordersContact->email);
    }
    if (s.moq)
        form[FormText::moq] = QString::number(*s.moq);
    if (s.moqValue)
        form[FormText::moqValue] = moqValueText(*s.moqValue);
    if (s.leadTimeDays)
        form[FormText::leadTimeDays] = QString::number(*s.leadTimeDays);
    put(FormText::onlineOrderUrl, s.onlineOrderUrl);
    put(FormText::orderProcessNotes, s.orderProcessNotes);
    put(FormText::paymentTermsNote, s.paymentTermsNote);
    put(FormText::awrsUrn, s.awrsUrn);
    put(FormText::vatNumber, s.vatNumber);
    put(FormText::companyRegNumber, s.companyRegNumber);
    put(FormText::legalName, s.legalName);
    put(FormText::tradingName, s.tradingName);
    put(FormText::registeredAddress, s.registeredAddress);
    form.casePolicy = s.casePolicy;
    form.paymentTerms = s.paymentTerms;
    form.shopifyVendors = s.shopifyVendors;
    form.invoiceRefPatterns = s.invoiceRefPatterns;
    form.brands = s.brands;
    form.priceLists = s.priceLists;
    form.isService = s.isService;
    form.expenseType = s.expenseType;
    return form;
}

Supplier SupplierForm::build(const QString& id, const std::optional<Supplier>& stored) const
{
    const SupplierForm& f = *this;
    Supplier s;
    s.id = id;
    s.name = f[FormText::name].trimmed();
    s.baContact = contact(f[FormText::baName], f[FormText::baPhone], f[FormText::baEmail]);
    s.ordersContact = contact(f[FormText::ordersName], f[FormText::ordersPhone], f[FormText::ordersEmail]);
    s.casePolicy = casePolicy;
    s.paymentTerms = paymentTerms;
    const QString& moqText = f[FormText::moq];
    const QString& valueText = f[FormText::moqValue];
    const QString& leadText = f[FormText::leadTimeDays];
    const std::optional<qint64> moqPence = minimumOrderPence(valueText);
    s.moq = numberOrStored(FormText::moq, moqText, wholeNumber(moqText), stored ? stored->moq : std::nullopt);
    s.moqValue = numberOrStored(FormText::moqValue, valueText,
        moqPence ? std::optional<double>(double(*moqPence) / 100) : std::nullopt,
        stored ? stored->moqValue : std::nullopt);
    s.leadTimeDays =
        numberOrStored(FormText::leadTimeDays, leadText, wholeNumber(leadText), stored ? stored->leadTimeDays : std::nullopt);
    s.onlineOrderUrl = trimmedOrNone(f[FormText::onlineOrderUrl]);
    s.orderProcessNotes = trimmedOrNone(f[FormText::orderProcessNotes]);
    s.paymentTermsNote = trimmedOrNone(f[FormText::paymentTermsNote]);
    s.companyRegNumber = trimmedOrNone(f[FormText::companyRegNumber]);
    s.legalName = trimmedOrNone(f[FormText::legalName]);
    s.tradingName = trimmedOrNone(f[FormText::tradingName]);
    s.registeredAddress = trimmedOrNone(f[FormText::registeredAddress]);
    s.brands = brands;
    s.priceLists = priceLists;
    s.shopifyVendors = shopifyVendors;
    s.invoiceRefPatterns = invoiceRefPatterns;
    s.csvNameAliases = stored ? stored->csvNameAliases : QStringList();
    s.isService = isService;
    s.expenseType = isService ? expenseType : std::nullopt;
    if (!f[FormText::awrsUrn].trimmed().isEmpty())
        s.awrsUrn = normaliseAwrsUrn(f[FormText::awrsUrn]);
    else if (stored && stored->awrsUrn && !stored->awrsUrn->isEmpty())
        s.awrsUrn = normaliseAwrsUrn(*stored->awrsUrn);
    if (const std::optional<QString> vat = trimmedOrNone(f[FormText::vatNumber]))
        s.vatNumber = vat;
    else if (stored && stored->vatNumber && !stored->vatNumber->isEmpty())
        s.vatNumber = stored->vatNumber;
    return s;
}

std::optional<QString> formTextProblem(FormText field, const QString& text)
{
    if (isBlank(text))
        return std::nullopt;
    switch (field) {
    case FormText::moqValue:
        return minimumOrderPence(text) ? std::nullopt : std::optional<QString>(kPoundsProblem);
    case FormText::moq:
        return wholeProblem(text, QStringLiteral("cases"));
    case FormText::leadTimeDays:
        return wholeProblem(text, QStringLiteral("days"));
    default:
        return std::nullopt;
    }
}

std::optional<qint64> minimumOrderPence(const QString& text)
{
    static const QRegularExpression pounds(QStringLiteral(R"(^\x{00a3}?\s*(\d*)(?:\.(\d{0,2}))?$)"));
    const QRegularExpressionMatch read = pounds.match(text.trimmed());
    if (!read.hasMatch())
        return std::nullopt;
    const QString whole = read.captured(1);
    const QString fraction = read.captured(2);
    if ((whole.isEmpty() && fraction.isEmpty()) || whole.size() > kMostPoundDigits)
        return std::nullopt;
    const qint64 poundsPart = whole.isEmpty() ? 0 : whole.toLongLong();
    const qint64 pencePart = fraction.isEmpty() ? 0 : fraction.leftJustified(2, QLatin1Char('0')).toLongLong();
    return poundsPart * 100 + pencePart;
}

bool SupplierForm::isValidToSave() const
{
    return !(*this)[FormText::name].trimmed().isEmpty() && (!isService || expenseType.has_value());
}

const QList<BankCategory>& supplierExpenseCategories() { return expenseCategories(); }

namespace {

QString bankRuleId(const QString& supplierId, const QString& pattern)
{
    return platform::uuidV5(QStringLiteral("bank_category_rule/supplier/") + supplierId + QLatin1Char('/') + pattern);
}

bool hasBankRules(const Supplier& supplier) { return supplier.isService && supplier.expenseType; }

} // namespace

QList<SupplierBankRule> supplierBankRules(const Supplier& supplier, const QDateTime& now)
{
    QList<SupplierBankRule> rules;
    if (!hasBankRules(supplier))
        return rules;
    for (const QString& written : supplier.invoiceRefPatterns) {
        const std::optional<QRegularExpression> compiled = compileInvoiceRefPattern(written);
        if (!compiled)
            continue;
        const QString pattern = compiled->pattern();
        SupplierBankRule rule;
        rule.id = bankRuleId(supplier.id, pattern);
        rule.pattern = pattern;
        rule.category = *supplier.expenseType;
        rule.supplierId = supplier.id;
        rule.createdAt = now;
        rules << rule;
    }
    return rules;
}

bool supplierBankRulesChanged(const std::optional<Supplier>& before, const Supplier& after)
{
    if (!hasBankRules(after))
        return before && hasBankRules(*before);
    return !before || !before->isService || before->expenseType != after.expenseType
        || before->invoiceRefPatterns != after.invoiceRefPatterns;
}

SupplierBankRuleWrites supplierBankRuleWrites(
    const Supplier& supplier, const QList<SupplierBankRule>& stored, const QDateTime& now)
{
    SupplierBankRuleWrites writes;
    QSet<QString> wanted;
    for (SupplierBankRule rule : supplierBankRules(supplier, now)) {
        wanted.insert(rule.id);
        const auto held = std::find_if(
            stored.begin(), stored.end(), [&](const SupplierBankRule& each) { return each.id == rule.id; });
        if (held != stored.end()) {
            rule.createdAt = held->createdAt;
            if (*held == rule)
                continue;
        }
        writes.save.append(std::move(rule));
    }
    for (const SupplierBankRule& held : stored) {
        const bool ofAPattern = held.supplierId == supplier.id && held.id == bankRuleId(supplier.id, held.pattern);
        if (ofAPattern && !wanted.contains(held.id) && !writes.remove.contains(held.id))
            writes.remove.append(held.id);
    }
    return writes;
}

} // namespace ravelin
