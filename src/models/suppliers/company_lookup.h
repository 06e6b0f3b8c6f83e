#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// What the company lookup answers, read from loosely typed JSON: a value of the wrong
// kind is absent, never a failure. The profile and officers use the register's own
// snake-case keys; the accounts figures are read under either spelling.
namespace ravelin {

// The company register's profile of one company.
struct CompanyProfile {
    std::optional<QString> companyName;
    std::optional<QString> companyNumber;
    std::optional<QString> companyStatus; // "active", "dissolved", …
    std::optional<QString> companyType;
    std::optional<QDateTime> dateOfCreation;
    std::optional<QString> registeredOfficeAddress; // one line per part
    QStringList sicCodes;
    std::optional<QDateTime> accountsNextDue;
    std::optional<QDateTime> lastAccountsMadeUpTo;
    std::optional<QDateTime> confirmationStatementNextDue;

    bool operator==(const CompanyProfile&) const = default;

    static CompanyProfile fromJson(const QVariantMap& json);
    // Whether the register gives a status other than "active" (in any case).
    bool isNotActive() const;
};

// One officer as the register lists them; resignedOn is absent while in office.
struct CompanyOfficer {
    std::optional<QString> name;
    std::optional<QString> officerRole;
    std::optional<QDateTime> appointedOn;
    std::optional<QDateTime> resignedOn;
    std::optional<QString> nationality;
    std::optional<QString> occupation;
    std::optional<QString> countryOfResidence;

    bool operator==(const CompanyOfficer&) const = default;

    static CompanyOfficer fromJson(const QVariantMap& json);
    // The stored form: the register's keys, each only when present, dates as ISO text.
    QVariantMap toMap() const;
};

// One filed year of accounts. An absent figure was not reported, which is not zero;
// figures are in the accounts' currency.
struct AccountsPeriod {
    std::optional<QDateTime> madeUpTo;
    std::optional<double> turnover;
    std::optional<double> profitOrLoss;
    std::optional<double> netAssets;
    std::optional<double> cashAtBank;
    std::optional<double> shareholdersFunds;
    std::optional<qint64> averageEmployees;
    std::optional<QString> source; // how the figures were obtained

    bool operator==(const AccountsPeriod&) const = default;

    static AccountsPeriod fromJson(const QVariantMap& json);
    QVariantMap toMap() const;
    bool hasFigures() const;
    // Figures read automatically from a scanned filing ("pdf", "pdf-ocr", "mixed").
    bool isEstimated() const;
};

struct CompanyAccounts {
    bool available = false;
    std::optional<QString> currency;
    QList<AccountsPeriod> periods; // newest first, undated last

    bool operator==(const CompanyAccounts&) const = default;

    static CompanyAccounts fromJson(const QVariantMap& json);
    // The stored form: available, currency when present and the periods in order.
    QVariantMap toMap() const;
    // The periods, in order, that report at least one figure.
    QList<AccountsPeriod> periodsWithFigures() const;
};

// The whole answer of a company lookup.
struct CompanyLookupResult {
    std::optional<QString> companyNumber;
    CompanyProfile profile;
    QList<CompanyOfficer> officers; // in the answer's order, resigned ones included
    CompanyAccounts accounts;
    bool watched = false; // on the shared watch list that keeps the details up to date

    bool operator==(const CompanyLookupResult&) const = default;

    // Reads "companyNumber", "profile", "officers", "accounts" and "watched"; missing
    // or mistyped parts give empty values.
    static CompanyLookupResult fromJson(const QVariantMap& json);
    // The officers without a resignation date, in order.
    QList<CompanyOfficer> currentOfficers() const;
};

// A registered-office address object as one text, one line per part: the known parts
// in the register's order, else every text value in the object's order. None without
// an object or a line.
std::optional<QString> flattenCompanyAddress(const std::optional<QVariantMap>& address);

} // namespace ravelin
