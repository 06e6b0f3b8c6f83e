/*
 * Keeps supplier checks, company records and the reminder address in the document store. Checks
 * are created once and afterwards gain only their certificate path, whereas company records and
 * the reminder are replaced whole. Lists reach the caller through listeners, with the checks
 * decoded and sorted again by moment before delivery. The reminder is one document at a fixed
 * path, where an empty address stands for off.
 */
#include "repositories/suppliers/firestore_due_diligence_repository.h"

#include "models/stored_fields.h"
#include "platform/document_store/write_batch.h"
#include "platform/error.h"
#include "repositories/pooled_list_reads.h"
#include "repositories/record_reads.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace ravelin {

namespace {

constexpr qsizetype kLongestEmailAddress = 254;

// The store orders the checks by their time as local text; this orders them by the
// moment itself, each worked out once (comparing local times converts both).
QList<DueDiligenceCheck> newestFirst(QList<DueDiligenceCheck> checks)
{
    // Pairs of moment and original index are sorted in place of the checks, which are then moved
    // once each into their final order.
    std::vector<std::pair<qint64, qsizetype>> order;
    order.reserve(std::size_t(checks.size()));
    for (qsizetype at = 0; at < checks.size(); ++at)
        order.emplace_back(checks.at(at).checkedAt.toMSecsSinceEpoch(), at);
    // Only the moment is compared, and the sort is stable, so equal moments keep the store's
    // order. Moments 100, 300, 300 at indexes 0, 1, 2 come out as 1, 2, 0; comparing whole pairs
    // would give 2, 1, 0.
    std::ranges::stable_sort(order, std::greater<>(), &std::pair<qint64, qsizetype>::first);
    QList<DueDiligenceCheck> sorted;
    sorted.reserve(checks.size());
    for (const auto& [moment, at] : order)
        sorted.append(std::move(checks[at]));
    return sorted;
}

} // namespace

platform::Query FirestoreDueDiligenceRepository::checksQuery() const
{
    return platform::Query(collection(kChecks)).orderBy(QStringLiteral("checkedAt"), platform::Query::Direction::Descending);
}

QString FirestoreDueDiligenceRepository::remindersPath() const
{
    return document(kConfig, kReminders);
}

QCoro::Task<> FirestoreDueDiligenceRepository::upsert(DueDiligenceCheck check) const
{
    const auto store = storeForWrite();
    const QString path = document(kChecks, check.id);
    const QVariantMap data = check.toMap();
    bool recorded = false;
    try {
        // Creating, not setting, lets the store itself refuse an id already in use, with no gap
        // between a look and a write.
        co_await store->create(path, data);
    } catch (const platform::WritePreconditionError& e) {
        if (e.reason() != platform::WritePreconditionError::Reason::AlreadyExists)
            throw;
        // A coroutine cannot await inside a catch handler, so the handler only notes the case and
        // the comparison follows below.
        recorded = true;
    }
    if (!recorded)
        co_return;
    QVariantMap held = (co_await store->get(path)).data;
    // The certificate path is left out on both sides because updatePdfPath() adds it later. A
    // check sent again without a path would otherwise look like a different one.
    held.remove(QStringLiteral("pdfStoragePath"));
    QVariantMap wanted = data;
    wanted.remove(QStringLiteral("pdfStoragePath"));
    if (held != wanted)
        throw Error(kOtherCheckRecorded);
}

QCoro::Task<> FirestoreDueDiligenceRepository::updatePdfPath(QString checkId, QString storagePath) const
{
    const auto store = storeForWrite();
    QVariantMap field;
    field.insert(QStringLiteral("pdfStoragePath"), storagePath);
    // Only this field is sent, so the evidence recorded by upsert() is left as it was.
    co_await store->update(document(kChecks, checkId), std::move(field));
}

platform::ListenerRegistration FirestoreDueDiligenceRepository::stream(
    std::function<void(QList<DueDiligenceCheck>)> onChecks, platform::DocumentStore::ErrorCallback onError,
    std::shared_ptr<platform::ValueReleaser> releaser) const
{
    // Decoding and sorting share one callback that captures nothing, so it does not depend on this
    // repository still existing.
    return repository::listenPooled<DueDiligenceCheck>(
        store(), checksQuery(),
        [](const platform::QuerySnapshot& snapshot) { return newestFirst(repository::decodeAll<DueDiligenceCheck>(snapshot)); },
        std::move(onChecks), std::move(onError), std::move(releaser));
}

QCoro::Task<> FirestoreDueDiligenceRepository::upsertCompanyRecord(CompanyRecord record) const
{
    const auto store = storeForWrite();
    co_await store->set(document(kCompanyRecords, record.supplierId), record.toMap());
}

platform::ListenerRegistration FirestoreDueDiligenceRepository::streamCompanyRecords(
    std::function<void(QList<CompanyRecord>)> onRecords, platform::DocumentStore::ErrorCallback onError) const
{
    return repository::listenAll<CompanyRecord>(
        store(), platform::Query(collection(kCompanyRecords)), std::move(onRecords), std::move(onError));
}

bool FirestoreDueDiligenceRepository::isOneEmailAddress(const QString& address)
{
    if (address.isEmpty() || address.size() > kLongestEmailAddress || address.count(QLatin1Char('@')) != 1)
        return false;
    // Format characters are refused along with blanks and controls: a zero-width one would make
    // two addresses look the same on screen.
    for (const QChar c : address) {
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    }
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    const QString domain = address.mid(at + 1);
    const qsizetype dot = domain.lastIndexOf(QLatin1Char('.'));
    return at > 0 && dot > 0 && dot < domain.size() - 1;
}

QCoro::Task<> FirestoreDueDiligenceRepository::setReminderEmail(QString address) const
{
    // Trimming comes before the test, which refuses any blank. An address of blanks only becomes
    // empty, skips the test and is stored as off.
    const QString trimmed = address.trimmed();
    if (!trimmed.isEmpty() && !isOneEmailAddress(trimmed))
        throw Error(kReminderAddressError);
    const auto store = storeForWrite();
    QVariantMap reminder;
    reminder.insert(QStringLiteral("email"), trimmed);
    reminder.insert(QStringLiteral("updatedAt"), stored::isoText(QDateTime::currentDateTime()));
    co_await store->set(remindersPath(), std::move(reminder));
}

QCoro::Task<std::optional<QString>> FirestoreDueDiligenceRepository::reminderEmail() const
{
    const std::shared_ptr<platform::DocumentStore> store = storeHandle();
    const platform::DocumentSnapshot snapshot = co_await store->get(remindersPath());
    const QVariant email = snapshot.data.value(QStringLiteral("email"));
    // An empty address is what setReminderEmail() stores for off, so it reads the same as a
    // missing document or a value that is not text.
    if (!snapshot.exists || email.typeId() != QMetaType::QString || email.toString().isEmpty())
        co_return std::nullopt;
    co_return email.toString();
}

QList<RepositoryQuery> FirestoreDueDiligenceRepository::queries() const
{
    // The checks entry uses the same checksQuery() as stream(), so a change to the order reaches
    // both.
    return {{QStringLiteral("supplier checks, newest first"), checksQuery()},
        {QStringLiteral("supplier company records"), platform::Query(collection(kCompanyRecords))}};
}

} // namespace ravelin
