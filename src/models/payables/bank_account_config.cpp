#include "models/payables/bank_account_config.h"

#include "models/stored_fields.h"

namespace ravelin {

namespace {
namespace key {
const QString dateColumn = QStringLiteral("dateColumn");
const QString descriptionColumn = QStringLiteral("descriptionColumn");
const QString useSeparateDebCred = QStringLiteral("useSeparateDebCred");
const QString amountColumn = QStringLiteral("amountColumn");
const QString debitColumn = QStringLiteral("debitColumn");
const QString creditColumn = QStringLiteral("creditColumn");
const QString balanceColumn = QStringLiteral("balanceColumn");
const QString referenceColumn = QStringLiteral("referenceColumn");
const QString sortCodeColumn = QStringLiteral("sortCodeColumn");
const QString accountNumberColumn = QStringLiteral("accountNumberColumn");
const QString merchantNameColumn = QStringLiteral("merchantNameColumn");

const QString sortCode = QStringLiteral("sortCode");
const QString accountNumber = QStringLiteral("accountNumber");
const QString bankName = QStringLiteral("bankName");
const QString savedMapping = QStringLiteral("savedMapping");
const QString invoiceCsvMapping = QStringLiteral("invoiceCsvMapping");
const QString fiscalYearStartMonth = QStringLiteral("fiscalYearStartMonth");
const QString openingBalance = QStringLiteral("openingBalance");
const QString accountFromDate = QStringLiteral("accountFromDate");
const QString retainedEarningsOpeningBalance = QStringLiteral("retainedEarningsOpeningBalance");
const QString overdraftLimit = QStringLiteral("overdraftLimit");
} // namespace key

// The optional column headers of a mapping, by key.
const std::pair<const QString*, std::optional<QString> CsvColumnMapping::*> kOptionalColumns[] = {
    {&key::amountColumn, &CsvColumnMapping::amountColumn},
    {&key::debitColumn, &CsvColumnMapping::debitColumn},
    {&key::creditColumn, &CsvColumnMapping::creditColumn},
    {&key::balanceColumn, &CsvColumnMapping::balanceColumn},
    {&key::referenceColumn, &CsvColumnMapping::referenceColumn},
    {&key::sortCodeColumn, &CsvColumnMapping::sortCodeColumn},
    {&key::accountNumberColumn, &CsvColumnMapping::accountNumberColumn},
    {&key::merchantNameColumn, &CsvColumnMapping::merchantNameColumn},
};
} // namespace

QVariantMap CsvColumnMapping::toMap() const
{
    QVariantMap map{{key::dateColumn, dateColumn}, {key::descriptionColumn, descriptionColumn},
        {key::useSeparateDebCred, useSeparateDebCred}};
    for (const auto& [name, field] : kOptionalColumns)
        stored::putText(map, *name, this->*field);
    return map;
}

CsvColumnMapping CsvColumnMapping::fromMap(const QVariantMap& map)
{
    CsvColumnMapping mapping;
    mapping.dateColumn = stored::text(map, key::dateColumn);
    mapping.descriptionColumn = stored::text(map, key::descriptionColumn);
    mapping.useSeparateDebCred = stored::flag(map, key::useSeparateDebCred, false);
    for (const auto& [name, field] : kOptionalColumns)
        mapping.*field = stored::optionalText(map, *name);
    return mapping;
}

QVariantMap BankAccountConfig::toMap() const
{
    QVariantMap map{{key::fiscalYearStartMonth, qint64(fiscalYearStartMonth)}};
    stored::putText(map, key::sortCode, sortCode);
    stored::putText(map, key::accountNumber, accountNumber);
    stored::putText(map, key::bankName, bankName);
    if (savedMapping)
        map.insert(key::savedMapping, savedMapping->toMap());
    if (!invoiceCsvMapping.isEmpty()) {
        QVariantMap invoiceMapping;
        for (auto it = invoiceCsvMapping.cbegin(); it != invoiceCsvMapping.cend(); ++it)
            invoiceMapping.insert(it.key(), it.value());
        map.insert(key::invoiceCsvMapping, invoiceMapping);
    }
    stored::putPounds(map, key::openingBalance, openingBalance);
    stored::putDateTime(map, key::accountFromDate, accountFromDate);
    stored::putPounds(map, key::retainedEarningsOpeningBalance, retainedEarningsOpeningBalance);
    stored::putPounds(map, key::overdraftLimit, overdraftLimit);
    return map;
}

BankAccountConfig BankAccountConfig::fromMap(const QVariantMap& map)
{
    BankAccountConfig config;
    config.sortCode = stored::optionalText(map, key::sortCode);
    config.accountNumber = stored::optionalText(map, key::accountNumber);
    config.bankName = stored::optionalText(map, key::bankName);
    if (const auto mapping = stored::optionalMap(map, key::savedMapping))
        config.savedMapping = CsvColumnMapping::fromMap(*mapping);
    const QVariantMap invoiceMapping = stored::optionalMap(map, key::invoiceCsvMapping).value_or(QVariantMap());
    for (auto it = invoiceMapping.cbegin(); it != invoiceMapping.cend(); ++it) {
        if (it.value().typeId() == QMetaType::QString)
            config.invoiceCsvMapping.insert(it.key(), it.value().toString());
    }
    config.fiscalYearStartMonth = int(stored::whole(map, key::fiscalYearStartMonth, kDefaultFiscalYearStartMonth));
    config.openingBalance = stored::optionalPounds(map, key::openingBalance);
    config.accountFromDate = stored::optionalDateTime(map, key::accountFromDate);
    config.retainedEarningsOpeningBalance = stored::optionalPounds(map, key::retainedEarningsOpeningBalance);
    config.overdraftLimit = stored::optionalPounds(map, key::overdraftLimit);
    return config;
}

} // namespace ravelin
