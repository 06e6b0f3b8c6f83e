#pragma once

#include "fakes/fake_firestore.h"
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

} // namespace ravelin::test
