/*
 * Converts the tax settings to and from a stored map, with the same keys both ways; false is the
 * fallback passed for the sandbox flag.
 */
#include "models/accounting/hmrc_config.h"

#include "models/stored_fields.h"

namespace ravelin {

namespace {
const QString kVrn = QStringLiteral("vrn");
const QString kUseSandbox = QStringLiteral("useSandbox");
} // namespace

QVariantMap HmrcConfig::toMap() const
{
    return {{kVrn, vrn}, {kUseSandbox, useSandbox}};
}

HmrcConfig HmrcConfig::fromMap(const QVariantMap& map)
{
    return HmrcConfig{stored::text(map, kVrn), stored::flag(map, kUseSandbox, false)};
}

} // namespace ravelin
