/*
 * Keeps the restock list on a screen in step with a shared session and a local draft. Line changes
 * gather as marks until the timer or a caller runs a full save, which takes the marks, writes in
 * the background and gives them back if the write fails. Restoring tries the shared session first
 * and the draft second, asks staff, and hands the result to the screen's hooks. The continuing_
 * flag links the parts: a save passes it on to the write, and the watcher looks for a session
 * ended elsewhere only while it is set.
 */
#include "screens/restock/restock_session_keeper.h"

#include "models/stock/restock_session.h"
#include "platform/background.h"
#include "platform/detached_task.h"
#include "platform/document_store/document_store.h"
#include "platform/error.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/stock/restock_boxes.h"
#include "providers/stock/restock_session_writes.h"
#include "providers/stock/stock_repositories.h"
#include "screens/restock/catalogue_wait.h"
#include "repositories/stock/firestore_restock_repository.h"
#include "state/provider_container.h"
#include "widgets/await_dialog.h"
#include "widgets/dialog_title.h"
#include "widgets/plain_label.h"
#include "widgets/transient_message.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

namespace ravelin::restock {

namespace {

// How long a restore waits for the catalogue's first data.
constexpr std::chrono::minutes kKeeperCatalogueWait(5);

std::optional<QDateTime> storedSinceDate(const QVariantMap& session)
{
    // A missing key gives an invalid QVariant, so it fails the type check below and counts as no
    // date, as does a value of another type.
    const QVariant value = session.value(RestockSession::kSinceDate);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return date.isValid() ? std::optional<QDateTime>(date) : std::nullopt;
}

// A failure of the session's background work, told to staff on the screen.
void tellRestockFailure(QWidget* screen, const QString& what, const QString& why)
{
    // Callers pass a QPointer that may have gone null during a wait; the message is then dropped.
    if (screen)
        ui::showTransientMessage(screen, what + why, ui::MessageTone::Error);
}

} // namespace

RestockSessionKeeper::RestockSessionKeeper(state::ProviderContainer& container, QWidget* screen, Hooks hooks)
    : QObject(screen), container_(container), screen_(screen), hooks_(std::move(hooks))
{
    // Each start() restarts the single-shot timer, so a burst of changes ends in one save: changes
    // at 0 ms and 500 ms save once, at 1400 ms.
    timer_.setSingleShot(true);
    timer_.setInterval(kAutosaveMs);
    connect(&timer_, &QTimer::timeout, this, &RestockSessionKeeper::saveDetached);
}

// Defined here because the header only forward-declares ListenerRegistration, and the unique_ptr
// needs the full type to delete it.
RestockSessionKeeper::~RestockSessionKeeper() = default;

void RestockSessionKeeper::lineChanged(const QString& variantId)
{
    changedHere_.insert(variantId);
    timer_.start();
}

void RestockSessionKeeper::listReplaced(bool continuing)
{
    // The timer is not started here: a replaced list waits for the next line change or an explicit
    // save.
    allChanged_ = true;
    continuing_ = continuing;
}

void RestockSessionKeeper::sessionWent()
{
    timer_.stop();
    changedHere_.clear();
    // Read before the hook runs, since the hook clears the list. With no lines on the screen there
    // is nothing to tell staff about.
    const bool held = !hooks_.listedVariants().isEmpty();
    continuing_ = false;
    if (held)
        hooks_.goneElsewhere();
}

void RestockSessionKeeper::flush()
{
    if (!timer_.isActive())
        return;
    // Stopped by hand, otherwise the timer would fire later and save the same state a second time.
    timer_.stop();
    saveDetached();
}

void RestockSessionKeeper::saveDetached()
{
    // The pointer is a parameter and not a capture: parameters are kept in the coroutine's frame,
    // while captures would die with the temporary lambda at the first suspension.
    platform::startDetached(
        [](QPointer<RestockSessionKeeper> self) -> QCoro::Task<> {
            try {
                co_await self->save();
            } catch (const RestockSessionGone&) {
                // Told to staff by the screen.
            } catch (...) {
                // An autosave that fails is tried again with the next change.
                if (self)
                    tellRestockFailure(self->screen_, QStringLiteral("Autosave failed (the next change tries again): "),
                        errorMessage(std::current_exception()));
            }
        }(QPointer(this)),
        QStringLiteral("restock autosave"));
}

QCoro::Task<> RestockSessionKeeper::save()
{
    QPointer self(this);
    // The marks are taken and cleared before the first co_await, so a line changed while the write
    // runs lands in the emptied set and stays there for the next save.
    const bool tookAll = allChanged_;
    const QSet<QString> taken = changedHere_;
    const QSet<QString> changed = tookAll ? hooks_.listedVariants() : taken;
    changedHere_.clear();
    allChanged_ = false;
    // Taken as a local because the keeper may be destroyed during the background build, and the
    // write after it must not go through this.
    state::ProviderContainer& container = container_;
    // A document of thousands of lines takes longer to make than a frame.
    auto build = [snapshot = hooks_.snapshot()] { return buildSessionData(snapshot.header, snapshot.lines); };
    const bool continuing = continuing_;
    try {
        QVariantMap data = co_await platform::runInBackground(std::move(build));
        co_await persistRestockSession(container, std::move(data), changed, continuing);
    } catch (const RestockSessionGone&) {
        // The taken marks are not given back here, unlike in the general failure below: the
        // session they belonged to has ended.
        if (self)
            self->sessionWent();
        throw;
    } catch (...) {
        if (self) {
            // Joined with the present set, not assigned over it: if A and B were taken and C
            // changed during the failed write, the next save covers A, B and C.
            self->changedHere_.unite(taken);
            self->allChanged_ = self->allChanged_ || tookAll;
        }
        throw;
    }
    if (!self)
        co_return;
    self->continuing_ = true;
    emit self->saved();
}

QCoro::Task<> RestockSessionKeeper::restore()
{
    QPointer self(this);
    const std::shared_ptr<FirestoreRestockRepository> repository = container_.read(restockRepositoryProvider);
    std::optional<QVariantMap> stored;
    bool readFailed = false;
    try {
        stored = co_await repository->getSession();
    } catch (...) {
        // A failed read and an empty store both leave stored unset. The flag keeps them apart,
        // because only a read that succeeded proves that a draft's session has gone.
        readFailed = true;
        if (self)
            tellRestockFailure(self->screen_, QStringLiteral("The shared restock list could not be read (this computer's draft is offered instead): "),
                errorMessage(std::current_exception()));
    }
    if (!self || !self->screen_)
        co_return;
    if (stored && !readFailed) {
        // A transfer done whose session was not cleared (the program ended first) leaves
        // nothing to restore.
        if (FirestoreRestockRepository::isCompleted(*stored)) {
            co_await dropRestockSession(self->container_);
            co_return;
        }
        co_await self->applyStored(*stored, true);
        co_return;
    }
    const std::optional<QVariantMap> draft = readRestockDraft(self->container_);
    if (!draft)
        co_return;
    // A draft marked as in the store is dropped only after a successful read found no session.
    // After a failed read it is still offered, and a draft without the mark is offered in both
    // cases.
    const bool draftInStore = draft->value(RestockSession::kInStore).toBool();
    if (!readFailed && draftInStore) {
        // Its session went from the store: submitted or discarded on another device.
        clearRestockDraft(self->container_);
        co_return;
    }
    // The draft's own mark becomes continuing_, so a draft that was never in the store can still
    // be written as a new session.
    co_await self->applyStored(*draft, draftInStore);
}

QCoro::Task<bool> RestockSessionKeeper::applyStored(QVariantMap session, bool fromStore)
{
    QPointer self(this);
    state::ProviderContainer& container = container_;
    // Counted from the raw session before the catalogue is there, as the count decides whether the
    // wait below needs catalogue data. A false result means the question was never asked; true
    // means it was, whatever the answer.
    const RestoreFigures figures = restoreFigures(session, container.read(deviceIdProvider));
    // A session's lines are read against the catalogue: an empty one would drop them all.
    if (!co_await catalogueArrived(container, kKeeperCatalogueWait, figures.entries > 0) || !self)
        co_return false;
    const state::AsyncValue<Catalogue> catalogue = container.read(productsProvider);
    // Thousands of entries take longer to read against the catalogue than a frame.
    auto read = [session, catalogue = catalogue.valueOrNull() ? *catalogue.valueOrNull() : Catalogue()] {
        // Runs off the screen's thread, so the lambda holds its own session and catalogue and
        // touches nothing of the keeper.
        return readStoredSession(session, catalogue);
    };
    RestoredSession restored = co_await platform::runInBackground(std::move(read));
    if (!self || !self->screen_)
        co_return false;

    auto* dialog = new QDialog(self->screen_);
    dialog->setObjectName(QStringLiteral("restoreSession"));
    dialog->setWindowTitle(QStringLiteral("Restore session?"));
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(ui::dialogTitle(QStringLiteral("Restore session?"), dialog));
    QLabel* text = ui::plainLabel(restoreQuestion(figures, restored.unreadable), dialog);
    text->setObjectName(QStringLiteral("restoreText"));
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* discard = buttons->addButton(QStringLiteral("Discard"), QDialogButtonBox::RejectRole);
    QPushButton* restoreButton = buttons->addButton(QStringLiteral("Restore"), QDialogButtonBox::AcceptRole);
    // Only "Discard" drops the session: closing the question (Esc) leaves it and the
    // draft as they are, for another device or the next opening.
    enum class Answer { none, restore, discard };
    // Discard and Esc both reject the dialog, so its result cannot tell them apart; this value
    // can. It is shared so that it can still be read once the dialog is gone.
    auto answer = std::make_shared<Answer>(Answer::none);
    connect(restoreButton, &QPushButton::clicked, dialog, [answer, dialog] {
        *answer = Answer::restore;
        dialog->accept();
    });
    connect(discard, &QPushButton::clicked, dialog, [answer, dialog] {
        *answer = Answer::discard;
        dialog->reject();
    });
    layout->addWidget(buttons);
    self->question_ = dialog;
    co_await ui::awaitDialog(dialog);
    if (!self || !self->screen_)
        co_return true;
    if (*answer == Answer::discard) {
        co_await dropRestockSession(container);
        co_return true;
    }
    if (*answer != Answer::restore)
        co_return true;
    if (self && self->screen_) {
        // Cleared before the hook, so that marks set while the list is applied survive to the next
        // save.
        self->allChanged_ = false;
        self->changedHere_.clear();
        self->hooks_.apply(std::move(restored));
        // Set after the hook, so this value stands even if applying the list calls listReplaced.
        self->continuing_ = fromStore;
    }
    co_return true;
}

void RestockSessionKeeper::subscribe()
{
    const std::shared_ptr<FirestoreRestockRepository> repository = container_.read(restockRepositoryProvider);
    QPointer self(this);
    watch_ = std::make_unique<platform::ListenerRegistration>(repository->watchSession(
        [self](std::optional<QVariantMap> session) {
            if (!self)
                return;
            // Checked ahead of the first-delivery test, so a session that ended before this screen
            // subscribed is noticed at once.
            if (self->continuing_ && restockGoneFor(session, self->container_.read(deviceIdProvider))) {
                self->sessionWent();
                return;
            }
            // The first delivery is the state at the time of subscribing, not a change made since,
            // so its date is not passed on.
            if (!self->seenFirstDelivery_) {
                self->seenFirstDelivery_ = true;
                return;
            }
            if (!session || !self->screen_)
                return;
            const std::optional<QDateTime> stored = storedSinceDate(*session);
            // An equal date stops here, which also ends the echo of a date this screen already
            // shows. A date that was removed compares as nullopt and is passed on.
            if (stored == self->hooks_.sinceDate())
                return;
            self->hooks_.sinceDateChanged(stored);
        },
        [self](const QString& error) {
            if (self)
                tellRestockFailure(self->screen_,
                    QStringLiteral("Changes from other devices are not being followed: "), error);
        }));
}

QCoro::Task<> RestockSessionKeeper::pushSinceDate(QDateTime sinceDate)
{
    // Everything needed from the keeper is read before the co_await; afterwards only locals are
    // used, so the keeper may go while the write runs. The failure ends here and does not reach
    // the caller.
    const RestockSessionHeader header = hooks_.snapshot().header;
    QVariantMap fields = sinceDateFields(container_.read(clockProvider)(), sinceDate, header.fromLocationId, header.toLocationId);
    state::ProviderContainer& container = container_;
    QPointer<QWidget> screen = screen_;
    try {
        co_await writeRestockSinceDate(container, std::move(fields));
    } catch (...) {
        tellRestockFailure(screen, QStringLiteral("The since-date could not be shared with other devices: "),
            errorMessage(std::current_exception()));
    }
}

} // namespace ravelin::restock
