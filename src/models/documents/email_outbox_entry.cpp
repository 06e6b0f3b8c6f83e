/*
 * Turns stored e-mail records into entries for the log, and builds texts for new records: stored
 * names, attachment maps, subjects and document ids. Reading is strict about a recipient list of
 * the wrong kind, which throws, but an unknown category or unreadable time becomes none and an
 * unknown status becomes queued. Ids are joined from a fixed prefix and cleaned parts, with no
 * clock or counter of their own, so equal input gives an equal id.
 */
#include "models/documents/email_outbox_entry.h"

#include "models/stored_fields.h"
#include "platform/error.h"
#include "platform/whole_number.h"

namespace ravelin {

namespace {
// An absent or null field gives an empty list, but one element that is not text fails the whole
// record instead of being skipped.
QStringList addressList(const QVariantMap& data)
{
    const QVariant value = data.value(EmailOutboxEntry::kTo);
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() != QMetaType::QVariantList)
        throw Error(QStringLiteral("The stored field \"to\" is not a list of addresses."));
    QStringList addresses;
    for (const QVariant& element : value.toList()) {
        if (element.typeId() != QMetaType::QString)
            throw Error(QStringLiteral("The stored field \"to\" holds something other than an address."));
        addresses.append(element.toString());
    }
    return addresses;
}

// Unlike the address list, this does not throw: a value of another kind or text that does not
// parse gives none.
std::optional<QDateTime> timeAt(const QVariantMap& data, const QString& name)
{
    const QVariant value = data.value(name);
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toLocalTime();
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    // Text without a zone is parsed as local time and stays so. Text with an offset is converted,
    // so "2024-05-01T12:00:00+02:00" becomes 10:00 UTC.
    return parsed.timeSpec() == Qt::LocalTime ? parsed : parsed.toUTC();
}

// Month and day are padded to two digits, so 5 March 2024 gives "20240305" and the day keeps a
// fixed width inside an id.
QString day(const QDate& date)
{
    return QString::number(date.year()) + QStringLiteral("%1%2").arg(date.month(), 2, 10, QChar(u'0')).arg(
                                               date.day(), 2, 10, QChar(u'0'));
}
} // namespace

QString wireName(EmailCategory category) { return stored::enumName(category, kEmailCategoryNames); }

QString lawfulBasis(EmailCategory category)
{
    // There is no default label, so a compiler that checks enum switches can point out a category
    // added later; until it is listed it would fall through to the return below.
    switch (category) {
    case EmailCategory::vatReceipt:
    case EmailCategory::posReceipt:
    case EmailCategory::giftCard:
        return QStringLiteral("contract");
    case EmailCategory::supplierPo:
    case EmailCategory::internalReport:
    case EmailCategory::diagnostic:
        break;
    }
    return QStringLiteral("legitimate_interest");
}

std::optional<EmailCategory> emailCategoryFromWire(const std::optional<QString>& text)
{
    return text ? stored::enumFromName<EmailCategory>(*text, kEmailCategoryNames) : std::nullopt;
}

QString wireName(EmailStatus status) { return stored::enumName(status, kEmailStatusNames); }

EmailStatus emailStatusFromWire(const std::optional<QString>& text)
{
    return text ? stored::enumFromName<EmailStatus>(*text, kEmailStatusNames).value_or(EmailStatus::queued)
                : EmailStatus::queued;
}

bool isFailed(EmailStatus status)
{
    return status == EmailStatus::failedPermanent || status == EmailStatus::rejected || status == EmailStatus::blocked;
}

// Relies on the caller having set exactly one of the inline bytes and the storage path; this is
// not checked here.
QVariantMap EmailAttachment::toJson() const
{
    QVariantMap map{{kFilename, filename}, {kContentType, contentType}};
    stored::putText(map, kBase64, base64);
    stored::putText(map, kStoragePath, storagePath);
    return map;
}

EmailOutboxEntry EmailOutboxEntry::fromJson(const QString& id, const QVariantMap& data)
{
    EmailOutboxEntry entry;
    entry.id = id;
    entry.category = emailCategoryFromWire(stored::checkedText(data, kCategory));
    entry.to = addressList(data);
    entry.subject = stored::checkedText(data, kSubject).value_or(QString());
    entry.status = emailStatusFromWire(stored::checkedText(data, kStatus));
    // The count is stored as a number that may arrive as a double, so it is brought into the range
    // of exactly held whole numbers before it becomes a qint64. An absent count leaves the default
    // 0.
    if (const std::optional<double> attempts = stored::checkedPounds(data, kAttempts))
        entry.attempts = platform::clampedWhole<qint64>(
            *attempts, -platform::kLargestExactWhole, platform::kLargestExactWhole, 0);
    entry.error = stored::checkedText(data, kError);
    entry.createdAt = timeAt(data, kCreatedAt);
    entry.sentAt = timeAt(data, kSentAt);
    entry.openedAt = timeAt(data, kOpenedAt);
    entry.requestedByName = stored::checkedText(data, kRequestedByName);
    entry.providerId = stored::checkedText(data, kProviderId);
    entry.relatedType = stored::checkedText(data, kRelatedType);
    entry.relatedId = stored::checkedText(data, kRelatedId);
    return entry;
}

// An empty list also takes the counted form and reads "0 recipients".
QString EmailOutboxEntry::recipientLabel() const
{
    if (to.size() == 1)
        return to.front();
    return QStringLiteral("%1 recipients").arg(to.size());
}

QString EmailOutboxEntry::storedSubject(const QString& subject)
{
    QString out;
    out.reserve(subject.size());
    bool inBreak = false;
    for (const QChar c : subject) {
        const QChar::Category category = c.category();
        const bool breaks = category == QChar::Other_Control || category == QChar::Separator_Line
                            || category == QChar::Separator_Paragraph;
        if (!breaks)
            out.append(c);
        else if (!inBreak)
            out.append(u' ');
        // Remembering whether the last character was a break makes "Order\r\nready" into "Order
        // ready" with one space. Ordinary spaces are not breaks, so one standing beside a line
        // break is kept as well. Tabs are control characters and become spaces too.
        inBreak = breaks;
    }
    return out;
}

namespace EmailIds {

QString slug(const QString& text)
{
    QString out;
    out.reserve(text.size());
    bool inRun = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool kept = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
                          || u == u'_' || u == u'-';
        if (kept) {
            out.append(c);
            // A kept character ends the run, and a kept "_" counts as one, so "a/_b" becomes
            // "a__b" rather than "a_b".
            inRun = false;
        } else if (!inRun) {
            out.append(u'_');
            inRun = true;
        }
    }
    // The trim also takes underscores that were in the text itself: " #1001/A " first becomes
    // "_1001_A_" and then "1001_A". Text with no letter, digit or hyphen ends up empty.
    qsizetype start = 0;
    while (start < out.size() && out[start] == u'_')
        ++start;
    qsizetype end = out.size();
    while (end > start && out[end - 1] == u'_')
        --end;
    return out.mid(start, end - start);
}

// The prefix differs for each kind of e-mail, so a receipt and a gift card for one order get
// separate records.
QString posReceipt(const QString& orderId) { return QStringLiteral("pos_receipt__") + slug(orderId); }

QString vatReceipt(const QString& orderId) { return QStringLiteral("vat_receipt__") + slug(orderId); }

QString giftCard(const QString& orderId) { return QStringLiteral("gift_card__") + slug(orderId); }

// The id's order differs from the parameters': supplier "S1", 5 March 2024 and key "k/1" give
// "supplier_po__S1__20240305__k_1".
QString supplierPo(const QString& contentKey, const QDate& orderDate, const QString& supplierId)
{
    return QStringLiteral("supplier_po__") + slug(supplierId) + QStringLiteral("__") + day(orderDate)
           + QStringLiteral("__") + slug(contentKey);
}

QString internalReport(const QString& reportKey, const QString& stamp)
{
    return QStringLiteral("internal_report__") + slug(reportKey) + QStringLiteral("__") + slug(stamp);
}

// The id is taken as it stands, without another pass through slug, so the original id stays
// readable as the start of the new one.
QString resend(const QString& id, int number) { return id + QStringLiteral("__r") + QString::number(number); }

} // namespace EmailIds

} // namespace ravelin
