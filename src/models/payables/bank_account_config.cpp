/*
 * Converts the bank account settings and their CSV column mapping to and from the maps they are
 * stored as, and derives a start date and plain account details from them. The column mapping is
 * nested in the settings' map, so its own conversion runs as part of theirs and its failures fail
 * the whole read. The derived values are worked out at each call and leave the stored fields as
 * they were typed. The with... methods return changed copies, which the caller has to keep.
 */
#include "models/payables/bank_account_config.h"

#include "models/stored_fields.h"
#include "platform/error.h"

#include <algorithm>

namespace ravelin {

namespace {
// The optional column headers of a mapping, by key.
const std::pair<const QString*, std::optional<QString> CsvColumnMapping::*> kOptionalColumns[] = {
    {&CsvColumnMapping::kAmountColumn, &CsvColumnMapping::amountColumn},
    {&CsvColumnMapping::kDebitColumn, &CsvColumnMapping::debitColumn},
    {&CsvColumnMapping::kCreditColumn, &CsvColumnMapping::creditColumn},
    {&CsvColumnMapping::kBalanceColumn, &CsvColumnMapping::balanceColumn},
    {&CsvColumnMapping::kReferenceColumn, &CsvColumnMapping::referenceColumn},
    {&CsvColumnMapping::kSortCodeColumn, &CsvColumnMapping::sortCodeColumn},
    {&CsvColumnMapping::kAccountNumberColumn, &CsvColumnMapping::accountNumberColumn},
    {&CsvColumnMapping::kMerchantNameColumn, &CsvColumnMapping::merchantNameColumn},
};
} // namespace

QVariantMap CsvColumnMapping::toMap() const
{
    QVariantMap map{{kDateColumn, dateColumn}, {kDescriptionColumn, descriptionColumn},
        {kUseSeparateDebCred, useSeparateDebCred}};
    // Each row pairs a key with a pointer to a member, and fromMap walks the same rows. A new
    // optional column therefore needs a row in the table, or it is neither written nor read.
    for (const auto& [name, field] : kOptionalColumns)
        stored::putText(map, *name, this->*field);
    return map;
}

CsvColumnMapping CsvColumnMapping::fromMap(const QVariantMap& map)
{
    CsvColumnMapping mapping;
    mapping.dateColumn = stored::requiredText(map, kDateColumn);
    mapping.descriptionColumn = stored::requiredText(map, kDescriptionColumn);
    mapping.useSeparateDebCred = stored::checkedFlag(map, kUseSeparateDebCred).value_or(false);
    for (const auto& [name, field] : kOptionalColumns)
        mapping.*field = stored::checkedText(map, *name);
    return mapping;
}

QVariantMap BankAccountConfig::toMap() const
{
    // Written as a 64-bit integer and narrowed back to int in fromMap.
    QVariantMap map{{kFiscalYearStartMonth, qint64(fiscalYearStartMonth)}};
    stored::putText(map, kSortCode, sortCode);
    stored::putText(map, kAccountNumber, accountNumber);
    stored::putText(map, kBankName, bankName);
    if (savedMapping)
        map.insert(kSavedMapping, savedMapping->toMap());
    // An empty mapping is left out, and a missing one reads back as empty, so the round trip loses
    // nothing.
    if (!invoiceCsvMapping.isEmpty()) {
        QVariantMap invoiceMapping;
        for (auto it = invoiceCsvMapping.cbegin(); it != invoiceCsvMapping.cend(); ++it)
            invoiceMapping.insert(it.key(), it.value());
        map.insert(kInvoiceCsvMapping, invoiceMapping);
    }
    stored::putPounds(map, kOpeningBalance, openingBalance);
    stored::putDateTime(map, kAccountFromDate, accountFromDate);
    stored::putPounds(map, kRetainedEarningsOpeningBalance, retainedEarningsOpeningBalance);
    stored::putPounds(map, kOverdraftLimit, overdraftLimit);
    return map;
}

BankAccountConfig BankAccountConfig::fromMap(const QVariantMap& map)
{
    BankAccountConfig config;
    config.sortCode = stored::checkedText(map, kSortCode);
    config.accountNumber = stored::checkedText(map, kAccountNumber);
    config.bankName = stored::checkedText(map, kBankName);
    // An absent mapping stays none, but one that is present must have its date and description
    // columns.
    if (const auto mapping = stored::checkedMap(map, kSavedMapping))
        config.savedMapping = CsvColumnMapping::fromMap(*mapping);
    const QVariantMap invoiceMapping = stored::checkedMap(map, kInvoiceCsvMapping).value_or(QVariantMap());
    for (auto it = invoiceMapping.cbegin(); it != invoiceMapping.cend(); ++it) {
        // The type is tested before toString, which would turn a stored number 3 into the text "3"
        // and hide the wrong kind. The message gives the key, so the entry can be found.
        if (it.value().typeId() != QMetaType::QString)
            throw Error(QStringLiteral("The stored field \"%1\" holds a column for \"%2\" that is not text.")
                            .arg(kInvoiceCsvMapping, it.key()));
        config.invoiceCsvMapping.insert(it.key(), it.value().toString());
    }
    config.fiscalYearStartMonth = int(stored::checkedInteger(map, kFiscalYearStartMonth).value_or(kDefaultFiscalYearStartMonth));
    config.openingBalance = stored::checkedPounds(map, kOpeningBalance);
    config.accountFromDate = stored::checkedDateTime(map, kAccountFromDate);
    config.retainedEarningsOpeningBalance = stored::checkedPounds(map, kRetainedEarningsOpeningBalance);
    config.overdraftLimit = stored::checkedPounds(map, kOverdraftLimit);
    return config;
}

QDateTime BankAccountConfig::effectiveAccountFromDate(const QDate& today) const
{
    if (accountFromDate)
        return *accountFromDate;
    // Keeps the date below valid whatever number was stored: 0 counts as January, 13 as December.
    // The field itself is not changed.
    const int month = std::clamp(fiscalYearStartMonth, 1, 12);
    // With an April start, a day in March 2025 gives April 2024, and a day in April 2025 gives
    // April 2025, because the start month already belongs to the new year.
    const int year = today.month() >= month ? today.year() : today.year() - 1;
    // startOfDay gives the first moment of the local day, which is later than 00:00 where a clock
    // change skips midnight.
    return QDate(year, month, 1).startOfDay();
}

std::optional<QString> BankAccountConfig::sortCodeNormalised() const
{
    if (!sortCode)
        return std::nullopt;
    QString normalised = *sortCode;
    // "12-34 56" becomes "123456". A text of nothing but hyphens and spaces becomes empty, not
    // none.
    normalised.removeIf([](QChar c) { return c == u'-' || c.isSpace(); });
    return normalised;
}

std::optional<QString> BankAccountConfig::accountNumberNormalised() const
{
    if (!accountNumber)
        return std::nullopt;
    QString normalised = *accountNumber;
    // Hyphens stay here, unlike in the sort code: "1234 5678" becomes "12345678".
    normalised.removeIf([](QChar c) { return c.isSpace(); });
    return normalised;
}

BankAccountConfig BankAccountConfig::withMapping(CsvColumnMapping mapping) const
{
    BankAccountConfig copy = *this;
    // The mapping is replaced as a whole; no column of the earlier one is carried over.
    copy.savedMapping = std::move(mapping);
    return copy;
}

BankAccountConfig BankAccountConfig::withInvoiceMapping(QMap<QString, QString> mapping) const
{
    BankAccountConfig copy = *this;
    // An empty map clears the mapping, and toMap then leaves the field out.
    copy.invoiceCsvMapping = std::move(mapping);
    return copy;
}

} // namespace ravelin
