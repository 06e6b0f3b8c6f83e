#pragma once

#include <QString>
#include <QVariantMap>

namespace ravelin {

// The tax-authority settings of the store: the VAT registration number and whether
// calls go to the authority's sandbox.
struct HmrcConfig {
    QString vrn;
    bool useSandbox = false;

    bool operator==(const HmrcConfig&) const = default;

    // The same number with another sandbox choice.
    HmrcConfig copyWith(bool sandbox) const { return HmrcConfig{vrn, sandbox}; }

    QVariantMap toMap() const;
    static HmrcConfig fromMap(const QVariantMap& map);
};

} // namespace ravelin
