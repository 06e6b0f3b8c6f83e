/*
 * Builds the settings tab for the point of sale, scanner, customer display, loyalty, card fees and
 * bar, and writes the choices back to their providers. Choices and switches work in a loop: a user
 * action sets a provider, and a follow() callback redraws the control from the stored value. The
 * Stripe location and the two fees differ: they are text fields filled once by
 * fillAfterFirstFrame() and stored when their save button is pressed. Test mode takes an extra
 * confirmation on the way on, and choosing a bar location also updates the location roles.
 */
#include "screens/settings/pos_bar_tab.h"

#include "providers/accounts/accounts_settings.h"
#include "providers/shell/shell_settings.h"
#include "providers/bar/bar_settings.h"
#include "providers/pos/pos_settings.h"
#include "providers/online_store/inventory_providers.h"
#include "providers/accounts/location_roles_provider.h"
#include "screens/settings/dangerous_toggle_confirm.h"
#include "screens/settings/receipt_printer_section.h"
#include "screens/settings/settings_controls.h"
#include "widgets/form_field.h"
#include "widgets/transient_message.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ravelin::settings {

using namespace pos_settings;

const QString PosBarTab::kTestModeTitle = QStringLiteral("Switch this till to TEST mode?");
const QString PosBarTab::kTestModeWord = QStringLiteral("TEST");
// Test mode stays on the device that sets it, so the body says nothing of other tills.
const QString PosBarTab::kTestModeBody = QStringLiteral(
    "No real payments will be taken. Every sale will be a test transaction and no money will reach the bank.\n\n"
    "The card reader will also DISCONNECT and cannot reconnect while test mode is on, because readers are registered "
    "to the live Stripe account.");

namespace {

// Must list the same values as the entries given to the pause field in buildPointOfSale(): a
// stored value is shown as it is only if it appears here.
constexpr qint64 kScanPauses[] = {0, 500, 1000, 1500, 2000};
// Has to be one of the offered pauses, since it is displayed in place of a stored value that is
// not: a stored 750 shows as 1000.
constexpr qint64 kDefaultScanPause = 1000;

// The fee as decimal text with at least one digit after the point: 2 → "2.0".
QString decimalText(double value)
{
    // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 reads "0.3", and the 'g'
    // format drops trailing zeros, so 2.50 reads "2.5".
    QString text = QString::number(value, 'g', 15);
    // Exponent forms such as "1e-05" are left alone, because ".0" after the exponent would no
    // longer be a number that saveFees() could read back.
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

// A field with a fixed suffix after it and its note under it.
QWidget* suffixed(ui::FormField* field, const QString& suffix, const QString& note, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->addWidget(field, 1);
    auto* unit = new QLabel(suffix, box);
    unit->setTextFormat(Qt::PlainText);
    row->addWidget(unit, 0, Qt::AlignBottom);
    column->addLayout(row);
    column->addWidget(smallText(note, box));
    return box;
}

} // namespace

PosBarTab::PosBarTab(state::ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container)
{
    auto* column = new QVBoxLayout(this);
    // Each builder appends to the same column, so the order of these calls is the order on screen.
    buildPointOfSale(column);
    column->addWidget(divider(this));
    column->addWidget(smallHeading(QStringLiteral("Receipt printer"), this));
    column->addWidget(smallText(QStringLiteral("A network thermal printer (e.g. Star TSP143). Printed directly over "
                                               "the network — it does not appear in the tablet's own print dialog, "
                                               "which only supports a different kind of printer."),
        this));
    column->addWidget(new ReceiptPrinterSection(container_, this));
    column->addWidget(divider(this));
    buildScannerAndDisplay(column);
    buildLoyaltyAndFees(column);
    column->addWidget(divider(this));
    buildBar(column);
    // The text fields stay blank until the event loop runs. The timer is bound to the tab and does
    // not fire if the tab is destroyed first.
    QTimer::singleShot(0, this, &PosBarTab::fillAfterFirstFrame);
}

void PosBarTab::buildPointOfSale(QVBoxLayout* column)
{
    column->addWidget(heading(QStringLiteral("Point of Sale"), this));
    column->addWidget(smallText(QStringLiteral("Stripe Terminal and payment settings for the bar tab and shop POS."), this));

    scanPause_ = new ChoiceField(kScanPauseMilliseconds.label,
        QStringLiteral("How long after a successful scan before the SAME item can be scanned again. Prevents "
                       "double-adds."),
        this);
    // The values are written as qint64 so that they have the same type as the pause handed to
    // showValue().
    scanPause_->setEntries({{QStringLiteral("No pause"), qint64(0)}, {QStringLiteral("0.5 seconds"), qint64(500)},
        {QStringLiteral("1 second (default)"), qint64(1000)}, {QStringLiteral("1.5 seconds"), qint64(1500)},
        {QStringLiteral("2 seconds"), qint64(2000)}});
    follow(scanPause_, container_, scanPauseMillisecondsProvider, [this](qint64 ms) {
        // A stored pause that is not offered shows the default and stays stored.
        scanPause_->showValue(std::ranges::find(kScanPauses, ms) != std::end(kScanPauses) ? ms : kDefaultScanPause);
    });
    connect(scanPause_, &ChoiceField::chosen, this,
        [this](const QVariant& ms) { container_.notifier(scanPauseMillisecondsProvider).set(ms.toLongLong()); });
    column->addWidget(scanPause_);

    stripeLocationId_ = new ui::FormField(kStripeLocationId.label, ui::FormField::Echo::Normal, this);
    stripeLocationId_->edit()->setPlaceholderText(QStringLiteral("tml_…"));
    column->addWidget(stripeLocationId_);
    column->addWidget(smallText(
        QStringLiteral("From Stripe Dashboard → Terminal → Locations. Required for all card reader connections."),
        this));
    QPushButton* saveLocation = filledButton(QStringLiteral("Save Location ID"), QStringLiteral("save"), this);
    connect(saveLocation, &QPushButton::clicked, this, [this] {
        // Surrounding spaces from a pasted id are removed before storing. An emptied field is
        // stored as an empty string, which fillAfterFirstFrame() treats as nothing to show.
        container_.notifier(stripeLocationIdProvider).set(stripeLocationId_->text().trimmed());
        ui::showTransientMessage(this, QStringLiteral("Stripe location ID saved"));
    });
    column->addWidget(saveLocation, 0, Qt::AlignLeft);

    // Built without texts because showTestMode() sets both the title and the subtitle for the
    // state it shows.
    testMode_ = new SwitchRow(QString(), QString(), this);
    testMode_->setObjectName(QStringLiteral("stripeTestMode"));
    follow(testMode_, container_, stripeTestModeProvider, [this](bool on) { showTestMode(on); });
    // A click goes to turnTestMode(), which decides whether the setting changes; the appearance
    // follows the provider, not the click.
    connect(testMode_, &SwitchRow::turned, this, &PosBarTab::turnTestMode);
    column->addWidget(testMode_);

    column->addWidget(settingSwitch(container_, tipPromptEnabledProvider, kTipPromptEnabled.label,
        QStringLiteral("Show a tip selection screen before taking payment on bar tabs."), this));
    column->addWidget(settingSwitch(container_, posThermalReceiptProvider, kPosThermalReceipt.label,
        QStringLiteral("Format printed/emailed receipts for an 80mm thermal receipt printer (continuous roll). Leave "
                       "OFF for an A4-page receipt."),
        this));
}

// Draws the whole row for one state. Text, weight and colours are set in both branches, so that
// nothing of the warning look remains after switching off.
void PosBarTab::showTestMode(bool on)
{
    testMode_->show(on);
    QCheckBox* toggle = testMode_->toggle();
    QLabel* subtitle = testMode_->subtitleLabel();
    // The row was created with an empty subtitle, so visibility is set here instead of relying on
    // how the row treats an empty text.
    subtitle->setVisible(true);
    QFont font = toggle->font();
    font.setBold(on);
    toggle->setFont(font);
    // Begins with the tab's palette, not the toggle's own, which may still carry the error colour
    // from the last time test mode was on.
    QPalette toggleColours = palette();
    QPalette subtitleColours = subtitle->palette();
    if (on) {
        toggle->setText(kStripeTestMode.label + QStringLiteral(" — ON"));
        subtitle->setText(QStringLiteral("NO REAL PAYMENTS ARE BEING TAKEN. A card reader registered to the live "
                                         "Stripe account cannot connect while this is on. Switch it off to trade."));
        toggleColours.setColor(QPalette::WindowText, errorColour());
        subtitleColours.setColor(QPalette::WindowText, errorColour());
    } else {
        toggle->setText(kStripeTestMode.label);
        subtitle->setText(QStringLiteral("Use Stripe test keys — no real payments are taken. A banner appears on the "
                                         "payment screen when active."));
        subtitleColours = smallText(QString(), this)->palette();
    }
    toggle->setPalette(toggleColours);
    subtitle->setPalette(subtitleColours);
}

// The two directions differ on purpose in cost: going back to real payments takes effect at once,
// while leaving them needs the confirmation dialog.
void PosBarTab::turnTestMode(bool on)
{
    if (!on) {
        container_.notifier(stripeTestModeProvider).set(false);
        return;
    }
    // The switch keeps showing the stored value until the user confirms.
    testMode_->show(false);
    confirmDangerousPosToggle(this, kTestModeBody, kTestModeWord, kTestModeTitle,
        [this](bool confirmed) {
            // A cancelled dialog writes nothing, so the switch stays off as set above. A confirmed
            // one changes the provider, and its follower then draws the row as on.
            if (confirmed)
                container_.notifier(stripeTestModeProvider).set(true);
        });
}

void PosBarTab::buildScannerAndDisplay(QVBoxLayout* column)
{
    column->addWidget(settingSwitch(container_, scanBeepEnabledProvider, kScanBeepEnabled.label,
        QStringLiteral("Play a short beep each time a barcode is scanned. Helps you notice a double-scan (a second "
                       "beep = a second item added). Per device."),
        this));
    column->addWidget(settingSwitch(container_, customerDisplayModeProvider, kCustomerDisplayMode.label,
        QStringLiteral("Turns this device into a full-screen customer-facing display that mirrors a till's live "
                       "sale. Pair it to a till from the till's POS screen."),
        this));
    column->addWidget(settingSwitch(container_, customerDisplayEnabledProvider, kCustomerDisplayEnabled.label,
        QStringLiteral("Publishes this till's live sale so a paired customer display can show it. Enabled "
                       "automatically when you pair a display."),
        this));
    resetPairing_ = new QPushButton(QStringLiteral("Reset display pairing"), this);
    resetPairing_->setFlat(true);
    resetPairing_->setAutoDefault(false);
    // The button is shown only while a paired till is stored, as there is nothing to reset
    // otherwise.
    follow(resetPairing_, container_, customerDisplayPairedTillProvider,
        [this](const std::optional<QString>& till) { resetPairing_->setVisible(till.has_value()); });
    connect(resetPairing_, &QPushButton::clicked, this, [this] {
        // Store and till together make up the pairing, so both are cleared. Clearing the till also
        // hides this button, through the follower above.
        container_.notifier(customerDisplayPairedStoreProvider).set(std::nullopt);
        container_.notifier(customerDisplayPairedTillProvider).set(std::nullopt);
    });
    column->addWidget(resetPairing_, 0, Qt::AlignLeft);
}

void PosBarTab::buildLoyaltyAndFees(QVBoxLayout* column)
{
    auto* loyalty = new QHBoxLayout;
    loyaltyText_ = new QLabel(this);
    loyaltyText_->setTextFormat(Qt::PlainText);
    loyaltyMinus_ = new QToolButton(this);
    loyaltyMinus_->setText(QStringLiteral("−"));
    loyaltyMinus_->setAccessibleName(QStringLiteral("Fewer points"));
    loyaltyPlus_ = new QToolButton(this);
    loyaltyPlus_->setText(QStringLiteral("+"));
    loyaltyPlus_->setAccessibleName(QStringLiteral("More points"));
    loyalty->addWidget(loyaltyText_);
    loyalty->addWidget(loyaltyMinus_);
    loyalty->addWidget(loyaltyPlus_);
    loyalty->addStretch(1);
    column->addLayout(loyalty);
    // The wording follows the rate: 1 gives "1 point per £1 spent", 2 gives "2 points per £1
    // spent". At 1 the minus button is disabled.
    follow(loyaltyText_, container_, loyaltyEarnRateProvider, [this](qint64 rate) {
        loyaltyText_->setText(QStringLiteral("Loyalty: ") + QString::number(rate)
            + (rate == 1 ? QStringLiteral(" point") : QStringLiteral(" points")) + QStringLiteral(" per £1 spent"));
        loyaltyMinus_->setEnabled(rate > 1);
    });
    connect(loyaltyMinus_, &QToolButton::clicked, this, [this] {
        auto& holder = container_.notifier(loyaltyEarnRateProvider);
        // The floor is tested again on the current state, so a click cannot take the rate from 1
        // to 0 even if the button was still enabled.
        if (holder.state() > 1)
            holder.set(holder.state() - 1);
    });
    connect(loyaltyPlus_, &QToolButton::clicked, this, [this] {
        auto& holder = container_.notifier(loyaltyEarnRateProvider);
        holder.set(holder.state() + 1);
    });

    column->addWidget(smallHeading(QStringLiteral("Card fee calculation (for End of Day settlement)"), this));
    auto* fees = new QHBoxLayout;
    feePercent_ = new ui::FormField(kStripeFeePercent.label, ui::FormField::Echo::Normal, this);
    feePercent_->edit()->setPlaceholderText(QStringLiteral("1.7"));
    // These hints just suggest a keyboard layout for on-screen input and reject nothing; the
    // checking is done in saveFees().
    feePercent_->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    perTransactionFee_ = new ui::FormField(kStripePerTransactionPenceFee.label, ui::FormField::Echo::Normal, this);
    perTransactionFee_->edit()->setPlaceholderText(QStringLiteral("20"));
    perTransactionFee_->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    fees->addWidget(suffixed(feePercent_, QStringLiteral("%"), QStringLiteral("Stripe Terminal UK rate"), this), 1);
    fees->addWidget(
        suffixed(perTransactionFee_, QStringLiteral("p"), QStringLiteral("In pence (e.g. 20 = 20p)"), this), 1);
    column->addLayout(fees);
    QPushButton* saveFees = filledButton(QStringLiteral("Save Fee Settings"), QStringLiteral("save"), this);
    connect(saveFees, &QPushButton::clicked, this, &PosBarTab::saveFees);
    column->addWidget(saveFees, 0, Qt::AlignLeft);
}

// Reads and checks both fields before storing either, so a mistake in one does not leave a new
// percentage beside an old pence fee.
void PosBarTab::saveFees()
{
    bool percentRead = false;
    bool penceRead = false;
    // QString parses in the C locale whatever the system language: "1.7" is accepted, while "1,7",
    // "1.7%" and an empty field are refused.
    const double percent = feePercent_->text().trimmed().toDouble(&percentRead);
    // Whole pence only: "20" gives 20, while "20.5" fails and leads to the error message.
    const qint64 pence = perTransactionFee_->text().trimmed().toLongLong(&penceRead);
    if (!percentRead || !penceRead || !std::isfinite(percent)) {
        ui::showTransientMessage(this, QStringLiteral("Enter valid numbers for both fee fields"), ui::MessageTone::Error);
        return;
    }
    container_.notifier(stripeFeePercentProvider).set(percent);
    container_.notifier(stripePerTransactionPenceFeeProvider).set(pence);
    ui::showTransientMessage(this, QStringLiteral("Fee settings saved"));
}

void PosBarTab::buildBar(QVBoxLayout* column)
{
    column->addWidget(heading(QStringLiteral("Bar"), this));
    column->addWidget(settingSwitch(container_, barTabModeProvider, shell_settings::kBarTabMode.label,
        QStringLiteral("Shows Bar Tabs only — hides management screens"), this));

    barLocation_ = new ChoiceField(accounts_settings::kBarLocationId.label,
        QStringLiteral("Where bar tab stock is deducted from when settling"), this);
    // The list and the chosen id can change independently, so either one redraws the field;
    // otherwise it could keep entries or a selection from before the change.
    follow(barLocation_, container_, locationsProvider, [this](const auto&) { showBarLocations(); });
    follow(barLocation_, container_, barLocationIdProvider, [this](const auto&) { showBarLocations(); });
    connect(barLocation_, &ChoiceField::chosen, this, &PosBarTab::chooseBarLocation);
    column->addWidget(barLocation_);

    column->addWidget(smallHeading(bar_settings::kBarMenuPaperSize.label, this));
    column->addWidget(smallText(QStringLiteral("Paper size the Brindle's Bar menus print and export at. A5 is the "
                                               "default; choose A4 to print on A4 paper."),
        this));
    // The positions carry the meaning: index 0 is A5 and index 1 is A4, and both callbacks below
    // depend on that order.
    menuPaperSize_ = new SegmentedChoice({{QStringLiteral("A5 (default)"), {}}, {QStringLiteral("A4"), {}}}, this);
    follow(menuPaperSize_, container_, barMenuPaperSizeProvider,
        [this](const QString& size) { menuPaperSize_->select(size == QLatin1String("A4") ? 1 : 0); });
    connect(menuPaperSize_, &SegmentedChoice::chosen, this, [this](int index) {
        container_.notifier(barMenuPaperSizeProvider).set(index == 1 ? QStringLiteral("A4") : QStringLiteral("A5"));
    });
    column->addWidget(menuPaperSize_);
}

// Rebuilds the entries from scratch and then selects the stored id. An empty string stands for "no
// location" in the first entry and in the fallback for an unset id, so an unset location matches
// that entry.
void PosBarTab::showBarLocations()
{
    QList<QPair<QString, QVariant>> entries{{QStringLiteral("— not set —"), QString()}};
    // While the provider has no list to give, the loop runs over nothing and the field offers just
    // the "not set" entry.
    for (const ShopifyLocation& location : container_.read(locationsProvider).valueOr({}))
        entries.append({location.name, location.id});
    // Entries go in before the value, so that the selection is made among the new locations.
    barLocation_->setEntries(entries);
    barLocation_->showValue(container_.read(barLocationIdProvider).value_or(QString()));
}

// Stores the choice in the bar location setting and, for a real location, in the role
// configuration too, so that both name the same bar.
void PosBarTab::chooseBarLocation(const QVariant& id)
{
    const QString locationId = id.toString();
    // The "not set" entry arrives as an empty string and is stored as no value, not as an empty
    // id.
    if (locationId.isEmpty()) {
        container_.notifier(barLocationIdProvider).set(std::nullopt);
        return;
    }
    container_.notifier(barLocationIdProvider).set(locationId);
    auto& roles = container_.notifier(locationRolesProvider);
    // The location is given the bar role before it is made that role's default, so the default is
    // a location that holds the role.
    roles.setRole(locationId, LocationRole::bar);
    roles.setDefault(LocationRole::bar, locationId);
}

// Copies the stored values into the text fields once. They are not followed afterwards, so a later
// change of a setting does not overwrite what the user is typing.
void PosBarTab::fillAfterFirstFrame()
{
    const QString locationId = container_.read(stripeLocationIdProvider);
    // With no stored id the field is left untouched and its placeholder stays visible.
    if (!locationId.isEmpty())
        stripeLocationId_->setText(locationId);
    // A stored fee of 2 appears as "2.0" and one of 1.7 as "1.7"; saveFees() reads both forms
    // back.
    feePercent_->setText(decimalText(container_.read(stripeFeePercentProvider)));
    perTransactionFee_->setText(QString::number(container_.read(stripePerTransactionPenceFeeProvider)));
}

} // namespace ravelin::settings
