/*
 * Shows and edits the spot check's locations, item count and active days, all held by
 * spotCheckConfigProvider. The controls are redrawn from that provider when it or the location
 * list changes. A change goes the other way: the handler works out the new value, send() starts
 * the write, and runWrite() redraws from the provider when it ends. The item count alone waits for
 * Save or Enter, and dirty_ protects the typed text from redraws until then.
 */
#include "screens/settings/spot_check_section.h"

#include "providers/background_failures.h"
#include "providers/online_store/inventory_providers.h"
#include "providers/stock/spot_check_config_provider.h"
#include "screens/settings/settings_controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::settings {

namespace {

// The item count the field holds; 10 when it holds no whole number.
qint64 typedCount(const QString& text)
{
    // Surrounding spaces are ignored: " 12 " gives 12. Text such as "12.5", or a number too large
    // for 64 bits, leaves whole false and falls back to the default.
    bool whole = false;
    const qint64 count = text.trimmed().toLongLong(&whole);
    return whole ? count : SpotCheckConfig::kDefaultItemCount;
}

} // namespace

const QStringList& SpotCheckSection::dayLabels()
{
    static const QStringList labels{QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
        QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat"), QStringLiteral("Sun")};
    return labels;
}

SpotCheckSection::SpotCheckSection(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("spotCheckSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    column->addWidget(smallHeading(QStringLiteral("Locations"), this));
    locations_ = new QVBoxLayout;
    locations_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(locations_);
    noLocations_ = smallText(QStringLiteral("No locations loaded."), this);
    QFont italic = noLocations_->font();
    italic.setItalic(true);
    noLocations_->setFont(italic);
    locations_->addWidget(noLocations_);

    column->addWidget(smallHeading(QStringLiteral("Items per check"), this));
    auto* countRow = new QHBoxLayout;
    auto* field = new QVBoxLayout;
    field->setSpacing(2);
    QLabel* countLabel = smallText(QStringLiteral("Item count"), this);
    field->addWidget(countLabel);
    itemCount_ = new QLineEdit(QString::number(SpotCheckConfig::kDefaultItemCount), this);
    itemCount_->setAccessibleName(countLabel->text());
    itemCount_->setFixedWidth(120);
    itemCount_->setInputMethodHints(Qt::ImhDigitsOnly);
    countLabel->setBuddy(itemCount_);
    field->addWidget(itemCount_);
    field->addWidget(smallText(QStringLiteral("Min 1"), this));
    countRow->addLayout(field);
    save_ = filledButton(QStringLiteral("Save"), QStringLiteral("save"), this);
    save_->hide();
    countRow->addWidget(save_, 0, Qt::AlignVCenter);
    countRow->addStretch(1);
    column->addLayout(countRow);
    // textEdited fires for typing but not for setText(), so showConfig() can write the stored
    // count without marking the field dirty or showing the Save button.
    connect(itemCount_, &QLineEdit::textEdited, this, [this] {
        dirty_ = true;
        save_->show();
    });
    connect(itemCount_, &QLineEdit::returnPressed, this, [this] {
        if (dirty_)
            saveItemCount();
    });
    connect(save_, &QPushButton::clicked, this, &SpotCheckSection::saveItemCount);

    column->addWidget(smallHeading(QStringLiteral("Active days"), this));
    auto* chips = new QHBoxLayout;
    for (int day = 1; day <= 7; ++day) {
        auto* chip = new QPushButton(dayLabels()[day - 1], this);
        chip->setCheckable(true);
        chip->setAutoDefault(false);
        chip->setObjectName(QStringLiteral("dayChip"));
        chips->addWidget(chip);
        days_.append(chip);
        // clicked, unlike toggled, is not emitted by setChecked(), so redrawing the chips in
        // showConfig() sends no write. day is captured by value since the loop variable is gone by
        // the time of a click.
        connect(chip, &QPushButton::clicked, this, [this, day](bool on) { toggleDay(day, on); });
    }
    chips->addStretch(1);
    column->addLayout(chips);

    follow(this, container_, locationsProvider, [this](const auto&) { showLocations(); }, Now::No);
    follow(this, container_, spotCheckConfigProvider, [this](const auto&) { showConfig(); }, Now::No);
    showLocations();
    showConfig();
}

void SpotCheckSection::showLocations()
{
    for (SwitchRow* row : locationRows_) {
        locations_->removeWidget(row);
        // deleteLater() waits for the event loop, so the old row is hidden at once; otherwise it
        // could stay on screen beside its replacement.
        row->hide();
        row->deleteLater();
    }
    locationRows_.clear();
    locationIds_.clear();
    const auto& value = container_.read(locationsProvider);
    // A failed load counts as an empty list, so it shows the same "No locations loaded." text as a
    // load that has brought nothing.
    const QList<ShopifyLocation> locations = value.hasError() ? QList<ShopifyLocation>() : value.valueOr({});
    noLocations_->setVisible(locations.isEmpty());
    for (const ShopifyLocation& location : locations) {
        auto* row = new SwitchRow(location.name, QString(), this);
        locations_->addWidget(row);
        locationRows_.append(row);
        locationIds_.append(location.id);
        connect(row, &SwitchRow::turned, this, [this, id = location.id](bool on) { toggleLocation(id, on); });
    }
    showConfig();
}

void SpotCheckSection::showConfig()
{
    const std::optional<SpotCheckConfig> config = container_.read(spotCheckConfigProvider);
    setLoaded(config.has_value());
    const SpotCheckConfig shown = config.value_or(SpotCheckConfig());
    // locationRows_ and locationIds_ are parallel lists: entry i of one belongs to entry i of the
    // other, so they must be cleared and appended together.
    for (qsizetype i = 0; i < locationRows_.size(); ++i)
        locationRows_[i]->show(shown.enabledLocationIds.contains(locationIds_[i]));
    for (int day = 1; day <= 7; ++day)
        days_[day - 1]->setChecked(shown.enabledDays.contains(day));
    if (!dirty_)
        itemCount_->setText(QString::number(shown.itemCount));
}

void SpotCheckSection::setLoaded(bool loaded)
{
    for (SwitchRow* row : locationRows_)
        row->setEnabled(loaded);
    itemCount_->setEnabled(loaded);
    save_->setEnabled(loaded);
    for (QAbstractButton* chip : days_)
        chip->setEnabled(loaded);
}

void SpotCheckSection::toggleLocation(const QString& id, bool on)
{
    QStringList ids = container_.read(spotCheckConfigProvider).value_or(SpotCheckConfig()).enabledLocationIds;
    // Removing the id before appending it keeps it from appearing twice when it was already
    // enabled.
    ids.removeAll(id);
    if (on)
        ids.append(id);
    send(container_.notifier(spotCheckConfigProvider).setEnabledLocations(ids),
        QStringLiteral("spot-check-locations"));
}

void SpotCheckSection::saveItemCount()
{
    const qint64 count = typedCount(itemCount_->text());
    // Cleared before the write so that the redraw afterwards shows the stored count. Typing again
    // during the write sets it anew, and that text then stays.
    dirty_ = false;
    save_->hide();
    send(container_.notifier(spotCheckConfigProvider).setItemCount(count), QStringLiteral("spot-check-item-count"));
}

void SpotCheckSection::toggleDay(int day, bool on)
{
    // Starts from the provider's days, not from the chips. With {1, 5} stored, turning on day 3
    // gives {1, 5, 3}, sorted to {1, 3, 5}; turning off day 5 gives {1}.
    QList<int> days = container_.read(spotCheckConfigProvider).value_or(SpotCheckConfig()).enabledDays;
    days.removeAll(day);
    if (on)
        days.append(day);
    std::sort(days.begin(), days.end());
    send(container_.notifier(spotCheckConfigProvider).setEnabledDays(days), QStringLiteral("spot-check-days"));
}

void SpotCheckSection::send(QCoro::Task<> write, const QString& source)
{
    startReportedWrite(container_, runWrite(std::move(write)), QStringLiteral("The spot-check settings could not be saved"),
        source);
}

// Shows the stored settings once the write is done, also after a failure, which is then
// logged and shown.
QCoro::Task<> SpotCheckSection::runWrite(QCoro::Task<> write)
{
    QPointer self(this);
    // Kept rather than rethrown at once, so that the controls go back to the stored settings
    // first; the rethrow below then passes the failure on to the caller.
    std::exception_ptr failure;
    try {
        co_await std::move(write);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        showConfig();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace ravelin::settings
