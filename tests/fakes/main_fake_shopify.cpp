// The fake online store as a program of its own, so the application can be walked end
// to end on a machine with no online store: point the deployment's "shopifyBaseUrl" at
// http://127.0.0.1:<port> and connect with the seed's domain and access token.
//
// Usage: fake_shopify [--port N] [--seed catalogue.json]

#include "fakes/fake_shopify_store.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A stand-in for the online store's Admin API on 127.0.0.1"));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("The loopback port to listen on."),
        QStringLiteral("port"), QStringLiteral("8787"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("A JSON seed catalogue."), QStringLiteral("file"));
    parser.addOption(port);
    parser.addOption(seed);
    parser.process(app);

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
    std::printf("Fake online store for %s on %s (access token %s), %lld products\n", qPrintable(store.domain()),
        qPrintable(store.baseUrl().toString()), qPrintable(store.accessToken()),
        static_cast<long long>(store.productIds().size()));
    std::fflush(stdout);
    return app.exec();
}
