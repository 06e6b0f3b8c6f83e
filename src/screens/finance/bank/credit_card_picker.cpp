/*
 * Fills a combo box from the card list and reports the user's choice. The choice is held in
 * cardId_, not in the box, so each change of the list can empty and refill the box and find the
 * chosen card again by its id.
 */
#include "screens/finance/bank/credit_card_picker.h"

#include "platform/detached_task.h"
#include "providers/payables/credit_card_providers.h"
#include "state/provider_container.h"
#include "widgets/provider_follow.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace ravelin::payables {

CreditCardPicker::CreditCardPicker(state::ProviderContainer& container, std::optional<QString> cardId, Change onChange, QWidget* parent)
    : QWidget(parent), container_(container), cardId_(std::move(cardId)), onChange_(std::move(onChange))
{
    setObjectName(QStringLiteral("creditCardPicker"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("Credit card"), this);
    label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    column->addWidget(label);
    box_ = new QComboBox(this);
    box_->setPlaceholderText(QStringLiteral("Select card\u2026"));
    column->addWidget(box_);
    // activated comes only from the user, not from setCurrentIndex(), so a refill does not call
    // onChange_. The unlinked row has a null id, which becomes no card.
    connect(box_, &QComboBox::activated, this, [this](int index) {
        const QVariant id = box_->itemData(index);
        cardId_ = id.isNull() ? std::nullopt : std::optional(id.toString());
        if (onChange_)
            onChange_(cardId_);
    });
    ui::follow(this, container_, creditCardsProvider, [this](const auto&) { redraw(); }, ui::Now::No);
    platform::startDetached(container_.notifier(creditCardsProvider).ensureLoaded(), QStringLiteral("credit cards"));
    redraw();
}

void CreditCardPicker::redraw()
{
    const QSignalBlocker quiet(box_);
    box_->clear();
    box_->addItem(QStringLiteral("\u2014 not linked \u2014"), QVariant());
    // -1 selects nothing and shows the placeholder. With active A, inactive B and active C the
    // rows are 0 unlinked, 1 A, 2 C: C's id gives 2, no id gives 0, and B's id stays at -1 with
    // cardId_ kept.
    int chosen = cardId_ ? -1 : 0;
    for (const CreditCard& card : container_.read(creditCardsProvider)) {
        if (!card.isActive)
            continue;
        box_->addItem(card.name, card.id);
        if (cardId_ == card.id)
            chosen = box_->count() - 1;
    }
    box_->setCurrentIndex(chosen);
}

QStringList CreditCardPicker::items() const
{
    QStringList texts;
    for (int i = 0; i < box_->count(); ++i)
        texts << box_->itemText(i);
    return texts;
}

} // namespace ravelin::payables
