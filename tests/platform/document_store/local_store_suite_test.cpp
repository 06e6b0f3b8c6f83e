/*
 * Runs the shared document store suite against LocalDocumentStore, through a backend that maps a
 * scratch folder to one SQLite file inside it and opens a new store on whatever location it is
 * given.
 */
#include "platform/document_store/local_document_store.h"
#include "platform/document_store/store_suite/store_suite.h"

using namespace ravelin::platform;
using namespace ravelin::test;

namespace {

StoreBackend localBackend()
{
    return StoreBackend{
        "local",
        [](const QString& scratchFolder) { return scratchFolder + QStringLiteral("/document_store.sqlite"); },
        [](const QString& location) -> std::unique_ptr<DocumentStore> {
            return std::make_unique<LocalDocumentStore>(location);
        },
        std::chrono::milliseconds(1500),
        std::chrono::milliseconds(400),
    };
}

} // namespace

RAVELIN_INSTANTIATE_STORE_SUITE(Local, localBackend());
