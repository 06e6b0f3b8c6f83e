#pragma once

#include "providers/stock/stock_take_active_state.h"

#include <QStackedWidget>

class QLabel;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::stock_take {

// A label whose text is centred, shown as plain text.
QLabel* centredLabel(const QString& text, QWidget* parent);

// The session the engine holds when it is the one given; null when it holds another or
// none. A screen of one session acts only through this, so a switch of the engine to
// another session (another tab, the daily spot check) never counts into it.
const StockTakeActiveState* heldSession(state::ProviderContainer& container, const QString& sessionId);

// The pages of a screen over one session: loading, the engine's error, "Session not found.",
// "Not open here" with "Reopen" while the engine holds another session, and the screen's
// own content, chosen from the session engine's state.
class SessionPages : public QStackedWidget {
    Q_OBJECT
public:
    // The error label takes the object name given, for tests to find it. "Reopen" opens
    // the session again in the engine.
    SessionPages(state::ProviderContainer& container, QString sessionId, const QString& errorName, QWidget* parent = nullptr);

    void setContent(QWidget* content);

    // The screen's session when the engine holds it, the content not yet shown;
    // otherwise null, the loading, error, not-found or not-open-here page shown.
    const StockTakeActiveState* heldOrStatus();

    // Shows the content; true when it was not shown before.
    bool showContent();

private:
    state::ProviderContainer& container_;
    QString sessionId_;
    QWidget* loading_ = nullptr;
    QLabel* errorText_ = nullptr;
    QLabel* notFound_ = nullptr;
    QWidget* notOpenHere_ = nullptr;
    QWidget* content_ = nullptr;
};

} // namespace ravelin::stock_take
