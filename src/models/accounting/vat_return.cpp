#include "models/accounting/vat_return.h"

#include "models/stored_fields.h"

namespace ravelin {

namespace {
namespace key {
const QString id = QStringLiteral("id");
const QString periodStart = QStringLiteral("periodStart");
const QString periodEnd = QStringLiteral("periodEnd");
const QString vrn = QStringLiteral("vrn");
const QString status = QStringLiteral("status");
const QString createdAt = QStringLiteral("createdAt");
const QString submittedAt = QStringLiteral("submittedAt");
const QString hmrcPeriodKey = QStringLiteral("hmrcPeriodKey");
const QString hmrcReceiptId = QStringLiteral("hmrcReceiptId");
} // namespace key

// The nine boxes, stored as "box1" to "box9".
const std::array<double VatReturn::*, 9> kBoxes = {&VatReturn::box1, &VatReturn::box2, &VatReturn::box3,
    &VatReturn::box4, &VatReturn::box5, &VatReturn::box6, &VatReturn::box7, &VatReturn::box8, &VatReturn::box9};

QString boxKey(std::size_t index)
{
    return QStringLiteral("box%1").arg(index + 1);
}
} // namespace

QVariantMap VatReturn::toMap() const
{
    QVariantMap map{{key::id, id}, {key::periodStart, stored::isoText(periodStart)},
        {key::periodEnd, stored::isoText(periodEnd)}, {key::vrn, vrn},
        {key::status, stored::enumName(status, kVatReturnStatusNames)}, {key::createdAt, stored::isoText(createdAt)}};
    for (std::size_t i = 0; i < kBoxes.size(); ++i)
        map.insert(boxKey(i), this->*kBoxes[i]);
    stored::putDateTime(map, key::submittedAt, submittedAt);
    stored::putText(map, key::hmrcPeriodKey, hmrcPeriodKey);
    stored::putText(map, key::hmrcReceiptId, hmrcReceiptId);
    return map;
}

VatReturn VatReturn::fromMap(const QVariantMap& map)
{
    VatReturn vatReturn;
    vatReturn.id = stored::text(map, key::id);
    vatReturn.periodStart = stored::dateTime(map, key::periodStart);
    vatReturn.periodEnd = stored::dateTime(map, key::periodEnd);
    vatReturn.vrn = stored::text(map, key::vrn);
    for (std::size_t i = 0; i < kBoxes.size(); ++i)
        vatReturn.*kBoxes[i] = stored::pounds(map, boxKey(i));
    vatReturn.status = stored::enumValue(map, key::status, kVatReturnStatusNames, VatReturnStatus::draft);
    vatReturn.createdAt = stored::dateTime(map, key::createdAt);
    vatReturn.submittedAt = stored::optionalDateTime(map, key::submittedAt);
    vatReturn.hmrcPeriodKey = stored::optionalText(map, key::hmrcPeriodKey);
    vatReturn.hmrcReceiptId = stored::optionalText(map, key::hmrcReceiptId);
    return vatReturn;
}

} // namespace ravelin
