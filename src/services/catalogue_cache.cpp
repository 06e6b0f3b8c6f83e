/*
 * Stores the product catalogue as one JSON text in a box, beside the time it was written, and
 * reads it back. Encoding, parsing and the box access of write and read run on a single worker
 * thread, while cachedAt reads the box directly on the caller's thread. A failure on the worker
 * travels back as a message and is raised again in the awaiting coroutine. Decoding walks the
 * parsed JSON through a node adapter that the catalogue reader understands, sharing repeated texts
 * through a pool that lives for one decode.
 */
#include "services/catalogue_cache.h"

#include "models/shopify_product_reader_p.h"
#include "platform/crash_log.h"
#include "utils/json_text_writer.h"

#include <QThreadPool>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

#include <simdjson.h>

#include <string_view>
#include <unordered_map>
#include <variant>

namespace ravelin {

namespace {

// Texts that repeat across the catalogue (location ids and names, statuses, vendors,
// prices, tags) are made once and shared by every record that holds them.
class TextPool {
public:
    // The returned reference stays valid while the pool grows, because a rehash of the map does
    // not move its elements.
    const QString& get(std::string_view utf8)
    {
        auto it = texts_.find(utf8);
        if (it == texts_.end())
            it = texts_.emplace(utf8, QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))).first;
        return it->second;
    }

private:
    // The keys are views into the parser's own strings, not copies, so the pool must not be used
    // after the parser is gone or parses again.
    std::unordered_map<std::string_view, QString> texts_;
};

// A simdjson element seen through the catalogue reader's node interface.
class SimdNode {
public:
    SimdNode(simdjson::dom::element element, TextPool* pool) : element_(element), pool_(pool) {}
    // Stands for a member that is not there. Its element is a placeholder, so the type tests check
    // missing_ before touching it.
    static SimdNode absent(TextPool* pool)
    {
        SimdNode n({}, pool);
        n.missing_ = true;
        return n;
    }

    // Calling this on a missing node or a non-object gives another absent node, so lookups can be
    // chained without a test at each step. A member that is present but null is not missing:
    // isNull tells the two apart.
    SimdNode member(const char* key) const
    {
        if (missing_ || !element_.is_object())
            return absent(pool_);
        simdjson::dom::element child;
        const simdjson::dom::object object = element_.get_object().value();
        if (object.at_key(key).get(child) != simdjson::SUCCESS)
            return absent(pool_);
        return {child, pool_};
    }
    bool missing() const { return missing_; }
    bool isNull() const { return !missing_ && element_.is_null(); }
    bool isObject() const { return !missing_ && element_.is_object(); }
    bool isArray() const { return !missing_ && element_.is_array(); }
    bool isString() const { return !missing_ && element_.is_string(); }
    bool isBool() const { return !missing_ && element_.is_bool(); }
    bool isNumber() const { return !missing_ && element_.is_number(); }
    // Valid only after isString; value() throws for an element of another type. The same holds for
    // the other typed reads and their own tests.
    QString text() const
    {
        const std::string_view s = element_.get_string().value();
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    QString sharedText() const { return pool_->get(element_.get_string().value()); }
    // Whole numbers become doubles too, so beyond 2^53 neighbouring integers can come out equal.
    double number() const
    {
        if (element_.is_int64())
            return double(element_.get_int64().value());
        if (element_.is_uint64())
            return double(element_.get_uint64().value());
        return element_.get_double().value();
    }
    bool boolean() const { return element_.get_bool().value(); }
    template <typename F>
    void forEach(F f) const
    {
        const simdjson::dom::array array = element_.get_array().value();
        for (simdjson::dom::element e : array)
            f(SimdNode(e, pool_));
    }

private:
    simdjson::dom::element element_;
    TextPool* pool_;
    bool missing_ = false;
};

// The result of work on the cache thread: a value or a failure's message, carried
// back to the UI thread and raised there.
template <typename T>
using Outcome = std::variant<T, QString>;

// Called after the await, so that the throw happens in the coroutine and not on the worker. Only
// the message survives the crossing, not the original exception's type.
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
    for (const ShopifyProduct& product : products)
        product.writeJson(out);
    out.endArray();
    return out.take();
}

Catalogue decodeCatalogue(QByteArrayView json)
{
    simdjson::dom::parser parser;
    // simdjson may read a little past the end of its input, so the text is copied into a buffer
    // with the padding it needs.
    const simdjson::padded_string padded(json.data(), size_t(json.size()));
    simdjson::dom::element root;
    if (const auto error = parser.parse(padded).get(root); error != simdjson::SUCCESS)
        throw Error(QStringLiteral("The catalogue cache is not valid JSON: %1").arg(QLatin1String(simdjson::error_message(error))));
    Catalogue products;
    // Valid JSON that is not an array counts as an empty catalogue, whereas malformed JSON throws.
    if (!root.is_array())
        return products;
    TextPool pool;
    const simdjson::dom::array array = root.get_array().value();
    products.reserve(qsizetype(array.size()));
    // A product that cannot be read is left out and the rest of the cache stands; how
    // many went, and why the first did, is logged.
    qsizetype dropped = 0;
    QString firstReason;
    for (simdjson::dom::element element : array) {
        // The try sits inside the loop so that an Error costs one product and not the whole
        // decode.
        try {
            if (!element.is_object())
                throw Error(QStringLiteral("An entry is not an object."));
            products.append(catalogue_reader::readProduct(SimdNode(element, &pool)));
        } catch (const Error& e) {
            // The count is compared before it is raised, so only the first failure sees 0 and
            // keeps its reason; with three failures dropped ends at 3 and firstReason still
            // belongs to the first.
            if (dropped++ == 0)
                firstReason = e.message();
        }
    }
    if (dropped > 0)
        platform::CrashLog::record(
            QStringLiteral("The catalogue cache left out %1 of %2 products it could not read; the first: %3")
                .arg(dropped)
                .arg(qsizetype(array.size()))
                .arg(firstReason),
            QString(), QStringLiteral("catalogue-cache-read"));
    return products;
}

CatalogueCache::CatalogueCache(platform::Box box) : box_(std::move(box)), worker_(std::make_unique<QThreadPool>())
{
    // One thread makes the jobs run one after another, so a read queued after a write sees its
    // result, and no other job comes between the two puts of a write.
    worker_->setMaxThreadCount(1);
}

// Blocks until the queued jobs have finished, so a write already handed to the worker is not cut
// off.
CatalogueCache::~CatalogueCache() { worker_->waitForDone(); }

QString CatalogueCache::formatCachedAt(const QDateTime& time)
{
    // The text carries no offset, so cachedAt reads it back as local time.
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

std::optional<QDateTime> CatalogueCache::cachedAt() const
{
    const QVariant value = box_.get(kCachedAtKey);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

QCoro::Task<QDateTime> CatalogueCache::write(SharedCatalogue products)
{
    // The job gets its own copy of the box and does not capture this object.
    platform::Box box = box_;
    QFuture<Outcome<QDateTime>> done = QtConcurrent::run(worker_.get(), [box, products]() mutable -> Outcome<QDateTime> {
        try {
            // The data goes in before the time: if encoding or storing it throws, the earlier time
            // stays in place instead of vouching for data that was never written.
            box.put(kDataKey, QString::fromUtf8(encodeCatalogue(*products)));
            const QDateTime now = QDateTime::currentDateTime();
            box.put(kCachedAtKey, formatCachedAt(now));
            return now;
        } catch (const std::exception& e) {
            return errorMessage(e);
        }
    });
    co_return valueOrThrow(co_await done);
}

QCoro::Task<Catalogue> CatalogueCache::read()
{
    platform::Box box = box_;
    QFuture<Outcome<Catalogue>> done = QtConcurrent::run(worker_.get(), [box]() -> Outcome<Catalogue> {
        try {
            const QVariant data = box.get(kDataKey);
            // Nothing stored yet is an empty catalogue, not a failure, so a caller cannot tell it
            // from a stored empty one by this result alone.
            if (!data.isValid() || data.isNull())
                return Catalogue();
            return decodeCatalogue(data.toString().toUtf8());
        } catch (const std::exception& e) {
            return errorMessage(e);
        }
    });
    co_return valueOrThrow(co_await done);
}

} // namespace ravelin
