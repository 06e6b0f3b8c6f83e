#include "screens/stock_take/session_pages.h"

#include "providers/stock/stock_take_active_provider.h"
#include "state/provider_container.h"
#include "widgets/plain_label.h"
#include "widgets/progress_ring.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ravelin::stock_take {

QLabel* centredLabel(const QString& text, QWidget* parent)
{
    QLabel* label = ui::plainLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

SessionPages::SessionPages(const QString& errorName, QWidget* parent) : QStackedWidget(parent)
{
    loading_ = new QWidget(this);
    (new QVBoxLayout(loading_))->addWidget(new ui::ProgressRing(32, palette().color(QPalette::Highlight), loading_), 0, Qt::AlignCenter);
    addWidget(loading_);
    errorText_ = centredLabel(QString(), this);
    errorText_->setObjectName(errorName);
    addWidget(errorText_);
    notFound_ = centredLabel(QStringLiteral("Session not found."), this);
    addWidget(notFound_);
}

void SessionPages::setContent(QWidget* content)
{
    content_ = content;
    addWidget(content_);
}

const StockTakeActiveState* SessionPages::heldOrStatus(state::ProviderContainer& container)
{
    const auto& state = container.read(stockTakeActiveProvider);
    if (state.isLoading()) {
        setCurrentWidget(loading_);
        return nullptr;
    }
    if (state.hasError()) {
        errorText_->setText(QStringLiteral("Error: ") + state.error());
        setCurrentWidget(errorText_);
        return nullptr;
    }
    const StockTakeActiveState* held = container.notifier(stockTakeActiveProvider).held();
    if (!held)
        setCurrentWidget(notFound_);
    return held;
}

bool SessionPages::showContent()
{
    if (currentWidget() == content_)
        return false;
    setCurrentWidget(content_);
    return true;
}

} // namespace ravelin::stock_take
