#include "platform/keychain_secure_store.h"

#include "platform/crash_log.h"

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
std::unique_ptr<JobType, JobDeleter> makeJob(const QString& key)
{
    std::unique_ptr<JobType, JobDeleter> job(new JobType(QStringLiteral("Ravelin")));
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

SecureStoreError failure(const QKeychain::Job& job, const QString& consequence)
{
    const QString reason = job.errorString().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(job.errorString());
    if (job.error() == QKeychain::AccessDenied || job.error() == QKeychain::AccessDeniedByUser)
        return SecureStoreError(QStringLiteral("The secure credential store refused access%1%2").arg(consequence, reason));
    return SecureStoreError(QStringLiteral("The secure credential store is not available%1%2").arg(consequence, reason));
}

} // namespace

KeychainSecureStore::KeychainSecureStore(std::chrono::milliseconds timeout) : timeout_(timeout) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(key);
    co_await run(job, timeout_, QString());
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw failure(*job, QString());
    const QString value = job->textData();
    CrashLog::addSecret(value);
    co_return value;
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value)
{
    CrashLog::addSecret(value);
    const QString consequence = QStringLiteral(", so the value was not saved");
    auto job = makeJob<QKeychain::WritePasswordJob>(key);
    job->setTextData(value);
    co_await run(job, timeout_, consequence);
    if (job->error() != QKeychain::NoError)
        throw failure(*job, consequence);
}

QCoro::Task<> KeychainSecureStore::remove(QString key)
{
    const QString consequence = QStringLiteral(", so the value was not removed");
    auto job = makeJob<QKeychain::DeletePasswordJob>(key);
    co_await run(job, timeout_, consequence);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw failure(*job, consequence);
}

} // namespace ravelin::platform
