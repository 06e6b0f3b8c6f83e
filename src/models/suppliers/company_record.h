#pragma once

#include "models/suppliers/company_lookup.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace ravelin {

// The latest company lookup of one supplier, as stored under the supplier's id.
struct CompanyRecord {
    // The stored key of the supplier the record belongs to.
    static inline const QString kSupplierId = QStringLiteral("supplierId");

    QString supplierId;
    QString companyNumber;
    QDateTime fetchedAt;
    CompanyProfile profile; // its companyNumber is not stored: companyNumber above is
    // "name|role" of each officer in office at the lookup, both trimmed and lower case.
    QStringList officerKeys;
    QList<CompanyOfficer> officers; // resigned ones included
    CompanyAccounts accounts;

    bool operator==(const CompanyRecord&) const = default;

    // The record of a lookup of `lookedUp` made at `fetchedAt`: the answer's company
    // number, else the profile's, else the one looked up.
    static CompanyRecord fromLookup(
        const QString& lookedUp, const QDateTime& fetchedAt, const CompanyLookupResult& answer, const QString& supplierId);
    static CompanyRecord fromMap(const QVariantMap& map);
    QVariantMap toMap() const;
    // The record for display: its number (none when empty) and profile, not watched.
    CompanyLookupResult toLookupResult() const;
};

} // namespace ravelin
