#pragma once

#include "platform/one_shot_timer.h"
#include "services/suppliers/awrs_lookup_result.h"

#include <QDateTime>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace ravelin {

// Where and how the register page is fetched: the register's https address, the
// network, the certificate authorities to trust (the system's when none), the clock
// and timers the pause between look-ups runs on, and the time-out of a look-up.
struct AwrsServiceOptions {
    QUrl registerHost;
    QNetworkAccessManager* network = nullptr;
    std::optional<QSslConfiguration> tls;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    platform::OneShotTimerFactory timers = platform::makeEventLoopTimer;
    int timeoutMs = 20'000;
};

// Looks references up on the tax authority's public AWRS register page
// ("/check-the-awrs-register?query=<reference>"). It never fails: every failure is a
// result saying that nothing was learned. Look-ups run one at a time in the order
// asked, each request at least a second after the one before (failed ones count), so
// a look-up asked for while others run waits its turn rather than being dropped.
// Only an https register is asked; a page over kMaxPageBytes is not read.
class AwrsService {
public:
    static constexpr qint64 kMaxPageBytes = 2 * 1024 * 1024;
    static constexpr qint64 kGapMs = 1000;
    static inline const QByteArray kUserAgent = QByteArrayLiteral("Ravelin/1.0 (Kestrel Spirits; AWRS due diligence)");

    explicit AwrsService(AwrsServiceOptions options);
    ~AwrsService();
    AwrsService(const AwrsService&) = delete;
    AwrsService& operator=(const AwrsService&) = delete;

    // A reference that is not in the normal form, once normalised, is invalidFormat at
    // once, without a request and without touching the pause.
    QCoro::Task<AwrsLookupResult> lookup(QString reference);

    struct Core;

private:
    // Shared with the running look-ups, which keep it while they wait.
    std::shared_ptr<Core> core_;
};

} // namespace ravelin
