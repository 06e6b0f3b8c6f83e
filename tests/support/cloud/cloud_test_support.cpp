#include "support/cloud/cloud_test_support.h"

#include "platform/auth/auth_service.h"
#include "support/source_tree.h"

#include <QCoreApplication>

using namespace std::chrono_literals;

namespace ravelin::test {

QNetworkAccessManager& testNetwork()
{
    static QNetworkAccessManager* network = new QNetworkAccessManager(QCoreApplication::instance());
    return *network;
}

platform::IdTokenSource signedOut()
{
    return [](bool) -> QCoro::Task<QString> {
        throw platform::AuthError(platform::AuthError::Code::NotSignedIn, QStringLiteral("Not signed in."));
        co_return QString();
    };
}

std::unique_ptr<fakes::FakeFirestore> makeFakeFirestore(const QString& folder)
{
    auto fake = std::make_unique<fakes::FakeFirestore>(folder + QStringLiteral("/fake_firestore.sqlite"),
        QStringLiteral("demo-ravelin"), QStringLiteral("ravelin-eu"));
    fake->indexes().addFile(sourcePath(QStringLiteral("firestore.indexes.json")));
    return fake;
}

platform::FirestoreRestOptions fastOptions(const QUrl& baseUrl)
{
    platform::FirestoreRestOptions options;
    options.projectId = QStringLiteral("demo-ravelin");
    options.baseUrl = baseUrl;
    options.pollInterval = 100ms;
    options.longestPollInterval = 400ms;
    options.retryDelay = 100ms;
    options.longestRetryDelay = 400ms;
    options.requestTimeoutMs = 3000;
    return options;
}

} // namespace ravelin::test
