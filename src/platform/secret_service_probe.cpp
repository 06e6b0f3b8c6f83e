/*
 * Finds out whether a secret service is reachable by asking the session bus for its names.
 * missingSecretService first checks the connection, then fetches the running and the startable
 * names through busNames and looks for a known one in either. Bus failures travel as Error from
 * busNames and are turned into a reason text.
 */
#include "platform/secret_service_probe.h"

#include "platform/error.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <qcoro/qcorosignal.h>

#include <array>

namespace ravelin::platform {

namespace {

// The bus names under which the credential store library finds a secret service.
constexpr std::array kSecretServiceNames = {
    u"org.freedesktop.secrets", u"org.kde.kwalletd6", u"org.kde.kwalletd5", u"org.kde.kwalletd"};

// Applies to each call; the two lists are fetched one after the other, so a silent bus can take
// about 10 seconds.
constexpr int kBusTimeoutMs = 5000;

// The names the bus lists with the method (ListNames or ListActivatableNames).
QCoro::Task<QStringList> busNames(QDBusConnection bus, QString method)
{
    const QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"), method);
    QDBusPendingCallWatcher watcher(bus.asyncCall(call, kBusTimeoutMs));
    // A call that is already finished, such as one that failed at once, goes straight to reading
    // the reply.
    if (!watcher.isFinished()) {
        auto finished = qCoro(&watcher, &QDBusPendingCallWatcher::finished);
        co_await std::move(finished);
    }
    const QDBusPendingReply<QStringList> reply = watcher;
    // A timeout arrives here as an error too.
    if (reply.isError())
        throw Error(reply.error().message());
    co_return reply.value();
}

bool namesASecretService(const QStringList& names)
{
    for (const QStringView name : kSecretServiceNames) {
        if (names.contains(name))
            return true;
    }
    return false;
}

} // namespace

QCoro::Task<std::optional<QString>> missingSecretService()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return QStringLiteral("there is no D-Bus session bus (%1)").arg(bus.lastError().message());
    try {
        const QStringList running = co_await busNames(bus, QStringLiteral("ListNames"));
        // A service that is not running yet still counts if the bus can start it on demand.
        const QStringList startable = co_await busNames(bus, QStringLiteral("ListActivatableNames"));
        if (namesASecretService(running) || namesASecretService(startable))
            co_return std::nullopt;
    } catch (const Error& e) {
        // Failure of either list ends here, even if the first one already named a service.
        co_return QStringLiteral("the D-Bus session bus did not answer (%1)").arg(e.message());
    }
    co_return QStringLiteral("no secret service runs on the D-Bus session bus");
}

} // namespace ravelin::platform
