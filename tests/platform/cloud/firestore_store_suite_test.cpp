#include "support/cloud/cloud_test_support.h"
#include "platform/document_store/store_suite/store_suite.h"
#include "support/source_tree.h"

#include <QCoreApplication>
#include <QPointer>

using namespace ravelin::platform;
using namespace ravelin::test;

namespace {

// The suite makes fresh data per test through a text; the fake that answers it lives
// until the next test makes its own, and at the latest until the application ends.
QPointer<ravelin::fakes::FakeFirestore>& currentFake()
{
    static QPointer<ravelin::fakes::FakeFirestore> fake;
    return fake;
}

StoreBackend firestoreBackend()
{
    return StoreBackend{
        "firestore",
        [](const QString& scratchFolder) {
            delete currentFake().data();
            std::unique_ptr<ravelin::fakes::FakeFirestore> fake = makeFakeFirestore(scratchFolder);
            fake->indexes().addFile(test::sourcePath(QStringLiteral("tests/platform/cloud/store_suite.indexes.json")));
            fake->setParent(QCoreApplication::instance());
            currentFake() = fake.release();
            return currentFake()->baseUrl().toString();
        },
        [](const QString& location) -> std::unique_ptr<DocumentStore> {
            return std::make_unique<FirestoreRestStore>(fastOptions(QUrl(location)), testNetwork(), signedOut());
        },
        std::chrono::milliseconds(2000),
        std::chrono::milliseconds(600),
    };
}

} // namespace

RAVELIN_INSTANTIATE_STORE_SUITE(Firestore, firestoreBackend());
