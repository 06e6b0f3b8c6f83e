/*
 * Builds the settings tab column by column and ties its inputs to values held in the provider
 * container. The two segmented choices follow their providers and write back the moment a segment
 * is chosen, while the VAT number and address are written only by their save button. Those two
 * text fields are filled from several places, namely the provider callbacks, a first reading after
 * construction and the online store's answer. They all go through fillIfEmpty, so whichever
 * arrives first with text wins and later ones leave the field alone.
 */
#include "screens/settings/business_tab.h"

#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/config_provider.h"
#include "providers/kernel_settings.h"
#include "providers/online_store/online_store_settings.h"
#include "providers/shell/shell_settings.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_shop_api_provider.h"
#include "screens/settings/branding_section.h"
#include "screens/settings/settings_controls.h"
#include "screens/staff/shop_hours_editor.h"
#include "services/online_store/shopify_shop_api.h"
#include "widgets/form_field.h"
#include "widgets/transient_message.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ravelin::settings {

namespace {

// The position in this array is the segment index, so the order must match the labels given to the
// appearance choice: index 2 is both "Dark" and AppThemeMode::dark. Reordering one without the
// other would store the wrong mode.
constexpr AppThemeMode kThemes[] = {AppThemeMode::system, AppThemeMode::light, AppThemeMode::dark,
    AppThemeMode::highContrast};
// Paired by index with the product filter's segments in the same way; index 1 is "Brindle's Bar
// only".
constexpr BrindleBarMode kFilters[] = {BrindleBarMode::nonBrindleBar, BrindleBarMode::brindleBarOnly,
    BrindleBarMode::all};

// Turns a stored mode into the segment to select, for example AppThemeMode::dark into 2. The array
// is taken by reference so that N is deduced and the loop bound follows the array's length.
template <typename T, std::size_t N>
int indexOf(const T (&values)[N], T value)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (values[i] == value)
            return int(i);
    }
    // A value missing from the array selects the first segment instead of giving an invalid index.
    return 0;
}

// Text made only of spaces counts as empty here and is replaced. An empty value never clears a
// field, so a provider going blank leaves what is shown.
void fillIfEmpty(ui::FormField* field, const QString& value)
{
    if (!value.isEmpty() && field->text().trimmed().isEmpty())
        field->setText(value);
}

void fillIfEmpty(QPlainTextEdit* field, const QString& value)
{
    if (!value.isEmpty() && field->toPlainText().trimmed().isEmpty())
        field->setPlainText(value);
}

} // namespace

BusinessTab::BusinessTab(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    auto* column = new QVBoxLayout(this);
    column->addWidget(heading(QStringLiteral("Business Details"), this));
    column->addWidget(smallText(QStringLiteral("Used on VAT receipts printed from the Orders screen."), this));
    vatNumber_ = new ui::FormField(kernel_settings::kVatNumber.label, ui::FormField::Echo::Normal, this);
    vatNumber_->edit()->setPlaceholderText(QStringLiteral("GB123456789"));
    column->addWidget(vatNumber_);
    const QString addressName = kernel_settings::kBusinessAddress.label;
    auto* addressLabel = new QLabel(addressName, this);
    addressLabel->setTextFormat(Qt::PlainText);
    column->addWidget(addressLabel);
    address_ = new QPlainTextEdit(this);
    address_->setAccessibleName(addressName);
    address_->setTabChangesFocus(true);
    // The box is sized from its own font, between two and four lines plus 12 pixels: with a line
    // spacing of 16 that is 44 to 76 pixels. It is measured once, during construction.
    const int line = QFontMetrics(address_->font()).lineSpacing();
    address_->setMinimumHeight(2 * line + 12);
    address_->setMaximumHeight(4 * line + 12);
    column->addWidget(address_);
    QPushButton* saveDetails = filledButton(QStringLiteral("Save Business Details"), QStringLiteral("save"), this);
    connect(saveDetails, &QPushButton::clicked, this, &BusinessTab::saveBusinessDetails);
    column->addWidget(saveDetails, 0, Qt::AlignLeft);

    column->addWidget(divider(this));
    column->addWidget(heading(QStringLiteral("Branding"), this));
    // The logo, the shop name and the two colours with their save button.
    branding_ = new BrandingSection(container_, this);
    column->addWidget(branding_);

    column->addWidget(divider(this));
    column->addWidget(heading(QStringLiteral("Shop Hours"), this));
    column->addWidget(smallText(QStringLiteral("When the shop is open. Used to time the new-sale alert and its "
                                               "reminders, and to default the start and end times of a new roster "
                                               "shift."),
        this));
    column->addWidget(new staff::ShopHoursEditor(container_, {}, {}, this));
    column->addWidget(smallText(QStringLiteral("Saved on this device as you change them — no Save needed. To copy "
                                               "them to your other devices, use \"Upload to cloud\" under Cloud "
                                               "configuration below."),
        this));

    column->addWidget(divider(this));
    column->addWidget(heading(QStringLiteral("Appearance"), this));
    column->addWidget(smallText(QStringLiteral("Choose the colour scheme for the app."), this));
    appearance_ = new SegmentedChoice({{QStringLiteral("System"), QStringLiteral("brightness_auto")},
                                          {QStringLiteral("Light"), QStringLiteral("light_mode")},
                                          {QStringLiteral("Dark"), QStringLiteral("dark_mode")},
                                          {QStringLiteral("High Contrast"), QStringLiteral("contrast")}},
        this);
    follow(appearance_, container_, appThemeModeProvider,
        [this](AppThemeMode mode) { appearance_->select(indexOf(kThemes, mode)); });
    connect(appearance_, &SegmentedChoice::chosen, this,
        [this](int index) { container_.notifier(appThemeModeProvider).set(kThemes[index]); });
    column->addWidget(appearance_);

    column->addWidget(divider(this));
    column->addWidget(heading(QStringLiteral("Product Filter"), this));
    column->addWidget(smallText(QStringLiteral("Controls which products are downloaded from Shopify."), this));
    productFilter_ = new SegmentedChoice({{QStringLiteral("Non-Brindle's Bar"), QStringLiteral("storefront")},
                                             {QStringLiteral("Brindle's Bar only"), QStringLiteral("local_bar")},
                                             {QStringLiteral("All products"), QStringLiteral("inventory_2")}},
        this);
    follow(productFilter_, container_, brindleBarModeProvider,
        [this](BrindleBarMode mode) { productFilter_->select(indexOf(kFilters, mode)); });
    connect(productFilter_, &SegmentedChoice::chosen, this, [this](int index) {
        // The filter is stored first, so that the download runs under it.
        container_.notifier(brindleBarModeProvider).set(kFilters[index]);
        platform::startDetached(container_.notifier(productsProvider).downloadAll(), QStringLiteral("download-products"));
    });
    column->addWidget(productFilter_);

    // A value that loads while its field is still empty fills it; typed text stays.
    follow(this, container_, vatNumberProvider, [this](const QString& v) { fillIfEmpty(vatNumber_, v); }, Now::No);
    // Both text fields pass Now::No, unlike the choices above, because fillAfterFirstFrame does
    // the first reading.
    follow(this, container_, businessAddressProvider, [this](const QString& v) { fillIfEmpty(address_, v); }, Now::No);
    // A zero timer runs once control is back in the event loop, after this constructor has
    // finished. Having the tab as context object drops the call if the tab is destroyed first.
    QTimer::singleShot(0, this, &BusinessTab::fillAfterFirstFrame);
}

void BusinessTab::fillAfterFirstFrame()
{
    fillIfEmpty(vatNumber_, container_.read(vatNumberProvider));
    const QString address = container_.read(businessAddressProvider);
    // The online store is asked only when the stored address reads empty at this moment.
    if (!address.isEmpty())
        fillIfEmpty(address_, address);
    else
        platform::startDetached(fillAddressFromStore(), QStringLiteral("business-address-from-store"));
}

// Offers the online store's own address when none is stored; the user saves it.
QCoro::Task<> BusinessTab::fillAddressFromStore()
{
    // The tab can be closed while the request is pending. The guarded pointer turns null then, and
    // it must be tested after the co_await before any member is touched.
    QPointer self(this);
    QString address;
    try {
        // The local shared_ptr lives in the coroutine frame and so keeps the API object alive
        // until the request has completed.
        const std::shared_ptr<ShopifyShopApi> shop = container_.read(shopifyShopApiProvider);
        if (!shop)
            co_return;
        address = co_await shop->getShopAddress();
    } catch (...) {
        // A failed request shows the user nothing: it leaves a breadcrumb and the field stays as
        // it was.
        platform::CrashLog::breadcrumb(QStringLiteral("The shop's address could not be read from the online store: ")
            + errorMessage(std::current_exception()));
        co_return;
    }
    // The field is checked for text again inside fillIfEmpty, so an address typed during the
    // request is kept.
    if (self && !address.isEmpty())
        fillIfEmpty(address_, address);
}

// Both values are stored exactly as typed, without trimming or a format check, and an emptied
// field stores an empty string.
void BusinessTab::saveBusinessDetails()
{
    container_.notifier(vatNumberProvider).set(vatNumber_->text());
    container_.notifier(businessAddressProvider).set(address_->toPlainText());
    ui::showTransientMessage(this, QStringLiteral("Business details saved"));
}

} // namespace ravelin::settings
