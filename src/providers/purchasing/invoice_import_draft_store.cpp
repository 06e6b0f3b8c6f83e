/*
 * Keeps half-finished invoice imports in a local box so that they can be picked up again. save()
 * and clear() each gather their changes into one batch and queue it on the shared writer, while
 * load() first waits for that queue through written() and then reads in the background with
 * readDraft(). pdfWritten_ remembers, by draft key, the PDF bytes last queued, so a later save can
 * leave an unchanged PDF alone. The draft's pdfSize links it to its PDF and has to match the
 * stored bytes before they are handed back.
 */
#include "providers/purchasing/invoice_import_draft_store.h"

#include "platform/background.h"
#include "platform/box_store.h"
#include "platform/crash_log.h"
#include "providers/platform_providers.h"
#include "state/provider_container.h"

namespace ravelin {

namespace {

const QString kSource = QStringLiteral("invoice-import-draft");

// Sizes are compared first, then buffer addresses: copies of a QByteArray share their buffer, so
// saving the same array again is settled without reading through its bytes.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

// The draft under the key when it reads and its reading holds a line, with the PDF the
// draft names (else the one an older draft carries inside it).
std::optional<StoredInvoiceDraft> readDraft(const platform::Box& box, const QString& key)
{
    const QVariant value = box.get(key);
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = value.toMap();
    if (map.value(QStringLiteral("extraction")).typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    StoredInvoiceDraft stored;
    try {
        stored.draft = InvoiceImportDraft::fromMap(map);
    } catch (...) {
        platform::CrashLog::record(
            QStringLiteral("An invoice import draft could not be read: ") + errorMessage(std::current_exception()), QString(), kSource);
        return std::nullopt;
    }
    if (stored.draft.lineCount() < 1)
        return std::nullopt;
    if (stored.draft.pdfSize) {
        const QVariant pdf = box.get(InvoiceImportDraft::pdfKeyFor(key));
        // The size ties the bytes to this draft: with pdfSize 48213 and 48200 bytes in the box,
        // the PDF is left out and the draft is still returned.
        if (pdf.typeId() == QMetaType::QByteArray && pdf.toByteArray().size() == *stored.draft.pdfSize)
            stored.pdf = pdf.toByteArray();
    } else if (stored.draft.pdfBase64) {
        const auto decoded = QByteArray::fromBase64Encoding(stored.draft.pdfBase64->toLatin1());
        if (decoded)
            stored.pdf = *decoded;
    }
    return stored;
}

} // namespace

InvoiceImportDraftStore::InvoiceImportDraftStore(platform::BoxStore* boxes) : boxes_(boxes), writer_(kSource) {}

// The one gate to the box: no box store or an unopened box gives nullopt, which each caller turns
// into doing nothing.
std::optional<platform::Box> InvoiceImportDraftStore::box() const
{
    if (!boxes_)
        return std::nullopt;
    platform::Box box = boxes_->box(InvoiceImportDraft::kBox);
    return box.isOpen() ? std::optional(std::move(box)) : std::nullopt;
}

void InvoiceImportDraftStore::save(InvoiceImportDraft draft, const QString& storeId, const std::optional<QByteArray>& pdf)
{
    const std::optional<platform::Box> target = box();
    if (!target)
        return;
    const QString key = InvoiceImportDraft::keyFor(draft.supplierId, storeId);
    platform::BoxBatch batch;
    draft.pdfBase64.reset();
    // With the size unset and pdfBase64 cleared, readDraft() ignores whatever lies under the PDF
    // key.
    draft.pdfSize = pdf ? std::optional(qint64(pdf->size())) : std::nullopt;
    const auto written = pdfWritten_.constFind(key);
    if (!pdf) {
        if (written != pdfWritten_.cend()) {
            batch.remove(InvoiceImportDraft::pdfKeyFor(key));
            // Both this remove() and the insert() below invalidate the iterator "written", so it
            // must not be used after either.
            pdfWritten_.remove(key);
        }
    } else if (written == pdfWritten_.cend() || !sameBytes(*written, *pdf)) {
        batch.put(InvoiceImportDraft::pdfKeyFor(key), *pdf);
        pdfWritten_.insert(key, *pdf);
    }
    batch.put(key, draft.toMap());
    writer_.apply(*target, std::move(batch));
}

// The ids are taken by value because the coroutine can resume after the caller's own strings are
// gone.
QCoro::Task<std::optional<StoredInvoiceDraft>> InvoiceImportDraftStore::load(QString supplierId, QString storeId)
{
    const std::optional<platform::Box> source = box();
    if (!source)
        co_return std::nullopt;
    QCoro::Task<> pending = written();
    co_await std::move(pending);
    // Holds copies of the box and the ids, since it runs on another thread.
    auto reading = [box = *source, supplierId, storeId]() -> std::optional<StoredInvoiceDraft> {
        try {
            if (std::optional<StoredInvoiceDraft> found = readDraft(box, InvoiceImportDraft::keyFor(supplierId, storeId)))
                return found;
            return storeId.isEmpty() ? std::nullopt : readDraft(box, supplierId);
        } catch (...) {
            platform::CrashLog::record(errorMessage(std::current_exception()), QString(), kSource);
            return std::nullopt;
        }
    };
    co_return co_await platform::runInBackground(std::move(reading));
}

void InvoiceImportDraftStore::clear(const QString& supplierId, const QString& storeId)
{
    const std::optional<platform::Box> target = box();
    if (!target)
        return;
    platform::BoxBatch batch;
    // The bare supplier key has to go too, or load() would fall back to it and bring a cleared
    // draft back.
    QStringList keys{InvoiceImportDraft::keyFor(supplierId, storeId)};
    if (!storeId.isEmpty())
        keys.append(supplierId);
    for (const QString& key : keys) {
        batch.remove(key);
        batch.remove(InvoiceImportDraft::pdfKeyFor(key));
        // Forgotten here so that a later save of the same PDF writes it again.
        pdfWritten_.remove(key);
    }
    writer_.apply(*target, std::move(batch));
}

QCoro::Task<> InvoiceImportDraftStore::written()
{
    const std::optional<platform::Box> target = box();
    if (!target)
        co_return;
    // An empty batch runs after every write asked for before it and changes nothing.
    try {
        QCoro::Task<> pending = writer_.applied(*target, {});
        co_await std::move(pending);
    } catch (...) {
        platform::CrashLog::record(errorMessage(std::current_exception()), QString(), kSource);
    }
}

const state::Provider<std::shared_ptr<InvoiceImportDraftStore>> invoiceImportDraftStoreProvider(
    QStringLiteral("invoiceImportDraftStoreProvider"),
    [](state::Ref& ref) { return std::make_shared<InvoiceImportDraftStore>(ref.watch(boxStoreProvider)); });

} // namespace ravelin
