#pragma once

#include <QString>
#include <QVariantMap>

#include <array>

namespace ravelin {

// How an employee's tax relief on pension contributions is given.
enum class PensionTaxRelief { reliefAtSource, netPay };
inline constexpr std::array<const char*, 2> kPensionTaxReliefNames = {"reliefAtSource", "netPay"};

// The workplace pension scheme, kept inside the accounting settings (under "pension");
// payroll reads it, the accounting settings screen edits it.
struct PensionSchemeConfig {
    static inline const QString kEnabled = QStringLiteral("enabled");
    static inline const QString kProviderName = QStringLiteral("providerName");
    static inline const QString kSchemeReference = QStringLiteral("schemeReference");
    static inline const QString kTaxRelief = QStringLiteral("taxRelief");
    static inline const QString kEmployeePercent = QStringLiteral("employeePercent");
    static inline const QString kEmployerPercent = QStringLiteral("employerPercent");
    static inline const QString kUseQualifyingEarnings = QStringLiteral("useQualifyingEarnings");

    bool enabled = false;
    QString providerName;
    QString schemeReference;
    PensionTaxRelief taxRelief = PensionTaxRelief::reliefAtSource;
    double employeePercent = 5.0;
    double employerPercent = 3.0;
    bool useQualifyingEarnings = true;

    bool operator==(const PensionSchemeConfig&) const = default;

    // At least 8 % in all, of which at least 3 % from the employer.
    bool meetsStatutoryMinimum() const { return employeePercent + employerPercent >= 8 && employerPercent >= 3; }

    // All seven keys.
    QVariantMap toMap() const;
    // Missing keys take their defaults, an unknown relief name reads as relief at
    // source; a value of the wrong kind throws ravelin::Error.
    static PensionSchemeConfig fromMap(const QVariantMap& map);
};

} // namespace ravelin
