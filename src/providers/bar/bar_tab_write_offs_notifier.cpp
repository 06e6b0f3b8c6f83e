/*
 * Lists the stored write-offs and opens tabs again from them. load() first stores the records that
 * BarTabsNotifier::writeOffTab() left in the tabs' box, then reads the whole list from the
 * repository. reinstate() works on an entry of that list: it marks the record in the store, has
 * barTabsProvider open the new tab, and then copies the mark into the list, or takes it back in
 * the store when the tab was not opened. Both are coroutines that can outlive the notifier, so
 * they check a QPointer after waits before using its members.
 */
#include "providers/bar/bar_tab_write_offs_notifier.h"

#include "platform/box.h"
#include "platform/crash_log.h"
#include "platform/error.h"
#include "platform/ids.h"
#include "providers/bar/bar_repositories.h"
#include "providers/bar/bar_tabs_notifier.h"
#include "providers/box_reads.h"
#include "providers/device_providers.h"
#include "providers/store_id_provider.h"
#include "repositories/bar/firestore_bar_tab_write_off_repository.h"
#include "platform/http_client.h"
#include "services/online_store/store_outcome_unknown.h"
#include "state/provider_container.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace ravelin {

namespace {

const QString kWriteOffSource = QStringLiteral("bar-tab-write-offs");

// The tab's lines as they are opened again.
QList<DraftOrderLineItem> reopenedLines(const BarTabWriteOff& writeOff)
{
    QList<DraftOrderLineItem> lines;
    for (const WriteOffLineItem& item : writeOff.lineItems) {
        if (item.variantId) {
            // A product line stays one line with its quantity. Its price is left at 0 because the
            // store sets the price when the line is created.
            lines.append(DraftOrderLineItem{DraftOrderLineItem::kPendingId, item.title, item.quantity, item.variantId, 0,
                DraftOrderLineItem::kDefaultCurrency, std::nullopt});
            continue;
        }
        // A custom line is split into units: 3 at 4.50 become three lines of quantity 1 at 4.50,
        // each with an id of its own. A quantity of 0 adds none.
        for (qint64 unit = 0; unit < item.quantity; ++unit)
            lines.append(DraftOrderLineItem{
                platform::uuidV4(), item.title, 1, std::nullopt, item.unitPrice, DraftOrderLineItem::kDefaultCurrency, std::nullopt});
    }
    return lines;
}

} // namespace

const state::NotifierProvider<BarTabWriteOffsNotifier> barTabWriteOffsProvider(QStringLiteral("barTabWriteOffsProvider"));

BarTabWriteOffsNotifier::BarTabWriteOffsNotifier() : writer_(kWriteOffSource) {}

BarTabWriteOffsNotifier::~BarTabWriteOffsNotifier() = default;

void BarTabWriteOffsNotifier::reload()
{
    // The container is known from the first load on; before that there is no list to load again.
    if (container_)
        container_->invalidate(barTabWriteOffsProvider);
}

QCoro::Task<QList<BarTabWriteOff>> BarTabWriteOffsNotifier::load(state::Ref& ref)
{
    container_ = &ref.container();
    const QString storeId = ref.watch(storeIdProvider);
    // Watched ahead of the early return, so that a change of store or repository runs load() again
    // even after a run without a store id.
    const auto repository = ref.watch(barTabWriteOffRepositoryProvider);
    if (storeId.isEmpty())
        co_return {};
    const QPointer<BarTabWriteOffsNotifier> self(this);
    if (const std::optional<platform::Box> box = openBox(*container_, BarTabsNotifier::kBox)) {
        for (const QString& key : box->keys()) {
            // The box is shared with the tabs notifier, whose tab list under "data" is passed over
            // here.
            if (!key.startsWith(BarTabsNotifier::kPendingWriteOffPrefix))
                continue;
            const QJsonDocument kept = QJsonDocument::fromJson(box->get(key).toString().toUtf8());
            // One try per record: a record that fails is logged and left in the box, and the
            // others and the list are still dealt with.
            try {
                if (!kept.isObject())
                    throw Error(QStringLiteral("The kept write-off is not readable."));
                co_await repository->create(BarTabWriteOff::fromMap(kept.object().toVariantMap()));
            } catch (...) {
                platform::CrashLog::record(QStringLiteral("A kept write-off could not be stored yet: ")
                        + errorMessage(std::current_exception()),
                    QString(), kWriteOffSource);
                continue;
            }
            if (!self)
                co_return {};
            // Removed only after create() succeeded, so a record is in the box, in the store or
            // briefly in both, but not lost between them.
            platform::BoxBatch drop;
            drop.remove(key);
            self->writer_.apply(*box, std::move(drop));
        }
    }
    // Read after the kept records were sent, so that those just stored can be in the list.
    co_return co_await repository->getAll();
}

QCoro::Task<> BarTabWriteOffsNotifier::reinstate(QString id)
{
    const QList<BarTabWriteOff> held = state().valueOr({});
    const auto at = std::find_if(held.begin(), held.end(), [&](const BarTabWriteOff& w) { return w.id == id; });
    if (at == held.end())
        throw Error(QStringLiteral("That write-off is not in the list."));
    // A copy, because the list may be replaced during the waits below.
    const BarTabWriteOff writeOff = *at;
    if (writeOff.status == WriteOffStatus::reinstated)
        throw Error(QStringLiteral("This tab has already been reinstated."));
    // Catches a second request on this device while the first one is still waiting for the store.
    if (reinstating_.contains(id))
        throw Error(QStringLiteral("This tab is already being reinstated."));
    reinstating_.insert(id);
    const QPointer<BarTabWriteOffsNotifier> self(this);
    // Frees the id on every way out of the coroutine, exceptions included, so that a failed
    // attempt can be repeated.
    struct Done {
        QPointer<BarTabWriteOffsNotifier> self;
        QString id;
        ~Done()
        {
            if (self)
                self->reinstating_.remove(id);
        }
    } const done{self, id};
    // Held as a local reference, since container_ can't be read once the notifier is gone.
    state::ProviderContainer& container = *container_;
    const auto repository = container.read(barTabWriteOffRepositoryProvider);
    const QDateTime now = container.read(clockProvider)();
    const auto markInList = [&self, &id, &now] {
        if (!self)
            return;
        // Works on the list as it is at this moment, not on `held`, so changes made during the
        // waits survive. An entry already marked keeps its own time.
        QList<BarTabWriteOff> next = self->state().valueOr({});
        for (BarTabWriteOff& entry : next) {
            if (entry.id == id && entry.status != WriteOffStatus::reinstated) {
                entry.status = WriteOffStatus::reinstated;
                entry.reinstatedAt = now;
            }
        }
        self->setData(std::move(next));
    };
    // The mark comes first, under a precondition on the record: of two tills reinstating
    // one write-off at once, only one opens its tab.
    if (!co_await repository->markReinstated(id, now)) {
        // The refusal also corrects this device's list, which still showed the write-off as open
        // to reinstating.
        markInList();
        throw Error(QStringLiteral("This tab has already been reinstated on another till."));
    }
    // The exception is carried out of the handlers because co_await is not allowed inside a catch
    // block, and putting the record back needs one.
    std::exception_ptr failure;
    bool mayExist = false;
    try {
        co_await container.notifier(barTabsProvider).openTabWithLines(writeOff.tabName, reopenedLines(writeOff));
    } catch (const StoreOutcomeUnknown&) {
        failure = std::current_exception();
        mayExist = true;
    } catch (const platform::TransportError& e) {
        failure = std::current_exception();
        // A request that may have reached the store counts as possibly done; one that surely did
        // not is treated as a plain failure.
        mayExist = e.mayHaveArrived();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && mayExist) {
        // The mark stays in the store as well: taking it back could lead to a second tab with the
        // same lines.
        markInList();
        throw Error(QStringLiteral("The tab may have been reopened, but the online store's answer was lost: look for \"")
            + writeOff.tabName + QStringLiteral("\" among the open tabs before reinstating it again by hand. ")
            + errorMessage(failure));
    }
    if (failure) {
        // Not opened: the record is put back, to be reinstated again.
        co_await repository->unmarkReinstated(id);
        std::rethrow_exception(failure);
    }
    markInList();
}

} // namespace ravelin
