/*
 * Shows an editable list of stock levels for the products of a catalogue and writes the changed
 * rows to Shopify. Each catalogue that arrives is merged into items_, from which the index, the
 * type filter and the visible rows are made anew. The toolbar writes to filters_ and calls
 * rebuild(), which turns items, index and filters into the model's rows. Taps come back from the
 * delegate to edit(), which changes one item and keeps the count that drives the Save button and
 * the question asked on closing. The model reads items_ through a pointer, so changes to that list
 * must be followed by a model update.
 */
#include "screens/restock/set_max_restock_screen.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_catalogue_api_provider.h"
#include "providers/shell/tab_manager_provider.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "services/online_store/shopify_exception.h"
#include "state/provider_container.h"
#include "widgets/await_dialog.h"
#include "widgets/dialog_title.h"
#include "widgets/help_dialog.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/progress_ring.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::restock {

namespace {

// Stands at index 0 of the type box. The filter recognises it by that position, not by its text.
const QString kAllTypes = QStringLiteral("All Types");

QList<HelpSection> maxHelp()
{
    return {
        {QStringLiteral("Purpose"),
            QStringLiteral("Bulk-edit the Min Stock, Max Normal, and Max Christmas stock levels for every product. Values "
                           "are saved directly to Shopify metafields so they are available on all devices.")},
        {QStringLiteral("Min Stock"),
            QStringLiteral("The minimum total stock (warehouse + shop combined) before a supplier reorder should be "
                           "placed. Defaults to the Max Normal value when not yet set.")},
        {QStringLiteral("Max Normal"),
            QStringLiteral("The target quantity to fill the shop to during a warehouse\u2192shop restock transfer in "
                           "normal periods.")},
        {QStringLiteral("Max Christmas"),
            QStringLiteral("The target shop fill quantity for November and December. Used instead of Max Normal during "
                           "the Christmas period.")},
        {QStringLiteral("Validated"),
            QStringLiteral("Tick \"Validated\" once you have checked a product's stock levels and confirmed they are "
                           "correct. This is remembered in Shopify (shared across all devices), so you can see at a "
                           "glance which products have been reviewed. Importantly, ticking Validated makes the row SAVE "
                           "when you press Save even if you didn't change any number \u2014 so a product still showing "
                           "computed default levels gets those defaults written to Shopify once you confirm them. Untick "
                           "to mark it as needing review again.")},
        {QStringLiteral("Filtering & Sorting"),
            QStringLiteral("Use the search bar to find specific products. Filter by type, or tick \"Max not set\" to see "
                           "products that still use computed defaults. Sort and group as needed.")},
        {QStringLiteral("Saving"),
            QStringLiteral("Tap \"Save (N)\" in the top-right to push all changes to Shopify. Changed rows are "
                           "highlighted in amber. Values are NOT saved until you tap Save.")},
    };
}

// Wrapping is off so that a heading in a narrow fixed-width column stays on one line.
QLabel* headerLabel(const QString& text, QWidget* parent)
{
    QLabel* label = ui::boldPlainLabel(text, parent);
    label->setWordWrap(false);
    return label;
}

} // namespace

SetMaxRestockScreen::SetMaxRestockScreen(state::ProviderContainer& container, QString tabId, QWidget* parent)
    : QWidget(parent), container_(container), tabId_(std::move(tabId))
{
    setObjectName(QStringLiteral("setMaxRestockScreen"));
    // Must come first: takeCatalogue and rebuild write to the widgets made here.
    build();
    // A catalogue that is already loaded is taken at once, as the follower below is registered
    // with Now::No.
    const state::AsyncValue<Catalogue> now = container_.read(productsProvider);
    if (const Catalogue* catalogue = now.valueOrNull())
        takeCatalogue(*catalogue);
    ui::follow(this, container_, productsProvider, [this](const state::AsyncValue<Catalogue>& value) {
        // A value without data goes to rebuild alone. Before the first catalogue that shows the
        // error or the ring; later the rows already loaded stay on the screen.
        if (const Catalogue* catalogue = value.valueOrNull())
            takeCatalogue(*catalogue);
        else
            rebuild();
    }, ui::Now::No);
    // Needed when no catalogue was there yet: takeCatalogue did not run, and the body must still
    // choose between the ring and the error text.
    rebuild();
    if (!tabId_.isEmpty()) {
        // The tab manager holds this callback, so it carries a QPointer. If the screen has gone
        // there is nothing left to lose, and the tab may close.
        QPointer self(this);
        container_.notifier(tabManagerProvider).setCanClose(tabId_, [self]() -> QCoro::Task<bool> {
            if (!self)
                co_return true;
            co_return co_await self->mayClose();
        });
    }
}

SetMaxRestockScreen::~SetMaxRestockScreen()
{
    // Pairs with setCanClose in the constructor, under the same condition, so no callback for this
    // tab is left behind.
    if (!tabId_.isEmpty())
        container_.notifier(tabManagerProvider).clearCanClose(tabId_);
}

void SetMaxRestockScreen::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new ui::PageHeader(QStringLiteral("Set Max Restock"), ui::PageHeader::Back::None, this);
    // The ring and the Save button take turns in the header; redrawSave shows one and hides the
    // other.
    savingRing_ = new ui::ProgressRing(18, palette().color(QPalette::Highlight), header);
    header->addBarWidget(savingRing_);
    save_ = new QPushButton(ui::materialIcon(QStringLiteral("save"), palette().color(QPalette::ButtonText), 18),
        QStringLiteral("Saved"), header);
    save_->setObjectName(QStringLiteral("saveLevels"));
    // save() is a coroutine and the click cannot wait for it, so it runs detached and reports its
    // own failures on the screen.
    connect(save_, &QPushButton::clicked, this, [this] { platform::startDetached(save(), QStringLiteral("max levels save")); });
    header->addBarWidget(save_);
    help_ = header->helpButton();
    connect(header, &ui::PageHeader::helpClicked, this, &SetMaxRestockScreen::showHelp);
    column->addWidget(header);

    auto* barArea = new QScrollArea(this);
    barArea->setWidgetResizable(true);
    barArea->setFrameShape(QFrame::NoFrame);
    // The bar has a fixed height of 48, so a vertical bar would only take up room. In a narrow
    // window the filters scroll sideways.
    barArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    barArea->setFixedHeight(48);
    auto* bar = new QWidget(barArea);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 2, 8, 2);
    search_ = new QLineEdit(bar);
    search_->setPlaceholderText(QStringLiteral("Search products\u2026"));
    search_->setClearButtonEnabled(true);
    search_->addAction(ui::materialIcon(QStringLiteral("search"), palette().color(QPalette::PlaceholderText), 18),
        QLineEdit::LeadingPosition);
    search_->setMinimumWidth(220);
    // Runs for every keystroke, which is why rebuild has a shorter way for a search that only
    // narrows the one before.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        filters_.search = text;
        rebuild();
    });
    row->addWidget(search_);
    types_ = new QComboBox(bar);
    // QComboBox::activated is sent only for a choice by the user, so clearing and refilling this
    // box in takeCatalogue changes no filter and starts no rebuild.
    connect(types_, &QComboBox::activated, this, [this](int index) {
        filters_.type = index <= 0 ? std::nullopt : std::optional<QString>(types_->itemText(index));
        rebuild();
    });
    row->addWidget(types_);
    maxNotSet_ = new QToolButton(bar);
    maxNotSet_->setText(QStringLiteral("Max not set"));
    maxNotSet_->setCheckable(true);
    connect(maxNotSet_, &QToolButton::clicked, this, [this](bool on) {
        filters_.maxNotSet = on;
        rebuild();
    });
    row->addWidget(maxNotSet_);
    sort_ = new QComboBox(bar);
    // The enum value travels as item data and the handler reads it back from there, so this list
    // can be reordered without changing what a choice means.
    for (const MaxSortBy sort : {MaxSortBy::nameAsc, MaxSortBy::nameDesc, MaxSortBy::typeAsc, MaxSortBy::maxNormalAsc,
             MaxSortBy::maxNormalDesc, MaxSortBy::unsetFirst})
        sort_->addItem(QStringLiteral("Sort: ") + maxSortText(sort), int(sort));
    connect(sort_, &QComboBox::activated, this, [this](int index) {
        filters_.sort = MaxSortBy(sort_->itemData(index).toInt());
        rebuild();
    });
    row->addWidget(sort_);
    group_ = new QComboBox(bar);
    // Stored as item data like the sort choices, so positions in the box carry no meaning.
    for (const MaxGroupBy group : {MaxGroupBy::none, MaxGroupBy::type, MaxGroupBy::setStatus})
        group_->addItem(QStringLiteral("Group: ") + maxGroupText(group), int(group));
    connect(group_, &QComboBox::activated, this, [this](int index) {
        filters_.group = MaxGroupBy(group_->itemData(index).toInt());
        rebuild();
    });
    row->addWidget(group_);
    row->addStretch(1);
    barArea->setWidget(bar);
    column->addWidget(barArea);

    auto* heading = new QWidget(this);
    auto* headingRow = new QHBoxLayout(heading);
    headingRow->setContentsMargins(8, 0, 8, 0);
    // Each title is paired with its stretch. The 1 lets Product take the spare width; a 0 marks a
    // column that gets a fixed width below. The order must match the indexes of MaxColumns::width.
    const std::array<std::pair<QString, int>, 6> titles{std::pair{QStringLiteral("Product"), 1},
        std::pair{QStringLiteral("Type"), 0}, std::pair{QStringLiteral("Min Stock"), 0},
        std::pair{QStringLiteral("Max Normal"), 0}, std::pair{QStringLiteral("Max Christmas"), 0},
        std::pair{QStringLiteral("Validated"), 0}};
    // The fixed widths come from one layout at 900 and are not worked out again when the window is
    // resized.
    const MaxColumns columns = MaxColumns::lay(900);
    for (size_t c = 0; c < titles.size(); ++c) {
        QLabel* label = headerLabel(titles[c].first, heading);
        if (titles[c].second == 0) {
            label->setFixedWidth(columns.width[c]);
            // Column 1, Type, holds text and is aligned left; the other fixed columns are centred.
            label->setAlignment(c == 1 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        }
        headingRow->addWidget(label, titles[c].second);
    }
    column->addWidget(heading);

    // Holds three pages, the loading ring, a message and the list. rebuild picks the page, and
    // listText relies on which one is current.
    body_ = new QStackedWidget(this);
    loading_ = new QWidget(body_);
    auto* ringColumn = new QVBoxLayout(loading_);
    ringColumn->addWidget(new ui::ProgressRing(36, palette().color(QPalette::Highlight), loading_), 0, Qt::AlignCenter);
    body_->addWidget(loading_);
    message_ = ui::plainLabel(QString(), body_);
    message_->setAlignment(Qt::AlignCenter);
    body_->addWidget(message_);
    view_ = new QListView(body_);
    view_->setObjectName(QStringLiteral("maxItemView"));
    // Lets the view measure one row and use its size for the rest, so the delegate has to give
    // every row the same height, group headings included.
    view_->setUniformItemSizes(true);
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Made before the delegate, which takes it as an argument. It has no items until rebuild calls
    // show().
    model_ = new MaxItemModel(this);
    delegate_ = new MaxItemDelegate(model_, this);
    view_->setModel(model_);
    view_->setItemDelegate(delegate_);
    connect(delegate_, &MaxItemDelegate::partTapped, this, &SetMaxRestockScreen::edit);
    body_->addWidget(view_);
    column->addWidget(body_, 1);
}

void SetMaxRestockScreen::takeCatalogue(const Catalogue& catalogue)
{
    // The first catalogue starts from an empty list. Later ones pass in the present rows, so the
    // sync has the edits made here to work with.
    items_ = syncMaxItems(initialised_ ? items_ : QList<MaxItem>(), catalogue);
    initialised_ = true;
    // Built from the new items, so it must follow the sync and come before anything that filters
    // or lists types.
    index_ = std::make_unique<MaxItemIndex>(items_);
    // The rows in the model belong to the previous items. Forgetting their filters makes rebuild
    // start from the full list instead of narrowing old rows.
    shownFor_.reset();
    const QString chosen = filters_.type.value_or(QString());
    types_->clear();
    types_->addItem(kAllTypes);
    types_->addItems(index_->distinctTypes());
    // The added 1 makes room for the "All Types" entry: with the types Bowl and Cup and Cup
    // chosen, indexOf gives 1 and the box goes to index 2. Without a type filter it goes to 0.
    const int at = filters_.type ? int(index_->distinctTypes().indexOf(chosen)) + 1 : 0;
    types_->setCurrentIndex(std::max(0, at));
    recount();
    rebuild();
}

void SetMaxRestockScreen::recount()
{
    // Counts over the whole list, for when many items may have changed at once. A single edit
    // adjusts the number by its difference instead.
    changed_ = int(std::count_if(items_.cbegin(), items_.cend(), [](const MaxItem& item) { return shouldSave(item); }));
    redrawSave();
}

void SetMaxRestockScreen::redrawSave()
{
    savingRing_->setVisible(saving_);
    save_->setVisible(!saving_);
    // With nothing to save the button reads "Saved" and is disabled; with three changed rows it
    // reads "Save (3)".
    save_->setText(changed_ == 0 ? QStringLiteral("Saved") : QStringLiteral("Save (") + QString::number(changed_) + QLatin1Char(')'));
    save_->setEnabled(changed_ > 0);
}

void SetMaxRestockScreen::rebuild()
{
    const state::AsyncValue<Catalogue> catalogue = container_.read(productsProvider);
    // An error takes over the body only until a first catalogue has come. After that a failed
    // reload falls through and the loaded rows are built as usual.
    if (!initialised_) {
        if (catalogue.hasError()) {
            message_->setText(QStringLiteral("Error loading products: ") + catalogue.error());
            body_->setCurrentWidget(message_);
        } else {
            body_->setCurrentWidget(loading_);
        }
        return;
    }
    // Read before the model gets its new rows and set again afterwards, so an edit or a new
    // catalogue does not throw the list back to the top. The scroll bar limits the value if the
    // list became shorter.
    const int scrolled = view_->verticalScrollBar()->value();
    QList<MaxRow> rows;
    if (index_) {
        // When the new filters only narrow the search last shown, the model's present rows are
        // filtered further instead of all items. This holds only while shownFor_ describes exactly
        // the rows in the model, so the two are updated together below.
        rows = shownFor_ && searchNarrows(*shownFor_, filters_) ? narrowedMaxRows(model_->rows(), *index_, filters_.search)
                                                                : maxRows(items_, *index_, filters_);
    }
    shownFor_ = filters_;
    // Taken before the rows are moved into the model, since a moved-from list no longer tells.
    const bool empty = rows.isEmpty();
    model_->show(&items_, std::move(rows));
    view_->verticalScrollBar()->setValue(scrolled);
    if (empty) {
        message_->setText(QStringLiteral("No products match the current filters."));
        body_->setCurrentWidget(message_);
    } else {
        body_->setCurrentWidget(view_);
    }
}

QString SetMaxRestockScreen::listText() const
{
    // message_ keeps its last text while another page is shown, so the text counts only when its
    // page is the current one.
    return body_->currentWidget() == message_ ? message_->text() : QString();
}

void SetMaxRestockScreen::edit(int item, MaxPart part)
{
    // The number is a position in items_, not a row of the view, whose order depends on sorting
    // and grouping.
    if (item < 0 || item >= items_.size())
        return;
    MaxItem& row = items_[item];
    // Compared with the state after the edit to move the count without a full pass: a row that
    // becomes worth saving adds 1, one put back to its saved state takes 1 away, and a further
    // edit of a changed row adds 0.
    const bool was = shouldSave(row);
    // A false result ends the edit here, leaving the count, the button and the list untouched.
    if (!applyMaxPart(row, part))
        return;
    const bool now = shouldSave(row);
    changed_ += int(now) - int(was);
    redrawSave();
    // Under these two sorts the edited value can move the row, so the order is worked out again.
    // Otherwise redrawing the one item is enough.
    if (filters_.sort == MaxSortBy::maxNormalAsc || filters_.sort == MaxSortBy::maxNormalDesc)
        rebuild();
    else
        model_->itemChanged(item);
}

QCoro::Task<> SetMaxRestockScreen::save()
{
    // A second call during a write returns at once, so two saves never overlap on this screen.
    if (saving_)
        co_return;
    QPointer self(this);
    saving_ = true;
    redrawSave();
    const std::shared_ptr<ShopifyCatalogueApi> api = container_.read(shopifyCatalogueApiProvider);
    // Taken before the write. The same records go to markMaxSaved afterwards, so what is marked is
    // what was sent and not what the rows hold by then.
    const QList<StockLevelUpdate> records = maxRecordsToSave(items_);
    if (!api) {
        ui::showTransientMessage(this, QStringLiteral("Not connected to Shopify."));
    } else if (!records.isEmpty()) {
        try {
            co_await api->saveMaxStockLevels(records);
            // The screen can be closed during the write. The write has then still gone through,
            // but there are no items left to mark and nowhere to show a message.
            if (self) {
                markMaxSaved(self->items_, records);
                ui::showTransientMessage(
                    self, QStringLiteral("Saved ") + QString::number(records.size()) + QStringLiteral(" products"));
            }
        } catch (...) {
            if (self)
                ui::showTransientMessage(self, QStringLiteral("Save failed: ") + failureText(std::current_exception()),
                    ui::MessageTone::Error);
        }
    }
    if (!self)
        co_return;
    // Each path that leaves the screen alive comes through here: success, failure, no connection
    // and nothing to save. Leaving saving_ set would keep the button hidden and turn away later
    // saves.
    saving_ = false;
    // Counted afresh, since marking the saved rows changes many at once and rows may have been
    // edited during the write.
    recount();
    model_->allItemsChanged();
}

QCoro::Task<bool> SetMaxRestockScreen::mayClose()
{
    // With no unsaved rows the tab closes without a question.
    if (changed_ == 0)
        co_return true;
    QPointer self(this);
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("discardChanges"));
    // The plural follows the count: "Discard 1 unsaved change?" but "Discard 3 unsaved changes?".
    const QString question = QStringLiteral("Discard ") + QString::number(changed_) + QStringLiteral(" unsaved change")
        + (changed_ == 1 ? QString() : QStringLiteral("s")) + QLatin1Char('?');
    dialog->setWindowTitle(question);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(ui::dialogTitle(question, dialog));
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton* discard = buttons->addButton(QStringLiteral("Discard"), QDialogButtonBox::AcceptRole);
    // Set only by the Discard button, so Cancel and Esc both keep the tab open. It is shared
    // because the answer is read after the dialog has finished, and by then the screen need not
    // exist.
    auto confirmed = std::make_shared<bool>(false);
    connect(discard, &QPushButton::clicked, dialog, [confirmed, dialog] {
        *confirmed = true;
        dialog->accept();
    });
    // Only rejection is connected here; the Discard button accepts the dialog in its own handler,
    // after setting the answer.
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    co_await ui::awaitDialog(dialog);
    co_return *confirmed;
}

void SetMaxRestockScreen::showHelp() { showHelpDialog(this, QStringLiteral("Set Stock Levels"), maxHelp()); }

} // namespace ravelin::restock
