// The self-test: whether this device can write the store configuration and read it back.
#include "providers/store_cloud_config_notifier.h"

#include "platform/auth/auth_service.h"
#include "platform/error.h"
#include "providers/platform_providers.h"
#include "repositories/firestore_store_config_repository.h"
#include "state/provider_container.h"

#include <QStringList>

namespace ravelin {

namespace {
// The text of a value read back from the document, as the report shows it.
QString shownValue(const QVariant& v)
{
    // An invalid value is what runSelfTest passes when there is no document; the word null keeps
    // that apart from an empty text.
    if (!v.isValid() || v.isNull())
        return QStringLiteral("null");
    return v.toString();
}
} // namespace

// Goes from the sign-in state to a real write and a read of the same field, and stops early where
// the rest would be pointless: at a missing store id, then at a failed write. Failures of the
// write and the read become report lines, while a failure to get the store id reaches the caller.
QCoro::Task<QString> StoreCloudConfigNotifier::runSelfTest()
{
    QPointer<StoreCloudConfigNotifier> self(this);
    const auto user = container().read(authServiceProvider)->currentUser();
    QStringList lines;
    lines << QStringLiteral("Firebase user: ") + (user ? user->uid : QStringLiteral("(NOT signed in)"));
    const std::optional<QString> id = co_await storeId();
    if (!self)
        throw Error(QStringLiteral("The application is shutting down."));
    lines << QStringLiteral("Store ID: ") + id.value_or(QStringLiteral("(none)"));
    lines << QStringLiteral("Live listener attached: ")
                 + (isListening() ? QStringLiteral("yes") : QStringLiteral("NO"));
    QString lastPush = QStringLiteral("Last auto-push: ")
                       + (lastPushAt_ ? lastPushAt_->toString(Qt::ISODateWithMs) : QStringLiteral("never"));
    if (lastError_)
        lastPush += QStringLiteral("  ERROR: ") + *lastError_;
    lines << lastPush;

    if (!id) {
        lines << QStringLiteral("\n❌ No store ID — nothing can sync. This user is not linked to a store.");
        co_return lines.join(u'\n') + u'\n';
    }

    // The write and the read go through this local repository and not through the notifier, so no
    // QPointer test is needed between them.
    const FirestoreStoreConfigRepository repository = configuration(*id);
    // The milliseconds tell this run's value from one left by an earlier run, which would
    // otherwise pass as a good read-back.
    const QString stamp = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    std::optional<QString> writeFailure;
    StoreConfiguration stampField;
    stampField.setSyncTest(stamp);
    try {
        co_await repository.merge(stampField);
    } catch (...) {
        writeFailure = errorMessage(std::current_exception());
    }
    if (writeFailure) {
        lines << QStringLiteral("\n❌ Write FAILED: ") + *writeFailure;
        co_return lines.join(u'\n') + u'\n';
    }
    lines << QStringLiteral("\n✅ Write to cloud OK");

    // Unset means the read threw. Set but invalid means the read worked and found no document,
    // which is reported as a mismatch and not as a failed read.
    std::optional<QVariant> readBack;
    QString readFailure;
    try {
        const std::optional<StoreConfiguration> stored = co_await repository.read();
        readBack = stored ? stored->syncTest() : QVariant();
    } catch (...) {
        readFailure = errorMessage(std::current_exception());
    }
    if (!readBack)
        lines << QStringLiteral("❌ Read FAILED: ") + readFailure;
    else if (readBack->typeId() == QMetaType::QString && readBack->toString() == stamp)
        lines << QStringLiteral("✅ Read-back OK — this device can push and pull.");
    else
        lines << QStringLiteral("❌ Read-back mismatch (got: ") + shownValue(*readBack) + u')';

    // The notifier may have gone during the awaits, so self is tested before isListening; a
    // notifier that is gone counts as not listening.
    if (!self || !isListening())
        lines << QStringLiteral(
            "\n⚠ Live listener is NOT attached, so changes from other devices will not arrive automatically "
            "until this is fixed.");
    co_return lines.join(u'\n') + u'\n';
}

} // namespace ravelin
