#include "models/suppliers/company_record.h"

#include "models/stored_fields.h"

namespace ravelin {

namespace {

// A register date: stored as ISO date-time text, the register's own "yyyy-MM-dd" read
// as that day at midnight.
std::optional<QDateTime> registerDate(const QVariantMap& map, const QString& key)
{
    if (const std::optional<QDateTime> full = stored::optionalDateTime(map, key))
        return full;
    const QDate day = QDate::fromString(map.value(key).toString(), Qt::ISODate);
    return day.isValid() ? std::optional<QDateTime>(day.startOfDay()) : std::nullopt;
}

QStringList trimmedTexts(const QVariantMap& map, const QString& key)
{
    QStringList texts;
    for (const QString& text : stored::textList(map, key)) {
        if (!text.trimmed().isEmpty())
            texts << text.trimmed();
    }
    return texts;
}

CompanyProfile readProfile(const QVariantMap& map)
{
    CompanyProfile profile;
    profile.companyName = stored::optionalText(map, QStringLiteral("companyName"));
    profile.companyNumber = stored::optionalText(map, QStringLiteral("companyNumber"));
    profile.companyStatus = stored::optionalText(map, QStringLiteral("companyStatus"));
    profile.companyType = stored::optionalText(map, QStringLiteral("companyType"));
    profile.dateOfCreation = registerDate(map, QStringLiteral("dateOfCreation"));
    profile.registeredOfficeAddress = stored::optionalText(map, QStringLiteral("registeredOfficeAddress"));
    profile.sicCodes = trimmedTexts(map, QStringLiteral("sicCodes"));
    profile.accountsNextDue = registerDate(map, QStringLiteral("accountsNextDue"));
    profile.lastAccountsMadeUpTo = registerDate(map, QStringLiteral("lastAccountsMadeUpTo"));
    profile.confirmationStatementNextDue = registerDate(map, QStringLiteral("confirmationStatementNextDue"));
    return profile;
}

} // namespace

bool CompanyProfile::isNotActive() const
{
    return companyStatus && !companyStatus->trimmed().isEmpty()
        && companyStatus->trimmed().compare(QLatin1String("active"), Qt::CaseInsensitive) != 0;
}

CompanyLookupResult CompanyLookupResult::fromJson(const QVariantMap& reply)
{
    CompanyLookupResult result;
    result.companyNumber = stored::optionalText(reply, QStringLiteral("companyNumber"));
    result.profile = readProfile(stored::optionalMap(reply, QStringLiteral("profile")).value_or(QVariantMap()));
    result.officers = stored::mapList(reply, QStringLiteral("officers"));
    result.accounts = stored::optionalMap(reply, QStringLiteral("accounts")).value_or(QVariantMap());
    result.watched = reply.value(QStringLiteral("watched")).typeId() == QMetaType::Bool && reply.value(QStringLiteral("watched")).toBool();
    return result;
}

CompanyRecord CompanyRecord::fromMap(const QVariantMap& map)
{
    CompanyRecord record;
    record.supplierId = stored::text(map, QStringLiteral("supplierId"));
    record.companyNumber = stored::text(map, QStringLiteral("companyNumber"));
    record.fetchedAt = stored::dateTime(map, QStringLiteral("fetchedAt")).toLocalTime();
    record.profile = readProfile(map);
    record.profile.companyNumber.reset();
    record.officerKeys = trimmedTexts(map, QStringLiteral("officerKeys"));
    record.officers = stored::mapList(map, QStringLiteral("officers"));
    record.accounts = stored::optionalMap(map, QStringLiteral("accounts"))
                          .value_or(QVariantMap{{QStringLiteral("available"), false}, {QStringLiteral("periods"), QVariantList()}});
    return record;
}

QVariantMap CompanyRecord::toMap() const
{
    QVariantMap map{{QStringLiteral("supplierId"), supplierId}, {QStringLiteral("companyNumber"), companyNumber},
        {QStringLiteral("fetchedAt"), stored::isoText(fetchedAt)}};
    stored::putText(map, QStringLiteral("companyName"), profile.companyName);
    stored::putText(map, QStringLiteral("companyStatus"), profile.companyStatus);
    stored::putText(map, QStringLiteral("companyType"), profile.companyType);
    stored::putDateTime(map, QStringLiteral("dateOfCreation"), profile.dateOfCreation);
    stored::putText(map, QStringLiteral("registeredOfficeAddress"), profile.registeredOfficeAddress);
    if (!profile.sicCodes.isEmpty())
        map.insert(QStringLiteral("sicCodes"), QVariant(profile.sicCodes).toList());
    stored::putDateTime(map, QStringLiteral("accountsNextDue"), profile.accountsNextDue);
    stored::putDateTime(map, QStringLiteral("lastAccountsMadeUpTo"), profile.lastAccountsMadeUpTo);
    stored::putDateTime(map, QStringLiteral("confirmationStatementNextDue"), profile.confirmationStatementNextDue);
    if (!officerKeys.isEmpty())
        map.insert(QStringLiteral("officerKeys"), QVariant(officerKeys).toList());
    if (!officers.isEmpty()) {
        QVariantList list;
        for (const QVariantMap& officer : officers)
            list << officer;
        map.insert(QStringLiteral("officers"), list);
    }
    map.insert(QStringLiteral("accounts"), accounts);
    return map;
}

CompanyLookupResult CompanyRecord::toLookupResult() const
{
    CompanyLookupResult result;
    if (!companyNumber.isEmpty())
        result.companyNumber = companyNumber;
    result.profile = profile;
    result.profile.companyNumber = companyNumber.isEmpty() ? std::nullopt : std::optional<QString>(companyNumber);
    result.officers = officers;
    result.accounts = accounts;
    return result;
}

} // namespace ravelin
