#include "screens/pos/till_stand_ins.h"

#include "providers/customer_display_settings.h"
#include "providers/pos_cart_provider.h"
#include "state/provider_container.h"
#include "widgets/help_dialog.h"
#include "widgets/notice_dialog.h"
#include "widgets/provider_follow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace ravelin::pos {

QWidget* clockInButtonStandIn(QWidget* parent)
{
    auto* button = new QWidget(parent);
    button->setObjectName(QStringLiteral("clockInButton"));
    button->hide();
    return button;
}

void openTransferToBar(QWidget* parent)
{
    ui::showNotice(parent, QStringLiteral("Transfer bottle to Bar"),
        QStringLiteral("Moving a bottle to the bar is not available on this till yet."));
}

void showPairCustomerDisplayDialog(state::ProviderContainer& container, QWidget* parent)
{
    container.notifier(customerDisplayEnabledProvider).set(true);
    ui::showNotice(parent, QStringLiteral("Pair customer display"),
        QStringLiteral("Pairing a customer display is not available on this till yet."));
}

void openTillHelp(QWidget* parent)
{
    showHelpDialog(parent, QStringLiteral("Till help"),
        {{QString(), QStringLiteral("Search or scan to add products, then press Checkout.")}});
}

TillCartPanel::TillCartPanel(
    state::ProviderContainer& container, TillCartSection section, bool, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("tillCartPanel"));
    auto* row = new QHBoxLayout(this);
    summary_ = new QLabel(this);
    summary_->setTextFormat(Qt::PlainText);
    row->addWidget(summary_, 1);
    checkout_ = new QPushButton(QStringLiteral("Checkout"), this);
    row->addWidget(checkout_);
    connect(checkout_, &QPushButton::clicked, this, [this] {
        if (action_)
            action_();
    });
    if (section == TillCartSection::actions) {
        summary_->hide();
        checkout_->hide();
    }
    ui::follow(this, container_, posCartProvider, [this](const auto&) { refresh(); });
}

void TillCartPanel::setBusy(bool busy)
{
    busy_ = busy;
    refresh();
}

void TillCartPanel::setCheckoutAction(std::function<void()> action)
{
    action_ = std::move(action);
    refresh();
}

void TillCartPanel::refresh()
{
    const PosCartState& cart = container_.read(posCartProvider);
    summary_->setText(QStringLiteral("%1 lines  ·  Total £%2")
                          .arg(cart.items.size())
                          .arg(QString::number(double(cart.amountDuePence()) / 100, 'f', 2)));
    checkout_->setEnabled(!busy_ && action_ != nullptr);
}

} // namespace ravelin::pos
