/*
 * Keeps the user's navigation order in memory and in a box on the device. build() reads the whole
 * order once; each save changes the state first and then queues a write of just the key concerned.
 * Writes run on a single worker thread, and their failures come back to the notifier's thread to
 * be logged.
 */
#include "providers/shell/nav_order_provider.h"

#include "platform/box_store.h"
#include "platform/crash_log.h"
#include "providers/platform_providers.h"
#include "state/provider_container.h"

#include <QtConcurrent>

namespace ravelin {

namespace {

const QString kSource = QStringLiteral("nav-prefs");

// Keeps only the items that are texts: a list of "/a" and 5 gives just "/a". A missing or non-list
// value gives an empty list, which means the default order.
QStringList texts(const QVariant& value)
{
    QStringList result;
    for (const QVariant& item : value.toList()) {
        if (item.typeId() == QMetaType::QString)
            result.append(item.toString());
    }
    return result;
}

} // namespace

const state::NotifierProvider<NavOrderNotifier> navOrderProvider(QStringLiteral("navOrderProvider"));

// One thread keeps writes in the order of the saves; with more, an older order could land last and
// win.
NavOrderNotifier::NavOrderNotifier() { writer_.setMaxThreadCount(1); }

// Blocks until the queued writes have run, so a save made just before shutdown is still attempted.
NavOrderNotifier::~NavOrderNotifier() { writer_.waitForDone(); }

NavOrderPrefs NavOrderNotifier::build(state::Ref& ref)
{
    container_ = &ref.container();
    NavOrderPrefs prefs;
    platform::BoxStore* boxes = ref.read(boxStoreProvider);
    if (!boxes)
        return prefs;
    try {
        const platform::Box box = boxes->box(kBox);
        prefs.topOrder = texts(box.get(kTopOrderKey));
        for (const QString& key : box.keys()) {
            // The prefix is cut off to get the label back: "nav_group_Sales" is filed under
            // "Sales", while "nav_order" does not match.
            if (key.startsWith(kGroupPrefix))
                prefs.groupOrders.insert(key.mid(kGroupPrefix.size()), texts(box.get(key)));
        }
    } catch (const platform::BoxError& e) {
        // What was read before the failure is kept, so the top order can survive a group that
        // cannot be read.
        platform::CrashLog::record(errorMessage(e), QString(), kSource);
    }
    return prefs;
}

void NavOrderNotifier::saveTopOrder(const QStringList& keys)
{
    NavOrderPrefs next = state();
    next.topOrder = keys;
    setState(std::move(next));
    store(kTopOrderKey, keys);
}

void NavOrderNotifier::saveGroupOrder(const QString& groupLabel, const QStringList& paths)
{
    NavOrderPrefs next = state();
    next.groupOrders.insert(groupLabel, paths);
    setState(std::move(next));
    store(kGroupPrefix + groupLabel, paths);
}

void NavOrderNotifier::store(const QString& key, const QStringList& values)
{
    platform::BoxStore* boxes = container_->read(boxStoreProvider);
    if (!boxes)
        return;
    // The box, key and values are captured by value, so the worker thread never touches the
    // notifier's state.
    auto write = [box = boxes->box(kBox), key, values]() mutable {
        try {
            box.put(key, QVariant(values));
            return QString();
        } catch (...) {
            // The exception is turned into text here, with an empty text meaning success, and so
            // reaches the continuation as a plain result.
            return errorMessage(std::current_exception());
        }
    };
    // Passing this as the context runs the continuation on the notifier's thread instead of the
    // worker.
    QtConcurrent::run(&writer_, std::move(write)).then(this, [](const QString& failure) {
        if (!failure.isEmpty())
            platform::CrashLog::record(failure, QString(), kSource);
    });
}

} // namespace ravelin
