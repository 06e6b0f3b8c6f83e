/*
 * Builds the form that connects the app to a Shopify store, either by a browser sign-in or by a
 * typed access token. The constructor fills the fields from what is stored; the connect, test and
 * save handlers check the fields, then start a coroutine with copies of their text. New
 * connections are saved through configProvider, which holds the store address and token. The
 * coroutines can outlive the widget, so they hold a QPointer to it and check that before using its
 * members after a wait. A successful sign-in also puts its token into the manual field, where it
 * can be tested.
 */
#include "screens/settings/shopify_connection_section.h"

#include "design/widgets/material_icon.h"
#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "platform/secure_store.h"
#include "providers/config_provider.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shop_connection_check.h"
#include "providers/accounts/organisation_setup.h"
#include "providers/kernel_settings.h"
#include "providers/online_store/shopify_transport_provider.h"
#include "providers/platform_providers.h"
#include "providers/store_cloud_config_notifier.h"
#include "screens/settings/connection_views.h"
#include "screens/settings/settings_controls.h"
#include "services/online_store/shopify_oauth_service.h"
#include "utils/store_url.h"
#include "widgets/busy_button.h"
#include "widgets/form_field.h"
#include "widgets/transient_message.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::settings {

namespace {

const QString kRequired = QStringLiteral("Required");
// The online store's access-token prefix, as shown in the field's label.
constexpr auto kTokenPrefix = "shpat_";

// Gives an empty string when reading the deployment settings throws an Error, so the section still
// opens, just without a suggested address. Other exception types pass through.
QString defaultStoreDomain(state::ProviderContainer& container)
{
    try {
        return container.read(deploymentSettingsProvider).defaultStoreDomain;
    } catch (const Error&) {
        return {};
    }
}

void putIfPresent(ui::FormField* field, const std::optional<QString>& value)
{
    if (value && !value->isEmpty())
        field->setText(*value);
}

} // namespace

ShopifyConnectionSection::ShopifyConnectionSection(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(heading(QStringLiteral("Shopify Connection"), this));

    storeUrl_ = new ui::FormField(QStringLiteral("Store URL"), ui::FormField::Echo::Normal, this);
    storeUrl_->setObjectName(QStringLiteral("storeUrl"));
    const QString fallbackDomain = defaultStoreDomain(container_);
    storeUrl_->edit()->setPlaceholderText(fallbackDomain);
    column->addWidget(storeUrl_);

    column->addWidget(smallHeading(QStringLiteral("Connect via OAuth (recommended)"), this));
    column->addWidget(smallText(QStringLiteral("Enter the Client ID and Client Secret from your Partner Dashboard Dev "
                                               "Dashboard. Make sure ")
            + ShopifyOAuthService::kRedirectUri
            + QStringLiteral(" is added to Allowed redirect URLs in the app configuration."),
        this));
    auto* appRow = new QHBoxLayout;
    clientId_ = new ui::FormField(QStringLiteral("Client ID"), ui::FormField::Echo::Normal, this);
    clientSecret_ = new ui::FormField(QStringLiteral("Client Secret"), ui::FormField::Echo::Hidden, this);
    appRow->addWidget(clientId_, 1);
    appRow->addWidget(clientSecret_, 1);
    column->addLayout(appRow);
    column->addWidget(new RedirectUriTile(this));

    connect_ = filledButton(QStringLiteral("Connect with Shopify"), QStringLiteral("open_in_browser"), this);
    connect_->setObjectName(QStringLiteral("connectWithShopify"));
    connect(connect_, &QPushButton::clicked, this, &ShopifyConnectionSection::connectWithOAuth);
    column->addWidget(connect_, 0, Qt::AlignLeft);
    progress_ = new AuthProgressPanel(this);
    progress_->hide();
    column->addWidget(progress_);
    banner_ = new StatusBanner(this);
    banner_->hide();
    column->addWidget(banner_);

    column->addWidget(divider(this));
    manualToggle_ = new QPushButton(QStringLiteral("Enter token manually"), this);
    manualToggle_->setObjectName(QStringLiteral("enterTokenManually"));
    manualToggle_->setFlat(true);
    manualToggle_->setAutoDefault(false);
    connect(manualToggle_, &QPushButton::clicked, this, &ShopifyConnectionSection::toggleManual);
    column->addWidget(manualToggle_, 0, Qt::AlignLeft);

    manual_ = new QWidget(this);
    auto* manualColumn = new QVBoxLayout(manual_);
    manualColumn->setContentsMargins(0, 0, 0, 0);
    accessToken_ = new ui::FormField(QStringLiteral("Admin API Access Token (") + QLatin1String(kTokenPrefix)
            + QStringLiteral("...)"),
        ui::FormField::Echo::Hidden, manual_);
    accessToken_->setObjectName(QStringLiteral("accessToken"));
    manualColumn->addWidget(accessToken_);
    auto* manualButtons = new QHBoxLayout;
    test_ = new ui::BusyButton(QStringLiteral("Test Connection"), manual_);
    test_->setObjectName(QStringLiteral("testConnection"));
    test_->setAutoDefault(false);
    test_->setIcon(ui::materialIcon(QStringLiteral("network_check"), palette().color(QPalette::ButtonText), 18));
    connect(test_, &QPushButton::clicked, this, &ShopifyConnectionSection::testConnection);
    save_ = filledButton(QStringLiteral("Save"), QStringLiteral("save"), manual_);
    save_->setObjectName(QStringLiteral("saveConnection"));
    connect(save_, &QPushButton::clicked, this, &ShopifyConnectionSection::saveManual);
    manualButtons->addWidget(test_);
    manualButtons->addWidget(save_);
    manualButtons->addStretch(1);
    manualColumn->addLayout(manualButtons);
    column->addWidget(manual_);
    manual_->hide();
    manualToggle_->setIcon(ui::materialIcon(QStringLiteral("expand_more"), palette().color(QPalette::ButtonText), 20));

    // The connection settings as the holder has them now, without waiting for a load.
    const auto credentials = container_.read(configProvider).valueOr(std::nullopt);
    // A load still under way and a store never set up look the same here: no credentials, and the
    // token field stays empty. The fields are filled this once; nothing in this section follows
    // configProvider for later changes.
    if (credentials) {
        storeUrl_->setText(credentials->storeUrl);
        accessToken_->setText(credentials->accessToken);
    }
    if (storeUrl_->text().isEmpty())
        storeUrl_->setText(fallbackDomain);
    // Comes last because the coroutine writes to clientId_ and clientSecret_, which must exist by
    // then. The secure store is read asynchronously, so these two fields may fill a moment after
    // the others.
    platform::startDetached(loadSavedOAuthCredentials(), QStringLiteral("load-oauth-credentials"));
}

void ShopifyConnectionSection::toggleManual()
{
    // isVisibleTo(this) asks whether the part is open within this section. isVisible() would also
    // be false while the section itself is off screen, for instance on another tab, and the toggle
    // would then open a part that is already open.
    const bool open = !manual_->isVisibleTo(this);
    manual_->setVisible(open);
    manualToggle_->setIcon(ui::materialIcon(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
        palette().color(QPalette::ButtonText), 20));
}

void ShopifyConnectionSection::showStatus(const QString& message, bool success)
{
    banner_->showStatus(message, success);
}

// Called with true before a sign-in starts and with false once it ends or could not start. The
// disabled button keeps a second sign-in from starting meanwhile, and clearing the step both times
// keeps the last run's text out of the next one.
void ShopifyConnectionSection::setOAuthRunning(bool running)
{
    connect_->setEnabled(!running);
    progress_->setStep(QString());
    progress_->setVisible(running);
}

QCoro::Task<> ShopifyConnectionSection::loadSavedOAuthCredentials()
{
    QPointer self(this);
    // Held in a local so that the second read, after a suspension, does not go through a section
    // that may have been destroyed.
    const auto secrets = container_.read(secureStoreProvider);
    const std::optional<QString> id = co_await secrets->read(kernel_settings::kOAuthClientId.key);
    const std::optional<QString> secret = co_await secrets->read(kernel_settings::kOAuthClientSecret.key);
    if (!self)
        co_return;
    putIfPresent(clientId_, id);
    putIfPresent(clientSecret_, secret);
}

void ShopifyConnectionSection::connectWithOAuth()
{
    // The values are fixed at the click: editing the fields during the sign-in does not change
    // what is sent or saved.
    const QString url = storeUrl_->text().trimmed();
    const QString id = clientId_->text().trimmed();
    const QString secret = clientSecret_->text().trimmed();
    if (url.isEmpty() || id.isEmpty() || secret.isEmpty()) {
        showStatus(QStringLiteral("Enter the Store URL, Client ID and Client Secret first."), false);
        return;
    }
    setOAuthRunning(true);
    banner_->hide();
    platform::startDetached(runOAuth(url, id, secret), QStringLiteral("shopify-oauth"));
}

// Takes its strings by value so that they live in the coroutine's frame; references to the
// caller's locals would dangle after the first suspension. It stores the app's credentials first
// and then signs in, and a failure of the first stage ends it.
QCoro::Task<> ShopifyConnectionSection::runOAuth(QString storeUrl, QString clientId, QString clientSecret)
{
    QPointer self(this);
    // Taken from the member before the first co_await, because container_ cannot be reached once
    // the section is gone. The container itself must outlive the coroutine.
    state::ProviderContainer& container = container_;
    // The app's credentials are kept whatever the sign-in gives, so they are offered
    // again next time; without them kept, the sign-in does not start.
    try {
        const auto secrets = container.read(secureStoreProvider);
        co_await secrets->write(kernel_settings::kOAuthClientId.key, clientId);
        co_await secrets->write(kernel_settings::kOAuthClientSecret.key, clientSecret);
        // Reached only after both local writes succeeded, so credentials this device failed to
        // keep are not pushed.
        container.read(storeCloudConfigNotifierProvider)->pushOAuthCredentials(clientId, clientSecret);
    } catch (...) {
        const QString failure = errorMessage(std::current_exception());
        if (self) {
            setOAuthRunning(false);
            showStatus(QStringLiteral("The Client ID and Client Secret could not be saved: ") + failure, false);
        }
        co_return;
    }
    if (!self)
        co_return;

    // Set only after the save has finished: a token that was obtained but could not be saved
    // counts as a failure and is not put into the field.
    std::optional<QString> token;
    QString failure;
    try {
        ShopifyOAuthService oauth(container.read(shopifyOAuthOptionsProvider));
        // The callback can run when the section is already closed, so it carries its own QPointer
        // and drops steps that have no panel to show them.
        auto progress = [self](const QString& step) {
            if (self)
                self->progress_->setStep(step);
        };
        const QString obtained = co_await oauth.authenticate(clientId, clientSecret, progress, normaliseStoreUrl(storeUrl));
        // The save comes before the check of self, so a sign-in that finishes after the section
        // was closed is still stored. save() takes the token first and the address second; both
        // are QString, so a swap would compile.
        co_await container.notifier(configProvider).save(obtained, storeUrl);
        token = obtained;
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    setOAuthRunning(false);
    if (token) {
        accessToken_->setText(*token);
        showStatus(QStringLiteral("Connected successfully! Token saved."), true);
    } else {
        showStatus(QStringLiteral("Authentication failed: ") + failure, false);
    }
}

void ShopifyConnectionSection::testConnection()
{
    const QString url = storeUrl_->text().trimmed();
    const QString token = accessToken_->text().trimmed();
    if (url.isEmpty() || token.isEmpty() || test_->isBusy())
        return;
    test_->setBusy(true);
    banner_->hide();
    platform::startDetached(runTest(url, token), QStringLiteral("test-shopify-connection"));
}

QCoro::Task<> ShopifyConnectionSection::runTest(QString storeUrl, QString token)
{
    QPointer self(this);
    state::ProviderContainer& container = container_;
    const ShopConnectionCheck check;
    const StoreConnectionResult result = co_await check.check(container, storeUrl, token);
    if (result.connected) {
        // The connection saved is good: a catalogue it has not brought yet comes now.
        const QString domain = normaliseStoreUrl(storeUrl);
        // Only a test of exactly the saved pair starts the download: the address is compared in
        // normalised form, the token as typed without outer spaces. Testing a new token before
        // saving it leaves the catalogue alone. hasValue() asks whether the settings are there at
        // all, has_value() whether they contain credentials. This runs even if the section has
        // been closed meanwhile.
        const auto saved = container.read(configProvider);
        if (saved.hasValue() && saved.valueOrNull()->has_value() && (*saved.valueOrNull())->storeUrl == domain
            && (*saved.valueOrNull())->accessToken == token)
            container.notifier(productsProvider).downloadIfStale();
    }
    if (!self)
        co_return;
    test_->setBusy(false);
    showStatus(result.connected ? QStringLiteral("Connected to \"") + result.shopName + u'"' : result.message,
        result.connected);
}

void ShopifyConnectionSection::saveManual()
{
    const QString url = storeUrl_->text().trimmed();
    const QString token = accessToken_->text().trimmed();
    // The empty check comes first so that a blank field reads "Required" rather than an invalid
    // address. An empty error string clears the message of an earlier attempt.
    storeUrl_->setError(url.isEmpty()                         ? kRequired
            : !OrganisationSetup::isStoreAddress(url) ? OrganisationSetup::kInvalidStoreAddress
                                                      : QString());
    accessToken_->setError(token.isEmpty() ? kRequired : QString());
    // Both fields are checked before returning, so two mistakes show at once.
    if (!storeUrl_->error().isEmpty() || !accessToken_->error().isEmpty())
        return;
    platform::startDetached(runSave(url, token), QStringLiteral("save-shopify-connection"));
}

QCoro::Task<> ShopifyConnectionSection::runSave(QString storeUrl, QString token)
{
    QPointer self(this);
    state::ProviderContainer& container = container_;
    QString failure;
    try {
        co_await container.notifier(configProvider).save(token, storeUrl);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    // The save has ended either way; only its message needs the widget.
    if (!self)
        co_return;
    if (failure.isEmpty())
        ui::showTransientMessage(this, QStringLiteral("Settings saved"));
    else
        ui::showTransientMessage(this, QStringLiteral("Save failed: ") + failure, ui::MessageTone::Error);
}

} // namespace ravelin::settings
