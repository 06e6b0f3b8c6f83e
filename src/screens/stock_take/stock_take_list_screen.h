#pragma once

#include "models/stock/stock_take_session.h"
#include "providers/stock/stock_take_active_state.h"

#include <QWidget>

#include <optional>

class QScrollArea;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::stock_take {

// The entry to stock taking: every session of the store, open ones first, each a card
// that opens counting (open sessions) or the report; a button for a new stock take and
// a banner offering to resume the session last opened on this device.
class StockTakeScreen : public QWidget {
    Q_OBJECT
public:
    explicit StockTakeScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    // The sessions in the list's order: open ones first, each group newest first.
    static QList<StockTakeSession> sorted(QList<StockTakeSession> sessions);
    // The card's first line: the kind, with a partial count's filter.
    static QString kindText(const StockTakeSession& session);
    static bool isOpen(const StockTakeSession& session);

private:
    void redraw();
    QWidget* sessionCard(const StockTakeSession& session, QWidget* parent);
    QWidget* draftBanner(QWidget* parent);

    state::ProviderContainer& container_;
    std::optional<StockTakeDraft> draft_;
    QScrollArea* scroll_ = nullptr;
};

} // namespace ravelin::stock_take
