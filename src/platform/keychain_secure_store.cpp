#include "platform/keychain_secure_store.h"

#include "platform/crash_log.h"
#include "platform/secret_service_probe.h"

#include <qt6keychain/keychain.h>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace ravelin::platform {

namespace {

// A job that finished is deleted with its owner; one that did not answer in time is
// left to delete itself once it does.
struct JobDeleter {
    void operator()(QKeychain::Job* job) const { job->deleteLater(); }
};

template <typename JobType>
std::unique_ptr<JobType, JobDeleter> makeJob(const QString& service, const QString& key)
{
    std::unique_ptr<JobType, JobDeleter> job(new JobType(service));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Starts the job and waits for it to finish; throws when it does not in time.
template <typename JobType>
QCoro::Task<> run(std::unique_ptr<JobType, JobDeleter>& job, std::chrono::milliseconds timeout, QString consequence)
{
    auto finished = qCoro(job.get(), &QKeychain::Job::finished, timeout);
    job->start();
    if (!(co_await std::move(finished))) {
        job->setAutoDelete(true);
        job.release();
        throw SecureStoreError(QStringLiteral("The secure credential store did not answer within %1 s%2")
                                   .arg(std::chrono::duration_cast<std::chrono::seconds>(timeout).count())
                                   .arg(consequence));
    }
}

// QtKeychain's text when the backend gave none.
bool describesTheFailure(const QString& reason)
{
    return !reason.isEmpty() && reason != QLatin1String("Unknown error");
}

// Throws the job's failure, telling a store that refused access from one that is not
// there at all (no backend, or no secret service answering on this session) and from
// one that failed.
QCoro::Task<> fail(QKeychain::Error code, QString reason, QString consequence)
{
    using Kind = SecureStoreError::Kind;
    const QString detail = describesTheFailure(reason) ? reason : QStringLiteral("it gave no reason");
    if (code == QKeychain::AccessDenied || code == QKeychain::AccessDeniedByUser)
        throw SecureStoreError(
            QStringLiteral("The secure credential store refused access%1 (%2)").arg(consequence, detail), Kind::Refused);
    std::optional<QString> missing;
    if (code == QKeychain::NoBackendAvailable || code == QKeychain::NotImplemented)
        missing = describesTheFailure(reason) ? reason : QStringLiteral("this system has none");
    else
        missing = co_await missingSecretService();
    if (missing)
        throw SecureStoreError(
            QStringLiteral("The secure credential store is not available: %1").arg(*missing), Kind::Unavailable);
    throw SecureStoreError(QStringLiteral("The secure credential store failed%1 (%2)").arg(consequence, detail));
}

} // namespace

KeychainSecureStore::KeychainSecureStore(std::chrono::milliseconds timeout, QString service)
    : timeout_(timeout), service_(std::move(service))
{
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(service_, key);
    co_await run(job, timeout_, QString());
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        co_await fail(job->error(), job->errorString(), QString());
    const QString value = job->textData();
    CrashLog::addSecret(value);
    co_return value;
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value)
{
    CrashLog::addSecret(value);
    const QString consequence = QStringLiteral(", so the value was not saved");
    auto job = makeJob<QKeychain::WritePasswordJob>(service_, key);
    job->setTextData(value);
    co_await run(job, timeout_, consequence);
    if (job->error() != QKeychain::NoError)
        co_await fail(job->error(), job->errorString(), consequence);
}

QCoro::Task<> KeychainSecureStore::remove(QString key)
{
    const QString consequence = QStringLiteral(", so the value was not removed");
    auto job = makeJob<QKeychain::DeletePasswordJob>(service_, key);
    co_await run(job, timeout_, consequence);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        co_await fail(job->error(), job->errorString(), consequence);
}

} // namespace ravelin::platform
