/*
 * Runs writes that nobody awaits and turns their exceptions into a log record and a report. The
 * write is wrapped in a coroutine that awaits it and catches what it throws, then started
 * detached. The notifier is held weakly, so a failure after it has gone is still logged.
 */
#include "providers/background_failures.h"

#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "state/provider_container.h"

#include <QPointer>

namespace ravelin {

const state::NotifierProvider<BackgroundFailuresNotifier> backgroundFailuresProvider(
    QStringLiteral("backgroundFailuresProvider"));

namespace {

void reportFailure(BackgroundFailuresNotifier* failures, const QString& what, const QString& source)
{
    // Reads the exception being handled, so this must be called from within a catch block.
    const QString message = what + QStringLiteral(": ") + errorMessage(std::current_exception());
    platform::CrashLog::record(message, QString(), source);
    if (failures)
        failures->report(message);
}

QCoro::Task<> reported(QPointer<BackgroundFailuresNotifier> failures, QCoro::Task<> write, QString what, QString source)
{
    try {
        co_await std::move(write);
    } catch (...) {
        reportFailure(failures.data(), what, source);
    }
}

} // namespace

void startReportedWrite(state::ProviderContainer& container, QCoro::Task<> write, QString what, QString source)
{
    // Copied first, because source is moved from in the same call.
    const QString label = source;
    platform::startDetached(reported(&container.notifier(backgroundFailuresProvider), std::move(write), std::move(what),
                                std::move(source)),
        label);
}

void reportCurrentFailure(state::ProviderContainer& container, const QString& what, const QString& source)
{
    reportFailure(&container.notifier(backgroundFailuresProvider), what, source);
}

} // namespace ravelin
