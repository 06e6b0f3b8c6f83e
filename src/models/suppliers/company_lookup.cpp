/*
 * Reads a company lookup's JSON into typed values and writes officers and accounts back out as
 * maps for storage. The small readers at the top decide what counts as text, a number or a date,
 * and the fromJson methods are built on them, so a missing or mistyped value ends up absent
 * instead of stopping the read. CompanyLookupResult::fromJson hands each nested object to the
 * reader of its type. The maps written by toMap use keys that the matching fromJson accepts, so
 * the two must change together.
 */
#include "models/suppliers/company_lookup.h"

#include "models/stored_fields.h"
#include "platform/whole_number.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>

namespace ravelin {

namespace {

// A boolean falls to the default, so true is never taken for the number 1. Text made of digits is
// not a number here either; numberOf parses that separately.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isText(const QVariant& value)
{
    return value.typeId() == QMetaType::QString;
}

// A number as text: a whole number as its digits, a fraction with its decimal point.
QString numberText(const QVariant& value)
{
    // A double holding a whole value goes through qint64 so that it prints as plain digits:
    // 1234567.0 gives "1234567", with no exponent. The comparison back to the double sends a
    // fraction such as 12.5 on to the shortest decimal form.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double v = value.toDouble();
        if (const std::optional<qint64> whole
            = platform::wholeWithin<qint64>(v, -platform::kLargestExactWhole, platform::kLargestExactWhole);
            whole && double(*whole) == v)
            return QString::number(*whole);
        return QString::number(v, 'g', QLocale::FloatingPointShortest);
    }
    return value.toString();
}

// Text trimmed (none when empty), or a number as its text.
std::optional<QString> textOf(const QVariant& value)
{
    if (isText(value)) {
        const QString trimmed = value.toString().trimmed();
        return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    }
    if (isNumber(value))
        return numberText(value);
    return std::nullopt;
}

std::optional<QString> lookupTextAt(const QVariantMap& json, const QString& key)
{
    return textOf(json.value(key));
}

// ISO-8601 text: a date-time as given, a plain date as that day at local midnight.
std::optional<QDateTime> dateAt(const QVariantMap& json, const QString& key)
{
    const QVariant value = json.value(key);
    // A number is not taken for a timestamp: only text can give a date.
    if (!isText(value))
        return std::nullopt;
    const QString text = value.toString().trimmed();
    if (const QDate day = QDate::fromString(text, Qt::ISODate); day.isValid())
        return day.startOfDay();
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    return moment.isValid() ? std::optional<QDateTime>(moment) : std::nullopt;
}

// A number as it is, or text that reads as one once every "," is removed.
std::optional<double> numberOf(const QVariant& value)
{
    if (isNumber(value)) {
        const double v = value.toDouble();
        return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
    }
    static const QRegularExpression decimal(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    const QString text = value.toString().remove(QLatin1Char(',')).trimmed();
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    const double v = text.toDouble();
    // Text can fit the pattern and still be too large for a double: "1e999" becomes infinity and
    // is dropped here.
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// A key that is present with a JSON null counts as missing, which lets figureAt go on to its
// second spelling.
bool holdsValue(const QVariantMap& json, const QString& key)
{
    const auto found = json.constFind(key);
    return found != json.cend() && !found->isNull();
}

// The figure under the first key, or under the second when the first is missing or
// null; a first key holding something unreadable gives none.
std::optional<double> figureAt(const QVariantMap& json, const QString& first, const QString& second)
{
    // The first key decides as soon as it holds a value: with net_assets "n/a" and netAssets 500
    // the result is none, not 500.
    if (holdsValue(json, first))
        return numberOf(json.value(first));
    if (holdsValue(json, second))
        return numberOf(json.value(second));
    return std::nullopt;
}

std::optional<QVariantMap> lookupMapAt(const QVariantMap& json, const QString& key)
{
    return stored::optionalMap(json, key);
}

// Unusable items are dropped one by one and the rest keep their order: 62020, "" and " 47250 "
// give "62020" and "47250". A value that is not a list, such as a single text, gives an empty
// result.
QStringList lookupTextListAt(const QVariantMap& json, const QString& key)
{
    QStringList texts;
    const QVariant list = json.value(key);
    if (list.typeId() != QMetaType::QVariantList)
        return texts;
    for (const QVariant& item : list.toList()) {
        if (const std::optional<QString> text = textOf(item))
            texts << *text;
    }
    return texts;
}

// Whole values are stored as integers and others as doubles: 1500.0 becomes 1500 and 1500.25 stays
// as it is. numberOf accepts both types, so the figure reads back the same.
QVariant storedNumber(double value)
{
    if (const std::optional<qint64> whole
        = platform::wholeWithin<qint64>(value, -platform::kLargestExactWhole, platform::kLargestExactWhole);
        whole && double(*whole) == value)
        return QVariant::fromValue<qint64>(*whole);
    return value;
}

// An absent figure leaves its key out of the map, which keeps "not reported" distinct from a
// stored 0.
void putNumber(QVariantMap& map, const QString& key, const std::optional<double>& value)
{
    if (value)
        map.insert(key, storedNumber(*value));
}

} // namespace

std::optional<QString> flattenCompanyAddress(const std::optional<QVariantMap>& address)
{
    if (!address)
        return std::nullopt;
    // The order here is the order of the lines in the result. A part that is missing or blank adds
    // no line, so the text has no gaps.
    static const std::array<QString, 9> parts = {QStringLiteral("care_of"), QStringLiteral("po_box"),
        QStringLiteral("premises"), QStringLiteral("address_line_1"), QStringLiteral("address_line_2"),
        QStringLiteral("locality"), QStringLiteral("region"), QStringLiteral("postal_code"), QStringLiteral("country")};
    QStringList lines;
    for (const QString& part : parts) {
        if (const std::optional<QString> line = lookupTextAt(*address, part))
            lines << *line;
    }
    // Used only when none of the known parts gave a line. A QVariantMap iterates in key order, so
    // that is the order of these lines; numbers and nested objects are passed over.
    if (lines.isEmpty()) {
        for (const QVariant& value : *address) {
            if (isText(value) && !value.toString().trimmed().isEmpty())
                lines << value.toString().trimmed();
        }
    }
    return lines.isEmpty() ? std::nullopt : std::optional<QString>(lines.join(QLatin1Char('\n')));
}

CompanyProfile CompanyProfile::fromJson(const QVariantMap& json)
{
    CompanyProfile profile;
    profile.companyName = lookupTextAt(json, QStringLiteral("company_name"));
    profile.companyNumber = lookupTextAt(json, QStringLiteral("company_number"));
    profile.companyStatus = lookupTextAt(json, QStringLiteral("company_status"));
    profile.companyType = lookupTextAt(json, QStringLiteral("type"));
    profile.dateOfCreation = dateAt(json, QStringLiteral("date_of_creation"));
    profile.registeredOfficeAddress = flattenCompanyAddress(lookupMapAt(json, QStringLiteral("registered_office_address")));
    profile.sicCodes = lookupTextListAt(json, QStringLiteral("sic_codes"));
    // An empty map stands in for a missing object, so the nested reads below find nothing and give
    // none without a check at each level.
    const QVariantMap accounts = lookupMapAt(json, QStringLiteral("accounts")).value_or(QVariantMap());
    profile.accountsNextDue = dateAt(lookupMapAt(accounts, QStringLiteral("next_accounts")).value_or(QVariantMap()), QStringLiteral("due_on"));
    // The date inside next_accounts is preferred; the flat next_due is read when that one is
    // missing or unreadable.
    if (!profile.accountsNextDue)
        profile.accountsNextDue = dateAt(accounts, QStringLiteral("next_due"));
    profile.lastAccountsMadeUpTo
        = dateAt(lookupMapAt(accounts, QStringLiteral("last_accounts")).value_or(QVariantMap()), QStringLiteral("made_up_to"));
    profile.confirmationStatementNextDue = dateAt(
        lookupMapAt(json, QStringLiteral("confirmation_statement")).value_or(QVariantMap()), QStringLiteral("next_due"));
    return profile;
}

bool CompanyProfile::isNotActive() const
{
    // Without a status the answer is false, so an unknown status does not count as inactive.
    // "Active" gives false and "Dissolved" gives true.
    return companyStatus && companyStatus->toLower() != QLatin1String("active");
}

// Also reads officers back from storage, as CompanyRecord::fromMap calls it on what toMap wrote. A
// key renamed here must be renamed in toMap, and records already stored would still hold the old
// one.
CompanyOfficer CompanyOfficer::fromJson(const QVariantMap& json)
{
    CompanyOfficer officer;
    officer.name = lookupTextAt(json, QStringLiteral("name"));
    officer.officerRole = lookupTextAt(json, QStringLiteral("officer_role"));
    officer.appointedOn = dateAt(json, QStringLiteral("appointed_on"));
    officer.resignedOn = dateAt(json, QStringLiteral("resigned_on"));
    officer.nationality = lookupTextAt(json, QStringLiteral("nationality"));
    officer.occupation = lookupTextAt(json, QStringLiteral("occupation"));
    officer.countryOfResidence = lookupTextAt(json, QStringLiteral("country_of_residence"));
    return officer;
}

QVariantMap CompanyOfficer::toMap() const
{
    QVariantMap map;
    stored::putText(map, QStringLiteral("name"), name);
    stored::putText(map, QStringLiteral("officer_role"), officerRole);
    if (appointedOn)
        map.insert(QStringLiteral("appointed_on"), stored::isoText(*appointedOn));
    if (resignedOn)
        map.insert(QStringLiteral("resigned_on"), stored::isoText(*resignedOn));
    stored::putText(map, QStringLiteral("nationality"), nationality);
    stored::putText(map, QStringLiteral("occupation"), occupation);
    stored::putText(map, QStringLiteral("country_of_residence"), countryOfResidence);
    return map;
}

AccountsPeriod AccountsPeriod::fromJson(const QVariantMap& json)
{
    AccountsPeriod period;
    // The first key that gives a readable date wins. Unlike figureAt, an unreadable date under one
    // key does not stop the search. toMap writes only made_up_to, which is found on the second
    // try.
    for (const QString& key : {QStringLiteral("madeUpTo"), QStringLiteral("made_up_to"), QStringLiteral("periodEnd")}) {
        period.madeUpTo = dateAt(json, key);
        if (period.madeUpTo)
            break;
    }
    period.turnover = figureAt(json, QStringLiteral("turnover"), QString());
    period.profitOrLoss = figureAt(json, QStringLiteral("profit_or_loss"), QStringLiteral("profitOrLoss"));
    period.netAssets = figureAt(json, QStringLiteral("net_assets"), QStringLiteral("netAssets"));
    period.cashAtBank = figureAt(json, QStringLiteral("cash_at_bank"), QStringLiteral("cashAtBank"));
    period.shareholdersFunds = figureAt(json, QStringLiteral("shareholders_funds"), QStringLiteral("shareholdersFunds"));
    // The headcount is read as a double like the other figures, then narrowed to a whole number;
    // when wholeWithin gives no value the field stays absent.
    if (const std::optional<double> employees
        = figureAt(json, QStringLiteral("average_employees"), QStringLiteral("averageEmployees")))
        period.averageEmployees
            = platform::wholeWithin<qint64>(*employees, -platform::kLargestExactWhole, platform::kLargestExactWhole);
    period.source = lookupTextAt(json, QStringLiteral("source"));
    return period;
}

// Figures go out under the snake-case keys, the spelling fromJson tries first, whichever spelling
// they came in under.
QVariantMap AccountsPeriod::toMap() const
{
    QVariantMap map;
    if (madeUpTo)
        map.insert(QStringLiteral("made_up_to"), stored::isoText(*madeUpTo));
    putNumber(map, QStringLiteral("turnover"), turnover);
    putNumber(map, QStringLiteral("profit_or_loss"), profitOrLoss);
    putNumber(map, QStringLiteral("net_assets"), netAssets);
    putNumber(map, QStringLiteral("cash_at_bank"), cashAtBank);
    putNumber(map, QStringLiteral("shareholders_funds"), shareholdersFunds);
    if (averageEmployees)
        map.insert(QStringLiteral("average_employees"), QVariant::fromValue<qint64>(*averageEmployees));
    stored::putText(map, QStringLiteral("source"), source);
    return map;
}

bool AccountsPeriod::hasFigures() const
{
    // Each optional is tested for presence, not for its value, so a reported turnover of 0 counts
    // as a figure. A date or source alone does not.
    return turnover || profitOrLoss || netAssets || cashAtBank || shareholdersFunds || averageEmployees;
}

bool AccountsPeriod::isEstimated() const
{
    // An absent source equals none of these, so such a period is not estimated. The match is
    // exact, including case.
    return source == QLatin1String("pdf") || source == QLatin1String("pdf-ocr") || source == QLatin1String("mixed");
}

CompanyAccounts CompanyAccounts::fromJson(const QVariantMap& json)
{
    CompanyAccounts accounts;
    const QVariant available = json.value(QStringLiteral("available"));
    // Only a real boolean true counts: the text "true" or the number 1 leaves this false.
    accounts.available = available.typeId() == QMetaType::Bool && available.toBool();
    accounts.currency = lookupTextAt(json, QStringLiteral("currency"));
    for (const QVariantMap& period : stored::mapList(json, QStringLiteral("periods")))
        accounts.periods << AccountsPeriod::fromJson(period);
    // Newest first; an undated period counts as the first day of year 0, after every dated one.
    std::stable_sort(accounts.periods.begin(), accounts.periods.end(), [](const AccountsPeriod& a, const AccountsPeriod& b) {
        // Two undated periods compare as equal, as std::stable_sort needs for a consistent order,
        // and so keep their order from the answer. Undated, 2022, 2023 becomes 2023, 2022,
        // undated.
        return a.madeUpTo && (!b.madeUpTo || *a.madeUpTo > *b.madeUpTo);
    });
    return accounts;
}

QVariantMap CompanyAccounts::toMap() const
{
    QVariantList list;
    for (const AccountsPeriod& period : periods)
        list << period.toMap();
    // available and periods are written even when false or empty, so the map always has both keys.
    QVariantMap map{{QStringLiteral("available"), available}, {QStringLiteral("periods"), list}};
    stored::putText(map, QStringLiteral("currency"), currency);
    return map;
}

// Copies the matches in their present order, so a list sorted by fromJson stays newest first.
QList<AccountsPeriod> CompanyAccounts::periodsWithFigures() const
{
    QList<AccountsPeriod> kept;
    for (const AccountsPeriod& period : periods) {
        if (period.hasFigures())
            kept << period;
    }
    return kept;
}

CompanyLookupResult CompanyLookupResult::fromJson(const QVariantMap& json)
{
    CompanyLookupResult result;
    result.companyNumber = lookupTextAt(json, QStringLiteral("companyNumber"));
    // A missing profile is read from an empty map, which leaves its optional fields absent and its
    // SIC codes empty.
    result.profile = CompanyProfile::fromJson(lookupMapAt(json, QStringLiteral("profile")).value_or(QVariantMap()));
    for (const QVariantMap& officer : stored::mapList(json, QStringLiteral("officers")))
        result.officers << CompanyOfficer::fromJson(officer);
    result.accounts = CompanyAccounts::fromJson(lookupMapAt(json, QStringLiteral("accounts")).value_or(QVariantMap()));
    const QVariant watched = json.value(QStringLiteral("watched"));
    // The same strict rule as for available: anything but a boolean true means not watched.
    result.watched = watched.typeId() == QMetaType::Bool && watched.toBool();
    return result;
}

QList<CompanyOfficer> CompanyLookupResult::currentOfficers() const
{
    QList<CompanyOfficer> current;
    for (const CompanyOfficer& officer : officers) {
        // The presence of the date decides, not its value: an officer whose resignation is dated
        // in the future is already left out.
        if (!officer.resignedOn)
            current << officer;
    }
    return current;
}

} // namespace ravelin
