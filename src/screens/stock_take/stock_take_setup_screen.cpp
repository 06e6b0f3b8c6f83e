/*
 * Builds the form that starts a stock take and turns its choices into a session. Each choice of
 * location, kind or filter is stored in a member and leads to a recount, which rebuilds the filter
 * choices, works out how many variants match and redraws the form from that state. Locations,
 * products and the default kind come from providers that the form follows, so it also changes
 * without user input. Starting looks for active sessions at the location first, asks whether to
 * join if there are some, and then puts the counting page in this page's place.
 */
#include "screens/stock_take/stock_take_setup_screen.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/device_providers.h"
#include "providers/online_store/inventory_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/stock/stock_repositories.h"
#include "providers/stock/stock_settings.h"
#include "providers/stock/stock_take_active_provider.h"
#include "repositories/stock/firestore_stock_take_repository.h"
#include "screens/stock_take/filter_dropdown.h"
#include "screens/stock_take/help/stock_take_help.h"
#include "screens/stock_take/stock_take_routes.h"
#include "services/stock/stock_take_item_rules.h"
#include "widgets/await_dialog.h"
#include "widgets/busy_button.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/progress_ring.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::stock_take {

namespace {

// The texts in character-code order (upper case before lower case).
QStringList optionList(QSet<QString> values)
{
    // A QSet has no stable order, so without the sort the dropdown entries could change places
    // from one recount to the next.
    QStringList sorted(values.begin(), values.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// These are also the dialog's result codes. Cancel has to stay 0, the value of QDialog::Rejected,
// so that dismissing the question with Escape means the same as pressing Cancel.
enum JoinAnswer { Cancel = 0, NewSession = 1, Join = 2 };

} // namespace

// A cycle count ignores the number, because its items come into being on first scan; the other
// kinds show it, so 42 gives "42 variants will be counted".
QString StockTakeSetupScreen::matchingText(StockTakeType type, qsizetype matching)
{
    if (type == StockTakeType::cycleCount)
        return QStringLiteral("No variants pre-loaded \u2014 items created on first scan");
    return QString::number(matching) + QStringLiteral(" variants will be counted");
}

// Builds all widgets first and follows the providers last, because the callbacks reach into the
// dropdowns, the card and the start button. The widgets belong to their Qt parents, while the
// container and router are held by reference and must outlive the screen.
StockTakeSetupScreen::StockTakeSetupScreen(
    state::ProviderContainer& container, navigation::Router& router, QString tabId, QWidget* parent)
    : QWidget(parent), container_(container), router_(router), tabId_(std::move(tabId))
{
    setObjectName(QStringLiteral("stockTakeSetupScreen"));
    const QColor ink = palette().color(QPalette::ButtonText);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* header = new ui::PageHeader(QStringLiteral("New Stock Take"), ui::PageHeader::Back::None, this);
    header->helpButton()->setToolTip(QStringLiteral("Help"));
    connect(header, &ui::PageHeader::helpClicked, this, [this] { showStockTakeSetupHelp(this); });
    layout->addWidget(header);

    // The order of adding matters: loading is page 0, the error page 1 and the form page 2, and
    // redrawLocations picks loading and form by these numbers.
    body_ = new QStackedWidget(this);
    auto* loading = new QWidget(body_);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ui::ProgressRing(32, palette().color(QPalette::Highlight), loading), 0, Qt::AlignCenter);
    body_->addWidget(loading);
    loadError_ = ui::plainLabel(QString(), body_);
    loadError_->setObjectName(QStringLiteral("locationsError"));
    loadError_->setAlignment(Qt::AlignCenter);
    body_->addWidget(loadError_);

    auto* scroll = new QScrollArea(body_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* form = new QWidget(scroll);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(12);

    column->addWidget(ui::plainLabel(QStringLiteral("Location"), form));
    location_ = new QComboBox(form);
    location_->setObjectName(QStringLiteral("locationChoice"));
    location_->setPlaceholderText(QStringLiteral("Location"));
    connect(location_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Refilling the list moves the current index too, and only a user's choice may change the
        // stored location. Index -1 means that nothing is selected and leaves the last choice
        // alone.
        if (fillingLocations_ || index < 0)
            return;
        locationId_ = location_->itemData(index).toString();
        locationName_ = location_->itemText(index);
        recount();
    });
    column->addWidget(location_);

    auto* kindRow = new QHBoxLayout;
    kindRow->setSpacing(0);
    kinds_ = new QButtonGroup(this);
    const std::pair<StockTakeType, QString> kindLabels[] = {{StockTakeType::full, QStringLiteral("Full Count")},
        {StockTakeType::partial, QStringLiteral("Partial Count")},
        {StockTakeType::cycleCount, QStringLiteral("Cycle Count")}};
    for (const auto& [type, label] : kindLabels) {
        auto* segment = new QPushButton(label, form);
        segment->setCheckable(true);
        // The enum value serves as the button id, so a click can be cast back to a kind and
        // chooseKind can find the button of a kind.
        kinds_->addButton(segment, int(type));
        kindRow->addWidget(segment);
    }
    // idClicked comes from clicks and not from setChecked, so kindChosen_ records a real choice
    // and stays false when the default kind is applied by code.
    connect(kinds_, &QButtonGroup::idClicked, this, [this](int id) {
        kindChosen_ = true;
        chooseKind(StockTakeType(id));
    });
    column->addLayout(kindRow);

    filters_ = new QWidget(form);
    auto* filterColumn = new QVBoxLayout(filters_);
    filterColumn->setContentsMargins(0, 0, 0, 0);
    productType_ = new FilterDropdown(QStringLiteral("Product Type"), filters_);
    productType_->setObjectName(QStringLiteral("productTypeFilter"));
    vendor_ = new FilterDropdown(QStringLiteral("Brand / Vendor"), filters_);
    vendor_->setObjectName(QStringLiteral("vendorFilter"));
    tag_ = new FilterDropdown(QStringLiteral("Tag"), filters_);
    tag_->setObjectName(QStringLiteral("tagFilter"));
    // Pairs each dropdown with the filter field it fills, so one handler serves all three. The
    // member pointer is captured by value because this array is gone once the constructor returns.
    const std::pair<FilterDropdown*, std::optional<QString> StockTakeFilter::*> dropdowns[] = {
        {productType_, &StockTakeFilter::productType}, {vendor_, &StockTakeFilter::vendor}, {tag_, &StockTakeFilter::tag}};
    for (const auto& [dropdown, field] : dropdowns) {
        filterColumn->addWidget(dropdown);
        connect(dropdown, &FilterDropdown::changed, this, [this, field](const std::optional<QString>& value) {
            // An empty optional clears that one field and leaves the other two filters in force.
            filter_.*field = value;
            recount();
        });
    }
    column->addWidget(filters_);

    zeroBox_ = new QWidget(form);
    auto* zeroColumn = new QVBoxLayout(zeroBox_);
    zeroColumn->setContentsMargins(0, 0, 0, 0);
    zeroSwitch_ = new QCheckBox(QStringLiteral("Set uncounted items to zero on close"), zeroBox_);
    zeroSwitch_->setObjectName(QStringLiteral("zeroUncounted"));
    connect(zeroSwitch_, &QCheckBox::toggled, this, [this](bool on) { zeroUncounted_ = on; });
    zeroColumn->addWidget(zeroSwitch_);
    zeroColumn->addWidget(ui::plainLabel(QStringLiteral("When closing the session you will be shown all uncounted "
                                                        "variants and can choose which to zero in Shopify."),
        zeroBox_));
    column->addWidget(zeroBox_);

    auto* card = new QFrame(form);
    card->setFrameShape(QFrame::StyledPanel);
    auto* cardRow = new QHBoxLayout(card);
    auto* infoIcon = new QLabel(card);
    infoIcon->setPixmap(ui::materialIcon(QStringLiteral("info_outline"), ink, 20).pixmap(20, 20));
    cardRow->addWidget(infoIcon);
    card_ = ui::plainLabel(QString(), card);
    card_->setObjectName(QStringLiteral("matchingCard"));
    cardRow->addWidget(card_, 1);
    column->addWidget(card);

    auto* advancedToggle = new QToolButton(form);
    advancedToggle->setObjectName(QStringLiteral("advancedToggle"));
    advancedToggle->setText(QStringLiteral("Advanced"));
    advancedToggle->setCheckable(true);
    advancedToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    advancedToggle->setArrowType(Qt::RightArrow);
    column->addWidget(advancedToggle);
    auto* advanced = new QWidget(form);
    auto* advancedColumn = new QVBoxLayout(advanced);
    advancedColumn->setContentsMargins(16, 0, 0, 0);
    advancedColumn->addWidget(ui::plainLabel(QStringLiteral("Discrepancy warning threshold (%)"), advanced));
    auto* thresholdRow = new QHBoxLayout;
    thresholdField_ = new QLineEdit(QString::number(threshold_), advanced);
    thresholdField_->setObjectName(QStringLiteral("thresholdField"));
    // Lets only digits through, which keeps out signs and decimal points. Empty text is still
    // accepted, so the field can be cleared while typing.
    thresholdField_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), thresholdField_));
    connect(thresholdField_, &QLineEdit::textChanged, this, [this](const QString& text) {
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        // Only whole numbers from 1 to 100 are taken over. Clearing the field makes the conversion
        // fail, and the last accepted threshold stays in use.
        if (ok && value >= 1 && value <= 100)
            threshold_ = value;
    });
    thresholdRow->addWidget(thresholdField_);
    thresholdRow->addWidget(ui::plainLabel(QStringLiteral("%"), advanced));
    thresholdRow->addStretch(1);
    advancedColumn->addLayout(thresholdRow);
    advancedColumn->addWidget(ui::plainLabel(QStringLiteral("Show a warning if this % of items are short."), advanced));
    advanced->setVisible(false);
    connect(advancedToggle, &QToolButton::toggled, this, [advanced, advancedToggle](bool open) {
        advanced->setVisible(open);
        advancedToggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    });
    column->addWidget(advanced);

    start_ = new ui::BusyButton(QStringLiteral("Start Counting"), form);
    start_->setObjectName(QStringLiteral("startCounting"));
    start_->setIcon(ui::materialIcon(QStringLiteral("play_arrow"), palette().color(QPalette::HighlightedText), 20));
    start_->setDefault(true);
    // A clicked signal cannot await a coroutine, so the task is started detached; startCounting
    // itself catches exceptions from the store and reports them.
    connect(start_, &QPushButton::clicked, this,
        [this] { platform::startDetached(startCounting(), QStringLiteral("stock-take-start")); });
    column->addWidget(start_);
    column->addStretch(1);
    scroll->setWidget(form);
    body_->addWidget(scroll);
    layout->addWidget(body_, 1);

    // The default kind applies only until the user has clicked one, so a setting that arrives or
    // changes later does not overturn that choice.
    ui::follow(this, container_, cycleCountDefaultProvider, [this](bool cycle) {
        if (!kindChosen_)
            chooseKind(cycle ? StockTakeType::cycleCount : StockTakeType::full);
    });
    ui::follow(this, container_, locationsProvider, [this](const auto&) { redrawLocations(); });
    // No immediate call is needed here, because the recount below draws the first state in any
    // case; this one covers later changes of the catalogue.
    ui::follow(this, container_, allProductsUnfilteredProvider, [this](const auto&) { recount(); }, ui::Now::No);
    recount();
}

// Shows the page that fits the state of the locations: error, loading or form. An error is tested
// first, so it wins over any other state.
void StockTakeSetupScreen::redrawLocations()
{
    const auto& locations = container_.read(locationsProvider);
    if (locations.hasError()) {
        loadError_->setText(QStringLiteral("Error loading locations: ") + locations.error());
        body_->setCurrentWidget(loadError_);
        return;
    }
    if (!locations.isData()) {
        body_->setCurrentIndex(0);
        return;
    }
    // Clearing and refilling emit index changes. The flag makes the handler ignore them; otherwise
    // a refill could overwrite the user's location and trigger needless recounts.
    fillingLocations_ = true;
    location_->clear();
    for (const ShopifyLocation& location : *locations.valueOrNull()) {
        if (location.isActive)
            location_->addItem(location.name, location.id);
    }
    // The choice is looked up by id, since its row may differ after a refill. Without a choice the
    // index is -1, which shows the placeholder.
    location_->setCurrentIndex(locationId_ ? location_->findData(*locationId_) : -1);
    fillingLocations_ = false;
    body_->setCurrentIndex(2);
}

// Used both for clicks and for the default kind. Checking the button also unchecks the previous
// one, as a button group is exclusive unless told otherwise.
void StockTakeSetupScreen::chooseKind(StockTakeType type)
{
    type_ = type;
    kinds_->button(int(type))->setChecked(true);
    recount();
}

// Recomputes everything that depends on the catalogue and the choices, then redraws. Handlers that
// change the location, the kind or a filter must end here, or the card and the start button would
// show an old count.
void StockTakeSetupScreen::recount()
{
    // Without product data this is an empty catalogue: the dropdowns get no choices and the count
    // is 0, which blocks full and partial counts.
    const Catalogue catalogue = container_.read(allProductsUnfilteredProvider).valueOr({});
    QSet<QString> types;
    QSet<QString> vendors;
    QSet<QString> tags;
    // The choices come from the whole catalogue, not from what already matches, so picking a
    // vendor does not shorten the list of product types. Missing and empty types and vendors are
    // left out.
    for (const ProductRecord& product : catalogue) {
        if (product->productType && !product->productType->isEmpty())
            types.insert(*product->productType);
        if (product->vendor && !product->vendor->isEmpty())
            vendors.insert(*product->vendor);
        for (const QString& tag : product->tags)
            tags.insert(tag);
    }
    productType_->setChoices(optionList(types), filter_.productType);
    vendor_->setChoices(optionList(vendors), filter_.vendor);
    tag_->setChoices(optionList(tags), filter_.tag);

    // Stays 0 without a location and for a cycle count; canStart treats these two cases
    // differently.
    matching_ = 0;
    if (locationId_ && type_ != StockTakeType::cycleCount) {
        const StockTakeProductStatuses statuses{container_.read(showDraftProductsProvider),
            container_.read(showArchivedProductsProvider), container_.read(showUnlistedProductsProvider)};
        // The filters count only for a partial take. filter_ itself is kept, so switching from
        // partial to full and back brings the earlier filters into force again. startCounting
        // picks the filter by the same rule, and the two must agree for the card to match the
        // session.
        const StockTakeFilter filter = type_ == StockTakeType::partial ? filter_ : StockTakeFilter{};
        // The number is the size of the item list built for these choices at the current time, so
        // it follows the same rules as the items themselves, including which draft, archived and
        // unlisted products are let in.
        matching_ = sessionItems(catalogue, type_, filter, *locationId_, statuses, container_.read(clockProvider)()).size();
    }
    redraw();
}

// Only shows the stored state and computes no count, so matching_ must be up to date before the
// call.
void StockTakeSetupScreen::redraw()
{
    filters_->setVisible(type_ == StockTakeType::partial);
    zeroBox_->setVisible(type_ == StockTakeType::full);
    card_->setText(matchingText(type_, matching_));
    start_->setBusy(starting_);
    start_->setEnabled(canStart());
}

bool StockTakeSetupScreen::canStart() const
{
    // A location is needed in every case. With 0 matching variants a full or partial take cannot
    // start, but a cycle count can, because it begins without items.
    return locationId_ && (type_ == StockTakeType::cycleCount || matching_ != 0) && !starting_;
}

// Returns a JoinAnswer as an int. The name is taken by value because a coroutine can outlive its
// caller's arguments while the dialog is open.
QCoro::Task<int> StockTakeSetupScreen::askJoinOrNew(QString locationName)
{
    auto* dialog = new QDialog(this);
    dialog->setWindowTitle(QStringLiteral("Active session exists"));
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(ui::plainLabel(QStringLiteral("A stock take is already in progress at ") + locationName
            + QStringLiteral(".\n\nJoin to count alongside the other device, or start a new independent session."),
        dialog));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const std::pair<QString, int> answers[]
        = {{QStringLiteral("Cancel"), Cancel}, {QStringLiteral("New Session"), NewSession}, {QStringLiteral("Join"), Join}};
    for (const auto& [label, answer] : answers) {
        auto* button = new QPushButton(label, dialog);
        // Push buttons in a dialog are auto-default, which would let Enter follow the focus. With
        // that off, Join is the one default button.
        button->setAutoDefault(false);
        button->setDefault(answer == Join);
        connect(button, &QPushButton::clicked, dialog, [dialog, answer] { dialog->done(answer); });
        buttons->addWidget(button);
    }
    column->addLayout(buttons);
    co_return co_await ui::awaitDialog(dialog);
}

// Runs from the press to the page change: check, mark as starting, look for active sessions,
// perhaps ask, then join or create. Cancelling and failing both end with the button usable again.
QCoro::Task<> StockTakeSetupScreen::startCounting()
{
    if (!canStart())
        co_return;
    // The screen may be deleted during any co_await, so self is tested after each one before a
    // member is touched. The container is bound to a local reference, so using it does not go
    // through this.
    QPointer self(this);
    state::ProviderContainer& container = container_;
    // Disabled from the first press: a second press during the check or the question
    // would make a second session.
    starting_ = true;
    redraw();
    // canStart has made sure that a location is set. It is copied before the first wait, so the
    // check, the question and the new session all refer to the same location even if the form
    // changes meanwhile.
    const QString locationId = *locationId_;
    const QString locationName = locationName_.value_or(QString());
    try {
        QList<StockTakeSession> open = co_await container.read(stockTakeRepositoryProvider)->activeSessionsAtLocation(locationId);
        if (!self)
            co_return;
        int answer = Cancel;
        if (!open.isEmpty()) {
            answer = co_await askJoinOrNew(locationName);
            if (!self)
                co_return;
            if (answer == Join) {
                // The newest of them: the store gives them in no order.
                const auto newest = std::max_element(open.begin(), open.end(),
                    [](const StockTakeSession& a, const StockTakeSession& b) { return a.startedAt < b.startedAt; });
                replacePage(container, router_, tabId_, countRoute(newest->id));
            }
        }
        // With no active session the question was never asked and answer is still Cancel, hence
        // the separate test for an empty list. A real Cancel fails both tests and creates nothing.
        if (open.isEmpty() || answer == NewSession) {
            const StockTakeFilter filter = type_ == StockTakeType::partial ? filter_ : StockTakeFilter{};
            const QString id = co_await container.notifier(stockTakeActiveProvider)
                                   .createSession(filter, locationId, locationName, type_, threshold_, zeroUncounted_);
            // If the screen has gone by now, the session still exists but no page is replaced,
            // since the router and tab id belong to the screen.
            if (self)
                replacePage(container, router_, tabId_, countRoute(id));
        }
    } catch (const std::exception& e) {
        if (self)
            ui::showTransientMessage(self, QStringLiteral("Failed to start session: ") + errorMessage(e), ui::MessageTone::Error);
    }
    // Replacing the page can delete this screen, so a successful start needs this test as well. If
    // the screen is still there, the button is released whatever the outcome was.
    if (!self)
        co_return;
    starting_ = false;
    redraw();
}

} // namespace ravelin::stock_take
