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

    // Connects, writes every byte, waits until the printer has acknowledged the last of
    // them, then asks its status, its offline cause and its paper sensor (DLE EOT 1, 2
    // and 4), closes the write side and reads the three answers; a printer without
    // status requests may instead close in turn having acknowledged every byte. Only an
    // answer to a request sent after the job's last byte counts. "Printed" means the
    // printer read the whole job and says it is ready; a reset, an earlier close, silence
    // until the flush time-out, or a printer offline, out of paper or with its cover
    // open is a failure with its own sentence. The flush time-out runs from the first
    // byte written to the printer's last answer.
    QCoro::Task<PrintResult> send(QByteArray bytes, QString host) const;
    // Connects and closes at once; nothing is written, so no paper is used.
    QCoro::Task<PrintResult> ping(QString host) const;

private:
    Options options_;
};

} // namespace ravelin
