/*
 * Converts a company lookup into the record kept for a supplier, stores and restores that record
 * as a map, and turns it back into a lookup result for display. fromLookup builds the record,
 * toMap and fromMap carry it through storage, and toLookupResult rebuilds the answer's shape.
 * Profile fields sit at the top level of the map, while officers and accounts are nested and use
 * their own types' conversions. The company number lives on the record alone and is put back into
 * the profile on the way out.
 */
#include "models/suppliers/company_record.h"

#include "models/stored_fields.h"


namespace ravelin {

namespace {

// Blank entries are dropped, so the lists read back hold no empty codes or keys.
QStringList trimmedTexts(const QVariantMap& map, const QString& key)
{
    QStringList texts;
    for (const QString& text : stored::textList(map, key)) {
        if (!text.trimmed().isEmpty())
            texts << text.trimmed();
    }
    return texts;
}

// A stored date: ISO date-time text, or a plain date read as that day at midnight.
std::optional<QDateTime> storedDate(const QVariantMap& map, const QString& key)
{
    // The full date-time is tried first so that a stored time of day is kept; the plain date is
    // only the fallback. A missing key yields empty text, which is no valid date, and so none.
    if (const std::optional<QDateTime> full = stored::optionalDateTime(map, key))
        return full;
    const QDate day = QDate::fromString(map.value(key).toString(), Qt::ISODate);
    return day.isValid() ? std::optional<QDateTime>(day.startOfDay()) : std::nullopt;
}

// Lower case and trimming make the key the same when only case or outer spaces differ. The
// separator stays when a part is missing: no name with the role "Director" gives "|director".
QString officerKey(const CompanyOfficer& officer)
{
    return officer.name.value_or(QString()).trimmed().toLower() + QLatin1Char('|')
        + officer.officerRole.value_or(QString()).trimmed().toLower();
}

} // namespace

CompanyRecord CompanyRecord::fromLookup(
    const QString& lookedUp, const QDateTime& fetchedAt, const CompanyLookupResult& answer, const QString& supplierId)
{
    CompanyRecord record;
    record.supplierId = supplierId;
    // Each fallback applies only when the number before it is absent, and lookedUp ensures there
    // is a value to fall back on.
    record.companyNumber = answer.companyNumber.value_or(answer.profile.companyNumber.value_or(lookedUp));
    record.fetchedAt = fetchedAt;
    record.profile = answer.profile;
    // Cleared because the number is not stored with the profile. fromMap leaves it absent too; a
    // value kept here would make a new record differ from its stored copy under operator==.
    record.profile.companyNumber.reset();
    // Keys cover only the officers in office, while the full list below keeps the resigned ones
    // too.
    for (const CompanyOfficer& officer : answer.currentOfficers())
        record.officerKeys << officerKey(officer);
    record.officers = answer.officers;
    record.accounts = answer.accounts;
    return record;
}

CompanyRecord CompanyRecord::fromMap(const QVariantMap& map)
{
    CompanyRecord record;
    record.supplierId = stored::text(map, kSupplierId);
    record.companyNumber = stored::text(map, QStringLiteral("companyNumber"));
    // A record without a readable time counts as fetched at the epoch, the start of 1970 in UTC.
    // toLocalTime changes how the moment is expressed, not the moment itself.
    record.fetchedAt = stored::optionalDateTime(map, QStringLiteral("fetchedAt"))
                           .value_or(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC))
                           .toLocalTime();
    CompanyProfile& profile = record.profile;
    profile.companyName = stored::optionalText(map, QStringLiteral("companyName"));
    profile.companyStatus = stored::optionalText(map, QStringLiteral("companyStatus"));
    profile.companyType = stored::optionalText(map, QStringLiteral("companyType"));
    profile.dateOfCreation = storedDate(map, QStringLiteral("dateOfCreation"));
    profile.registeredOfficeAddress = stored::optionalText(map, QStringLiteral("registeredOfficeAddress"));
    profile.sicCodes = trimmedTexts(map, QStringLiteral("sicCodes"));
    profile.accountsNextDue = storedDate(map, QStringLiteral("accountsNextDue"));
    profile.lastAccountsMadeUpTo = storedDate(map, QStringLiteral("lastAccountsMadeUpTo"));
    profile.confirmationStatementNextDue = storedDate(map, QStringLiteral("confirmationStatementNextDue"));
    record.officerKeys = trimmedTexts(map, QStringLiteral("officerKeys"));
    for (const QVariantMap& officer : stored::mapList(map, QStringLiteral("officers")))
        record.officers << CompanyOfficer::fromJson(officer);
    // Without stored accounts the defaults remain: not available and no periods. Stored ones pass
    // through the lookup's reader, which sorts the periods again.
    if (const std::optional<QVariantMap> accounts = stored::optionalMap(map, QStringLiteral("accounts")))
        record.accounts = CompanyAccounts::fromJson(*accounts);
    return record;
}

QVariantMap CompanyRecord::toMap() const
{
    QVariantMap map{{kSupplierId, supplierId}, {QStringLiteral("companyNumber"), companyNumber},
        {QStringLiteral("fetchedAt"), stored::isoText(fetchedAt)}};
    stored::putText(map, QStringLiteral("companyName"), profile.companyName);
    stored::putText(map, QStringLiteral("companyStatus"), profile.companyStatus);
    stored::putText(map, QStringLiteral("companyType"), profile.companyType);
    stored::putDateTime(map, QStringLiteral("dateOfCreation"), profile.dateOfCreation);
    stored::putText(map, QStringLiteral("registeredOfficeAddress"), profile.registeredOfficeAddress);
    // The string list is converted to a list of variants before it is stored. An empty list is
    // left out and reads back as empty.
    if (!profile.sicCodes.isEmpty())
        map.insert(QStringLiteral("sicCodes"), QVariant(profile.sicCodes).toList());
    stored::putDateTime(map, QStringLiteral("accountsNextDue"), profile.accountsNextDue);
    stored::putDateTime(map, QStringLiteral("lastAccountsMadeUpTo"), profile.lastAccountsMadeUpTo);
    stored::putDateTime(map, QStringLiteral("confirmationStatementNextDue"), profile.confirmationStatementNextDue);
    if (!officerKeys.isEmpty())
        map.insert(QStringLiteral("officerKeys"), QVariant(officerKeys).toList());
    if (!officers.isEmpty()) {
        QVariantList list;
        for (const CompanyOfficer& officer : officers)
            list << officer.toMap();
        map.insert(QStringLiteral("officers"), list);
    }
    map.insert(QStringLiteral("accounts"), accounts.toMap());
    return map;
}

CompanyLookupResult CompanyRecord::toLookupResult() const
{
    CompanyLookupResult result;
    if (!companyNumber.isEmpty())
        result.companyNumber = companyNumber;
    result.profile = profile;
    // Restores the number that fromLookup cleared, so both places agree; an empty number leaves
    // both absent. watched is not set and keeps its default of false, as the record does not hold
    // it.
    result.profile.companyNumber = result.companyNumber;
    result.officers = officers;
    result.accounts = accounts;
    return result;
}

} // namespace ravelin
