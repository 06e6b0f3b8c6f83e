/*
 * Shows the suppliers as a filtered list of cards and runs the supplier import and the removal of
 * duplicates. `build()` makes the widgets, then `follow()` subscribes to the stored data; a change
 * of data, search, kind or letter sets a field and calls `rebuild()`, which draws from the fields.
 * Deleting, importing and merging go through the notifier of `suppliersProvider`, and the list is
 * redrawn when that provider reports a change. The two long tasks are coroutines that may outlive
 * the screen, so they check a guarded pointer after a wait before touching its members, and they
 * share the busy state of the header.
 */
#include "screens/suppliers/suppliers_screen.h"

#include "design/widgets/material_icon.h"
#include "platform/background.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/device_providers.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/suppliers/due_diligence_providers.h"
#include "providers/suppliers/price_list_freshness_providers.h"
#include "providers/suppliers/supplier_invoices_provider.h"
#include "providers/suppliers/supplier_product_counts_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "screens/suppliers/help/supplier_help.h"
#include "screens/suppliers/import_preview_dialog.h"
#include "screens/suppliers/letter_filter_strip.h"
#include "screens/suppliers/supplier_card_delegate.h"
#include "screens/suppliers/supplier_card_model.h"
#include "state/provider_container.h"
#include "utils/suppliers/supplier_csv_import.h"
#include "utils/suppliers/supplier_list_view.h"
#include "widgets/confirm_action.h"
#include "widgets/confirm_delete.h"
#include "widgets/help_dialog.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/progress_ring.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QButtonGroup>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace ravelin::suppliers {

namespace {

const QString kDeleteText
    = QStringLiteral("This will permanently remove the supplier and all their reorder rules. This cannot be undone.");

const QString kDedupeQuestion = QStringLiteral(
    "This will scan all suppliers, keep one record per unique name (preferring the one with the most data), and "
    "permanently delete the duplicates.\n\nThis cannot be undone. Continue?");

// A supplier list file's bytes, read away from the window's thread; refused by its size
// before anything is read.
QByteArray readSupplierList(const QString& path)
{
    // A missing file has size 0 and passes this check; the failed open below reports it.
    if (QFileInfo(path).size() > kMaxSupplierListBytes)
        throw Error(QStringLiteral("The supplier list is larger than 5 MB."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Could not open the file: ") + file.errorString());
    // The read is capped as well, since the file may grow after the size check: at most one byte
    // over the limit is returned.
    return file.read(kMaxSupplierListBytes + 1);
}

// A flat icon button owned by `parent`; the object name makes it possible to find it from outside.
QToolButton* barButton(const QString& icon, const QString& tip, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setIcon(ui::materialIcon(icon, parent->palette().color(QPalette::ButtonText), 20));
    button->setAutoRaise(true);
    return button;
}

} // namespace

SuppliersScreen::SuppliersScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("suppliersScreen"));
    // Must come before `follow()`, whose last subscription calls `rebuild()` at once and needs the
    // pages, letter strip, list and empty label to exist.
    build();
    follow();
}

void SuppliersScreen::follow()
{
    // The suppliers and the figures are first read without drawing; only the last subscription
    // below asks to be told at once, so the screen starts with one draw instead of one per source.
    suppliers_ = container_.read(suppliersProvider);
    ui::follow(
        this, container_, suppliersProvider,
        [this](const QList<Supplier>& suppliers) {
            suppliers_ = suppliers;
            rebuild();
        },
        ui::Now::No);
    // A figure's map is read now and replaced on each change of its source.
    const auto keep = [this](const auto& provider, auto figure) {
        // `figure` is a pointer to a member of `SupplierCardFigures`, which lets one lambda serve
        // maps of different types: passing `&SupplierCardFigures::latestChecks` fills
        // `figures_.latestChecks`. The inner lambda copies it, as it runs long after `keep` has
        // returned.
        figures_.*figure = container_.read(provider);
        ui::follow(
            this, container_, provider,
            [this, figure](const auto& value) {
                figures_.*figure = value;
                rebuild();
            },
            ui::Now::No);
    };
    keep(supplierProductCountsProvider, &SupplierCardFigures::productCounts);
    keep(latestChecksProvider, &SupplierCardFigures::latestChecks);
    keep(priceListStandingsProvider, &SupplierCardFigures::standings);
    // Told at once, which draws the first cards.
    ui::follow(
        this, container_, supplierInvoicesProvider,
        [this](const QList<SupplierInvoice>& invoices) {
            // The clock provider holds a function, hence the second pair of brackets. What is
            // outstanding is worked out when the invoices change, not in `rebuild()`, so it
            // reflects the time of the last invoice change.
            figures_.outstanding = outstandingBySupplier(invoices, container_.read(clockProvider)());
            rebuild();
        },
        ui::Now::Too);
}

void SuppliersScreen::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(buildHeader());
    pages_ = new QStackedWidget(this);
    // The order fixes the page numbers: 0 is the empty page and 1 the list, as `rebuild()` and
    // `showsNoSuppliersPage()` expect.
    pages_->addWidget(buildEmptyPage());
    pages_->addWidget(buildListPage());
    column->addWidget(pages_, 1);
    auto* foot = new QHBoxLayout;
    foot->addStretch();
    add_ = new QPushButton(ui::materialIcon(QStringLiteral("add"), palette().color(QPalette::ButtonText), 18),
        QStringLiteral("Add Supplier"), this);
    add_->setObjectName(QStringLiteral("addSupplierFab"));
    connect(add_, &QPushButton::clicked, this, &SuppliersScreen::addSupplier);
    foot->addWidget(add_);
    foot->setContentsMargins(12, 6, 12, 12);
    column->addLayout(foot);
}

QWidget* SuppliersScreen::buildHeader()
{
    auto* header = new ui::PageHeader(QStringLiteral("Suppliers"), ui::PageHeader::Back::None, this);
    spinner_ = new ui::ProgressRing(18, palette().color(QPalette::Highlight), header);
    spinner_->hide();
    header->addBarWidget(spinner_);
    reorders_ = barButton(QStringLiteral("shopping_cart_outlined"), QStringLiteral("Reorders"), QStringLiteral("reorders"), header);
    connect(reorders_, &QToolButton::clicked, this,
        [this] { container_.notifier(tabManagerProvider).openOrFocus(QStringLiteral("/suppliers/reorder")); });
    header->addBarWidget(reorders_);
    import_ = barButton(QStringLiteral("upload_file_outlined"), QStringLiteral("Import from CSV"), QStringLiteral("importCsv"), header);
    connect(import_, &QToolButton::clicked, this, &SuppliersScreen::pickSupplierList);
    header->addBarWidget(import_);
    menu_ = barButton(QStringLiteral("more_vert"), QStringLiteral("More"), QStringLiteral("moreActions"), header);
    // `setMenu()` does not take ownership, so the button is made the menu's parent to have it
    // deleted along with the button.
    auto* menu = new QMenu(menu_);
    // A menu action cannot await a coroutine, so the task is handed to `startDetached`;
    // `removeDuplicates()` turns its store failures into a message itself.
    menu->addAction(QStringLiteral("Remove duplicate suppliers"), this,
        [this] { platform::startDetached(removeDuplicates(), QStringLiteral("suppliers remove duplicates")); });
    menu_->setMenu(menu);
    // The button has no action of its own, so a press opens the menu without delay.
    menu_->setPopupMode(QToolButton::InstantPopup);
    header->addBarWidget(menu_);
    // Kept in a local, not a field, because `setBusy()` leaves this button visible while a task
    // runs.
    QToolButton* matching = barButton(QStringLiteral("tune"), QStringLiteral("Matching configuration"),
        QStringLiteral("matchingConfig"), header);
    connect(matching, &QToolButton::clicked, this,
        [this] { container_.notifier(tabManagerProvider).openOrFocus(QStringLiteral("/suppliers/mapping-config")); });
    header->addBarWidget(matching);
    connect(header, &ui::PageHeader::helpClicked, this, &SuppliersScreen::showHelp);
    return header;
}

// Shown only when there are no suppliers at all. A search or filter that leaves nothing uses the
// grey label on the list page instead, so that the search field stays within reach.
QWidget* SuppliersScreen::buildEmptyPage()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->addStretch();
    auto* icon = new QLabel(page);
    icon->setPixmap(ui::materialIcon(QStringLiteral("store_outlined"), palette().color(QPalette::PlaceholderText), 64).pixmap(64));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    QLabel* text = ui::plainLabel(QStringLiteral("No suppliers added yet"), page);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    auto* add = new QPushButton(QStringLiteral("Add Supplier"), page);
    add->setObjectName(QStringLiteral("addFirstSupplier"));
    connect(add, &QPushButton::clicked, this, &SuppliersScreen::addSupplier);
    column->addWidget(add, 0, Qt::AlignCenter);
    column->addStretch();
    return page;
}

QWidget* SuppliersScreen::buildListPage()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    auto* kinds = new QHBoxLayout;
    auto* group = new QButtonGroup(page);
    stock_ = new QPushButton(QStringLiteral("Stock"), page);
    serviceKind_ = new QPushButton(QStringLiteral("Service"), page);
    // A button group is exclusive by default, so these two checkable buttons behave like radio
    // buttons.
    for (QPushButton* kind : {stock_, serviceKind_}) {
        kind->setCheckable(true);
        group->addButton(kind);
        kinds->addWidget(kind);
    }
    // Matches the initial `service_` of false. `setChecked()` does not emit `buttonClicked`, so no
    // rebuild can start while the widgets below are still null.
    stock_->setChecked(true);
    // The letter is dropped because it was chosen among the other kind's initials. A click on the
    // kind already chosen arrives here too, and so also clears the letter.
    connect(group, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* chosen) {
        service_ = chosen == serviceKind_;
        letter_.reset();
        rebuild();
    });
    kinds->addStretch();
    column->addLayout(kinds);
    search_ = new QLineEdit(page);
    search_->setObjectName(QStringLiteral("supplierSearch"));
    search_->setPlaceholderText(QStringLiteral("Search by name or brand\u2026"));
    search_->setClearButtonEnabled(true);
    search_->addAction(ui::materialIcon(QStringLiteral("search"), palette().color(QPalette::PlaceholderText), 18),
        QLineEdit::LeadingPosition);
    // The letter is kept while typing; `rebuild()` drops it if the new search no longer offers it.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        query_ = text;
        rebuild();
    });
    column->addWidget(search_);
    letters_ = new LetterFilterStrip(page);
    connect(letters_, &LetterFilterStrip::letterTapped, this, &SuppliersScreen::chooseLetter);
    column->addWidget(letters_);
    listOrNone_ = new QStackedWidget(page);
    // The model and the delegate must exist before the list, which takes both in its constructor.
    model_ = new SupplierCardModel(this);
    delegate_ = new SupplierCardDelegate(this);
    list_ = new SupplierCardList(model_, delegate_, listOrNone_);
    list_->setObjectName(QStringLiteral("supplierCards"));
    listOrNone_->addWidget(list_);
    empty_ = ui::plainLabel(QString(), listOrNone_);
    empty_->setObjectName(QStringLiteral("noSuppliersShown"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setForegroundRole(QPalette::PlaceholderText);
    listOrNone_->addWidget(empty_);
    column->addWidget(listOrNone_, 1);
    // The cards are painted by the delegate and are not widgets, so the presses on a card, its bin
    // and its invoice rows come from the delegate as signals with ids.
    connect(delegate_, &SupplierCardDelegate::openRequested, this, &SuppliersScreen::openSupplier);
    connect(delegate_, &SupplierCardDelegate::deleteRequested, this, &SuppliersScreen::confirmRemove);
    connect(delegate_, &SupplierCardDelegate::invoiceRequested, this, &SuppliersScreen::openInvoice);
    return page;
}

void SuppliersScreen::chooseLetter(QChar letter)
{
    // Tapping the chosen letter again clears it: with B chosen, B gives no letter and C gives C.
    letter_ = letter_ == letter ? std::nullopt : std::optional<QChar>(letter);
    rebuild();
}

void SuppliersScreen::confirmRemove(const QString& id)
{
    QString name;
    // The name is needed only for the question; the deletion goes by id.
    for (const Supplier& s : suppliers_) {
        if (s.id == id)
            name = s.name;
    }
    // The id is copied into the callback, since the reference passed in may be gone by the time
    // the question is answered.
    ui::confirmDelete(this, QStringLiteral("Delete ") + name + QLatin1Char('?'), kDeleteText,
        [this, id] { container_.notifier(suppliersProvider).remove(id); });
}

void SuppliersScreen::openInvoice(const QString& invoiceId)
{
    container_.notifier(tabManagerProvider).openOrFocus(QStringLiteral("/finance/invoices/") + invoiceId);
}

// The one place where the fields become what is shown: callers set the suppliers, figures, search,
// kind or letter first and then call this.
void SuppliersScreen::rebuild()
{
    pages_->setCurrentIndex(suppliers_.isEmpty() ? 0 : 1);
    const SupplierListView view = supplierListView(suppliers_, query_, service_, letter_);
    // Happens, for example, when B is chosen and the search is changed so that only suppliers
    // under C remain. This pass still draws with B; the deferred call then clears it and draws
    // again.
    if (letter_ && !view.letters.contains(*letter_)) {
        // Cleared after this frame, as the letter strip that showed it is being redrawn.
        QTimer::singleShot(0, this, [this] {
            // Worked out afresh, because the search, kind or suppliers may have changed since the
            // call was queued; a letter that is on offer again is kept. With `this` as the timer's
            // context, the call is dropped if the screen is deleted first.
            const SupplierListView now = supplierListView(suppliers_, query_, service_, std::nullopt);
            if (letter_ && !now.letters.contains(*letter_)) {
                letter_.reset();
                // Cannot queue itself again and again, as `letter_` is now empty and the check
                // above is skipped.
                rebuild();
            }
        });
    }
    letters_->setLetters(view.letters, letter_);
    // Read once per rebuild, so all cards are made for the same moment.
    const QDateTime now = container_.read(clockProvider)();
    QList<SupplierCardView> cards = made_.make(view.shown, figures_, now);
    // Filled from the view and not from `cards`, which is moved into the list below. `shownIds()`
    // returns it in the same order.
    shown_.clear();
    for (const Supplier& s : view.shown)
        shown_ << s.id;
    list_->showCards(std::move(cards));
    const QString kind = service_ ? QStringLiteral("service") : QStringLiteral("stock");
    // With the service kind and the search "cork" this reads: No service suppliers match "cork".
    // With an empty search it reads: No service suppliers yet. A chosen letter is not mentioned.
    empty_->setText(QStringLiteral("No ") + kind
        + (query_.isEmpty() ? QStringLiteral(" suppliers yet")
                            : QStringLiteral(" suppliers match \"") + query_ + QLatin1Char('"')));
    // The cast gives both arms of the conditional a common type, as a label and a card list do not
    // convert to each other.
    listOrNone_->setCurrentWidget(view.shown.isEmpty() ? static_cast<QWidget*>(empty_) : list_);
}

QStringList SuppliersScreen::shownIds() const { return shown_; }

// `isVisibleTo(this)` asks whether the label would show if the screen did, so the answer holds
// even before the window is shown. It is false when either stack has another page in front.
QString SuppliersScreen::emptyListText() const { return empty_->isVisibleTo(this) ? empty_->text() : QString(); }

LetterBox* SuppliersScreen::letterChip(QChar letter) const { return letters_->letterBox(letter); }

std::optional<SupplierCardView> SuppliersScreen::cardOf(const QString& id) const
{
    const int row = model_->rowOf(id);
    return row < 0 ? std::nullopt : std::optional<SupplierCardView>(model_->cardAt(row));
}

// Finds the layout of a shown card and its row's rectangle in the list's viewport. The pointer
// refers to the delegate's own layout, not a copy, so use it at once and do not store it.
const SupplierCardLayout* SuppliersScreen::layoutOf(const QString& id, QRect* row) const
{
    const int at = model_->rowOf(id);
    // `*row` is left untouched here, so callers must test the pointer before they use the
    // rectangle.
    if (at < 0)
        return nullptr;
    *row = list_->visualRect(model_->index(at));
    const QRect card = SupplierCardDelegate::cardRect(*row);
    // Asked for with the card's width, not the row's, because the layout is measured inside the
    // card.
    return &delegate_->layoutFor(model_->cardAt(at), card.width(), list_->font());
}

QRect SuppliersScreen::deleteButtonRect(const QString& id) const
{
    QRect row;
    const SupplierCardLayout* layout = layoutOf(id, &row);
    // The layout's rectangles count from the card's top left corner and are moved into the
    // viewport here: a button at (200, 8) in a card at (12, 100) lies at (212, 108).
    return layout ? layout->deleteButton.translated(SupplierCardDelegate::cardRect(row).topLeft()) : QRect();
}

QRect SuppliersScreen::invoiceRowRect(const QString& id, const QString& invoiceId) const
{
    QRect row;
    const SupplierCardLayout* layout = layoutOf(id, &row);
    if (!layout)
        return {};
    for (const auto& [rect, invoice] : layout->invoiceRows) {
        if (invoice == invoiceId)
            return rect.translated(SupplierCardDelegate::cardRect(row).topLeft());
    }
    // Reached when the card is shown but its layout has no row for this invoice.
    return {};
}

bool SuppliersScreen::showsNoSuppliersPage() const { return pages_->currentIndex() == 0; }

void SuppliersScreen::setBusy()
{
    // Derived from both flags, so one task ending cannot hide the spinner while the other still
    // runs. Callers change their flag first and then call this.
    const bool busy = importing_ || deduplicating_;
    spinner_->setVisible(busy);
    reorders_->setVisible(!busy);
    import_->setVisible(!busy);
    menu_->setVisible(!busy);
}

QFileDialog* SuppliersScreen::pickSupplierList()
{
    auto* dialog = new QFileDialog(this, QStringLiteral("Import suppliers"));
    dialog->setObjectName(QStringLiteral("supplierListPicker"));
    // `open()` returns at once, so the dialog has to delete itself when it closes; the returned
    // pointer is good only until then.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Supplier lists (*.csv)"));
    connect(dialog, &QFileDialog::fileSelected, this,
        [this](const QString& path) { platform::startDetached(importFile(path), QStringLiteral("suppliers import")); });
    dialog->open();
    return dialog;
}

// The path is taken by value, because the coroutine goes on after its caller's string may be gone.
QCoro::Task<> SuppliersScreen::importFile(QString path)
{
    // Turns null if the screen is deleted during one of the waits below.
    QPointer self(this);
    importing_ = true;
    setBusy();
    // Stays unset when the preview is declined, so that nothing is announced.
    std::optional<QString> message;
    try {
        // Captures only a copy of the path: it runs away from the window's thread and must not
        // touch the screen.
        auto read = [path] { return readSupplierList(path); };
        const QByteArray bytes = co_await platform::runInBackground(std::move(read));
        if (!self)
            co_return;
        // The rows are matched against the stored suppliers, so the list must hold the
        // store's first delivery: an unloaded list would make every row a new supplier.
        co_await container_.notifier(suppliersProvider).listed();
        if (!self)
            co_return;
        std::optional<SupplierCsvImportResult> result;
        if (!bytes.isEmpty())
            result = parseSupplierCsvFile(bytes, container_.read(suppliersProvider));
        bool confirmed = false;
        // Only a file with neither usable nor skipped rows ends here. With 0 suppliers and 3
        // skipped rows the preview still opens.
        if (result && result->suppliers.isEmpty() && result->skipped == 0)
            message = QStringLiteral("No supplier rows found in the file");
        else if (result)
            confirmed = co_await confirmSupplierImport(this, *result);
        // The preview may stay open for long, and the screen may be closed meanwhile.
        if (!self)
            co_return;
        // `confirmed` can be true only if `result` was set, which makes the dereferences below
        // valid.
        if (confirmed) {
            QList<Supplier> created;
            for (const ImportedSupplier& entry : result->toCreate())
                created << entry.supplier;
            QList<SupplierEdit> changed;
            // Relies on `toUpdate()` returning only entries whose `existing` is set. Each edit
            // pairs the stored supplier with its imported form.
            for (const ImportedSupplier& entry : result->toUpdate())
                changed << SupplierEdit{*entry.existing, entry.supplier};
            co_await container_.notifier(suppliersProvider).importAll(created, changed);
            // Counted from the two lists, so they must not be moved into the call above. Three new
            // and two matched suppliers give "3 added, 2 updated".
            message = QString::number(created.size()) + QStringLiteral(" added, ") + QString::number(changed.size())
                + QStringLiteral(" updated");
        }
    } catch (...) {
        // Exceptions are turned into a message here so that the code below still resets the flag;
        // one that escaped would leave the header busy.
        message = QStringLiteral("Import failed: ") + errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    importing_ = false;
    setBusy();
    if (message)
        ui::showTransientMessage(this, *message);
}

QCoro::Task<> SuppliersScreen::removeDuplicates()
{
    QPointer self(this);
    const bool confirmed = co_await ui::askToConfirm(
        this, QStringLiteral("Remove Duplicate Suppliers"), kDedupeQuestion, QStringLiteral("Remove Duplicates"));
    // The header turns busy only after this point, so declining the question changes nothing on
    // the screen.
    if (!confirmed || !self)
        co_return;
    deduplicating_ = true;
    setBusy();
    QString message;
    try {
        const SupplierDedupe done = co_await container_.notifier(suppliersProvider).deduplicateByName();
        message = done.deleted == 0 ? QStringLiteral("No duplicates found.")
                                    : QString::number(done.deleted) + QStringLiteral(" duplicate supplier(s) removed.");
    } catch (...) {
        // Caught for the same reason as in `importFile()`: the flag must be reset and the header's
        // buttons shown again.
        message = QStringLiteral("Could not remove duplicates: ") + errorMessage(std::current_exception());
    }
    // After the wait for the store only locals have been used, so this check comes before the
    // first use of a member.
    if (!self)
        co_return;
    deduplicating_ = false;
    setBusy();
    ui::showTransientMessage(this, message);
}

void SuppliersScreen::openSupplier(const QString& id)
{
    // The plain ":id" path, which opens the supplier on its contacts tab.
    container_.notifier(tabManagerProvider).openOrFocus(QStringLiteral("/suppliers/") + id);
}

void SuppliersScreen::addSupplier()
{
    // Uses the ":id" route as well: its builder turns the id "new" into no id at all.
    container_.notifier(tabManagerProvider).openOrFocus(QStringLiteral("/suppliers/new"), std::nullopt, std::nullopt, true);
}

void SuppliersScreen::showHelp() { showHelpDialog(this, QStringLiteral("Suppliers"), suppliersHelp()); }

} // namespace ravelin::suppliers
