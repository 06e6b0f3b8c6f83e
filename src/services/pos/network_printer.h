#pragma once

#include "models/print_result.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>

namespace ravelin {

// The transport to a network receipt printer: raw TCP to the printer's port, one
// connection per call, closed on every path. Both calls run on the UI thread's event
// loop without blocking it and never throw; every failure comes back as a sentence
// naming the host exactly as given.
class NetworkPrinter {
public:
    static constexpr quint16 kPort = 9100;

    struct Options {
        // Tests use a free port of their own and short waits.
        quint16 port = kPort;
        std::chrono::milliseconds connectTimeout{5000};
        std::chrono::milliseconds flushTimeout{10000};
    };

    NetworkPrinter() = default;
    explicit NetworkPrinter(Options options) : options_(options) {}

    const Options& options() const { return options_; }

    // Connects, writes every byte and a status request, closes the write side, then
    // waits until the printer answers the request or closes in turn having acknowledged
    // every byte. "Printed" means the printer read the whole job; a reset, an earlier
    // close or silence until the flush time-out is a failure. The flush time-out runs
    // from the first byte written to the printer's answer.
    QCoro::Task<PrintResult> send(QByteArray bytes, QString host) const;
    // Connects and closes at once; nothing is written, so no paper is used.
    QCoro::Task<PrintResult> ping(QString host) const;

private:
    Options options_;
};

} // namespace ravelin
