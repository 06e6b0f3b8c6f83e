/*
 * Writes a VAT return to a stored map and reads it back under the keys declared on the struct. The
 * nine boxes go through one table of member pointers, so both directions loop over the same list
 * and cannot disagree on which box belongs to which key.
 */
#include "models/accounting/vat_return.h"

#include "models/stored_fields.h"

namespace ravelin {

namespace {
// The nine boxes, stored as "box1" to "box9".
const std::array<double VatReturn::*, 9> kBoxes = {&VatReturn::box1, &VatReturn::box2, &VatReturn::box3,
    &VatReturn::box4, &VatReturn::box5, &VatReturn::box6, &VatReturn::box7, &VatReturn::box8, &VatReturn::box9};

QString boxKey(std::size_t index)
{
    // The index counts from 0 and the keys from 1: index 0 gives box1, index 8 gives box9.
    // Reordering kBoxes would attach stored amounts to other boxes.
    return QStringLiteral("box%1").arg(index + 1);
}
} // namespace

QVariantMap VatReturn::toMap() const
{
    QVariantMap map{{kId, id}, {kPeriodStart, stored::isoText(periodStart)},
        {kPeriodEnd, stored::isoText(periodEnd)}, {kVrn, vrn},
        {kStatus, stored::enumName(status, kVatReturnStatusNames)}, {kCreatedAt, stored::isoText(createdAt)}};
    for (std::size_t i = 0; i < kBoxes.size(); ++i)
        map.insert(boxKey(i), this->*kBoxes[i]);
    // These three members are optional, so they go through helpers and not through the list above.
    stored::putDateTime(map, kSubmittedAt, submittedAt);
    stored::putText(map, kHmrcPeriodKey, hmrcPeriodKey);
    stored::putText(map, kHmrcReceiptId, hmrcReceiptId);
    return map;
}

VatReturn VatReturn::fromMap(const QVariantMap& map)
{
    VatReturn vatReturn;
    vatReturn.id = stored::text(map, kId);
    vatReturn.periodStart = stored::dateTime(map, kPeriodStart);
    vatReturn.periodEnd = stored::dateTime(map, kPeriodEnd);
    vatReturn.vrn = stored::text(map, kVrn);
    for (std::size_t i = 0; i < kBoxes.size(); ++i)
        vatReturn.*kBoxes[i] = stored::pounds(map, boxKey(i));
    // Draft is the fallback passed here, the state that claims no submission.
    vatReturn.status = stored::enumValue(map, kStatus, kVatReturnStatusNames, VatReturnStatus::draft);
    vatReturn.createdAt = stored::dateTime(map, kCreatedAt);
    vatReturn.submittedAt = stored::optionalDateTime(map, kSubmittedAt);
    vatReturn.hmrcPeriodKey = stored::optionalText(map, kHmrcPeriodKey);
    vatReturn.hmrcReceiptId = stored::optionalText(map, kHmrcReceiptId);
    return vatReturn;
}

} // namespace ravelin
