/*
 * Supplies the clocks, the timers and the device id through providers, so that each can be
 * replaced. The clocks are given as functions: a holder asks for the time at each call and is not
 * rebuilt as time passes.
 */
#include "providers/device_providers.h"

#include "platform/box_store.h"
#include "platform/ids.h"
#include "providers/platform_providers.h"
#include "state/provider_container.h"

#include <QElapsedTimer>

#include <memory>

namespace ravelin {

const state::Provider<std::function<QDateTime()>> clockProvider(
    QStringLiteral("clockProvider"), [](state::Ref&) -> std::function<QDateTime()> {
        return [] { return QDateTime::currentDateTime(); };
    });

const state::Provider<std::function<qint64()>> elapsedClockProvider(
    QStringLiteral("elapsedClockProvider"), [](state::Ref&) -> std::function<qint64()> {
        // The count starts when the provider is built, so only a difference has meaning: readings
        // of 1500 and 4000 are 2500 ms apart.
        auto since = std::make_shared<QElapsedTimer>();
        since->start();
        return [since] { return since->elapsed(); };
    });

const state::Provider<platform::OneShotTimerFactory> timerFactoryProvider(
    QStringLiteral("timerFactoryProvider"), [](state::Ref&) { return platform::OneShotTimerFactory(platform::makeEventLoopTimer); });

const state::Provider<QString> deviceIdProvider(QStringLiteral("deviceIdProvider"), [](state::Ref& ref) {
    // The box store must exist by the time the id is first read.
    platform::Box info = ref.read(boxStoreProvider)->box(QStringLiteral("device_info"));
    const QString stored = info.get(QStringLiteral("deviceId")).toString();
    if (!stored.isEmpty())
        return stored;
    const QString id = platform::uuidV4();
    // Stored before it is returned, so the id handed out is the one found at the next start.
    info.put(QStringLiteral("deviceId"), id);
    return id;
});

} // namespace ravelin
