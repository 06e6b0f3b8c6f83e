#pragma once

#include "models/stored_fields.h"
#include "platform/background.h"
#include "platform/box.h"
#include "platform/crash_log.h"
#include "platform/error.h"
#include "providers/box_reads.h"
#include "providers/device_providers.h"
#include "providers/ordered_box_writer.h"
#include "platform/detached_task.h"
#include "providers/sales/sale_news.h"
#include "providers/sales/shopify_sales_api_provider.h"
#include "utils/turn_queue.h"
#include "services/sales/shopify_sales_api.h"
#include "state/notifier.h"
#include "state/provider_container.h"
#include "utils/calendar_days.h"
#include "utils/sales/daily_sales.h"
#include "utils/sales/daily_sales_cache.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <exception>
#include <memory>
#include <optional>

namespace ravelin {

// The local box the daily histories keep their days in, beside the card takings.
inline const QString kSalesHistoryBox = QStringLiteral("sales_history");

// Where one history keeps its days in the box, and how they are written.
template <typename V>
struct DailySalesCacheKeys {
    QString data;
    QString cachedAt;
    QString storeUrl;
    // The flag that says the kept days reach back to the history's floor, set by every
    // save; empty for a history whose every fetch does.
    QString complete;
    // What the crash log files a failure of the cache under.
    QString source;
    QByteArray (*encode)(const QMap<QDateTime, V>&);
    QMap<QDateTime, V> (*decode)(const QByteArray&);
};

// A daily history of the online store's sales that the device keeps in the box
// "sales_history" and extends from the store. The first load takes the kept days while
// they are less than a day old (and reach back to the floor), and fetches otherwise;
// refresh fetches at once, on top of the days kept for this store, else of those held
// when they are this store's.
// One fetch runs at a time: a refresh asked while one runs waits for it, and every
// refresh asked meanwhile is served by one fetch after it. Without a store connection
// the kept days are the value, whatever their age or store, and nothing is written.
// A save that fails is logged and the fetched days are still the value. Each key of
// the history is written on its own, so the other keys of the box are never touched.
template <typename V>
class DailySalesNotifier : public state::AsyncNotifier<QMap<QDateTime, V>> {
public:
    using Days = QMap<QDateTime, V>;
    static constexpr int kFreshHours = 24;

    explicit DailySalesNotifier(DailySalesCacheKeys<V> keys) : keys_(std::move(keys)), writer_(keys_.source) {}

    // The state turns to loading, the days held so far still shown, and then to the
    // fetched days or the error; completes once it has.
    QCoro::Task<> refresh();
    // Reads today's orders again and puts today in place in the days held (and kept),
    // without a turn to loading: what news of a sale (saleNewsProvider) asks. Only while
    // days of this store are held and nothing else is being fetched; a failure leaves
    // the days as they were and is logged. Completes once done.
    QCoro::Task<> followToday();

protected:
    struct Kept {
        Days days;
        QDateTime cachedAt;
        bool complete = true;
    };

    // The days of the store from `base` on, and the fetched ones saved (save()).
    virtual QCoro::Task<Days> fetch(state::ProviderContainer& container, std::shared_ptr<ShopifySalesApi> api, Days base) = 0;
    // The days of the orders created from the moment (a local midnight) on.
    virtual QCoro::Task<Days> fetchSince(
        state::ProviderContainer& container, std::shared_ptr<ShopifySalesApi> api, QDateTime since) = 0;

    QCoro::Task<Days> load(state::Ref& ref) final
    {
        container_ = &ref.container();
        QObject::disconnect(news_);
        news_ = QObject::connect(ref.read(saleNewsProvider).get(), &SaleNews::arrived, this,
            [this] { platform::startDetached(followToday(), keys_.source); });
        return serve(true);
    }

    // What the box holds under the keys, an invalid value for each it lacks; all
    // invalid when the box is not open or cannot be read (which is logged).
    QCoro::Task<QVariantList> readKeys(state::ProviderContainer& container, QStringList keys) const;
    // Writes the values key by key in one batch and resumes once it is written; a
    // failure is logged.
    QCoro::Task<> write(state::ProviderContainer& container, QList<std::pair<QString, QVariant>> values);
    // Keeps the days for the store, as of now, with the flag of completeness.
    QCoro::Task<> save(state::ProviderContainer& container, Days days, QString storeUrl);

    const DailySalesCacheKeys<V>& keys() const { return keys_; }
    // The failure of work that outlived its notifier.
    static Error programClosing() { return Error(QStringLiteral("The program is closing.")); }

private:
    // One load (first) or refresh in its turn.
    QCoro::Task<Days> serve(bool first);
    QCoro::Task<Days> loadOrFetch(bool first);
    // The days kept for the store (for any store when none is given); none when the
    // box holds no days that read.
    QCoro::Task<std::optional<Kept>> readKept(state::ProviderContainer& container, std::optional<QString> storeUrl) const;

    DailySalesCacheKeys<V> keys_;
    OrderedBoxWriter writer_;
    state::ProviderContainer* container_ = nullptr;
    QMetaObject::Connection news_;
    TurnQueue turns_;
    // Refreshes asked so far, and how many of them the fetches begun so far serve.
    quint64 asked_ = 0;
    quint64 served_ = 0;
    // The store the days last given are of; none when not known (read without a
    // store connection).
    std::optional<QString> heldStore_;
};

template <typename V>
QCoro::Task<> DailySalesNotifier<V>::refresh()
{
    QPointer<DailySalesNotifier> self(this);
    // A first load still under way is overtaken: its fetch ends first, and this one,
    // on top of what it kept, sets the state.
    this->supersedeLoad();
    this->setLoading();
    const quint64 asked = ++asked_;
    auto turn = turns_.take();
    co_await turn;
    if (!self)
        co_return;
    if (served_ >= asked) {
        // A fetch begun after this was asked has set the state.
        turns_.release();
        co_return;
    }
    served_ = asked_;
    this->setLoading();
    std::optional<Days> days;
    QString failure;
    try {
        days = co_await loadOrFetch(false);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    turns_.release();
    if (days)
        this->setData(std::move(*days));
    else
        this->setError(failure);
}

template <typename V>
QCoro::Task<> DailySalesNotifier<V>::followToday()
{
    QPointer<DailySalesNotifier> self(this);
    if (!container_ || !this->state().isData())
        co_return;
    auto turn = turns_.take();
    co_await turn;
    if (!self)
        co_return;
    state::ProviderContainer& container = *container_;
    const std::shared_ptr<ShopifySalesApi> api = container.read(shopifySalesApiProvider);
    if (!api || !this->state().isData() || heldStore_ != api->storeUrl()) {
        turns_.release();
        co_return;
    }
    const QDateTime midnight = CalendarDays::dayOf(container.read(clockProvider)().toLocalTime());
    std::optional<Days> fetched;
    try {
        fetched = co_await fetchSince(container, api, midnight);
    } catch (...) {
        platform::CrashLog::record(errorMessage(std::current_exception()), QString(), keys_.source);
    }
    if (!self)
        co_return;
    if (fetched && this->state().isData()) {
        Days days = mergeDailySales(this->state().valueOr(Days()), *fetched);
        this->setData(days);
        co_await save(container, std::move(days), api->storeUrl());
        if (!self)
            co_return;
    }
    turns_.release();
}

template <typename V>
QCoro::Task<QMap<QDateTime, V>> DailySalesNotifier<V>::serve(bool first)
{
    QPointer<DailySalesNotifier> self(this);
    auto turn = turns_.take();
    co_await turn;
    if (!self)
        throw programClosing();
    served_ = asked_;
    std::exception_ptr failure;
    std::optional<Days> days;
    try {
        days = co_await loadOrFetch(first);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        turns_.release();
    if (failure)
        std::rethrow_exception(failure);
    co_return std::move(*days);
}

template <typename V>
QCoro::Task<QMap<QDateTime, V>> DailySalesNotifier<V>::loadOrFetch(bool first)
{
    QPointer<DailySalesNotifier> self(this);
    state::ProviderContainer& container = *container_;
    const std::shared_ptr<ShopifySalesApi> api = container.read(shopifySalesApiProvider);
    const std::optional<QString> storeUrl = api ? std::optional<QString>(api->storeUrl()) : std::nullopt;
    std::optional<Kept> kept = co_await readKept(container, storeUrl);
    if (!self)
        throw programClosing();
    if (first && kept && kept->complete) {
        const QDateTime now = container.read(clockProvider)();
        if (kept->cachedAt.secsTo(now) / 3600 < kFreshHours) {
            heldStore_ = storeUrl;
            co_return std::move(kept->days);
        }
    }
    // Days held for another store are not built on: they would be kept as this one's.
    const bool heldHere = !storeUrl || heldStore_ == storeUrl;
    Days base = kept ? std::move(kept->days) : heldHere ? this->state().valueOr(Days()) : Days();
    if (!api) {
        heldStore_ = std::nullopt;
        co_return base;
    }
    Days days = co_await fetch(container, api, std::move(base));
    if (self)
        self->heldStore_ = storeUrl;
    co_return days;
}

template <typename V>
QCoro::Task<std::optional<typename DailySalesNotifier<V>::Kept>> DailySalesNotifier<V>::readKept(
    state::ProviderContainer& container, std::optional<QString> storeUrl) const
{
    const std::optional<platform::Box> box = openBox(container, kSalesHistoryBox);
    if (!box)
        co_return std::nullopt;
    const QString source = keys_.source;
    auto read = [box = *box, keys = keys_, storeUrl]() -> std::optional<Kept> {
        const QVariant stamp = box.get(keys.cachedAt);
        const QVariant data = box.get(keys.data);
        if (!stamp.isValid() || !data.isValid())
            return std::nullopt;
        if (storeUrl && box.get(keys.storeUrl).toString() != *storeUrl)
            return std::nullopt;
        const std::optional<QDateTime> cachedAt = stored::isoTime(stamp.toString());
        if (!cachedAt || data.typeId() != QMetaType::QString)
            throw Error(QStringLiteral("The kept time or days cannot be read."));
        return Kept{keys.decode(data.toString().toUtf8()), *cachedAt, keys.complete.isEmpty() || box.get(keys.complete).toBool()};
    };
    try {
        co_return co_await platform::runInBackground(std::move(read));
    } catch (...) {
        platform::CrashLog::record(errorMessage(std::current_exception()) + QStringLiteral(" It is read again from the online store."),
            QString(), source);
        co_return std::nullopt;
    }
}

template <typename V>
QCoro::Task<QVariantList> DailySalesNotifier<V>::readKeys(state::ProviderContainer& container, QStringList keys) const
{
    const std::optional<platform::Box> box = openBox(container, kSalesHistoryBox);
    QVariantList none(keys.size());
    if (!box)
        co_return none;
    const QString source = keys_.source;
    auto read = [box = *box, keys]() {
        QVariantList values;
        for (const QString& key : keys)
            values.append(box.get(key));
        return values;
    };
    try {
        co_return co_await platform::runInBackground(std::move(read));
    } catch (...) {
        platform::CrashLog::record(errorMessage(std::current_exception()), QString(), source);
        co_return none;
    }
}

template <typename V>
QCoro::Task<> DailySalesNotifier<V>::write(state::ProviderContainer& container, QList<std::pair<QString, QVariant>> values)
{
    const std::optional<platform::Box> box = openBox(container, kSalesHistoryBox);
    if (!box) {
        platform::CrashLog::record(QStringLiteral("The local box %1 is not open, so nothing was kept.").arg(kSalesHistoryBox),
            QString(), keys_.source);
        co_return;
    }
    platform::BoxBatch batch;
    for (auto& [key, value] : values)
        batch.put(std::move(key), std::move(value));
    const QString source = keys_.source;
    try {
        co_await writer_.applied(*box, std::move(batch));
    } catch (...) {
        platform::CrashLog::record(errorMessage(std::current_exception()), QString(), source);
    }
}

template <typename V>
QCoro::Task<> DailySalesNotifier<V>::save(state::ProviderContainer& container, Days days, QString storeUrl)
{
    QPointer<DailySalesNotifier> self(this);
    auto encode = [days = std::move(days), encoder = keys_.encode] { return QString::fromUtf8(encoder(days)); };
    const QString text = co_await platform::runInBackground(std::move(encode));
    if (!self)
        co_return;
    QList<std::pair<QString, QVariant>> values{{keys_.data, text},
        {keys_.cachedAt, stored::isoText(container.read(clockProvider)())}, {keys_.storeUrl, storeUrl}};
    if (!keys_.complete.isEmpty())
        values.append({keys_.complete, true});
    co_await write(container, std::move(values));
}

} // namespace ravelin
