// Figures for the local document store:
// - 10,000 documents committed in chunks of 500, each commit awaited in turn, against
//   raw SQLite upserts of the same encoded rows in the same 500-row transactions (and,
//   for scale, the same upserts encoding each row);
// - the longest pause of the event loop with a listener on a collection of 40,000
//   documents while they change: in commits of 500, and one document at a time (the
//   batches built beforehand, so that the pauses are the store's own);
// - listener latency: own instance, another instance in this process, another
//   process on the same file.
// Run with no arguments. "--writer <file>" is the other process of the last figure.

#include "platform/document_store/document_codec.h"
#include "platform/document_store/local_document_store.h"
#include "platform/sqlite_database.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

using namespace ravelin::platform;
using namespace Qt::StringLiterals;

namespace {

constexpr int kDocuments = 10000;
constexpr int kChunk = WriteBatch::kMaxWrites;
constexpr int kRepeats = 10;
constexpr int kListened = 40000;

// Runs the event loop, sleeping while there is nothing to do, as the UI thread does.
void processUntil(const std::function<bool()>& done)
{
    QTimer wake;
    wake.start(5);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

QCoro::Task<> settle(QCoro::Task<> task, bool& done)
{
    co_await std::move(task);
    done = true;
}

void run(QCoro::Task<> task)
{
    bool done = false;
    settle(std::move(task), done);
    processUntil([&] { return done; });
}

// Steady clock in nanoseconds; on one machine it is the same clock in every process.
qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double percentile95(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[std::min(values.size() - 1, values.size() * 95 / 100)];
}

// A catalogue-like record.
QVariantMap documentData(int i)
{
    return {
        {u"sku"_s, u"SKU-%1"_s.arg(i, 6, 10, QLatin1Char('0'))},
        {u"name"_s, u"Single malt %1, 70cl, 46%"_s.arg(i)},
        {u"pricePence"_s, qint64(3000 + i % 5000)},
        {u"vatRate"_s, 0.2},
        {u"quantity"_s, qint64(i % 48)},
        {u"active"_s, i % 7 != 0},
        {u"tags"_s, QVariantList{u"whisky"_s, u"scotland"_s}},
        {u"supplier"_s, QVariantMap{{u"id"_s, u"sup-%1"_s.arg(i % 40)}, {u"name"_s, u"Supplier %1"_s.arg(i % 40)}}},
        {u"updatedAt"_s, QDateTime::fromMSecsSinceEpoch(1718000000000LL + i, Qt::UTC)},
    };
}

QString idOf(int i) { return u"v%1"_s.arg(i, 5, 10, QLatin1Char('0')); }

// Upserts of the rows in 500-row transactions; with `documents`, each row is encoded
// as part of the timed work, else the encoded rows are taken as they are.
double rawMs(const QString& file, const std::vector<QByteArray>& encoded, const std::vector<QVariantMap>* documents)
{
    SqliteDatabase db(file);
    db.enableWriteAheadLog();
    db.setSynchronous(SqliteDatabase::Synchronous::Full);
    db.exec(u"CREATE TABLE documents (collection TEXT NOT NULL, id TEXT NOT NULL, data BLOB NOT NULL, "
            "PRIMARY KEY (collection, id)) WITHOUT ROWID"_s);
    SqliteStatement upsert = db.prepare(u"INSERT INTO documents (collection, id, data) VALUES (?1, ?2, ?3) "
                                        "ON CONFLICT (collection, id) DO UPDATE SET data = excluded.data"_s);
    const QString collection = u"stores/s1/products"_s;
    QElapsedTimer timer;
    timer.start();
    for (int start = 0; start < kDocuments; start += kChunk) {
        SqliteTransaction transaction(db);
        for (int i = start; i < start + kChunk; ++i) {
            const QByteArray row = documents ? DocumentCodec::encode((*documents)[size_t(i)]) : encoded[size_t(i)];
            upsert.bindText(1, collection).bindText(2, idOf(i)).bindBlob(3, row);
            upsert.step();
            upsert.reset();
        }
        transaction.commit();
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

// The chunking loop of a repository's commitBatches: 500 writes a commit, in turn.
QCoro::Task<> commitBatches(LocalDocumentStore& store, const std::vector<QVariantMap>& documents)
{
    for (int start = 0; start < kDocuments; start += kChunk) {
        WriteBatch batch;
        for (int i = start; i < start + kChunk; ++i)
            batch.set(u"stores/s1/products/"_s + idOf(i), documents[size_t(i)]);
        co_await store.commit(std::move(batch));
    }
}

double storeMs(const QString& file, const std::vector<QVariantMap>& documents)
{
    LocalDocumentStore store(file);
    run(store.ready());
    QElapsedTimer timer;
    timer.start();
    run(commitBatches(store, documents));
    return double(timer.nsecsElapsed()) / 1e6;
}

// Every `step`th document of [first, last), its quantity set to `change`, 500 to a
// batch.
std::vector<WriteBatch> batchesOf(int first, int last, int step, int change)
{
    std::vector<WriteBatch> batches;
    for (int start = first; start < last; start += kChunk * step) {
        WriteBatch& batch = batches.emplace_back();
        for (int i = start; i < std::min(last, start + kChunk * step); i += step) {
            QVariantMap data = documentData(i);
            data.insert(u"quantity"_s, qint64(change));
            batch.set(u"stores/s1/products/"_s + idOf(i), data);
        }
    }
    return batches;
}

// The batches committed in turn.
QCoro::Task<> commitAll(LocalDocumentStore& store, std::vector<WriteBatch> batches)
{
    for (WriteBatch& batch : batches)
        co_await store.commit(std::move(batch));
}

// The CPU time this thread has used, in nanoseconds.
qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The longest stretch the event loop spends away between its ticks: in wall time, and
// in the CPU time the thread used in it, which a busy machine does not lengthen.
class PauseMeter {
public:
    struct Longest {
        double wallMs;
        double cpuMs;
    };

    PauseMeter()
    {
        ticker_.setInterval(0);
        QObject::connect(&ticker_, &QTimer::timeout, [this] {
            const qint64 cpu = threadCpuNs();
            longestWall_ = std::max(longestWall_, sinceTick_.nsecsElapsed());
            longestCpu_ = std::max(longestCpu_, cpu - cpuAtTick_);
            sinceTick_.restart();
            cpuAtTick_ = cpu;
        });
    }
    void start()
    {
        longestWall_ = 0;
        longestCpu_ = 0;
        sinceTick_.start();
        cpuAtTick_ = threadCpuNs();
        ticker_.start();
    }
    Longest stop()
    {
        ticker_.stop();
        return {double(longestWall_) / 1e6, double(longestCpu_) / 1e6};
    }

private:
    QTimer ticker_;
    QElapsedTimer sinceTick_;
    qint64 cpuAtTick_ = 0;
    qint64 longestWall_ = 0;
    qint64 longestCpu_ = 0;
};

struct Pauses {
    PauseMeter::Longest bulk;
    PauseMeter::Longest single;
};

// The longest pause of the event loop with a listener on a collection of 40,000
// documents: while 10,000 of them change in commits of 500, then while 200 change one
// commit at a time.
Pauses longestPauses(const QString& file)
{
    LocalDocumentStore store(file);
    run(store.ready());
    run(commitAll(store, batchesOf(0, kListened, 1, 0)));
    int snapshots = 0;
    qsizetype seen = 0;
    ListenerRegistration listener = store.listen(
        Query(u"stores/s1/products"_s),
        [&](const QuerySnapshot& s) {
            ++snapshots;
            seen = s.documents.size();
        },
        [](const QString& message) { std::fprintf(stderr, "listener failed: %s\n", qPrintable(message)); });
    processUntil([&] { return snapshots == 1; });
    if (seen != kListened)
        std::fprintf(stderr, "the listener saw %lld documents\n", qlonglong(seen));
    std::vector<WriteBatch> bulkBatches = batchesOf(0, kListened, kListened / kDocuments, 1);
    std::vector<WriteBatch> singleBatches;
    for (int i = 0; i < 200; ++i) {
        std::vector<WriteBatch> one = batchesOf(i * (kListened / 200), i * (kListened / 200) + 1, 1, 2);
        singleBatches.push_back(std::move(one.front()));
    }
    PauseMeter meter;
    meter.start();
    run(commitAll(store, std::move(bulkBatches)));
    const PauseMeter::Longest bulk = meter.stop();
    meter.start();
    run(commitAll(store, std::move(singleBatches)));
    const PauseMeter::Longest single = meter.stop();
    return {bulk, single};
}

struct Latency {
    double median;
    double p95;
};

Latency ownLatency(const QString& file)
{
    LocalDocumentStore store(file);
    std::optional<qint64> arrived;
    qint64 expected = -1;
    ListenerRegistration listener = store.listen(
        u"pos_live/till1"_s,
        [&](const DocumentSnapshot& s) {
            if (s.data.value(u"n"_s).toLongLong() == expected)
                arrived = nowNs();
        },
        [](const QString&) {});
    run(store.ready());
    std::vector<double> samples;
    for (int i = 0; i < 200; ++i) {
        expected = i;
        arrived.reset();
        const qint64 sent = nowNs();
        run(store.set(u"pos_live/till1"_s, {{u"n"_s, qint64(i)}}));
        processUntil([&] { return arrived.has_value(); });
        samples.push_back(double(*arrived - sent) / 1e6);
    }
    return {median(samples), percentile95(samples)};
}

Latency otherInstanceLatency(const QString& file)
{
    LocalDocumentStore writer(file);
    LocalDocumentStore reader(file);
    std::optional<qint64> arrived;
    qint64 expected = -1;
    ListenerRegistration listener = reader.listen(
        u"pos_live/till1"_s,
        [&](const DocumentSnapshot& s) {
            if (s.data.value(u"n"_s).toLongLong() == expected)
                arrived = nowNs();
        },
        [](const QString&) {});
    run(writer.ready());
    run(reader.ready());
    std::vector<double> samples;
    for (int i = 0; i < 40; ++i) {
        expected = i;
        arrived.reset();
        run(writer.set(u"pos_live/till1"_s, {{u"n"_s, qint64(i)}}));
        const qint64 committed = nowNs();
        processUntil([&] { return arrived.has_value(); });
        samples.push_back(double(*arrived - committed) / 1e6);
        // A pause of its own each time, so that the commits fall anywhere between polls.
        QThread::msleep(QRandomGenerator::global()->bounded(250));
    }
    return {median(samples), percentile95(samples)};
}

Latency otherProcessLatency(const QString& file)
{
    LocalDocumentStore reader(file);
    std::vector<double> samples;
    int received = 0;
    ListenerRegistration listener = reader.listen(
        u"pos_live/till1"_s,
        [&](const DocumentSnapshot& s) {
            if (!s.exists)
                return;
            samples.push_back(double(nowNs() - s.data.value(u"sentNs"_s).toLongLong()) / 1e6);
            ++received;
        },
        [](const QString&) {});
    run(reader.ready());
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedChannels);
    writer.start(QCoreApplication::applicationFilePath(), {u"--writer"_s, file});
    processUntil([&] { return writer.state() == QProcess::NotRunning; });
    QElapsedTimer grace;
    grace.start();
    processUntil([&] { return received >= 30 || grace.elapsed() > 2000; });
    return {median(samples), percentile95(samples)};
}

int writeAsOtherProcess(const QString& file)
{
    LocalDocumentStore store(file);
    run(store.ready());
    for (int i = 0; i < 30; ++i) {
        QThread::msleep(QRandomGenerator::global()->bounded(50, 300));
        run(store.set(u"pos_live/till1"_s, {{u"n"_s, qint64(i)}, {u"sentNs"_s, nowNs()}}));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == u"--writer"_s)
        return writeAsOtherProcess(args.at(2));

    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    std::vector<QVariantMap> documents;
    std::vector<QByteArray> encoded;
    for (int i = 0; i < kDocuments; ++i) {
        documents.push_back(documentData(i));
        encoded.push_back(DocumentCodec::encode(documents.back()));
    }

    std::vector<double> raw;
    std::vector<double> rawEncoding;
    std::vector<double> local;
    for (int r = 0; r < kRepeats; ++r) {
        raw.push_back(rawMs(folder.filePath(u"raw%1.sqlite"_s.arg(r)), encoded, nullptr));
        rawEncoding.push_back(rawMs(folder.filePath(u"encoding%1.sqlite"_s.arg(r)), encoded, &documents));
        local.push_back(storeMs(folder.filePath(u"store%1.sqlite"_s.arg(r)), documents));
    }
    const double rawMedian = median(raw);
    const double storeMedian = median(local);
    std::printf("10,000 documents in 20 commits of 500 (median of %d runs)\n", kRepeats);
    std::printf("  raw SQLite upserts of the encoded rows:  %8.1f ms\n", rawMedian);
    std::printf("  the same, encoding each row:             %8.1f ms\n", median(rawEncoding));
    std::printf("  LocalDocumentStore:                      %8.1f ms\n", storeMedian);
    std::printf("  ratio store / raw:                       %8.2f (goal: at most 2)\n", storeMedian / rawMedian);
    const Pauses pauses = longestPauses(folder.filePath(u"pause.sqlite"_s));
    std::printf("longest event-loop pause, a listener on %d documents, wall / UI-thread CPU (goal: at most 16 ms)\n",
                kListened);
    std::printf("  while 10,000 change in commits of 500:  %8.1f / %6.1f ms\n", pauses.bulk.wallMs, pauses.bulk.cpuMs);
    std::printf("  while 200 change one commit at a time:  %8.1f / %6.1f ms\n", pauses.single.wallMs,
                pauses.single.cpuMs);

    const Latency own = ownLatency(folder.filePath(u"own.sqlite"_s));
    const Latency instance = otherInstanceLatency(folder.filePath(u"instances.sqlite"_s));
    const Latency process = otherProcessLatency(folder.filePath(u"processes.sqlite"_s));
    std::printf("listener latency, median / 95th percentile\n");
    std::printf("  own instance, from commit() to the snapshot:      %7.2f / %7.2f ms\n", own.median, own.p95);
    std::printf("  other instance, from the commit to its snapshot:  %7.2f / %7.2f ms\n", instance.median,
                instance.p95);
    std::printf("  other process, from commit() to its snapshot:     %7.2f / %7.2f ms\n", process.median,
                process.p95);
    return 0;
}
