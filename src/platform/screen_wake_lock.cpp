/*
 * Asks the session's screensaver service to hold off and gives the request back when it is no
 * longer wanted. The calls are asynchronous: the reply to Inhibit brings a cookie, and UnInhibit
 * needs that cookie. The state therefore records both what was last asked and the cookie held, and
 * the reply handler reconciles the two.
 */
#include "platform/screen_wake_lock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace ravelin::platform {

// Shared with replies that may arrive after the lock is gone.
struct SessionScreenWakeLock::State {
    bool wanted = false;
    // 0 means that no cookie is held.
    unsigned cookie = 0;
};

namespace {

QDBusMessage screenSaverCall(const QString& method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
        QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"), method);
}

void unInhibit(unsigned cookie)
{
    QDBusMessage call = screenSaverCall(QStringLiteral("UnInhibit"));
    call << cookie;
    QDBusConnection::sessionBus().asyncCall(call);
}

} // namespace

SessionScreenWakeLock::SessionScreenWakeLock() : state_(std::make_shared<State>()) {}

// Clears the wish as well, so a reply still under way hands its cookie straight back.
SessionScreenWakeLock::~SessionScreenWakeLock() { setOn(false); }

void SessionScreenWakeLock::setOn(bool on)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a bus the wish stays unrecorded, so the same call later tries again.
    if (on == state_->wanted || !bus.isConnected())
        return;
    state_->wanted = on;
    if (!on) {
        // With no cookie yet, the pending reply's handler does the release.
        if (state_->cookie != 0)
            unInhibit(std::exchange(state_->cookie, 0));
        return;
    }
    QDBusMessage call = screenSaverCall(QStringLiteral("Inhibit"));
    call << QStringLiteral("Ravelin") << QStringLiteral("The till is in use");
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [state = state_, watcher] {
        const QDBusPendingReply<unsigned> reply = *watcher;
        watcher->deleteLater();
        if (reply.isError())
            return;
        // After on, off, on in quick succession two replies arrive: the first cookie is kept and
        // the second returned.
        if (state->wanted && state->cookie == 0)
            state->cookie = reply.value();
        else
            unInhibit(reply.value());
    });
}

} // namespace ravelin::platform
