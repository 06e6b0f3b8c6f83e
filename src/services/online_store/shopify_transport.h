#pragma once

#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

class QNetworkAccessManager;

namespace ravelin {

// Waits the given time; tests and the benchmark give their own to run on a scaled or
// recorded clock.
using SleepFunction = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

// How the client reaches the store. The defaults are the application's: HTTPS to the
// configured domain, a network manager of the client's own, real time.
struct ShopifyTransport {
    // Replaces "https://<store domain>" (a loopback stand-in in tests, or the
    // deployment's local store).
    QUrl baseUrl;
    QNetworkAccessManager* network = nullptr;
    SleepFunction sleep;
    int idleTimeoutMs = 60'000;
    int totalTimeoutMs = 60'000;
};

} // namespace ravelin
