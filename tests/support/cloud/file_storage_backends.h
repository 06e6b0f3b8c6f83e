#pragma once

#include "fakes/fake_storage.h"
#include "platform/file_storage/file_storage.h"
#include "platform/file_storage/local_file_storage.h"
#include "support/cloud/cloud_test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ravelin::test {

enum class StorageBackend { Local, Cloud };

// A test run once on the embedded file storage in a temporary folder and once on the
// cloud storage over a fake bucket, signed in with "id-token-1"; the bucket takes the
// token while it is `acceptedToken`. There is no bucket on the embedded run.
class FileStorageBackends : public ::testing::TestWithParam<StorageBackend> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        if (GetParam() == StorageBackend::Local) {
            files = std::make_shared<platform::LocalFileStorage>(dir.filePath("files"));
            return;
        }
        bucket = std::make_unique<fakes::FakeStorage>("demo-ravelin.appspot.com");
        bucket->setTokenCheck([this](const QString& token) { return token == acceptedToken; });
        files = cloudStorageOn(*bucket, "id-token-1");
    }

    QTemporaryDir dir;
    QString acceptedToken = QStringLiteral("id-token-1");
    std::unique_ptr<fakes::FakeStorage> bucket;
    std::shared_ptr<platform::FileStorage> files;
};

inline std::string storageBackendName(const ::testing::TestParamInfo<StorageBackend>& info)
{
    return info.param == StorageBackend::Local ? "Local" : "Cloud";
}

} // namespace ravelin::test

