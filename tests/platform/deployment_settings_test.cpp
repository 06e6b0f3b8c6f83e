#include "platform/deployment_settings.h"
#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin::platform;

TEST(DeploymentSettings, NoFileMeansEmbeddedMode)
{
    QTemporaryDir dir;
    const auto settings = DeploymentSettings::load({dir.filePath("absent.json")});
    EXPECT_TRUE(settings.isEmbedded());
    EXPECT_EQ(settings, DeploymentSettings{});
}

TEST(DeploymentSettings, ReadsTheFirstFileThatExists)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("second.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"cloud":{"apiKey":"k","projectId":"p","storageBucket":"b.appspot.com"},
                   "functionsHost":"https://fn.example","supportEmail":"help@example.com",
                   "listenerPollIntervalMs":500,"releaseBucket":"rel.example","codeSigningIdentity":"Maker Ltd"})");
    file.close();
    const auto settings = DeploymentSettings::load({dir.filePath("first.json"), file.fileName()});
    ASSERT_FALSE(settings.isEmbedded());
    EXPECT_EQ(settings.cloud->projectId, "p");
    EXPECT_EQ(settings.functionsHost, "https://fn.example");
    EXPECT_EQ(settings.supportEmail, "help@example.com");
    EXPECT_EQ(settings.sourcePath, file.fileName());
    EXPECT_EQ(settings.listenerPollIntervalMs, 500);
    EXPECT_EQ(settings.listenerLongestPollIntervalMs, 16000) << "the longest interval keeps its default";
    EXPECT_EQ(settings.releaseBucket, "rel.example");
    EXPECT_EQ(settings.releaseDownloadHost, "https://firebasestorage.googleapis.com") << "the download host's default";
    EXPECT_EQ(settings.codeSigningIdentity, "Maker Ltd");
}

TEST(DeploymentSettings, MalformedFilesFailWithTheirReason)
{
    const struct {
        const char* json;
        const char* reason;
    } cases[] = {
        {"{oops", "is not valid JSON"},
        {"[1,2]", "not an object"},
        {R"({"cloud":"yes"})", "\"cloud\" must be an object"},
        {R"({"cloud":{"apiKey":"k"}})", "need \"apiKey\", \"projectId\" and \"storageBucket\""},
        {R"({"functionsHost":5})", "\"functionsHost\" must be text"},
        {R"({"listenerPollIntervalMs":0})", "\"listenerPollIntervalMs\" must be a whole number"},
        {R"({"listenerLongestPollIntervalMs":"16000"})", "\"listenerLongestPollIntervalMs\" must be a whole number"},
        {R"({"listenerPollIntervalMs":2.5})", "\"listenerPollIntervalMs\" must be a whole number"},
        {R"({"barWebsite":"http://brindles.example"})", "\"barWebsite\" must be an https address"},
        {R"({"barWebsite":"https:///menu"})", "\"barWebsite\" must be an https address"},
        {R"({"awrsRegisterHost":"http://www.tax.service.gov.uk"})", "\"awrsRegisterHost\" must be an https address"},
        {R"({"aiServiceBaseUrl":"http://127.0.0.1:9000"})", "\"aiServiceBaseUrl\" must be an https address"},
        {R"({"pricesApiBaseUrl":"http://prices.example"})", "\"pricesApiBaseUrl\" must be an https address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            DeploymentSettings::fromJson(c.json, "deploy.json");
            ADD_FAILURE() << "expected a failure";
        } catch (const ravelin::Error& e) {
            EXPECT_TRUE(e.message().contains(c.reason)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("deploy.json"));
        }
    }
}

TEST(DeploymentSettings, TheHttpsAddressesAreTheFilesOrTheDefaults)
{
    const DeploymentSettings defaults = DeploymentSettings::fromJson("{}", "deploy.json");
    EXPECT_EQ(defaults.barWebsite, "https://brindles-bar.example");
    EXPECT_EQ(defaults.awrsRegisterHost, "https://www.tax.service.gov.uk");
    EXPECT_EQ(defaults.aiServiceBaseUrl, "https://api.anthropic.com");
    EXPECT_EQ(defaults.pricesApiBaseUrl, "");
    const DeploymentSettings given = DeploymentSettings::fromJson(
        R"({"barWebsite":" https://brindles.example/menu ","awrsRegisterHost":"https://127.0.0.1:8443",)"
        R"("aiServiceBaseUrl":"https://ai.kestrel.example","pricesApiBaseUrl":"https://prices.example"})",
        "deploy.json");
    EXPECT_EQ(given.barWebsite, "https://brindles.example/menu");
    EXPECT_EQ(given.awrsRegisterHost, "https://127.0.0.1:8443");
    EXPECT_EQ(given.aiServiceBaseUrl, "https://ai.kestrel.example");
    EXPECT_EQ(given.pricesApiBaseUrl, "https://prices.example");
}

TEST(DeploymentSettings, AFileOverOneMebibyteIsRefusedUnread)
{
    QTemporaryDir dir;
    // Valid JSON padded with blanks: only its size can refuse it.
    const auto padded = [&dir](qint64 size) {
        QFile file(dir.filePath(QString::number(size) + ".json"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray json = R"({"supportEmail":"help@example.com"})";
        file.write(json + QByteArray(size - json.size(), ' '));
        return file.fileName();
    };
    EXPECT_EQ(DeploymentSettings::load({padded(DeploymentSettings::kMaxFileBytes)}).supportEmail, "help@example.com");
    const QString tooLarge = padded(DeploymentSettings::kMaxFileBytes + 1);
    try {
        DeploymentSettings::load({tooLarge});
        ADD_FAILURE() << "expected a failure";
    } catch (const ravelin::Error& e) {
        EXPECT_EQ(e.message(), "The deployment settings file " + tooLarge + " is not valid: it is larger than 1 MiB");
    }
}
