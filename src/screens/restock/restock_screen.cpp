/*
 * Finds what to move from one location to another by tallying sales since a date against the
 * catalogue, and lets the user edit the resulting lines. The list lives in lines_ with its index
 * in index_; the two are replaced together, and a copy goes to the suggestions provider so that a
 * later opening can show it again. Changes end in showList, which feeds the list widget, or in
 * redraw, which picks the visible page and sets the buttons from the current state. A run suspends
 * several times, so run_ numbers the runs and a reset or restore makes an older one give up. The
 * session keeper reads and changes the screen through hooks that the constructor hands it.
 */
#include "screens/restock/restock_screen.h"

#include "design/widgets/material_icon.h"
#include "models/accounts/app_user.h"
#include "platform/background.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "platform/value_releaser.h"
#include "providers/accounts/location_roles_provider.h"
#include "providers/accounts/staff_providers.h"
#include "providers/device_providers.h"
#include "providers/online_store/inventory_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/orders/shopify_orders_api_provider.h"
#include "providers/stock/restock_boxes.h"
#include "providers/stock/restock_session_writes.h"
#include "providers/stock/restock_suggestions_provider.h"
#include "providers/stock/transfer_provider.h"
#include "providers/value_releaser_provider.h"
#include "screens/restock/catalogue_wait.h"
#include "screens/restock/restock_location_selector.h"
#include "screens/restock/restock_session_keeper.h"
#include "screens/restock/since_date_row.h"
#include "screens/restock/suggestion_list.h"
#include "services/online_store/shopify_exception.h"
#include "services/stock/restock_sales.h"
#include "state/provider_container.h"
#include "utils/stock/restock_session_data.h"
#include "utils/stock/restock_suggestions.h"
#include "utils/stock/stock_level_records.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/progress_ring.h"
#include "widgets/provider_follow.h"
#include "widgets/toolbar_button.h"
#include "widgets/transient_message.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace ravelin::restock {

namespace {

const QColor kGreen(0x2E, 0x7D, 0x32);
// How long a run waits for the catalogue's first data.
constexpr std::chrono::minutes kCatalogueWait(1);
const QColor kErrorRed(0xD3, 0x2F, 0x2F);

// Builds a page with a stretch above the picture but none below the text, so that a caller can
// append a button first and then close the column with its own stretch. The text label is handed
// back through the reference for callers that change it later.
QWidget* iconAndText(const QString& icon, const QColor& colour, QLabel*& text, const QString& message, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    auto* picture = new QLabel(page);
    picture->setPixmap(ui::materialPixmap(icon, 48, colour, page->devicePixelRatioF()));
    picture->setAlignment(Qt::AlignCenter);
    column->addWidget(picture);
    text = ui::plainLabel(message, page);
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    column->addWidget(text);
    return page;
}

// Gives nothing both for an unset id and for an id that is no longer among the locations, so
// callers can supply one fallback for the two cases with value_or.
std::optional<ShopifyLocation> locationWithId(const QList<ShopifyLocation>& locations, const std::optional<QString>& id)
{
    if (!id)
        return std::nullopt;
    for (const ShopifyLocation& location : locations) {
        if (location.id == *id)
            return location;
    }
    return std::nullopt;
}

} // namespace

// The keeper is made before build(), whose callbacks use it. Both follows are told not to report
// at once, so showLocations and redraw are called by hand to draw the first state.
RestockScreen::RestockScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), releaser_(container.read(valueReleaserProvider))
{
    setObjectName(QStringLiteral("restockScreen"));
    lastRestock_ = readLastRestockDate(container_);
    RestockSessionKeeper::Hooks hooks;
    hooks.snapshot = [this] { return snapshot(); };
    // Without a list this gives an empty set, the same as for a list with no lines.
    hooks.listedVariants = [this] {
        QSet<QString> variants;
        if (lines_) {
            for (const SuggestedItem& line : *lines_)
                variants.insert(line.variantId());
        }
        return variants;
    };
    hooks.sinceDate = [this] { return sinceDate_; };
    hooks.apply = [this](RestoredSession restored) { applyRestored(std::move(restored)); };
    hooks.sinceDateChanged = [this](std::optional<QDateTime> date) { sinceDateChangedElsewhere(std::move(date)); };
    hooks.goneElsewhere = [this] { goneElsewhere(); };
    keeper_ = new RestockSessionKeeper(container_, this, std::move(hooks));
    build();
    ui::follow(this, container_, transferProvider, [this](const TransferState&) { redraw(); }, ui::Now::No);
    ui::follow(this, container_, locationsProvider, [this](const state::AsyncValue<QList<ShopifyLocation>>& value) {
        // Defaults go in before the selector is shown, so a selector built by showLocations starts
        // from locations that are already chosen.
        if (const QList<ShopifyLocation>* locations = value.valueOrNull())
            applyDefaultLocations(*locations);
        showLocations();
    }, ui::Now::No);
    showLocations();
    redraw();
    // A zero timer fires once control is back in the event loop, so the constructor does not wait
    // for the list to be loaded. With this as its context, it does not fire if the screen is
    // destroyed first.
    QTimer::singleShot(0, this, &RestockScreen::afterFirstFrame);
}

RestockScreen::~RestockScreen()
{
    // The list with its edits stays for the next opening.
    if (lines_)
        container_.notifier(restockSuggestionsProvider).set(*lines_);
    // The keeper's hooks read this screen's members, so the flush belongs in the destructor's
    // body, where they still exist.
    keeper_->flush();
}

// Brings back the list left by an earlier opening, or starts a restore when the provider holds
// none. The locations are read here as well because the follow in the constructor reports only
// later changes and would miss a value that had already arrived.
void RestockScreen::afterFirstFrame()
{
    if (const std::optional<QList<SuggestedItem>>& cached = container_.notifier(restockSuggestionsProvider).state())
        // A list kept from an earlier opening was saved when a draft of it is kept.
        setList(*cached, readRestockDraft(container_).has_value());
    else
        platform::startDetached(keeper_->restore(), QStringLiteral("restock restore"));
    const state::AsyncValue<QList<ShopifyLocation>> locations = container_.read(locationsProvider);
    if (locations.valueOrNull())
        applyDefaultLocations(*locations.valueOrNull());
    keeper_->subscribe();
}

// Creates the widgets once and leaves their visibility, counts and current page to redraw. Texts
// left empty here, such as those of the max levels action and the picking button, are also filled
// there.
void RestockScreen::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new ui::PageHeader(QStringLiteral("Restock Transfer"), ui::PageHeader::Back::None, this);
    addManually_ = ui::toolbarButton(QStringLiteral("playlist_add"), QStringLiteral("Add items manually"), header);
    connect(addManually_, &QToolButton::clicked, this, &RestockScreen::openManualAdd);
    header->addBarWidget(addManually_);
    saveDraft_ = ui::toolbarButton(QStringLiteral("cloud_upload"), QStringLiteral("Save draft"), header);
    connect(saveDraft_, &QToolButton::clicked, this,
        [this] { platform::startDetached(saveDraft(), QStringLiteral("restock save draft")); });
    header->addBarWidget(saveDraft_);
    menuButton_ = ui::toolbarButton(QStringLiteral("more_vert"), QString(), header);
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    menu_ = new QMenu(menuButton_);
    print_ = menu_->addAction(QStringLiteral("Print"));
    exportPdf_ = menu_->addAction(QStringLiteral("Export PDF"));
    exportCsv_ = menu_->addAction(QStringLiteral("Export CSV"));
    exportDivider_ = menu_->addSeparator();
    saveMax_ = menu_->addAction(QString());
    connect(print_, &QAction::triggered, this, [this] { platform::startDetached(print(), QStringLiteral("restock print")); });
    connect(exportPdf_, &QAction::triggered, this,
        [this] { platform::startDetached(exportPdf(), QStringLiteral("restock export")); });
    connect(exportCsv_, &QAction::triggered, this,
        [this] { platform::startDetached(exportCsv(), QStringLiteral("restock export")); });
    connect(saveMax_, &QAction::triggered, this,
        [this] { platform::startDetached(saveMaxLevels(), QStringLiteral("restock save max levels")); });
    menuButton_->setMenu(menu_);
    header->addBarWidget(menuButton_);
    reset_ = new QToolButton(header);
    reset_->setText(QStringLiteral("Reset"));
    reset_->setIcon(ui::materialIcon(QStringLiteral("refresh"), palette().color(QPalette::ButtonText), 18));
    reset_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    reset_->setAutoRaise(true);
    connect(reset_, &QToolButton::clicked, this, &RestockScreen::reset);
    header->addBarWidget(reset_);
    help_ = header->helpButton();
    connect(header, &ui::PageHeader::helpClicked, this, &RestockScreen::showHelp);
    column->addWidget(header);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 0, 12, 12);
    // Holds the progress ring and the error label; showLocations later inserts the selector above
    // them at index 0.
    locationArea_ = new QVBoxLayout;
    locationsLoading_ = new ui::ProgressRing(18, palette().color(QPalette::Highlight), this);
    locationArea_->addWidget(locationsLoading_);
    locationsError_ = ui::plainLabel(QString(), this);
    locationsError_->setStyleSheet(QStringLiteral("color: %1;").arg(kErrorRed.name()));
    locationArea_->addWidget(locationsError_);
    body->addLayout(locationArea_);
    sinceRow_ = new SinceDateRow(this);
    connect(sinceRow_, &SinceDateRow::tapped, this, &RestockScreen::pickSinceDate);
    connect(sinceRow_, &SinceDateRow::cleared, this, &RestockScreen::clearSinceDate);
    body->addWidget(sinceRow_);

    main_ = new QStackedWidget(this);
    noLocations_ = ui::plainLabel(QStringLiteral("Select source and destination locations above"), main_);
    noLocations_->setAlignment(Qt::AlignCenter);
    main_->addWidget(noLocations_);
    spinner_ = new QWidget(main_);
    auto* spinning = new QVBoxLayout(spinner_);
    spinning->addWidget(new ui::ProgressRing(36, palette().color(QPalette::Highlight), spinner_), 0, Qt::AlignCenter);
    main_->addWidget(spinner_);
    // Passing failedText_ by reference binds it to this page's label, into which redraw writes the
    // message of a failed run.
    failed_ = iconAndText(QStringLiteral("error_outline"), kErrorRed, failedText_, QString(), main_);
    retry_ = new QPushButton(QStringLiteral("Retry"), failed_);
    connect(retry_, &QPushButton::clicked, this, [this] { platform::startDetached(findItems(), QStringLiteral("restock run")); });
    // The cast relies on iconAndText giving its page a QVBoxLayout; another layout there would
    // break this line and the similar ones below.
    static_cast<QVBoxLayout*>(failed_->layout())->addWidget(retry_, 0, Qt::AlignCenter);
    static_cast<QVBoxLayout*>(failed_->layout())->addStretch(1);
    main_->addWidget(failed_);
    QLabel* startText = nullptr;
    start_ = iconAndText(QStringLiteral("inventory"), palette().color(QPalette::PlaceholderText), startText,
        QStringLiteral("Tap below to find items that need restocking"), main_);
    find_ = new QPushButton(ui::materialIcon(QStringLiteral("auto_awesome"), palette().color(QPalette::ButtonText), 18),
        QStringLiteral("Find Items to Restock"), start_);
    connect(find_, &QPushButton::clicked, this, [this] { platform::startDetached(findItems(), QStringLiteral("restock run")); });
    static_cast<QVBoxLayout*>(start_->layout())->addWidget(find_, 0, Qt::AlignCenter);
    static_cast<QVBoxLayout*>(start_->layout())->addStretch(1);
    main_->addWidget(start_);
    QLabel* stockedText = nullptr;
    stocked_ = iconAndText(QStringLiteral("check_circle"), kGreen, stockedText,
        QStringLiteral("All stocked up \u2014 nothing to restock"), main_);
    static_cast<QVBoxLayout*>(stocked_->layout())->addStretch(1);
    main_->addWidget(stocked_);

    // The filter callbacks share one pattern: change filters_, then call showList, which passes
    // the whole set of filters to the list again. They do not touch the lines, so a line hidden by
    // a filter keeps its included mark and still counts as selected.
    SuggestionList::Callbacks calls;
    calls.lineChanged = [this](int line) { lineChanged(line); };
    calls.categoryChosen = [this](std::optional<QString> type) {
        filters_.categoryFilter = std::move(type);
        showList();
    };
    calls.nameSortChosen = [this](std::optional<NameSort> sort) {
        filters_.nameSort = sort;
        showList();
    };
    calls.sizeSortChosen = [this](std::optional<SizeSort> sort) {
        filters_.sizeSort = sort;
        showList();
    };
    calls.sizeToggled = [this](const QString& size, bool on) {
        // Removing the size first keeps it in the list at most once, even if it is switched on
        // twice.
        filters_.selectedSizes.removeAll(size);
        if (on)
            filters_.selectedSizes.append(size);
        showList();
    };
    // Clears just the category and the sizes; the sorting, the grouping and the show switches stay
    // as they are.
    calls.filtersCleared = [this] {
        filters_.categoryFilter.reset();
        filters_.selectedSizes.clear();
        showList();
    };
    calls.groupByType = [this](bool on) {
        filters_.groupByType = on;
        showList();
    };
    calls.showOutOfStock = [this](bool on) {
        filters_.showOutOfStock = on;
        showList();
    };
    calls.showRecentlySold = [this](bool on) {
        filters_.showRecentlySold = on;
        showList();
    };
    calls.showBelowMinStock = [this](bool on) {
        filters_.showBelowMinStock = on;
        showList();
    };
    calls.showMinMax = [this](bool on) {
        filters_.showMinMax = on;
        showList();
    };
    calls.selectAll = [this] { setAllIncluded(true); };
    calls.deselectAll = [this] { setAllIncluded(false); };
    list_ = new SuggestionList(container_, std::move(calls), main_);
    main_->addWidget(list_);
    body->addWidget(main_, 1);

    auto* foot = new QHBoxLayout;
    foot->addStretch(1);
    pickingNote_ = ui::plainLabel(QString(), this);
    foot->addWidget(pickingNote_);
    picking_ = new QPushButton(ui::materialIcon(QStringLiteral("list"), palette().color(QPalette::ButtonText), 18),
        QString(), this);
    picking_->setObjectName(QStringLiteral("pickingListButton"));
    connect(picking_, &QPushButton::clicked, this,
        [this] { platform::startDetached(goToPickingList(), QStringLiteral("restock picking list")); });
    foot->addWidget(picking_);
    body->addLayout(foot);
    column->addLayout(body, 1);
}

// Brings the location area in line with the provider's value. The ring shows only while there is
// no data yet, so a reload that still holds the earlier locations leaves the selector in view.
void RestockScreen::showLocations()
{
    const state::AsyncValue<QList<ShopifyLocation>> value = container_.read(locationsProvider);
    locationsLoading_->setVisible(value.isLoading() && !value.valueOrNull());
    locationsError_->setVisible(value.hasError());
    locationsError_->setText(QStringLiteral("Could not load locations: ") + value.error());
    const QList<ShopifyLocation> locations = value.valueOrNull() ? *value.valueOrNull() : QList<ShopifyLocation>();
    // The selector copies its locations when it is made, so a changed list needs a new one. An
    // equal list keeps the existing widget; the test for a null selector_ lets even an empty first
    // list create one.
    if (value.valueOrNull() && (!selector_ || locations != shownLocations_)) {
        delete selector_;
        shownLocations_ = locations;
        selector_ = new LocationSelector(container_, locations, [this] { reset(); }, this);
        locationArea_->insertWidget(0, selector_);
    }
    redraw();
}

// Fills only the sides that are still unset, so a location already chosen is kept. With A and B
// and no role defaults, from becomes A and to becomes B. With A alone, both become A, and redraw
// then disables the picking button.
void RestockScreen::applyDefaultLocations(const QList<ShopifyLocation>& locations)
{
    if (locations.isEmpty())
        return;
    TransferNotifier& transfer = container_.notifier(transferProvider);
    // A copy, since the setters below change the notifier's state while the original values are
    // still being tested.
    const TransferState state = transfer.state();
    if (state.fromLocation && state.toLocation)
        return;
    QSet<QString> valid;
    for (const ShopifyLocation& location : locations)
        valid.insert(location.id);
    const LocationRoleConfig& roles = container_.notifier(locationRolesProvider).ensureLoaded();
    std::optional<ShopifyLocation> from = state.fromLocation;
    if (!from) {
        // The role's default comes first; if there is none, or its id is not in the list, the
        // first location is used.
        from = locationWithId(locations, roles.defaultForRole(LocationRole::warehouse, valid)).value_or(locations.first());
        transfer.setFromLocation(*from);
    }
    if (!state.toLocation) {
        std::optional<ShopifyLocation> to = locationWithId(locations, roles.defaultForRole(LocationRole::shop, valid));
        if (!to) {
            // Without a shop default, the first location that differs from the source is taken. If
            // no other exists, to stays empty and the last location is used below.
            for (const ShopifyLocation& location : locations) {
                if (location.id != from->id) {
                    to = location;
                    break;
                }
            }
        }
        transfer.setToLocation(to.value_or(locations.last()));
    }
}

// Gives the message of the page in view, and an empty string for the spinner and the list. The
// start and stocked texts are written out a second time here, so a change of either in build() has
// to be made here too.
QString RestockScreen::mainText() const
{
    QWidget* shown = main_->currentWidget();
    if (shown == noLocations_)
        return noLocations_->text();
    if (shown == failed_)
        return failedText_->text();
    if (shown == start_)
        return QStringLiteral("Tap below to find items that need restocking");
    if (shown == stocked_)
        return QStringLiteral("All stocked up \u2014 nothing to restock");
    return QString();
}

// Counts over all lines, not just those the filters let through, so the number on the picking
// button can exceed the ticked lines in view.
int RestockScreen::selectedCount() const
{
    if (!lines_)
        return 0;
    return int(std::count_if(lines_->cbegin(), lines_->cend(), [](const SuggestedItem& line) { return line.included; }));
}

int RestockScreen::changedLevelCount() const
{
    if (!lines_)
        return 0;
    return int(std::count_if(lines_->cbegin(), lines_->cend(), [](const SuggestedItem& line) { return levelsChanged(line); }));
}

// Derives the visible page and the state of the buttons from the members, so it can be called
// after any change. It does not pass new lines or filters to the list widget; that takes showList.
void RestockScreen::redraw()
{
    const TransferState& transfer = container_.notifier(transferProvider).state();
    const bool bothSet = transfer.fromLocation && transfer.toLocation;
    addManually_->setVisible(bothSet);
    saveDraft_->setVisible(lines_.has_value());
    menuButton_->setVisible(lines_.has_value());
    reset_->setVisible(lines_.has_value());
    sinceRow_->setVisible(bothSet);
    sinceRow_->setDates(lastRestock_, sinceDate_, container_.read(clockProvider)());
    // The order of the tests is the order of precedence: missing locations hide everything else, a
    // run in progress hides an old error, and an error hides a list. An unset lines_ means that
    // there is no result yet, while an empty one means that a result held nothing to restock.
    if (!bothSet)
        main_->setCurrentWidget(noLocations_);
    else if (loading_)
        main_->setCurrentWidget(spinner_);
    else if (error_) {
        failedText_->setText(*error_);
        main_->setCurrentWidget(failed_);
    } else if (!lines_)
        main_->setCurrentWidget(start_);
    else if (lines_->isEmpty())
        main_->setCurrentWidget(stocked_);
    else
        main_->setCurrentWidget(list_);

    const int selected = selectedCount();
    picking_->setText(QStringLiteral("Picking List (") + QString::number(selected) + QLatin1Char(')'));
    picking_->setVisible(selected > 0);
    // The test of bothSet comes first because the two optionals may only be dereferenced when both
    // hold a value.
    const bool sameLocations = bothSet && transfer.fromLocation->id == transfer.toLocation->id;
    picking_->setEnabled(!sameLocations);
    picking_->setToolTip(sameLocations ? QStringLiteral("Choose two different locations.") : QString());
    pickingNote_->setText(QStringLiteral("Choose two different locations."));
    pickingNote_->setVisible(selected > 0 && sameLocations);
    for (QAction* action : {print_, exportPdf_, exportCsv_, exportDivider_})
        action->setVisible(selected > 0);
    // With three lines whose levels were changed the action reads "Save max levels (3)". It is
    // disabled at zero and while a save is running, so a second save cannot be started from the
    // menu meanwhile.
    saveMax_->setText(savingLevels_ ? QStringLiteral("Saving max levels\u2026")
                                    : QStringLiteral("Save max levels (") + QString::number(changedLevelCount()) + QLatin1Char(')'));
    saveMax_->setEnabled(!savingLevels_ && changedLevelCount() > 0);
}

// The list widget is passed pointers to lines_ and index_, so this has to be called again whenever
// either is replaced. Without a list or a location the widget is left alone and redraw moves to
// another page.
void RestockScreen::showList()
{
    const TransferState& transfer = container_.notifier(transferProvider).state();
    if (lines_ && index_ && transfer.fromLocation && transfer.toLocation)
        list_->show(&*lines_, index_.get(), *transfer.fromLocation, *transfer.toLocation, lastRestock_, sinceDate_, filters_);
    redraw();
}

void RestockScreen::setList(QList<SuggestedItem> lines, bool continuing)
{
    // The index is built in its own statement before the lines are moved. Within one call the
    // order of the arguments is not fixed, and the index could be made from an emptied list.
    auto index = std::make_unique<SuggestionIndex>(lines);
    setList(std::move(lines), std::move(index), continuing);
}

// Expects an index that covers exactly these lines. The old pair is let go first, and the keeper
// is told once the new one is in place, so its hooks read the new list.
void RestockScreen::setList(QList<SuggestedItem> lines, std::unique_ptr<SuggestionIndex> index, bool continuing)
{
    letGoList();
    lines_ = std::move(lines);
    index_ = std::move(index);
    keeper_->listReplaced(continuing);
    showList();
}

// Leaves lines_ unset rather than empty, so redraw shows the start page and not the one for a
// result without lines.
void RestockScreen::clearList()
{
    letGoList();
    keeper_->listReplaced();
    showList();
}

// The exchange empties both members in the same step as it moves their contents into the pair, so
// lines_ and index_ never disagree. The releaser then owns the old values, and nothing here may
// use them any more.
void RestockScreen::letGoList()
{
    releaser_->release(std::make_pair(std::exchange(lines_, std::nullopt), std::exchange(index_, nullptr)));
}

// The line is a position in lines_, and one outside the list is ignored. The keeper is told the
// variant's id instead, which does not depend on the position. The redraw brings the counts on the
// buttons up to date.
void RestockScreen::lineChanged(int line)
{
    if (lines_ && line >= 0 && line < lines_->size())
        keeper_->lineChanged((*lines_)[line].variantId());
    redraw();
}

void RestockScreen::setAllIncluded(bool included)
{
    if (!lines_ || !index_)
        return;
    const int month = container_.read(clockProvider)().date().month();
    // Only the lines that pass the present filters are changed; the rest keep their marks. If the
    // call gives 0 and 3, just those two lines are set, whatever the size of the list.
    for (const int i : visibleGeneratedLines(*lines_, *index_, filters_, month))
        (*lines_)[i].included = included;
    // The lines were changed behind the widget's back, so it has to be told to show them again.
    list_->allLinesUpdated();
    redraw();
}

void RestockScreen::reset()
{
    // A run that is suspended finds another number when it resumes and returns without storing
    // anything. It does not clear loading_ on that path, so this has to be done here, or the
    // spinner would stay.
    ++run_;
    loading_ = false;
    container_.notifier(restockSuggestionsProvider).clear();
    error_.reset();
    // The sorting, the grouping, the minimum stock switch, the since-date and the two locations
    // survive a reset.
    filters_.categoryFilter.reset();
    filters_.selectedSizes.clear();
    filters_.showOutOfStock = true;
    filters_.showRecentlySold = true;
    filters_.showMinMax = true;
    filters_.hideOverstockedSold = false;
    clearList();
}

// Makes a new list for the two chosen locations, and returns at once if either is missing. After
// each wait it checks first that the screen still exists and then that its number is current. If a
// reset moves run_ from 4 to 5, run 4 sees the difference on resuming and gives up.
QCoro::Task<> RestockScreen::findItems()
{
    const TransferState transfer = container_.notifier(transferProvider).state();
    if (!transfer.fromLocation || !transfer.toLocation)
        co_return;
    QPointer self(this);
    // Taken as a local reference because this may be gone after a wait, when container_ could no
    // longer be reached through it.
    state::ProviderContainer& container = container_;
    const quint64 run = ++run_;
    const QString fromId = transfer.fromLocation->id;
    const QString toId = transfer.toLocation->id;
    container.notifier(restockSuggestionsProvider).clear();
    loading_ = true;
    error_.reset();
    clearList();
    lastRestock_ = readLastRestockDate(container);
    const QDateTime now = container.read(clockProvider)();
    const QDateTime since = restockSinceDate(sinceDate_, lastRestock_, now);
    QList<SuggestedItem> generated;
    std::shared_ptr<SuggestionIndex> index;
    try {
        const std::shared_ptr<ShopifyOrdersApi> orders = container.read(shopifyOrdersApiProvider);
        if (!orders)
            throw Error(QStringLiteral("Exception: Not connected to Shopify"));
        // A run before the catalogue has come would find nothing to restock.
        const state::AsyncValue<Catalogue> before = container.read(productsProvider);
        // An error ends the run here only when there is no catalogue to fall back on; with earlier
        // data present the run goes on.
        if (!before.valueOrNull() && before.hasError())
            throw Error(QStringLiteral("Error loading products: ") + before.error());
        if (!co_await catalogueArrived(container, kCatalogueWait))
            throw Error(QStringLiteral("The products are still loading; try again in a moment."));
        if (!self || self->run_ != run)
            co_return;
        const SoldTally sold = co_await soldSince(orders, since);
        if (!self || self->run_ != run)
            co_return;
        // Read again after the waits, as the value taken before them may have had no products yet.
        const state::AsyncValue<Catalogue> catalogue = container.read(productsProvider);
        // The walk of a whole catalogue and the list's index are made on the thread pool;
        // the window only shows them.
        auto build = [catalogue = catalogue.valueOrNull() ? *catalogue.valueOrNull() : Catalogue(), fromId, toId, sold,
                         month = now.date().month()] {
            QList<SuggestedItem> lines = buildSuggestionLines(catalogue, fromId, toId, sold, month);
            // The index is made before the lines are moved into the result; afterwards the list
            // would be empty.
            auto made = std::make_shared<SuggestionIndex>(lines);
            return std::make_pair(std::move(lines), std::move(made));
        };
        auto built = co_await platform::runInBackground(std::move(build));
        generated = std::move(built.first);
        index = std::move(built.second);
        if (!self || self->run_ != run)
            co_return;
    } catch (...) {
        // A failure of a run that has been overtaken is dropped, so it cannot replace the state of
        // the newer one with its error.
        if (!self || self->run_ != run)
            co_return;
        self->loading_ = false;
        self->error_ = failureText(std::current_exception());
        self->redraw();
        co_return;
    }
    // The result stands only for the locations it was made for, and only while no
    // reset came in between.
    const TransferState after = container.notifier(transferProvider).state();
    if (!after.fromLocation || !after.toLocation || after.fromLocation->id != fromId || after.toLocation->id != toId) {
        self->loading_ = false;
        self->redraw();
        co_return;
    }
    // The list was cleared when the run began, so lines_ now holds what was put there meanwhile.
    // addManualItem can do that, as it leaves run_ alone, and its lines would be lost without this
    // merge.
    QList<SuggestedItem> lines = withManualLines(std::move(generated), self->lines_.value_or(QList<SuggestedItem>()));
    // Hand-added lines come after the generated ones, which the index holds.
    auto shown = std::make_unique<SuggestionIndex>(std::move(*index));
    shown->extend(lines);
    // The provider gets its copy before the lines are moved into setList.
    container.notifier(restockSuggestionsProvider).set(lines);
    self->loading_ = false;
    self->setList(std::move(lines), std::move(shown));
}

// Adds one line by hand, whether or not there is a list yet, and does nothing while a location is
// missing. It neither changes run_ nor clears the list, so a run in progress continues and merges
// the line into its result.
void RestockScreen::addManualItem(const ProductRecord& product, const ProductVariant& variant)
{
    const TransferState& transfer = container_.notifier(transferProvider).state();
    if (!transfer.fromLocation || !transfer.toLocation)
        return;
    QList<SuggestedItem> current = lines_.value_or(QList<SuggestedItem>());
    const qsizetype before = current.size();
    QList<SuggestedItem> next = withAddedLine(std::move(current),
        manualLine(product, variant, transfer.fromLocation->id, transfer.toLocation->id,
            container_.read(clockProvider)().date().month()));
    // An unchanged size means that no line was added: with 8 lines before and 8 after there is
    // nothing to store or draw.
    if (lines_ && next.size() == before)
        return;
    // Worked out before the assignment below, after which lines_ has a value in every case. An
    // existing index is extended to the longer list; otherwise a new one is built.
    const bool had = lines_.has_value() && index_;
    lines_ = std::move(next);
    if (had)
        index_->extend(*lines_);
    else
        index_ = std::make_unique<SuggestionIndex>(*lines_);
    container_.notifier(restockSuggestionsProvider).set(*lines_);
    showList();
}

// Takes over a date set elsewhere without pushing it back through the keeper, unlike
// chooseSinceDate. An existing list was made for the earlier date, so it is dropped; without one,
// only the date row needs drawing.
void RestockScreen::sinceDateChangedElsewhere(std::optional<QDateTime> date)
{
    sinceDate_ = std::move(date);
    if (lines_)
        reset();
    else
        redraw();
}

// Clears the three places that hold the session: the screen's list with its provider copy, the
// items of the transfer, and the kept draft. A draft left behind could bring the session back at a
// later opening.
void RestockScreen::goneElsewhere()
{
    reset();
    container_.notifier(transferProvider).setItems({});
    clearRestockDraft(container_);
    ui::showTransientMessage(this, restock::kRestockGoneElsewhere, ui::MessageTone::Error);
}

// The date is stored before the reset, whose redraw shows it in the date row. The old list goes
// because it was made for another period, and the push runs detached, so the screen does not wait
// for it.
void RestockScreen::chooseSinceDate(const QDateTime& date)
{
    sinceDate_ = date;
    reset();
    platform::startDetached(keeper_->pushSinceDate(date), QStringLiteral("restock since-date"));
}

void RestockScreen::clearSinceDate()
{
    sinceDate_.reset();
    reset();
}

// Puts a restored session on the screen: locations first, then the date and filters, then the
// lines. The sort orders and the minimum stock switch are not part of what is taken over here and
// keep their values.
void RestockScreen::applyRestored(RestoredSession restored)
{
    // Held in a local because locations points into this value, which has to live as long as the
    // pointer is used.
    const state::AsyncValue<QList<ShopifyLocation>> held = container_.read(locationsProvider);
    if (const QList<ShopifyLocation>* locations = held.valueOrNull(); locations && !locations->isEmpty()) {
        TransferNotifier& transfer = container_.notifier(transferProvider);
        // An unset id leaves the side as it is. An id that is set but no longer in the list falls
        // back to the first location here, and to the last one for the destination.
        if (restored.fromLocationId)
            transfer.setFromLocation(locationWithId(*locations, restored.fromLocationId).value_or(locations->first()));
        if (restored.toLocationId)
            transfer.setToLocation(locationWithId(*locations, restored.toLocationId).value_or(locations->last()));
    }
    sinceDate_ = restored.sinceDate;
    filters_.selectedSizes = restored.selectedSizes;
    filters_.categoryFilter = restored.categoryFilter;
    filters_.groupByType = restored.groupByType;
    filters_.showOutOfStock = restored.showOutOfStock;
    filters_.showRecentlySold = restored.showRecentlySold;
    filters_.hideOverstockedSold = restored.hideOverstockedSold;
    filters_.showMinMax = restored.showMinMax;
    // Overtakes a run in progress, which would otherwise replace the restored list when it
    // finished.
    ++run_;
    loading_ = false;
    error_.reset();
    container_.notifier(restockSuggestionsProvider).set(restored.lines);
    // Assigned directly instead of through setList, so the keeper is not told of a replacement by
    // a list that it has just delivered itself. The provider was given its copy above, before this
    // move.
    lines_ = std::move(restored.lines);
    index_ = std::make_unique<SuggestionIndex>(*lines_);
    showList();
}

// Gathers the state for the keeper without changing anything. A missing location or user leaves
// its header field at the default, and an unset list is written as one without lines, so the two
// cannot be told apart in the snapshot.
RestockSessionSnapshot RestockScreen::snapshot() const
{
    const TransferState& transfer = container_.notifier(transferProvider).state();
    RestockSessionSnapshot taken;
    RestockSessionHeader& header = taken.header;
    header.savedAt = container_.read(clockProvider)();
    if (const std::optional<AppUser>& user = container_.notifier(currentAppUserProvider).state())
        header.savedBy = user->name;
    header.deviceId = container_.read(deviceIdProvider);
    if (transfer.fromLocation)
        header.fromLocationId = transfer.fromLocation->id;
    if (transfer.toLocation)
        header.toLocationId = transfer.toLocation->id;
    header.sinceDate = sinceDate_;
    header.filters = filters_;
    taken.lines = lines_.value_or(QList<SuggestedItem>());
    return taken;
}

} // namespace ravelin::restock
