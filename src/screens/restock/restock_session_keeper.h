#pragma once

#include "utils/stock/restock_session_data.h"

#include <QDateTime>
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace ravelin::platform {
class ListenerRegistration;
}
namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::restock {

// The restock screen's share of the restock session: the full saves (900 ms after the
// last line change, "Save draft", before the picking list), the restore when the screen
// opens, and the since-date picked on other devices. It reads and changes the screen
// through its hooks.
class RestockSessionKeeper : public QObject {
    Q_OBJECT
public:
    static constexpr int kAutosaveMs = 900;

    struct Hooks {
        // What a full save writes, as the screen is now.
        std::function<RestockSessionSnapshot()> snapshot;
        // The variant ids of every line of the screen's list.
        std::function<QSet<QString>()> listedVariants;
        std::function<std::optional<QDateTime>()> sinceDate;
        // A restored session to show.
        std::function<void(RestoredSession)> apply;
        // Another device picked a since-date.
        std::function<void(std::optional<QDateTime>)> sinceDateChanged;
        // The restock held here was submitted or discarded on another device: the list
        // is cleared and staff told (restock::kRestockGoneElsewhere).
        std::function<void()> goneElsewhere;
    };

    RestockSessionKeeper(state::ProviderContainer& container, QWidget* screen, Hooks hooks);
    ~RestockSessionKeeper() override;

    // A line was changed on this screen: an autosave is scheduled.
    void lineChanged(const QString& variantId);
    // The list was made anew (generated, reset, added to): every line counts as changed
    // at the next save. With continuing, the list is one the session held (kept from
    // an earlier opening), so a session gone since is never written again.
    void listReplaced(bool continuing = false);
    void cancelAutosave() { timer_.stop(); }
    bool autosavePending() const { return timer_.isActive(); }
    // A pending autosave is written now (the screen closes).
    void flush();

    // One full save, awaited; its failure reaches the caller (RestockSessionGone when
    // the session of the list held here went on another device, after goneElsewhere).
    QCoro::Task<> save();
    // Restores the stored session, or the local draft, when there is one: waits for
    // the catalogue, asks, and applies or discards.
    QCoro::Task<> restore();
    // Follows the since-date other devices pick.
    void subscribe();
    // Writes the since-date picked here; a failure is told on the screen.
    QCoro::Task<> pushSinceDate(QDateTime sinceDate);

    // The restore question while it is open.
    QDialog* question() const { return question_; }

signals:
    // A full save was written.
    void saved();

private:
    QCoro::Task<bool> applyStored(QVariantMap session, bool fromStore);
    void saveDetached();
    // The session of the list held here went: nothing more is saved until a new list.
    void sessionWent();

    state::ProviderContainer& container_;
    QPointer<QWidget> screen_;
    Hooks hooks_;
    QTimer timer_;
    QSet<QString> changedHere_;
    bool allChanged_ = true;
    // The list held here is one the session held (saved or restored): once the session
    // goes, it is never written back.
    bool continuing_ = false;
    bool seenFirstDelivery_ = false;
    std::unique_ptr<platform::ListenerRegistration> watch_;
    QPointer<QDialog> question_;
};

} // namespace ravelin::restock
