#pragma once

#include "fakes/fake_firestore.h"
#include "fakes/fake_storage.h"
#include "platform/cloud/cloud_file_storage.h"
#include "platform/cloud/firestore_rest_store.h"

#include <QNetworkAccessManager>

#include <chrono>
#include <memory>

namespace ravelin::test {

// One network manager for the whole test process, owned by the application object.
QNetworkAccessManager& testNetwork();

// A token source for a device where nobody is signed in: calls go out without a token.
platform::IdTokenSource signedOut();

// A fake database of the project "demo-ravelin" in the folder, knowing the
// repository's own index definitions.
std::unique_ptr<fakes::FakeFirestore> makeFakeFirestore(const QString& folder);

// Options for a store on the fake, with short intervals so tests run quickly.
platform::FirestoreRestOptions fastOptions(const QUrl& baseUrl);

// One device's store of the shop's records, polling for other devices' changes at the
// interval: on the fake cloud database when one is given, else another instance of
// the embedded store over the file.
std::shared_ptr<platform::DocumentStore> deviceStore(
    const QString& file, const fakes::FakeFirestore* cloud, std::chrono::milliseconds poll);

// The cloud file storage on the fake bucket, signed in with the token.
std::shared_ptr<platform::CloudFileStorage> cloudStorageOn(const fakes::FakeStorage& bucket, QString token);

} // namespace ravelin::test
