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

// The pages of a screen over one session: loading, the engine's error, "Session not found."
// and the screen's own content, chosen from the session engine's state.
class SessionPages : public QStackedWidget {
    Q_OBJECT
public:
    // The error label takes the object name given, for tests to find it.
    SessionPages(const QString& errorName, QWidget* parent = nullptr);

    void setContent(QWidget* content);

    // The held session when the engine has one, the content not yet shown; otherwise
    // null, the loading, error or not-found page shown.
    const StockTakeActiveState* heldOrStatus(state::ProviderContainer& container);

    // Shows the content; true when it was not shown before.
    bool showContent();

private:
    QWidget* loading_ = nullptr;
    QLabel* errorText_ = nullptr;
    QLabel* notFound_ = nullptr;
    QWidget* content_ = nullptr;
};

} // namespace ravelin::stock_take
