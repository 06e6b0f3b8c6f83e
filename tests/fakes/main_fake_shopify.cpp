// The fake online store as a program of its own, so the application can be walked end
// to end on a machine with no online store: point the deployment's "shopifyBaseUrl" at
// http://127.0.0.1:<port> and connect with the seed's domain and access token.
//
// Usage: fake_shopify [--port N] [--seed catalogue.json]
//                     [--answer-late <operation>:<ms>]...
//                     [--kill-pid-file <path> --kill-at <operation>:<before|after>]...
//
// --answer-late carries out the next request naming the operation (its operation name
// or a root field such as giftCardDebit) and holds its answer back for the time given.
// --kill-at sends SIGKILL, once, to the process whose id the pid file holds when the
// store is about to carry out a request naming the operation, or has just carried it
// out and not yet answered: a till killed at that point finds on restart what a power
// cut there would leave.

#include "fakes/fake_shopify_store.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

#include <sys/types.h>
#include <unistd.h>

namespace {

using ravelin::fakes::FakeShopifyStore;

// "<operation>:<suffix>", split at its last colon; none when either side is empty.
std::optional<std::pair<QString, QString>> splitAtColon(const QString& text)
{
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0 || colon == text.size() - 1)
        return std::nullopt;
    return std::pair{text.left(colon), text.mid(colon + 1)};
}

// Sends SIGKILL to the process named in the pid file; says what it did on stderr.
void killFromPidFile(const QString& pidFile, const QString& at)
{
    QFile file(pidFile);
    bool ok = false;
    const qint64 pid = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong(&ok) : 0;
    if (!ok || pid <= 0) {
        std::fprintf(stderr, "fake_shopify: at %s, no process id in %s\n", qPrintable(at), qPrintable(pidFile));
        return;
    }
    if (::kill(pid_t(pid), SIGKILL) != 0) {
        std::fprintf(stderr, "fake_shopify: at %s, could not kill process %lld\n", qPrintable(at), static_cast<long long>(pid));
        return;
    }
    std::fprintf(stderr, "fake_shopify: killed process %lld at %s\n", static_cast<long long>(pid), qPrintable(at));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A stand-in for the online store's Admin API on 127.0.0.1"));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("The loopback port to listen on."),
        QStringLiteral("port"), QStringLiteral("8787"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("A JSON seed catalogue."), QStringLiteral("file"));
    const QCommandLineOption answerLate(QStringLiteral("answer-late"),
        QStringLiteral("Carry out the next request naming the operation, then hold its answer back for the milliseconds given."),
        QStringLiteral("operation:ms"));
    const QCommandLineOption killPidFile(QStringLiteral("kill-pid-file"),
        QStringLiteral("The file holding the id of the process that --kill-at kills."), QStringLiteral("path"));
    const QCommandLineOption killAt(QStringLiteral("kill-at"),
        QStringLiteral("Send SIGKILL, once, to the process of --kill-pid-file before or after carrying out the operation."),
        QStringLiteral("operation:before|after"));
    parser.addOption(port);
    parser.addOption(seed);
    parser.addOption(answerLate);
    parser.addOption(killPidFile);
    parser.addOption(killAt);
    parser.process(app);
    if (parser.isSet(killAt) && !parser.isSet(killPidFile)) {
        std::fprintf(stderr, "fake_shopify: --kill-at needs --kill-pid-file\n");
        return 2;
    }

    ravelin::fakes::FakeShopifyStore store(nullptr, quint16(parser.value(port).toUInt()));
    if (store.port() == 0) {
        std::fprintf(stderr, "fake_shopify: cannot listen on 127.0.0.1:%s\n", qPrintable(parser.value(port)));
        return 1;
    }
    if (parser.isSet(seed)) {
        QFile file(parser.value(seed));
        QJsonParseError error{};
        const QJsonDocument doc = file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &error) : QJsonDocument();
        if (!doc.isObject()) {
            std::fprintf(stderr, "fake_shopify: cannot read the seed %s: %s\n", qPrintable(parser.value(seed)),
                qPrintable(file.isOpen() ? error.errorString() : file.errorString()));
            return 1;
        }
        store.loadSeed(doc.object());
    }
    for (const QString& value : parser.values(answerLate)) {
        const auto parts = splitAtColon(value);
        bool ok = false;
        const int delayMs = parts ? parts->second.toInt(&ok) : 0;
        if (!ok || delayMs <= 0) {
            std::fprintf(stderr, "fake_shopify: --answer-late wants <operation>:<ms>, not %s\n", qPrintable(value));
            return 2;
        }
        store.answerLate(parts->first, delayMs);
    }
    for (const QString& value : parser.values(killAt)) {
        const auto parts = splitAtColon(value);
        const QString phase = parts ? parts->second.toLower() : QString();
        if (phase != QLatin1String("before") && phase != QLatin1String("after")) {
            std::fprintf(stderr, "fake_shopify: --kill-at wants <operation>:<before|after>, not %s\n", qPrintable(value));
            return 2;
        }
        auto fired = std::make_shared<bool>(false);
        store.onOperation(parts->first, phase == QLatin1String("before") ? FakeShopifyStore::Phase::Before : FakeShopifyStore::Phase::After,
            [fired, file = parser.value(killPidFile), value] {
                if (*fired)
                    return;
                *fired = true;
                killFromPidFile(file, value);
            });
    }
    std::printf("Fake online store for %s on %s (access token %s), %lld products\n", qPrintable(store.domain()),
        qPrintable(store.baseUrl().toString()), qPrintable(store.accessToken()),
        static_cast<long long>(store.productIds().size()));
    std::fflush(stdout);
    return app.exec();
}
