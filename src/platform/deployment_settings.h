#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ravelin::platform {

// The cloud project's web-application options, supplied with the deployment.
struct CloudOptions {
    QString apiKey;
    QString appId;
    QString messagingSenderId;
    QString projectId;
    QString authDomain;
    QString storageBucket;
    QString measurementId;
    bool operator==(const CloudOptions&) const = default;
};

// Values that belong to one deployment rather than to a user or a shop. They come
// from an optional JSON file; without one the application runs embedded, fully on
// this machine.
struct DeploymentSettings {
    static constexpr const char* kFileName = "ravelin-deployment.json";
    // A larger file is refused unread.
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;

    std::optional<CloudOptions> cloud;
    QString functionsHost;
    // The release bucket and the storage service's public download address its
    // manifests and installers are read from ("releaseBucket", "releaseDownloadHost").
    QString releaseBucket;
    QString releaseDownloadHost = QStringLiteral("https://firebasestorage.googleapis.com");
    QString androidPackageId;
    QString supportEmail;
    // The signer a downloaded installer's code signature must name.
    QString codeSigningIdentity;
    // Replaces the online store's https address, to walk the application against a
    // local stand-in on a machine without an online store.
    QString shopifyBaseUrl;
    // The shop's online-store domain, offered in an empty store address field.
    QString defaultStoreDomain;
    // The bar's web site ("barWebsite", an https address): encoded as a QR code on the
    // printed bar menus and named in their footers.
    QString barWebsite = QStringLiteral("https://brindles-bar.example");
    // The tax authority's public AWRS register ("awrsRegisterHost", an https address),
    // whose "/check-the-awrs-register" page supplier references are looked up on.
    QString awrsRegisterHost = QStringLiteral("https://www.tax.service.gov.uk");
    // The AI service's https address ("aiServiceBaseUrl"), which the invoice and
    // price-list readers send to.
    static inline const QString kDefaultAiServiceBaseUrl = QStringLiteral("https://api.anthropic.com");
    QString aiServiceBaseUrl = kDefaultAiServiceBaseUrl;
    // The price-comparison service's https address ("pricesApiBaseUrl"); none leaves
    // the web price lookup unset.
    QString pricesApiBaseUrl;
    // The tax authority's RTI transaction engines, live and test ("rtiLiveEngineUrl",
    // "rtiTestEngineUrl", https addresses; none built in: payment submissions say so),
    // and the vendor's channel-routing id and product name the tax authority issued,
    // which every submission carries ("rtiChannelUri", "rtiProductName").
    QString rtiLiveEngineUrl;
    QString rtiTestEngineUrl;
    QString rtiChannelUri;
    QString rtiProductName;
    // How often the cloud database's listeners read again, and the longest they wait
    // while nothing changes ("listenerPollIntervalMs", "listenerLongestPollIntervalMs").
    int listenerPollIntervalMs = 2000;
    int listenerLongestPollIntervalMs = 16000;
    QString sourcePath;

    bool isEmbedded() const { return !cloud.has_value(); }
    bool operator==(const DeploymentSettings&) const = default;

    // Reads the first of the candidate files that exists; none gives embedded mode.
    // A file that exists but cannot be read, is malformed or is larger than
    // kMaxFileBytes fails with its reason.
    static DeploymentSettings load(const QStringList& candidates);
    static DeploymentSettings fromJson(const QByteArray& json, const QString& sourcePath);
    // Beside the executable first, then the user's configuration folder.
    static QStringList defaultLocations();
};

} // namespace ravelin::platform
