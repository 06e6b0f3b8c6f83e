#include "screens/settings/connection_tab.h"

#include "platform/detached_task.h"
#include "providers/config_provider.h"
#include "providers/online_store/online_store_settings.h"
#include "providers/lookup/lookup_settings.h"
#include "providers/lookup/prices_api_key_provider.h"
#include "screens/settings/settings_controls.h"
#include "screens/settings/shopify_connection_section.h"
#include "widgets/form_field.h"
#include "widgets/transient_message.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::settings {

namespace {

// The price-lookup service, the AI vendor's console and its key prefix, as shown.
constexpr auto kPriceLookupDomain = "pricesapi.io";
constexpr auto kAiConsole = "https://console.anthropic.com";
constexpr auto kAiKeyPrefix = "sk-ant-";

} // namespace

ConnectionTab::ConnectionTab(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    auto* column = new QVBoxLayout(this);
    // The online store's address, its app credentials, the sign-in through the store
    // and the token entered by hand.
    shopify_ = new ShopifyConnectionSection(container_, this);
    column->addWidget(shopify_);

    column->addWidget(divider(this));
    column->addWidget(heading(QStringLiteral("Data"), this));
    autoRefresh_ = new ChoiceField(online_store_settings::kProductAutoRefreshHours.label,
        QStringLiteral("Automatically re-download products from Shopify when the Dashboard opens and the cache is "
                       "older than this"),
        this);
    autoRefresh_->setEntries({{QStringLiteral("Off (manual only)"), qint64(0)},
        {QStringLiteral("Every 12 hours"), qint64(12)}, {QStringLiteral("Every 24 hours"), qint64(24)},
        {QStringLiteral("Every 48 hours"), qint64(48)}, {QStringLiteral("Every 3 days"), qint64(72)},
        {QStringLiteral("Every week"), qint64(168)}});
    follow(autoRefresh_, container_, productAutoRefreshHoursProvider,
        [this](qint64 hours) { autoRefresh_->showValue(hours); });
    connect(autoRefresh_, &ChoiceField::chosen, this,
        [this](const QVariant& hours) { container_.notifier(productAutoRefreshHoursProvider).set(hours.toLongLong()); });
    column->addWidget(autoRefresh_);

    column->addWidget(divider(this));
    column->addWidget(heading(QStringLiteral("Price Lookup API"), this));
    column->addWidget(smallText(QStringLiteral("API key for ") + QLatin1String(kPriceLookupDomain)
            + QStringLiteral(" — used by the Barcode screen to look up product prices."),
        this));
    pricesKey_ = new ui::FormField(lookup_settings::kPricesApiKey.label, ui::FormField::Echo::Hidden, this);
    pricesKey_->setText(container_.read(pricesApiKeyProvider).valueOr(QString()));
    column->addWidget(pricesKey_);
    QPushButton* savePrices = filledButton(QStringLiteral("Save API Key"), QStringLiteral("save"), this);
    savePrices->setObjectName(QStringLiteral("savePricesKey"));
    connect(savePrices, &QPushButton::clicked, this, &ConnectionTab::savePricesKey);
    column->addWidget(savePrices, 0, Qt::AlignLeft);

    column->addWidget(divider(this));
    column->addWidget(heading(QStringLiteral("Claude AI (PDF Extraction)"), this));
    column->addWidget(smallText(QStringLiteral("Optional. An Anthropic API key enables AI-assisted extraction when "
                                               "importing supplier PDF price sheets with complex formatting.")
            + QStringLiteral(" Get a key at ") + QLatin1String(kAiConsole) + QStringLiteral("."),
        this));
    anthropicKey_ = new ui::FormField(
        QStringLiteral("Anthropic API Key (") + QLatin1String(kAiKeyPrefix) + QStringLiteral("...)"),
        ui::FormField::Echo::Hidden, this);
    const auto credentials = container_.read(configProvider).valueOr(std::nullopt);
    anthropicKey_->setText(credentials ? credentials->anthropicKey : QString());
    column->addWidget(anthropicKey_);
    QPushButton* saveAnthropic = filledButton(QStringLiteral("Save API Key"), QStringLiteral("save"), this);
    saveAnthropic->setObjectName(QStringLiteral("saveAnthropicKey"));
    connect(saveAnthropic, &QPushButton::clicked, this, &ConnectionTab::saveAnthropicKey);
    column->addWidget(saveAnthropic, 0, Qt::AlignLeft);
}

void ConnectionTab::savePricesKey()
{
    auto run = [](QPointer<ConnectionTab> self, PricesApiKeyNotifier& holder, QString key) -> QCoro::Task<> {
        co_await holder.save(std::move(key));
        if (self)
            ui::showTransientMessage(self, QStringLiteral("PricesAPI key saved"));
    };
    platform::startDetached(run(this, container_.notifier(pricesApiKeyProvider), pricesKey_->text()),
        QStringLiteral("save-prices-api-key"));
}

void ConnectionTab::saveAnthropicKey()
{
    auto run = [](QPointer<ConnectionTab> self, ConfigNotifier& holder, QString key) -> QCoro::Task<> {
        co_await holder.saveAnthropicKey(std::move(key));
        if (self)
            ui::showTransientMessage(self, QStringLiteral("Claude API key saved"));
    };
    platform::startDetached(run(this, container_.notifier(configProvider), anthropicKey_->text().trimmed()),
        QStringLiteral("save-anthropic-key"));
}

} // namespace ravelin::settings
