/*
 * Keeps a screen of one session on the page that fits the shared session engine. heldOrStatus()
 * reads the engine's state afresh on each call and either switches to a status page and returns
 * null, or returns the held session and leaves the page alone. The caller then calls
 * showContent(), so the content appears only once there is a session to fill it. The content must
 * be given to setContent() before that. "Reopen" only starts a load; the page changes when the
 * owner next calls heldOrStatus().
 */
#include "screens/stock_take/session_pages.h"

#include "platform/detached_task.h"
#include "providers/stock/stock_take_active_provider.h"
#include "state/provider_container.h"
#include "widgets/plain_label.h"
#include "widgets/progress_ring.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::stock_take {

QLabel* centredLabel(const QString& text, QWidget* parent)
{
    QLabel* label = ui::plainLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

const StockTakeActiveState* heldSession(state::ProviderContainer& container, const QString& sessionId)
{
    const StockTakeActiveState* held = container.notifier(stockTakeActiveProvider).held();
    return held && held->session.id == sessionId ? held : nullptr;
}

SessionPages::SessionPages(state::ProviderContainer& container, QString sessionId, const QString& errorName, QWidget* parent)
    : QStackedWidget(parent), container_(container), sessionId_(std::move(sessionId))
{
    // QStackedWidget shows the first page added to it, so loading_ goes in first and is what is
    // seen until heldOrStatus() is first called.
    loading_ = new QWidget(this);
    (new QVBoxLayout(loading_))->addWidget(new ui::ProgressRing(32, palette().color(QPalette::Highlight), loading_), 0, Qt::AlignCenter);
    addWidget(loading_);
    errorText_ = centredLabel(QString(), this);
    errorText_->setObjectName(errorName);
    addWidget(errorText_);
    notFound_ = centredLabel(QStringLiteral("Session not found."), this);
    addWidget(notFound_);
    notOpenHere_ = new QWidget(this);
    notOpenHere_->setObjectName(QStringLiteral("notOpenHere"));
    auto* column = new QVBoxLayout(notOpenHere_);
    column->addStretch(1);
    column->addWidget(centredLabel(QStringLiteral("Not open here"), notOpenHere_));
    auto* reopen = new QPushButton(QStringLiteral("Reopen"), notOpenHere_);
    reopen->setObjectName(QStringLiteral("reopenSession"));
    connect(reopen, &QPushButton::clicked, this, [this] {
        platform::startDetached(container_.notifier(stockTakeActiveProvider).loadSession(sessionId_),
            QStringLiteral("stock-take-reopen"));
    });
    column->addWidget(reopen, 0, Qt::AlignCenter);
    column->addStretch(1);
    addWidget(notOpenHere_);
}

void SessionPages::setContent(QWidget* content)
{
    content_ = content;
    addWidget(content_);
}

const StockTakeActiveState* SessionPages::heldOrStatus()
{
    // The order matters: loading and error are tested before held(), so a load under way is not
    // shown as "Session not found." and a failed one shows its error text.
    const auto& state = container_.read(stockTakeActiveProvider);
    if (state.isLoading()) {
        setCurrentWidget(loading_);
        return nullptr;
    }
    if (state.hasError()) {
        errorText_->setText(QStringLiteral("Error: ") + state.error());
        setCurrentWidget(errorText_);
        return nullptr;
    }
    const StockTakeActiveState* held = container_.notifier(stockTakeActiveProvider).held();
    if (!held) {
        setCurrentWidget(notFound_);
        return nullptr;
    }
    if (held->session.id != sessionId_) {
        setCurrentWidget(notOpenHere_);
        return nullptr;
    }
    return held;
}

bool SessionPages::showContent()
{
    // The false answer lets a caller run first-show work, such as taking the focus, once per
    // change of page and not on each redraw.
    if (currentWidget() == content_)
        return false;
    setCurrentWidget(content_);
    return true;
}

} // namespace ravelin::stock_take
