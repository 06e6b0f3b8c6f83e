/*
 * Lays out the stock settings page: location roles, stock take options, the daily spot check and
 * the defaults for receiving supplier orders. The stock take switches come from a table that the
 * constructor loops over, while the location roles and the spot check are widgets of their own.
 * The receiving location and receipt mode are bound both ways: follow() redraws them when their
 * provider changes, and a choice goes straight to the notifier. The notification emails are stored
 * only when their button is pressed.
 */
#include "screens/settings/stock_tab.h"

#include "providers/stock/stock_settings.h"
#include "providers/suppliers/suppliers_settings.h"
#include "providers/purchasing/purchasing_settings.h"
#include "providers/online_store/inventory_providers.h"
#include "screens/settings/location_roles_section.h"
#include "screens/settings/settings_controls.h"
#include "screens/settings/spot_check_section.h"
#include "widgets/form_field.h"
#include "widgets/transient_message.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ravelin::settings {

namespace {

// Holds references, and the table that contains these entries is static, so the setting row and
// provider named in an entry must live as long as the table; a temporary would dangle.
struct StockTakeSwitch {
    const SettingRow& row;
    const char* subtitle;
    const state::NotifierProvider<StockTakeBoolNotifier>& setting;
};

struct StockTakeGroup {
    const char* heading;
    QList<StockTakeSwitch> switches;
};

const QList<StockTakeGroup>& stockTakeGroups()
{
    using namespace stock_settings;
    // Built on the first call and then shared. The order here is the order on the page, and the
    // constructor makes a switch for each entry, so one added here appears without other changes
    // to the layout.
    static const QList<StockTakeGroup> groups{
        {"Product visibility",
            {{kShowDraft, "Fetch and display inventory for draft-status variants", showDraftProductsProvider},
                {kShowArchived, "Fetch and display inventory for archived variants", showArchivedProductsProvider},
                {kShowUnlisted, "Fetch and display inventory for unlisted variants", showUnlistedProductsProvider}}},
        {"Counting behaviour",
            {{kCycleCountDefault, "Only scanned items are adjusted; products added on first scan",
                 cycleCountDefaultProvider},
                {kNoAutoIncrement, "Show all variants for the scanned product instead of auto-incrementing the count",
                    noAutoIncrementOnScanProvider},
                {kDisableHid, "Turn off if USB/Bluetooth barcodes are not scanning correctly",
                    disableHidScannerProvider},
                {kDisableBeep, "", disableBeepProvider}}},
        {"Report & export",
            {{kShowCostPrice, "Display unit cost and retail price in the report and PDF export",
                 showCostAndPriceProvider},
                {kSortCsvScanOrder, "Oldest scanned product at the top", sortCsvByScanOrderProvider}}},
    };
    return groups;
}

// The stored receipt modes, in the order of their segments; an empty one shows "split".
const QStringList kReceiptModes{QStringLiteral("warehouse"), QStringLiteral("shop"), QStringLiteral("split")};

} // namespace

StockTab::StockTab(state::ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container)
{
    auto* column = new QVBoxLayout(this);
    column->addWidget(new LocationRolesSection(container_, this));
    column->addWidget(divider(this));

    column->addWidget(heading(QStringLiteral("Stock Take"), this));
    column->addWidget(smallText(QStringLiteral("Settings that apply to all stock take sessions on this device."), this));
    emails_ = new ui::FormField(stock_settings::kNotificationEmails.label, ui::FormField::Echo::Normal, this);
    column->addWidget(emails_);
    column->addWidget(
        smallText(QStringLiteral("Comma-separated. An email draft opens after corrections are applied."), this));
    QPushButton* saveEmails = filledButton(QStringLiteral("Save Emails"), QStringLiteral("save"), this);
    connect(saveEmails, &QPushButton::clicked, this, [this] {
        // The text goes to the notifier as one string, commas included; it is not split here.
        container_.notifier(stockTakeNotificationEmailsProvider).set(emails_->text());
        ui::showTransientMessage(this, QStringLiteral("Notification emails saved"));
    });
    column->addWidget(saveEmails, 0, Qt::AlignLeft);
    for (const StockTakeGroup& group : stockTakeGroups()) {
        column->addWidget(smallHeading(QString::fromUtf8(group.heading), this));
        for (const StockTakeSwitch& row : group.switches)
            column->addWidget(settingSwitch(container_, row.setting, row.row.label,
                QString::fromUtf8(row.subtitle), this));
    }

    column->addWidget(divider(this));
    column->addWidget(heading(QStringLiteral("Daily Spot Check"), this));
    column->addWidget(
        bodyText(QStringLiteral("Automatically generates a random stock check each day the shop is open."), this));
    column->addWidget(new SpotCheckSection(container_, this));

    column->addWidget(divider(this));
    column->addWidget(heading(QStringLiteral("Supplier Orders"), this));
    column->addWidget(smallText(QStringLiteral("Device-specific defaults for receiving stock."), this));
    // Created before the follow() calls, whose callbacks fill this field.
    receivingLocation_ = new ChoiceField(suppliers_settings::kDefaultReceivingLocation.label,
        QStringLiteral("Skip the location prompt when marking orders as received."), this);
    // The entries come from one provider and the selection from another, and either can change
    // first, so both lead to the same full rebuild.
    follow(receivingLocation_, container_, locationsProvider, [this](const auto&) { showReceivingLocations(); });
    follow(receivingLocation_, container_, defaultReceivingLocationProvider,
        [this](const auto&) { showReceivingLocations(); });
    // "Always ask" carries an empty string, so choosing it sets an empty id.
    connect(receivingLocation_, &ChoiceField::chosen, this, [this](const QVariant& id) {
        container_.notifier(defaultReceivingLocationProvider).set(id.toString());
    });
    column->addWidget(receivingLocation_);

    column->addWidget(bodyText(purchasing_settings::kStockReceiptMode.label, this));
    column->addWidget(smallText(
        QStringLiteral("Controls how stock is split across locations in Step 3 of an invoice import."), this));
    // The segments must stay in the order of kReceiptModes, because the index alone links the two:
    // segment 1, "Shop only", stands for "shop".
    receiptMode_ = new SegmentedChoice({{QStringLiteral("Warehouse only"), QStringLiteral("warehouse")},
                                           {QStringLiteral("Shop only"), QStringLiteral("storefront")},
                                           {QStringLiteral("Split WH + Shop"), QStringLiteral("call_split")}},
        this);
    follow(receiptMode_, container_, stockReceiptModeProvider, [this](const QString& mode) {
        // A stored "shop" has index 1. An empty or unknown mode gives -1 and selects 3 - 1 = 2,
        // the "split" segment.
        const auto index = kReceiptModes.indexOf(mode);
        receiptMode_->select(index >= 0 ? int(index) : int(kReceiptModes.size() - 1));
    });
    connect(receiptMode_, &SegmentedChoice::chosen, this,
        [this](int index) { container_.notifier(stockReceiptModeProvider).set(kReceiptModes[index]); });
    column->addWidget(receiptMode_);

    // A list that loads while the field is still empty fills it; typed text stays.
    const auto fill = [this](const QString& emails) {
        if (!emails.isEmpty() && emails_->text().trimmed().isEmpty())
            emails_->setText(emails);
    };
    follow(this, container_, stockTakeNotificationEmailsProvider, fill, Now::No);
    // The first fill waits until control returns to the event loop, so text put into the field
    // before then wins. With this as context, the call is dropped if the tab is destroyed first.
    QTimer::singleShot(0, this, [this, fill] { fill(container_.read(stockTakeNotificationEmailsProvider)); });
}

void StockTab::showReceivingLocations()
{
    // Always present and first, so the field has an entry even before the locations have loaded.
    // With one active and one inactive location, the list is "Always ask" and the active one.
    QList<QPair<QString, QVariant>> entries{{QStringLiteral("Always ask"), QString()}};
    for (const ShopifyLocation& location : container_.read(locationsProvider).valueOr({})) {
        if (location.isActive)
            entries.append({location.name, location.id});
    }
    // The entries are replaced before the value is shown, so that the stored id is matched against
    // the new list.
    receivingLocation_->setEntries(entries);
    // A stored location that is no longer listed shows "Always ask" and stays stored.
    receivingLocation_->showValue(container_.read(defaultReceivingLocationProvider));
}

} // namespace ravelin::settings
