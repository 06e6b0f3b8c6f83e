/*
 * Choosing an entry in one combo box writes it to the transfer state, and the change of that state
 * refills both boxes from the full list of locations. The boxes keep no choice of their own: what
 * they show follows the state. A refill has to stay silent, or it would count as a choice and
 * reset the restock list.
 */
#include "screens/restock/restock_location_selector.h"

#include "design/widgets/material_icon.h"
#include "providers/stock/transfer_provider.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ravelin::restock {

LocationDropdown::LocationDropdown(const QString& label, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(ui::plainLabel(label, this));
    combo_ = new QComboBox(this);
    combo_->setPlaceholderText(label);
    column->addWidget(combo_);
    connect(combo_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!filling_ && index >= 0 && index < choices_.size())
            emit chosen(choices_[index]);
    });
}

void LocationDropdown::setChoices(const QList<ShopifyLocation>& locations, const std::optional<ShopifyLocation>& current,
    const std::optional<QString>& excludedId)
{
    // Clearing and refilling move the combo's index, which would emit chosen if this flag were not
    // set. It has to stay set until after setCurrentIndex.
    filling_ = true;
    choices_.clear();
    combo_->clear();
    int shown = -1;
    for (const ShopifyLocation& location : locations) {
        // Excluded locations are left out of both lists, so row i of the combo is choices_[i].
        // With A, B and C, A excluded and C current, the choices are B and C and shown is 1.
        if (excludedId && location.id == *excludedId)
            continue;
        if (current && location.id == current->id)
            shown = int(choices_.size());
        choices_.append(location);
        combo_->addItem(location.name);
    }
    combo_->setCurrentIndex(shown);
    filling_ = false;
}

LocationSelector::LocationSelector(
    state::ProviderContainer& container, QList<ShopifyLocation> locations, std::function<void()> onReset, QWidget* parent)
    : QWidget(parent), locations_(std::move(locations))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    from_ = new LocationDropdown(QStringLiteral("From (source)"), this);
    to_ = new LocationDropdown(QStringLiteral("To (destination)"), this);
    auto* arrow = new QLabel(this);
    arrow->setPixmap(ui::materialPixmap(QStringLiteral("arrow_forward"), 20, palette().color(QPalette::WindowText),
        devicePixelRatioF()));
    row->addWidget(from_, 1);
    row->addWidget(arrow, 0, Qt::AlignBottom);
    row->addWidget(to_, 1);

    TransferNotifier& transfer = container.notifier(transferProvider);
    connect(from_, &LocationDropdown::chosen, this, [&transfer, onReset](const ShopifyLocation& location) {
        transfer.setFromLocation(location);
        if (onReset)
            onReset();
    });
    connect(to_, &LocationDropdown::chosen, this, [&transfer, onReset](const ShopifyLocation& location) {
        transfer.setToLocation(location);
        if (onReset)
            onReset();
    });
    ui::follow(this, container, transferProvider,
        [this](const TransferState& state) { showLocations(state.fromLocation, state.toLocation); });
}

// When both sides hold the same location, each box excludes its own current one, so shown stays -1
// and both fall back to the placeholder.
void LocationSelector::showLocations(const std::optional<ShopifyLocation>& from, const std::optional<ShopifyLocation>& to)
{
    const auto idOf = [](const std::optional<ShopifyLocation>& location) {
        return location ? std::optional<QString>(location->id) : std::nullopt;
    };
    from_->setChoices(locations_, from, idOf(to));
    to_->setChoices(locations_, to, idOf(from));
}

} // namespace ravelin::restock
