#include "services/online_store/catalogue_cache.h"

#include "models/online_store/shopify_product_reader_p.h"
#include "platform/background.h"
#include "platform/box_entry_copies.h"
#include "platform/crash_log.h"
#include "services/online_store/catalogue_updates.h"
#include "utils/json_text_writer.h"

#include <QMutex>
#include <QScopeGuard>
#include <QThreadPool>
#include <QWaitCondition>
#include <QtConcurrent>

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ravelin {

namespace {

// Eight bytes from `at`, as one load.
inline std::uint64_t wordAt(const char* at)
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Four bytes from `at`, as one load.
inline std::uint32_t halfWordAt(const char* at)
{
    std::uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Whether two byte strings are the same. The keys and repeated texts compared here are
// mostly short, so those are compared as two overlapping words each rather than by a
// call out.
[[gnu::always_inline]] inline bool sameBytes(std::string_view a, std::string_view b)
{
    const size_t n = a.size();
    if (n != b.size())
        return false;
    if (n >= 8) {
        if (n > 16)
            return std::memcmp(a.data(), b.data(), n) == 0;
        return ((wordAt(a.data()) ^ wordAt(b.data())) | (wordAt(a.data() + n - 8) ^ wordAt(b.data() + n - 8))) == 0;
    }
    if (n >= 4) {
        return ((halfWordAt(a.data()) ^ halfWordAt(b.data())) | (halfWordAt(a.data() + n - 4) ^ halfWordAt(b.data() + n - 4)))
            == 0;
    }
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// The text of UTF-8 bytes. Most of the catalogue's texts are ASCII, which is the same
// in Latin-1 and is widened without decoding; anything else is decoded as UTF-8.
QString textOf(std::string_view utf8)
{
    const size_t n = utf8.size();
    std::uint64_t high = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
        high |= wordAt(utf8.data() + i);
    if (n >= 8) {
        high |= wordAt(utf8.data() + n - 8);
    } else {
        for (; i < n; ++i)
            high |= static_cast<unsigned char>(utf8[i]);
    }
    if ((high & 0x8080808080808080ULL) == 0)
        return QString::fromLatin1(utf8.data(), qsizetype(n));
    return QString::fromUtf8(utf8.data(), qsizetype(n));
}

// Values that repeat across the catalogue (location ids and names, statuses, vendors,
// prices, tags and whole lists of tags) are made once and shared by every record that
// holds them, each found by the bytes it is made from. The table keeps its own copy of
// each key, so that it outlives the parse it came from. It is looked up for most texts
// of every node, so it is open-addressed and keyed by a cheap hash of the bytes, the
// whole hashes in an array of their own beside the keys.
template <typename Value>
class SharedByBytes {
public:
    SharedByBytes() : hashes_(kInitialSlots, kEmpty), slots_(kInitialSlots) {}

    // The value made from `bytes`, made by `make()` the first time.
    template <typename Make>
    const Value& get(std::string_view bytes, const Make& make)
    {
        const std::uint64_t hash = hashOf(bytes);
        size_t at = size_t(hash) & (hashes_.size() - 1);
        while (hashes_[at] != kEmpty) {
            if (hashes_[at] == hash && sameBytes(slots_[at].key, bytes))
                return slots_[at].value;
            at = (at + 1) & (hashes_.size() - 1);
        }
        if ((used_ + 1) * 4 > hashes_.size() * 3) {
            grow();
            return get(bytes, make);
        }
        ++used_;
        hashes_[at] = hash;
        Slot& slot = slots_[at];
        slot = {std::string(bytes), make()};
        return slot.value;
    }

private:
    static constexpr size_t kInitialSlots = 256;
    // Every hash has its top bit set (see hashOf), so 0 marks a free slot.
    static constexpr std::uint64_t kEmpty = 0;
    static constexpr std::uint64_t kTopBit = std::uint64_t(1) << 63;

    struct Slot {
        std::string key;
        Value value;
    };

    // FNV-1a over eight bytes at a time, mixed at the end: the texts are short. The
    // last bytes are read as one word that overlaps the one before, or for a text of
    // fewer than eight as two half words or three bytes. The top bit is set, so no
    // hash is kEmpty.
    static std::uint64_t hashOf(std::string_view s)
    {
        const size_t n = s.size();
        std::uint64_t h = 0xcbf29ce484222325ULL ^ n;
        size_t i = 0;
        for (; i + 8 <= n; i += 8)
            h = (h ^ wordAt(s.data() + i)) * 0x100000001b3ULL;
        std::uint64_t tail = 0;
        if (i < n) {
            if (n >= 8)
                tail = wordAt(s.data() + n - 8);
            else if (n >= 4)
                tail = (std::uint64_t(halfWordAt(s.data() + n - 4)) << 32) | halfWordAt(s.data());
            else
                tail = std::uint64_t(static_cast<unsigned char>(s[0])) | std::uint64_t(static_cast<unsigned char>(s[n / 2])) << 8
                    | std::uint64_t(static_cast<unsigned char>(s[n - 1])) << 16;
        }
        h = (h ^ tail) * 0x100000001b3ULL;
        h ^= h >> 29;
        h *= 0xbf58476d1ce4e5b9ULL;
        return (h ^ (h >> 32)) | kTopBit;
    }

    void grow()
    {
        std::vector<std::uint64_t> oldHashes(hashes_.size() * 2, kEmpty);
        std::vector<Slot> oldSlots(slots_.size() * 2);
        oldHashes.swap(hashes_);
        oldSlots.swap(slots_);
        for (size_t from = 0; from < oldHashes.size(); ++from) {
            if (oldHashes[from] == kEmpty)
                continue;
            size_t at = size_t(oldHashes[from]) & (hashes_.size() - 1);
            while (hashes_[at] != kEmpty)
                at = (at + 1) & (hashes_.size() - 1);
            hashes_[at] = oldHashes[from];
            slots_[at] = std::move(oldSlots[from]);
        }
    }

    // The hashes apart from the values, so that a look-up walks a small array.
    std::vector<std::uint64_t> hashes_;
    std::vector<Slot> slots_;
    size_t used_ = 0;
};

// The shared texts and lists of texts of a decoder.
class TextPool {
public:
    const QString& text(std::string_view utf8)
    {
        return texts_.get(utf8, [&] { return textOf(utf8); });
    }

    // The list of the texts of an array, none when an element is not text. A list is
    // known by its texts' bytes, each after its length.
    std::optional<QStringList> list(simdjson::dom::array array)
    {
        listKey_.clear();
        for (const simdjson::dom::element e : array) {
            std::string_view bytes;
            if (e.get_string().get(bytes) != simdjson::SUCCESS)
                return std::nullopt;
            const auto size = std::uint32_t(bytes.size());
            listKey_.append(reinterpret_cast<const char*>(&size), sizeof size);
            listKey_.append(bytes);
        }
        return lists_.get(listKey_, [&] {
            QStringList texts;
            texts.reserve(qsizetype(array.size()));
            for (const simdjson::dom::element e : array)
                texts.append(text(e.get_string().value()));
            return texts;
        });
    }

private:
    SharedByBytes<QString> texts_;
    SharedByBytes<QStringList> lists_;
    std::string listKey_;
};

// A simdjson element seen through the catalogue reader's node interface; missing when
// it has no pool.
class SimdNode {
public:
    SimdNode() = default;
    SimdNode(simdjson::dom::element element, TextPool* pool) : element_(element), pool_(pool) {}

    // One walk over the keys, until each name is found; each is first compared with the
    // name after the one last found, as the cache writes the names in the order they
    // are asked for.
    template <size_t N>
    std::array<SimdNode, N> members(const std::array<std::string_view, N>& names) const
    {
        std::array<SimdNode, N> found;
        if (missing() || !element_.is_object())
            return found;
        size_t next = 0;
        size_t left = N;
        const simdjson::dom::object object = element_.get_object().value();
        for (const simdjson::dom::key_value_pair field : object) {
            for (size_t tried = 0; tried < N; ++tried) {
                const size_t i = (next + tried) % N;
                if (!sameBytes(names[i], field.key))
                    continue;
                if (found[i].missing()) {
                    found[i] = SimdNode(field.value, pool_);
                    --left;
                }
                next = i + 1;
                break;
            }
            if (left == 0)
                break;
        }
        return found;
    }
    bool missing() const { return pool_ == nullptr; }
    bool isNull() const { return !missing() && element_.is_null(); }
    bool isObject() const { return !missing() && element_.is_object(); }
    bool isArray() const { return !missing() && element_.is_array(); }
    bool isString() const { return !missing() && element_.is_string(); }
    bool isBool() const { return !missing() && element_.is_bool(); }
    bool isNumber() const { return !missing() && element_.is_number(); }
    QString text() const { return textOf(element_.get_string().value()); }
    QString sharedText() const { return pool_->text(element_.get_string().value()); }
    std::optional<QStringList> sharedTexts() const { return pool_->list(element_.get_array().value()); }
    bool textIs(std::string_view expected) const { return sameBytes(element_.get_string().value(), expected); }
    std::optional<double> textNumber() const
    {
        if (const std::optional<double> value = catalogue_reader::readPlainNumber<double>(element_.get_string().value()))
            return value;
        bool ok = false;
        const double value = text().toDouble(&ok);
        return ok ? std::optional<double>(value) : std::nullopt;
    }
    std::optional<qint64> textWhole() const
    {
        if (const std::optional<qint64> value = catalogue_reader::readPlainNumber<qint64>(element_.get_string().value()))
            return value;
        return catalogue_reader::wholeNumber(text());
    }
    double number() const
    {
        if (element_.is_int64())
            return double(element_.get_int64().value());
        if (element_.is_uint64())
            return double(element_.get_uint64().value());
        return element_.get_double().value();
    }
    bool boolean() const { return element_.get_bool().value(); }
    qsizetype count() const { return qsizetype(element_.get_array().value().size()); }
    template <typename F>
    void forEach(F f) const
    {
        const simdjson::dom::array array = element_.get_array().value();
        for (simdjson::dom::element e : array)
            f(SimdNode(e, pool_));
    }

private:
    simdjson::dom::element element_;
    TextPool* pool_ = nullptr;
};

// The result of work on the cache thread: a value or a failure's message, carried
// back to the UI thread and raised there.
template <typename T>
using Outcome = std::variant<T, QString>;

template <typename T>
T valueOrThrow(Outcome<T> outcome)
{
    if (auto* message = std::get_if<QString>(&outcome))
        throw Error(*message);
    return std::move(std::get<T>(outcome));
}

} // namespace

QByteArray encodeCatalogue(const Catalogue& products)
{
    JsonTextWriter out(products.size() * 2048);
    out.beginArray();
    for (const ProductRecord& product : products)
        product->writeJson(out);
    out.endArray();
    return out.take();
}

QByteArray encodeProduct(const ShopifyProduct& product)
{
    JsonTextWriter out(2048);
    product.writeJson(out);
    return out.take();
}

namespace {

// Counts the products a read leaves out and logs them once, with the first reason.
class LeftOut {
public:
    void add(const QString& reason)
    {
        if (count_++ == 0)
            first_ = reason;
    }
    void log(qsizetype total) const
    {
        if (count_ == 0)
            return;
        platform::CrashLog::record(
            QStringLiteral("The catalogue cache left out %1 of %2 products it could not read; the first: %3")
                .arg(count_)
                .arg(total)
                .arg(first_),
            QString(), QStringLiteral("catalogue-cache-read"));
    }

private:
    qsizetype count_ = 0;
    QString first_;
};

// Everything a product's read calls is inlined into it: the compiler otherwise leaves
// the small accessors of the parsed tree and of the reader as calls, which took a fair
// part of each read. Not under the address sanitizer, whose checks over that much
// inlined code take many minutes to compile; what is read is the same either way.
#if defined(__SANITIZE_ADDRESS__)
#define RAVELIN_INLINE_ALL_CALLS
#else
#define RAVELIN_INLINE_ALL_CALLS [[gnu::flatten]]
#endif

RAVELIN_INLINE_ALL_CALLS ProductRecord readProductElement(simdjson::dom::element element, TextPool* pool)
{
    if (!element.is_object())
        throw Error(QStringLiteral("An entry is not an object."));
    // Read where the record will stay, rather than moved into it.
    auto product = std::make_shared<ShopifyProduct>();
    catalogue_reader::readProduct(SimdNode(element, pool), *product);
    return product;
}

} // namespace

Catalogue decodeCatalogue(QByteArrayView json)
{
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(json.data(), size_t(json.size()));
    simdjson::dom::element root;
    if (const auto error = parser.parse(padded).get(root); error != simdjson::SUCCESS)
        throw Error(QStringLiteral("The catalogue cache is not valid JSON: %1").arg(QLatin1String(simdjson::error_message(error))));
    Catalogue products;
    if (!root.is_array())
        return products;
    TextPool pool;
    const simdjson::dom::array array = root.get_array().value();
    products.reserve(qsizetype(array.size()));
    // A product that cannot be read is left out and the rest of the cache stands.
    LeftOut leftOut;
    for (simdjson::dom::element element : array) {
        try {
            products.append(readProductElement(element, &pool));
        } catch (const Error& e) {
            leftOut.add(e.message());
        }
    }
    leftOut.log(qsizetype(array.size()));
    return products;
}

struct ProductDecoder::State {
    simdjson::dom::parser parser;
    TextPool pool;
    // The node's bytes with the padding simdjson reads past the end.
    std::vector<char> buffer;
};

ProductDecoder::ProductDecoder() : state_(std::make_unique<State>()) {}

ProductDecoder::~ProductDecoder() = default;

ProductRecord ProductDecoder::decode(QByteArrayView json)
{
    const size_t size = size_t(json.size());
    if (state_->buffer.size() < size + simdjson::SIMDJSON_PADDING)
        state_->buffer.resize(size + simdjson::SIMDJSON_PADDING);
    std::memcpy(state_->buffer.data(), json.data(), size);
    simdjson::dom::element root;
    if (const auto error = state_->parser.parse(state_->buffer.data(), size, false).get(root); error != simdjson::SUCCESS)
        throw Error(QStringLiteral("not valid JSON: %1").arg(QLatin1String(simdjson::error_message(error))));
    return readProductElement(root, &state_->pool);
}

namespace {

// Runs shorter than this are read on the calling thread alone: sharing one with another
// thread would cost more than it saves.
constexpr qsizetype kShortestSharedRun = 32;
// How many nodes a thread takes from a run at a time: few, so that the threads reading
// a run end it close together; taking them costs one atomic add.
constexpr qsizetype kNodesPerTake = 8;

// A run of nodes read by whichever threads help with it: each takes the next few nodes
// no thread has taken and puts what it reads in their places, so the run gives its
// products in its own order whoever read each node.
class SharedRun {
public:
    explicit SharedRun(QList<QByteArrayView> nodes) : nodes_(std::move(nodes)), read_(size_t(nodes_.size())) {}

    // Reads the nodes no thread has taken, until none is left or the run is stopped.
    void help(ProductDecoder& decoder)
    {
        const qsizetype size = nodes_.size();
        for (;;) {
            const qsizetype from = next_.fetch_add(kNodesPerTake, std::memory_order_relaxed);
            if (from >= size)
                return;
            const qsizetype to = std::min(from + kNodesPerTake, size);
            for (qsizetype i = from; i < to; ++i)
                readNode(decoder, i);
            if (done_.fetch_add(to - from, std::memory_order_acq_rel) + (to - from) == size) {
                QMutexLocker locker(&mutex_);
                doneChanged_.wakeAll();
            }
        }
    }
    // Leaves the nodes not yet taken unread; the run is given up.
    void stop() { next_.store(nodes_.size(), std::memory_order_relaxed); }

    // Waits until every node is read; gives the products in order and the place and
    // message of each node that could not be read, in order. Raises what ended a read
    // other than a node's own failure.
    ProductRunDecoder::Decoded take()
    {
        {
            QMutexLocker locker(&mutex_);
            while (done_.load(std::memory_order_acquire) < nodes_.size())
                doneChanged_.wait(&mutex_);
        }
        if (failure_)
            std::rethrow_exception(failure_);
        ProductRunDecoder::Decoded out;
        out.products.reserve(nodes_.size());
        for (qsizetype i = 0; i < nodes_.size(); ++i) {
            Read& read = read_[size_t(i)];
            if (read.failure)
                out.leftOut.append({i, std::move(*read.failure)});
            else
                out.products.append(std::move(read.product));
        }
        return out;
    }

private:
    struct Read {
        ProductRecord product;
        std::optional<QString> failure;
    };

    void readNode(ProductDecoder& decoder, qsizetype i)
    {
        Read& read = read_[size_t(i)];
        try {
            read.product = decoder.decode(nodes_[i]);
        } catch (const Error& e) {
            read.failure = e.message();
        } catch (...) {
            QMutexLocker locker(&mutex_);
            if (!failure_)
                failure_ = std::current_exception();
        }
    }

    const QList<QByteArrayView> nodes_;
    std::vector<Read> read_;
    std::atomic<qsizetype> next_ = 0;
    std::atomic<qsizetype> done_ = 0;
    QMutex mutex_;
    QWaitCondition doneChanged_;
    std::exception_ptr failure_;
};

// The runs handed to a thread of the pool, which reads them one after another, oldest
// first, alongside the thread that handed them over, until the queue is closed.
class RunQueue {
public:
    void push(std::shared_ptr<SharedRun> run)
    {
        QMutexLocker locker(&mutex_);
        runs_.push_back(std::move(run));
        changed_.wakeAll();
    }
    // No run follows; what the pool's thread has not taken yet is left unread.
    void close()
    {
        QMutexLocker locker(&mutex_);
        closed_ = true;
        if (current_)
            current_->stop();
        runs_.clear();
        changed_.wakeAll();
    }
    // The pool's thread: helps with each run handed over until the queue is closed.
    void serve(ProductDecoder& decoder)
    {
        QMutexLocker locker(&mutex_);
        for (;;) {
            while (runs_.empty() && !closed_)
                changed_.wait(&mutex_);
            if (closed_)
                break;
            current_ = std::move(runs_.front());
            runs_.pop_front();
            const std::shared_ptr<SharedRun> run = current_;
            locker.unlock();
            run->help(decoder);
            locker.relock();
            current_.reset();
        }
        served_ = true;
        changed_.wakeAll();
    }
    // Waits until the pool's thread has let go of every run.
    void waitServed()
    {
        QMutexLocker locker(&mutex_);
        while (!served_)
            changed_.wait(&mutex_);
    }

private:
    QMutex mutex_;
    QWaitCondition changed_;
    std::deque<std::shared_ptr<SharedRun>> runs_;
    std::shared_ptr<SharedRun> current_;
    bool closed_ = false;
    bool served_ = false;
};

// A thread of the pool that helps with the runs offered to it, started with the first
// run offered while one is free at once. It is let go, and waited for, when this ends.
class RunHelper {
public:
    explicit RunHelper(std::shared_ptr<ProductDecoder> decoder) : decoder_(std::move(decoder)) {}
    ~RunHelper()
    {
        if (!started_)
            return;
        queue_->close();
        queue_->waitServed();
    }
    RunHelper(const RunHelper&) = delete;
    RunHelper& operator=(const RunHelper&) = delete;

    void offer(const std::shared_ptr<SharedRun>& run)
    {
        if (!started_)
            started_ = QThreadPool::globalInstance()->tryStart([queue = queue_, decoder = decoder_] { queue->serve(*decoder); });
        if (started_)
            queue_->push(run);
    }

private:
    // Shared with the pool's task, which may still be letting go of them once it is
    // seen done.
    std::shared_ptr<ProductDecoder> decoder_;
    std::shared_ptr<RunQueue> queue_ = std::make_shared<RunQueue>();
    bool started_ = false;
};

} // namespace

ProductRunDecoder::ProductRunDecoder() : there_(std::make_shared<ProductDecoder>()) {}

ProductRunDecoder::~ProductRunDecoder() = default;

ProductRunDecoder::Decoded ProductRunDecoder::decode(const QList<QByteArrayView>& nodes)
{
    const auto run = std::make_shared<SharedRun>(nodes);
    // The pool's thread reads the caller's nodes, so it is let go and waited for however
    // this thread's part ends.
    RunHelper helper(there_);
    if (nodes.size() >= kShortestSharedRun)
        helper.offer(run);
    run->help(here_);
    return run->take();
}

namespace {

// Rows read from the box, the run of their nodes, and what is handed on once it is read.
class RowRun {
public:
    // A run is handed over once it holds this many bytes: small, so that a thread of
    // the pool has the first run to read soon after the box is opened, and long enough
    // that handing it over costs little beside reading it.
    static constexpr std::size_t kBytes = 256 * 1024;

    explicit RowRun(platform::BoxEntryCopies rows) : rows_(std::move(rows))
    {
        QList<QByteArrayView> nodes;
        nodes.reserve(qsizetype(rows_.size()));
        rows_.forEach([&](QUtf8StringView, std::optional<QByteArrayView> bytes) {
            if (bytes)
                nodes.append(*bytes);
        });
        shared_ = std::make_shared<SharedRun>(std::move(nodes));
    }

    const std::shared_ptr<SharedRun>& shared() const { return shared_; }
    bool worthSharing() const { return qsizetype(rows_.size()) >= kShortestSharedRun; }

    // Helps read the run, then hands its records on, in order, and counts those left
    // out, named by product id, in order. Gives back the rows' copies, emptied, for reuse.
    platform::BoxEntryCopies handOn(ProductDecoder& decoder, const std::function<void(Catalogue)>& takeRun, LeftOut& leftOut)
    {
        shared_->help(decoder);
        ProductRunDecoder::Decoded decoded = shared_->take();
        takeRun(std::move(decoded.products));
        qsizetype node = 0;
        auto failed = decoded.leftOut.cbegin();
        rows_.forEach([&](QUtf8StringView key, std::optional<QByteArrayView> bytes) {
            const auto productId = [&] { return key.toString().mid(CatalogueCache::kProductPrefix.size()); };
            if (!bytes) {
                leftOut.add(productId() + QStringLiteral(": not bytes"));
                return;
            }
            if (failed != decoded.leftOut.cend() && failed->first == node) {
                leftOut.add(productId() + QStringLiteral(": ") + failed->second);
                ++failed;
            }
            ++node;
        });
        platform::BoxEntryCopies spent = std::move(rows_);
        spent.clear();
        return spent;
    }

private:
    platform::BoxEntryCopies rows_;
    std::shared_ptr<SharedRun> shared_;
};

} // namespace

void readProductRows(const platform::Box& box, const std::function<void(ProductRecord)>& take)
{
    readProductRowRuns(box, [&take](Catalogue run) {
        for (ProductRecord& product : run)
            take(std::move(product));
    });
}

void readProductRowRuns(const platform::Box& box, const std::function<void(Catalogue)>& takeRun)
{
    ProductDecoder here;
    // Runs handed over and not yet handed on, oldest first. The helper reads their rows'
    // bytes, so it is let go before them.
    std::deque<RowRun> pending;
    RunHelper helper(std::make_shared<ProductDecoder>());
    platform::BoxEntryCopies filling;
    LeftOut leftOut;
    qsizetype rows = 0;
    const auto handOver = [&] {
        pending.emplace_back(std::move(filling));
        if (pending.back().worthSharing())
            helper.offer(pending.back().shared());
        filling = {};
    };
    const auto handOnOldest = [&] {
        platform::BoxEntryCopies spent = pending.front().handOn(here, takeRun, leftOut);
        pending.pop_front();
        if (filling.size() == 0)
            filling = std::move(spent);
    };
    box.forEachBytes(CatalogueCache::kProductPrefix, [&](QUtf8StringView key, std::optional<QByteArrayView> bytes) {
        ++rows;
        filling.add(key, bytes);
        if (filling.byteSize() < RowRun::kBytes)
            return;
        handOver();
        // The runs before the one just handed over are finished here and handed on,
        // while the pool's thread goes on to the newest: it has a run to read while
        // this thread reads the box.
        while (pending.size() > 1)
            handOnOldest();
    });
    handOver();
    while (!pending.empty())
        handOnOldest();
    leftOut.log(rows);
}

namespace {

std::optional<QDateTime> readCachedAt(const platform::Box& box)
{
    const QVariant value = box.get(CatalogueCache::kCachedAtKey);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace

CachedCatalogue CachedCatalogue::of(Catalogue all)
{
    // Read through a const view only: the list may share its data with the caller's,
    // and a non-const access would copy it, on two threads at once below.
    const Catalogue& records = all;
    qsizetype variants = 0;
    for (const ProductRecord& product : records)
        variants += product->variants.size();
    auto index = std::make_shared<CatalogueIndex>();
    index->reserve(records.size(), variants);
    auto positions = std::make_shared<BarFilterPositions>();
    positions->reserve(records.size());
    CachedCatalogue out;
    // The variants' and items' tables of the index are built on a thread of the pool
    // while this one places each record by the bar filter and puts it in its list, then
    // builds the products' table: the two halves take about as long. All of it only
    // reads the records. A task the pool has not started yet is run here by the wait.
    std::exception_ptr indexFailure;
    QFuture<void> indexed = QtConcurrent::run([&records, &index, &indexFailure] {
        try {
            index->extend(records, 0, CatalogueIndex::Tables::variants);
        } catch (...) {
            indexFailure = std::current_exception();
        }
    });
    // The task reads the records, so it is waited for however this thread's part ends.
    const auto waitForIndex = qScopeGuard([&] { indexed.waitForFinished(); });
    positions->appendAll(
        records, [&out](const ProductRecord& record, bool bar) { (bar ? out.barOnly : out.withoutBar).append(record); });
    index->extend(records, 0, CatalogueIndex::Tables::products);
    indexed.waitForFinished();
    if (indexFailure)
        std::rethrow_exception(indexFailure);
    out.all = std::move(all);
    out.index = std::move(index);
    out.barPositions = std::move(positions);
    return out;
}

void CachedCatalogue::take(const CatalogueChange& change, const std::shared_ptr<const BarFilterPositions>& madeAgainst)
{
    CatalogueChange here;
    if (madeAgainst == barPositions) {
        here = change;
    } else {
        for (const Replacement& r : change.replaced) {
            for (const qsizetype at : index->productsWithId(r.after->id))
                here.replaced.append({at, all[at], r.after});
        }
    }
    here.applyTo(all);
    withoutBar = here.appliedTo(std::move(withoutBar), *barPositions, BrindleBarMode::nonBrindleBar);
    barOnly = here.appliedTo(std::move(barOnly), *barPositions, BrindleBarMode::brindleBarOnly);
}

Catalogue CachedCatalogue::shown(BrindleBarMode mode) const
{
    switch (mode) {
    case BrindleBarMode::nonBrindleBar:
        return withoutBar;
    case BrindleBarMode::brindleBarOnly:
        return barOnly;
    case BrindleBarMode::all:
        break;
    }
    return all;
}

CatalogueCache::CatalogueCache(platform::Box box)
    : box_(std::move(box)), worker_(std::make_unique<QThreadPool>()), cachedAt_(readCachedAt(box_))
{
    worker_->setMaxThreadCount(1);
}

CatalogueCache::~CatalogueCache() { worker_->waitForDone(); }

QString CatalogueCache::formatCachedAt(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

std::optional<QDateTime> CatalogueCache::cachedAt() const
{
    QMutexLocker locker(&cachedAtMutex_);
    return cachedAt_;
}

void CatalogueCache::setCachedAt(const QDateTime& time)
{
    QMutexLocker locker(&cachedAtMutex_);
    cachedAt_ = time;
}

namespace {

void putProduct(platform::BoxBatch& batch, const ShopifyProduct& product)
{
    batch.put(CatalogueCache::kProductPrefix + product.id, encodeProduct(product));
}

// The whole catalogue as rows, in its order, in place of whatever was cached.
platform::BoxBatch replaceAll(const Catalogue& products)
{
    platform::BoxBatch batch;
    batch.removePrefixed(CatalogueCache::kProductPrefix);
    batch.remove(CatalogueCache::kDataKey);
    for (const ProductRecord& product : products)
        putProduct(batch, *product);
    return batch;
}

QDateTime stamp(platform::BoxBatch& batch)
{
    const QDateTime now = QDateTime::currentDateTime();
    batch.put(CatalogueCache::kCachedAtKey, CatalogueCache::formatCachedAt(now));
    return now;
}

// The catalogue of the box's rows, indexed and placed by the bar filter run by run as
// the runs after are read.
CachedCatalogue readRows(const platform::Box& box)
{
    Catalogue all;
    auto index = std::make_shared<CatalogueIndex>();
    auto positions = std::make_shared<BarFilterPositions>();
    CachedCatalogue out;
    readProductRowRuns(box, [&](Catalogue run) {
        positions->reserve(run.size());
        positions->appendAll(
            run, [&out](const ProductRecord& record, bool bar) { (bar ? out.barOnly : out.withoutBar).append(record); });
        const qsizetype from = all.size();
        all.append(std::move(run));
        index->extend(all, from);
    });
    out.all = std::move(all);
    out.index = std::move(index);
    out.barPositions = std::move(positions);
    return out;
}

// The catalogue of an earlier version's text, rewritten as rows. A failure to rewrite
// is logged and the text stays for the next read.
Catalogue convertText(platform::Box& box, const QVariant& data)
{
    Catalogue products =
        decodeCatalogue(data.typeId() == QMetaType::QByteArray ? data.toByteArray() : data.toString().toUtf8());
    try {
        box.apply(replaceAll(products));
    } catch (const std::exception& e) {
        platform::CrashLog::record(QStringLiteral("The catalogue cache could not be rewritten as rows: ") + errorMessage(e),
            QString(), QStringLiteral("catalogue-cache-convert"));
    }
    return products;
}

} // namespace

QCoro::Task<CatalogueWrite> CatalogueCache::write(Catalogue products)
{
    auto work = [this, products]() -> Outcome<CatalogueWrite> {
        try {
            platform::BoxBatch batch = replaceAll(products);
            const QDateTime now = stamp(batch);
            box_.apply(batch);
            retired_ = std::exchange(held_, CachedCatalogue::of(products));
            setCachedAt(now);
            return CatalogueWrite{now, *held_};
        } catch (const std::exception& e) {
            return errorMessage(e);
        }
    };
    QCoro::Task<Outcome<CatalogueWrite>> done = platform::runInBackground(worker_.get(), std::move(work));
    co_return valueOrThrow(co_await std::move(done));
}

QCoro::Task<QDateTime> CatalogueCache::patch(CatalogueChange change, std::shared_ptr<const BarFilterPositions> positions)
{
    auto work = [this, change, positions]() -> Outcome<QDateTime> {
        try {
            platform::BoxBatch batch;
            for (const Replacement& r : change.replaced)
                putProduct(batch, *r.after);
            const QDateTime now = stamp(batch);
            box_.apply(batch);
            if (held_) {
                retired_ = held_;
                held_->take(change, positions);
            }
            setCachedAt(now);
            return now;
        } catch (const std::exception& e) {
            return errorMessage(e);
        }
    };
    QCoro::Task<Outcome<QDateTime>> done = platform::runInBackground(worker_.get(), std::move(work));
    co_return valueOrThrow(co_await std::move(done));
}

QCoro::Task<CachedCatalogue> CatalogueCache::read()
{
    auto work = [this]() -> Outcome<CachedCatalogue> {
        try {
            if (!held_) {
                const QVariant data = box_.get(kDataKey);
                held_ = data.isValid() && !data.isNull() ? CachedCatalogue::of(convertText(box_, data)) : readRows(box_);
            }
            return *held_;
        } catch (const std::exception& e) {
            return errorMessage(e);
        }
    };
    QCoro::Task<Outcome<CachedCatalogue>> done = platform::runInBackground(worker_.get(), std::move(work));
    co_return valueOrThrow(co_await std::move(done));
}

} // namespace ravelin
