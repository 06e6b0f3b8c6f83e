#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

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

    // Whether the register gives a status other than "active" (in any case).
    bool isNotActive() const;
};

// What a company lookup answered, for display. Officers and accounts are kept in the
// register's own spelling.
struct CompanyLookupResult {
    std::optional<QString> companyNumber;
    CompanyProfile profile;
    QList<QVariantMap> officers;
    QVariantMap accounts;
    bool watched = false;

    bool operator==(const CompanyLookupResult&) const = default;

    // Reads "companyNumber", "profile", "officers", "accounts" and "watched" of the
    // lookup's reply; missing or mistyped parts give empty values.
    static CompanyLookupResult fromJson(const QVariantMap& reply);
};

// The latest company lookup of one supplier, as stored under the supplier's id.
struct CompanyRecord {
    QString supplierId;
    QString companyNumber;
    QDateTime fetchedAt;
    CompanyProfile profile; // its companyNumber is not stored: companyNumber above is
    QStringList officerKeys;
    QList<QVariantMap> officers;
    QVariantMap accounts;

    bool operator==(const CompanyRecord&) const = default;

    static CompanyRecord fromMap(const QVariantMap& map);
    QVariantMap toMap() const;
    // The record for display: its number (none when empty) and profile, not watched.
    CompanyLookupResult toLookupResult() const;
};

} // namespace ravelin
