#pragma once

#include "app/startup.h"
#include "utils/suppliers/sic_codes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ravelin::test {

// The start-up options of a shop's first start on a profile of its own in the folder,
// with a deployment file there that looks for the online store at the address given.
inline app::StartupOptions firstStartOptions(const QTemporaryDir& home, const QString& shopifyBaseUrl)
{
    QFile deployment(home.filePath("ravelin-deployment.json"));
    EXPECT_TRUE(deployment.open(QIODevice::WriteOnly));
    deployment.write(QStringLiteral(R"({"shopifyBaseUrl": "%1"})").arg(shopifyBaseUrl).toUtf8());
    deployment.close();
    app::StartupOptions options;
    options.profileDir = home.filePath("support");
    options.documentsDir = home.filePath("Documents");
    options.deploymentCandidates = {deployment.fileName()};
    options.sicCodesPath = SicCodes::resourcePath;
    options.preferencesPath = home.filePath("prefs.ini");
    options.secretsFile = home.filePath("support/secrets.json");
    options.embedded = {home.filePath("store.sqlite"), home.filePath("files")};
    return options;
}

} // namespace ravelin::test
