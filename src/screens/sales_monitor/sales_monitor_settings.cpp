/*
 * Builds the settings dialog of the sales monitor and its help text. Each control starts from its
 * provider's value and writes a change straight back through the notifier, so there is nothing to
 * confirm and "Close" only closes. The fixed rows are made once in the constructor. The two
 * location pickers depend on a list that may still be loading, so showLocations() fills their
 * slots at first and again whenever that list changes.
 */
#include "screens/sales_monitor/sales_monitor_settings.h"

#include "providers/accounts/accounts_settings.h"
#include "providers/accounts/location_roles_provider.h"
#include "providers/online_store/inventory_providers.h"
#include "providers/sales/sales_settings.h"
#include "providers/setting_codec.h"
#include "screens/staff/shop_hours_editor.h"
#include "state/provider_container.h"
#include "widgets/dialog_title.h"
#include "widgets/help_dialog.h"
#include "widgets/plain_label.h"
#include "widgets/progress_ring.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ravelin::sales {

namespace {

qint64 defaultOfRow(const SettingRowOf<qint64>& row) { return SettingCodec<qint64>::defaultOf(row); }

// Hands the check box back through the reference and returns the holder around it, so a caller can
// lay out the holder and still keep the box. The holder is the context of the connection, which
// ends the callback together with the widget.
QWidget* settingsSwitch(QCheckBox*& box, const QString& title, const QString& subtitle, bool on, std::function<void(bool)> onSet,
    QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    box = new QCheckBox(title, holder);
    // Set before the connection is made: toggled also fires for changes made in code, so the other
    // order would write the starting value back to the setting and run the callback while the
    // dialog is still being built.
    box->setChecked(on);
    QObject::connect(box, &QCheckBox::toggled, holder, std::move(onSet));
    column->addWidget(box);
    if (!subtitle.isEmpty()) {
        QLabel* hint = ui::plainLabel(subtitle, holder);
        hint->setWordWrap(true);
        hint->setStyleSheet(QStringLiteral("color: palette(placeholder-text); font-size: 11px;"));
        column->addWidget(hint);
    }
    return holder;
}

QLabel* settingsHeading(const QString& text, QWidget* parent)
{
    QLabel* heading = ui::boldPlainLabel(text, parent);
    return heading;
}

QLabel* settingsHint(const QString& text, QWidget* parent)
{
    QLabel* hint = ui::plainLabel(text, parent);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: palette(placeholder-text); font-size: 11px;"));
    return hint;
}

QFrame* settingsDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    return line;
}

} // namespace

IntervalRow::IntervalRow(
    const QString& label, const QList<SettingChoice>& choices, qint64 shown, std::function<void(qint64)> onChange, QWidget* parent)
    : QWidget(parent)
{
    // The label doubles as the object name by which SalesMonitorSettingsDialog::row() finds this
    // widget, so labels must stay unique within the dialog, and a renamed row must be asked for by
    // its new name.
    setObjectName(label);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(ui::plainLabel(label, this), 1);
    box_ = new QComboBox(this);
    box_->setFixedWidth(150);
    // Each entry carries its value as item data; both the first selection and the callback work
    // with that value, so the order and wording of the choices can change freely.
    for (const SettingChoice& choice : choices)
        box_->addItem(choice.label, choice.value);
    // findData() gives -1 for a value that is not among the choices, which leaves the box with
    // nothing selected. The dialog therefore passes the value through shownChoice() first.
    box_->setCurrentIndex(box_->findData(shown));
    // activated fires only when the user picks an entry, not on setCurrentIndex(), so showing the
    // stored value writes nothing. It also fires when the current entry is picked again, and the
    // callback then gets the same value once more.
    connect(box_, &QComboBox::activated, this, [this, onChange = std::move(onChange)](int index) {
        const QVariant value = box_->itemData(index);
        if (value.isValid())
            onChange(value.toLongLong());
    });
    row->addWidget(box_);
}

// The order of building matters in two places: the reminder switch and reminderRows_ must both
// exist before showReminderRows() runs, and both location slots before showLocations() does. The
// column sits in a scroll area, while the title and "Close" lie outside it and stay in view.
SalesMonitorSettingsDialog::SalesMonitorSettingsDialog(state::ProviderContainer& container, QWidget* parent)
    : QDialog(parent), container_(container)
{
    using namespace sales_settings;
    setObjectName(QStringLiteral("salesMonitorSettings"));
    setWindowTitle(QStringLiteral("Sales Monitor Settings"));
    setMaximumWidth(440);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(ui::dialogTitle(QStringLiteral("Sales Monitor Settings"), this));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    // The callbacks below hold references to these notifiers, not copies, so the notifiers have to
    // live as long as the dialog. ensureLoaded() supplies the value each switch starts with.
    auto& enabled = container.notifier(salesMonitorEnabledProvider);
    auto& sound = container.notifier(salesAlertSoundEnabledProvider);
    auto& hide5cl = container.notifier(salesMonitorHide5clProvider);
    column->addWidget(settingsSwitch(enabled_, QStringLiteral("Enable Sales Monitor"), {}, enabled.ensureLoaded(),
        [&enabled](bool on) { enabled.set(on); }, body));
    // Only a place for settingsSwitch() to put the box; unlike enabled_ and reminders_, it is not
    // needed again after this, and the holder keeps the widget.
    QCheckBox* soundBox = nullptr;
    column->addWidget(settingsSwitch(soundBox, QStringLiteral("Alert sound for online orders"),
        QStringLiteral("Chimes on a new online order and repeats at the reminder interval (during shop hours) until "
                       "acknowledged, on both the till and the tablet."),
        sound.ensureLoaded(), [&sound](bool on) { sound.set(on); }, body));
    QCheckBox* hideBox = nullptr;
    column->addWidget(settingsSwitch(hideBox, QStringLiteral("Hide 5cl miniature sales"),
        QStringLiteral("Suppresses line items where the variant title contains \"5cl\". Orders where all items are 5cl are "
                       "hidden entirely."),
        hide5cl.ensureLoaded(), [&hide5cl](bool on) { hide5cl.set(on); }, body));

    column->addWidget(settingsDivider(body));
    column->addWidget(settingsHeading(QStringLiteral("Shop Floor Location"), body));
    column->addWidget(settingsHint(QStringLiteral("The Shopify location used to check remaining stock after a sale."), body));
    // An empty widget that keeps the picker's place in the column. showLocations() puts a progress
    // ring, a failure line or the picker into its layout, and the sections below need not be
    // touched. The bar's slot works the same way.
    shopSlot_ = new QWidget(body);
    new QVBoxLayout(shopSlot_);
    shopSlot_->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(shopSlot_);
    column->addWidget(settingsDivider(body));
    column->addWidget(settingsHeading(QStringLiteral("Brindle's Bar Location"), body));
    column->addWidget(settingsHint(
        QStringLiteral("The Shopify location for Brindle's Bar. Required to use the 'Move to bar' action on sales alerts."), body));
    barSlot_ = new QWidget(body);
    new QVBoxLayout(barSlot_);
    barSlot_->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(barSlot_);

    column->addWidget(settingsDivider(body));
    // The editor gets the container in place of a value and a callback. The monitor page listens
    // to the shop hours, so a change of them shows in its status line behind this dialog.
    column->addWidget(new staff::ShopHoursEditor(container, QStringLiteral("Shop Hours"),
        QStringLiteral("Set opening and closing times for each day. The monitor polls more frequently during these hours. "
                       "Also editable under Settings \u2192 Shop."),
        body));

    // The same pattern serves every IntervalRow here: the stored value, the choices and the
    // setting's default go into shownChoice(), and what comes back is the entry shown. Only a pick
    // by the user calls set().
    auto& lookback = container.notifier(salesMonitorLookbackProvider);
    column->addWidget(settingsDivider(body));
    column->addWidget(settingsHeading(QStringLiteral("Show Sales Back"), body));
    column->addWidget(settingsHint(QStringLiteral("How far back to load sales when the monitor starts or settings change."), body));
    column->addWidget(new IntervalRow(QStringLiteral("Show Sales Back"), lookbackChoices(),
        shownChoice(lookbackChoices(), lookback.ensureLoaded(), defaultOfRow(kMonitorLookback)),
        [&lookback](qint64 v) { lookback.set(v); }, body));

    // The monitor page listens to both intervals, so a new value also changes the "every" part of
    // its status line.
    auto& interval = container.notifier(salesMonitorIntervalProvider);
    auto& outOfHours = container.notifier(salesMonitorOutOfHoursIntervalProvider);
    column->addWidget(settingsDivider(body));
    column->addWidget(settingsHeading(QStringLiteral("Poll Intervals"), body));
    column->addWidget(new IntervalRow(QStringLiteral("During shop hours"), pollIntervalChoices(),
        shownChoice(pollIntervalChoices(), interval.ensureLoaded(), defaultOfRow(kMonitorInterval)),
        [&interval](qint64 v) { interval.set(v); }, body));
    column->addWidget(new IntervalRow(QStringLiteral("Outside shop hours"), outOfHoursIntervalChoices(),
        shownChoice(outOfHoursIntervalChoices(), outOfHours.ensureLoaded(), defaultOfRow(kMonitorOutOfHoursInterval)),
        [&outOfHours](qint64 v) { outOfHours.set(v); }, body));

    auto& reminders = container.notifier(salesAlertReminderEnabledProvider);
    column->addWidget(settingsDivider(body));
    column->addWidget(settingsHeading(QStringLiteral("Reminders"), body));
    column->addWidget(settingsHint(
        QStringLiteral("Repeat the alert sound during shop hours until an online order is acknowledged (dismissed)."), body));
    // When toggled arrives, the box already has its new state, so showReminderRows() can read it
    // from reminders_. reminderRows_ is created only further down; that works because
    // settingsSwitch() sets the first state before it connects this callback.
    column->addWidget(settingsSwitch(reminders_, QStringLiteral("Remind if unacknowledged"), {}, reminders.ensureLoaded(),
        [this, &reminders](bool on) {
            reminders.set(on);
            showReminderRows();
        },
        body));
    auto& every = container.notifier(salesAlertReminderIntervalProvider);
    auto& most = container.notifier(salesAlertReminderMaxCountProvider);
    // One holder for both reminder rows, so that hiding it hides them together. Their values are
    // kept while hidden and are there again when reminders are switched back on.
    reminderRows_ = new QWidget(body);
    auto* rows = new QVBoxLayout(reminderRows_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(new IntervalRow(QStringLiteral("Remind every"), reminderIntervalChoices(),
        shownChoice(reminderIntervalChoices(), every.ensureLoaded(), defaultOfRow(kAlertReminderInterval)),
        [&every](qint64 v) { every.set(v); }, reminderRows_));
    rows->addWidget(new IntervalRow(QStringLiteral("Max reminders"), reminderMaxChoices(),
        shownChoice(reminderMaxChoices(), most.ensureLoaded(), defaultOfRow(kAlertReminderMax)),
        [&most](qint64 v) { most.set(v); }, reminderRows_));
    column->addWidget(reminderRows_);
    column->addStretch();
    // The callback runs only on a change, so the rows' first visibility has to be set here.
    showReminderRows();

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* foot = new QHBoxLayout;
    foot->addStretch();
    foot->addWidget(close);
    outer->addLayout(foot);

    // Only the list of locations is watched. The chosen ids are not, since a picker already shows
    // what the user picked in it. The direct call below fills the slots for the first time.
    const auto redraw = [this](const auto&, const auto&) { showLocations(); };
    watches_.push_back(container_.listen(locationsProvider, redraw, false, this));
    showLocations();
}

// Gives null when no row has this label.
IntervalRow* SalesMonitorSettingsDialog::row(const QString& label) const { return findChild<IntervalRow*>(label); }

// Visibility follows the check box, not the stored setting, so it must be called after the box has
// changed.
void SalesMonitorSettingsDialog::showReminderRows() { reminderRows_->setVisible(reminders_->isChecked()); }

// Empties and refills both slots on each call, which makes it safe to repeat for every state of
// the list. The box pointers are null unless a picker is on show, so users of shopBox_ and barBox_
// must expect null while the list loads or after it failed.
void SalesMonitorSettingsDialog::showLocations()
{
    const state::AsyncValue<QList<ShopifyLocation>> locations = container_.read(locationsProvider);
    // What differs between shop and bar, so that one loop serves both. box is the address of the
    // member pointer, which lets the loop clear and set shopBox_ or barBox_ itself.
    struct Slot {
        QWidget* slot;
        QComboBox** box;
        const state::NotifierProvider<LocationIdNotifier>* setting;
        LocationRole role;
    };
    for (const Slot& s : {Slot{shopSlot_, &shopBox_, &shopLocationIdProvider, LocationRole::shop},
             Slot{barSlot_, &barBox_, &barLocationIdProvider, LocationRole::bar}}) {
        // takeAt() hands over the layout item but not its widget, so both are deleted; takeAt(0)
        // returns null once the layout is empty, which ends the loop. Without this, each change of
        // the list would add another picker under the last.
        while (QLayoutItem* item = s.slot->layout()->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        *s.box = nullptr;
        // Only the shop's failure label is remembered, and its pointer must not outlive the label
        // just deleted.
        if (s.slot == shopSlot_)
            shopFailure_ = nullptr;
        // A list wins over an error: if the state holds both, the pickers are shown. The failure
        // line needs an error and no list, and with neither the progress ring stands in. The
        // variable list is in scope in the else branch too.
        if (const QList<ShopifyLocation>* list = locations.valueOrNull(); !list && locations.hasError()) {
            QLabel* failure = ui::plainLabel(QStringLiteral("Could not load locations: ") + locations.error(), s.slot);
            failure->setStyleSheet(QStringLiteral("color: #c62828;"));
            failure->setWordWrap(true);
            s.slot->layout()->addWidget(failure);
            if (s.slot == shopSlot_)
                shopFailure_ = failure;
            continue;
        } else if (!list) {
            s.slot->layout()->addWidget(new ui::ProgressRing(20, palette().color(QPalette::Highlight), s.slot));
            continue;
        }
        auto* box = new QComboBox(s.slot);
        box->setPlaceholderText(QStringLiteral("Select location\u2026"));
        // Inactive locations can't be chosen.
        for (const ShopifyLocation& location : *locations.valueOrNull()) {
            if (location.isActive)
                box->addItem(location.name, location.id);
        }
        const std::optional<QString> stored = container_.notifier(*s.setting).ensureLoaded();
        // The placeholder shows at index -1, which is the case when nothing is stored and also
        // when the stored id is not offered, say because its location has become inactive. The
        // stored id itself stays as it is until the user picks another.
        box->setCurrentIndex(stored ? box->findData(*stored) : -1);
        // Copied out of s because the handler runs long after the loop, when the Slot objects are
        // gone.
        const auto* setting = s.setting;
        const LocationRole role = s.role;
        connect(box, &QComboBox::activated, this, [this, box, setting, role](int index) {
            const QString id = box->itemData(index).toString();
            if (id.isEmpty())
                return;
            // A pick is recorded in two places: the id setting that this picker reads back, and
            // the location roles, where the location gets the role and becomes the default for it.
            // Keep them together, or the two would name different locations. Note the argument
            // order: setRole() takes the id first, setDefault() the role.
            container_.notifier(*setting).set(id);
            LocationRolesNotifier& roles = container_.notifier(locationRolesProvider);
            roles.setRole(id, role);
            roles.setDefault(role, id);
        });
        s.slot->layout()->addWidget(box);
        *s.box = box;
    }
}

// Passes the sections on in the order they stand here. The texts are plain literals that quote
// labels set elsewhere, such as ONLINE, "Done" and "Dismiss all", and describe behaviour such as
// the hidden-sales view, so a change to one of those needs the same change here.
void showSalesMonitorHelp(QWidget* context)
{
    const QList<HelpSection> sections{
        {"Overview",
            "The Sales Monitor polls Shopify for new orders and alerts you every time a shop product is sold \u2014 whether "
            "online or in-store \u2014 so you always know what needs to be replenished or picked from the shelf for dispatch."},
        {"Setup",
            "Enable the monitor and choose the shop floor location with the settings (gear) icon. Without a shop location "
            "selected, stock levels will show as \"Unknown\"."},
        {"Channel Labels",
            "The badge beside the order number and time reads ONLINE (ordered on the web store: a bottle must be picked from "
            "the shop shelf for dispatch) or IN-STORE (a walk-in sale on the online store's own till). The whole order's "
            "total stands at the right of the same line."},
        {"Stock Indicator",
            "The stock left at the shop floor location after the sale. Green = multiple remaining. Amber = 1 left (consider "
            "fetching another from the warehouse). Red = OOS."},
        {"Shop Hours",
            "Opening and closing times for each weekday; a day switched off is closed. The monitor uses them to choose the "
            "poll interval and to decide when reminders are active."},
        {"Poll Intervals",
            "One interval while the shop is open and one outside shop hours. A shorter interval (e.g. 2 min) keeps alerts "
            "timely during trading; a longer interval (e.g. 30 min) reduces API calls overnight."},
        {"Alert Sound & Reminders",
            "The sound plays when a new online order arrives. Reminders repeat it at the chosen interval while the order is "
            "unacknowledged and the shop is open, up to the chosen maximum or without limit. The chime stops when the alert "
            "is dismissed or when this screen or the Orders screen is opened: viewing the alerts acknowledges them and "
            "silences the reminder without removing the cards. A genuinely new online sale starts the chime again. The "
            "banner shows at the top of every screen."},
        {"Dismissing across devices",
            "Alerts are shared by all devices: a dismissal (the X, \"Dismiss all\" or \"Move to bar\") clears the alert on "
            "every device within seconds. Online orders clear by themselves everywhere once fulfilled in Shopify; in-store "
            "sales do not (a till sale is fulfilled the moment it is rung up) and are dismissed by hand. Opening this screen "
            "silences the chime on this device only."},
        {"Show hidden / dismissed sales",
            "Tap the history icon in the top bar to reveal sales that have already been dismissed (on this or another "
            "device) within the current lookback window. They appear greyed with an \"Undo\" button; while the view is on, "
            "dismissed cards stay instead of fading away after a few seconds. Tap the icon again or \"Done\" to return to "
            "the normal view."},
        {"Viewing Product Stock",
            "Tap a product name (in blue) on an alert to open the Stock Levels sheet with the live quantity at every "
            "location of that variant. \"Edit\" next to a location writes a corrected quantity to Shopify at once."},
        {"Correcting Stock",
            "Tap a stock chip (for example \"2 left\") to open a correction dialog; the quantity saved is written to Shopify "
            "at once and the chip updates."},
        {"Moving a Sale to Brindle's Bar",
            "\"Move to bar\" on an alert card puts the quantity back into the shop's stock and takes it from the bar's stock "
            "by an inventory adjustment in Shopify, then dismisses the alert. The bar's location must be set in the "
            "settings first."},
        {"VAT Receipt",
            "\"VAT Receipt\" on an alert card opens the same VAT receipt as the Orders screen: it loads the whole order, "
            "shows the VAT breakdown and offers print and e-mail. On the tablet, e-mail opens the share sheet with the PDF "
            "attached; on Windows the PDF is saved and opened and an e-mail is started to attach it to. The VAT number "
            "must be set under Settings \u2192 Business Details first."},
        {"Dismissing Alerts",
            "Dismissed alerts are removed from the banner and greyed in this list. They are cleared when the app restarts "
            "and have no effect on Shopify orders or inventory."},
    };
    showHelpDialog(context, QStringLiteral("Sales Monitor"), sections);
}

} // namespace ravelin::sales
