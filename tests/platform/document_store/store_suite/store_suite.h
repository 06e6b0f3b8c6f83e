#pragma once

// The semantics every DocumentStore must have, as one suite written against the
// interface alone. A back-end runs it by instantiating it with a StoreBackend:
//
//     RAVELIN_INSTANTIATE_STORE_SUITE(Local, localBackend());

#include "platform/document_store/document_store.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ravelin::test {

struct StoreBackend {
    std::string name;
    // Makes fresh, empty data for one test inside the scratch folder and gives the
    // text that reaches it, from this process or another one.
    std::function<QString(const QString& scratchFolder)> freshData;
    // Opens one more instance (one more device) on the data.
    std::function<std::unique_ptr<platform::DocumentStore>(const QString& location)> open;
    // How long a change may take to reach another instance or process.
    std::chrono::milliseconds propagation{2000};
    // How long after a commit no further snapshot of it can still come.
    std::chrono::milliseconds quiet{400};
};

std::string backendName(const ::testing::TestParamInfo<StoreBackend>& info);
void PrintTo(const StoreBackend& backend, std::ostream* out);

// Values compared exactly: the same kinds and the same types all the way down, so an
// int that reads back as qint64 counts only where qint64 was expected.
::testing::AssertionResult identical(const QVariant& actual, const QVariant& expected);

// A listener that records everything it is given.
template <typename Snapshot>
struct Recorder {
    std::vector<Snapshot> snapshots;
    QStringList errors;
    platform::ListenerRegistration registration;

    bool waitForCount(size_t count, std::chrono::milliseconds within = std::chrono::seconds(5))
    {
        return processUntil([&] { return snapshots.size() >= count || !errors.isEmpty(); }, int(within.count()))
               && snapshots.size() >= count;
    }
    bool waitUntil(const std::function<bool(const Snapshot&)>& condition,
                   std::chrono::milliseconds within = std::chrono::seconds(5))
    {
        return processUntil([&] { return !snapshots.empty() && condition(snapshots.back()); }, int(within.count()));
    }
};
using DocumentRecorder = Recorder<platform::DocumentSnapshot>;
using QueryRecorder = Recorder<platform::QuerySnapshot>;

std::unique_ptr<DocumentRecorder> record(platform::DocumentStore& store, const QString& path);
std::unique_ptr<QueryRecorder> record(platform::DocumentStore& store, const platform::Query& query);

QStringList idsOf(const platform::QuerySnapshot& snapshot);

class DocumentStoreSuite : public ::testing::TestWithParam<StoreBackend> {
protected:
    void SetUp() override;

    platform::DocumentStore& store() { return *store_; }
    std::unique_ptr<platform::DocumentStore> openAnother() const { return GetParam().open(location_); }
    const QString& location() const { return location_; }

    static void commit(platform::DocumentStore& store, const std::function<void(platform::WriteBatch&)>& build);
    void commit(const std::function<void(platform::WriteBatch&)>& build) { commit(store(), build); }
    // The document's data, or nullopt when it does not exist.
    static std::optional<QVariantMap> read(platform::DocumentStore& store, const QString& path);
    std::optional<QVariantMap> read(const QString& path) { return read(store(), path); }
    QStringList ids(const platform::Query& query);
    // Lets every delivery that a commit can still cause arrive.
    void settle() const { processFor(int(GetParam().quiet.count())); }

private:
    QTemporaryDir scratch_;
    QString location_;
    std::unique_ptr<platform::DocumentStore> store_;
};

// Runs inside a second process, started by the suite's own tests.
class StoreSuiteChild : public ::testing::TestWithParam<StoreBackend> {};

} // namespace ravelin::test

#define RAVELIN_INSTANTIATE_STORE_SUITE(prefix, backend)                                                                \
    INSTANTIATE_TEST_SUITE_P(prefix, DocumentStoreSuite, ::testing::Values(backend), ::ravelin::test::backendName);   \
    INSTANTIATE_TEST_SUITE_P(prefix, StoreSuiteChild, ::testing::Values(backend), ::ravelin::test::backendName)
