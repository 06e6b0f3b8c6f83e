/*
 * Shows one bar tab, found by its local id in barTabsProvider, and runs the actions on it. The
 * provider holds the state: the actions here go through its notifier or a helper, and redraw
 * follows the provider and brings the header, line tiles and figures up to date. Actions that wait
 * are coroutines started detached, so the screen may be destroyed while one is suspended; they
 * hold a QPointer to it and check that before touching it again. The screen lives either in a
 * shell tab, when shellTabId_ is set, or on the router's page, and closeView leaves by whichever
 * applies.
 */
#include "screens/pos/bar_tab_detail_screen.h"

#include "design/widgets/material_icon.h"
#include "navigation/router.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/bar/bar_tabs_notifier.h"
#include "providers/online_store/products_provider.h"
#include "providers/platform_providers.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/shell/till_idle_providers.h"
#include "screens/bar/bar_tab_line_tile.h"
#include "screens/bar/custom_item_dialog.h"
#include "screens/bar/quick_add_bar.h"
#include "screens/bar/shop_product_picker_dialog.h"
#include "screens/bar/variant_chooser.h"
#include "screens/bar/write_off_dialog.h"
#include "screens/pos/bar_tab_bottom_bar.h"
#include "screens/pos/bar_tab_endings.h"
#include "screens/pos/help/bar_tab_help.h"
#include "services/bar/bar_documents.h"
#include "utils/export_service/document_output.h"
#include "utils/pence.h"
#include "widgets/confirm_delete.h"
#include "widgets/dialog_wait.h"
#include "widgets/discard_later.h"
#include "widgets/page_header.h"
#include "widgets/pdf_printing.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"
#include "widgets/toolbar_button.h"
#include "widgets/centred_column.h"

#include <QDateTime>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::pos {

namespace {

// These values are the indexes of the pages in body_ and content_. The constructor inserts the
// pages in this order, because insertWidget appends when an index lies beyond the end.
enum Page { Loading, Failed, Missing, Shown };
enum Content { NoLines, Lines };

const QColor kOrange(0xEF, 0x6C, 0x00);

// Counts units, not lines: a line of 2 and a line of 3 give 5. A tab without lines gives 0, which
// switches off transfer and payment in the bottom bar.
qint64 itemCount(const DraftOrder& tab)
{
    qint64 items = 0;
    for (const DraftOrderLineItem& line : tab.lineItems)
        items += line.quantity;
    return items;
}

} // namespace

BarTabDetailScreen::BarTabDetailScreen(state::ProviderContainer& container, navigation::Router& router, QString localId,
    QString shellTabId, QWidget* parent)
    : QWidget(parent), KeepScreenAwake(container.read(tillIdleProvider)), container_(container), router_(&router),
      localId_(std::move(localId)), shellTabId_(std::move(shellTabId))
{
    setObjectName(QStringLiteral("barTabDetailScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new ui::PageHeader(QString(), ui::PageHeader::Back::None, this);
    connect(header_, &ui::PageHeader::helpClicked, this, [this] { showBarTabHelp(this); });
    renameButton_ = ui::toolbarButton(QStringLiteral("edit"), QStringLiteral("Rename tab"), header_);
    printButton_ = ui::toolbarButton(QStringLiteral("print"), QStringLiteral("Print tab"), header_);
    shopButton_ = ui::toolbarButton(QStringLiteral("storefront"), QStringLiteral("Add Shop Item"), header_);
    menuButton_ = ui::toolbarButton(QStringLiteral("more_vert"), QStringLiteral("More"), header_);
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    deleteButton_ = ui::toolbarButton(QStringLiteral("delete_outline"), QStringLiteral("Delete tab"), header_);
    menu_ = new QMenu(menuButton_);
    menuButton_->setMenu(menu_);
    for (QToolButton* button : {renameButton_, printButton_, shopButton_, menuButton_, deleteButton_})
        header_->addBarWidget(button);
    connect(renameButton_, &QToolButton::clicked, this, &BarTabDetailScreen::rename);
    // A clicked signal cannot wait for a coroutine, so the task is started detached, with a label
    // to name it.
    connect(printButton_, &QToolButton::clicked, this,
        [this] { platform::startDetached(outputPdf(Output::Print), QStringLiteral("bar-tab-print")); });
    connect(shopButton_, &QToolButton::clicked, this,
        [this] { platform::startDetached(addShopItem(), QStringLiteral("bar-tab-shop-item")); });
    connect(deleteButton_, &QToolButton::clicked, this, &BarTabDetailScreen::confirmDelete);
    column->addWidget(header_);

    body_ = new QStackedWidget(this);
    auto* progress = new QProgressBar(body_);
    // An equal minimum and maximum make the bar a busy indicator without a percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumWidth(200);
    body_->insertWidget(Loading, ui::centredColumn({progress}, body_));
    error_ = ui::plainLabel(QString(), body_);
    error_->setAlignment(Qt::AlignCenter);
    body_->insertWidget(Failed, ui::centredColumn({error_}, body_));
    body_->insertWidget(Missing, new QWidget(body_));

    auto* shown = new QWidget(body_);
    auto* shownColumn = new QVBoxLayout(shown);
    shownColumn->setContentsMargins(0, 0, 0, 0);
    shownColumn->setSpacing(0);
    quickAdd_ = new bar::QuickAddBar(container_, localId_, shown);
    connect(quickAdd_, &bar::QuickAddBar::customRequested, this,
        [this] { platform::startDetached(addCustomItem(), QStringLiteral("bar-tab-custom-item")); });
    shownColumn->addWidget(quickAdd_);
    content_ = new QStackedWidget(shown);
    empty_ = ui::plainLabel(QStringLiteral("No items yet\nTap + to add drinks"), content_);
    empty_->setAlignment(Qt::AlignCenter);
    QPalette grey = empty_->palette();
    grey.setColor(QPalette::WindowText, Qt::gray);
    empty_->setPalette(grey);
    content_->insertWidget(NoLines, ui::centredColumn({empty_}, content_));
    auto* scroll = new QScrollArea(content_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    lines_ = new QWidget(scroll);
    lineRows_ = new QVBoxLayout(lines_);
    lineRows_->setContentsMargins(8, 4, 8, 4);
    lineRows_->setSpacing(4);
    // The stretch stays the last item of the layout and holds the tiles at the top; drawLines
    // inserts each tile ahead of it.
    lineRows_->addStretch(1);
    scroll->setWidget(lines_);
    content_->insertWidget(Lines, scroll);
    shownColumn->addWidget(content_, 1);
    bottom_ = new BarTabBottomBar(shown);
    connect(bottom_->saveButton(), &QPushButton::clicked, this, &BarTabDetailScreen::saveTab);
    connect(bottom_->transferButton(), &QPushButton::clicked, this,
        [this] { platform::startDetached(transferToPos(), QStringLiteral("bar-tab-transfer")); });
    connect(bottom_->payButton(), &QPushButton::clicked, this,
        [this] { platform::startDetached(takePayment(), QStringLiteral("bar-tab-payment")); });
    shownColumn->addWidget(bottom_);
    body_->insertWidget(Shown, shown);
    column->addWidget(body_, 1);

    narrow_ = width() < kWideFrom;
    // Called directly because resizeEvent reacts only when narrow_ changes. It also fills the menu
    // for the first time.
    setNarrow(narrow_);
    // Comes last, since redraw uses the widgets made above.
    ui::follow(this, container_, barTabsProvider, [this](const auto&) { redraw(); });
}

BarTabDetailScreen::~BarTabDetailScreen() = default;

QList<QToolButton*> BarTabDetailScreen::barButtons() const
{
    QList<QToolButton*> shown;
    for (QToolButton* button : {renameButton_, printButton_, shopButton_, menuButton_, deleteButton_}) {
        // isHidden tells what setNarrow chose even while the screen itself is not on view;
        // isVisible would be false for every button then.
        if (!button->isHidden())
            shown.append(button);
    }
    return shown;
}

// Looks the tab up afresh on each call and gives a copy, so callers see the list as it is now and
// may keep the result across a wait. None means that the list has no value or no longer holds this
// tab.
std::optional<DraftOrder> BarTabDetailScreen::tab() const
{
    for (const DraftOrder& held : container_.read(barTabsProvider).valueOr({})) {
        if (held.localId == localId_)
            return held;
    }
    return std::nullopt;
}

void BarTabDetailScreen::redraw()
{
    const state::AsyncValue<QList<DraftOrder>> tabs = container_.read(barTabsProvider);
    if (!tabs.hasValue()) {
        // The error is looked at only when there is no list; a list that is there is drawn in any
        // case.
        if (tabs.hasError()) {
            header_->setTitle(QString());
            error_->setText(QStringLiteral("Error: ") + tabs.error());
            body_->setCurrentIndex(Failed);
        } else {
            body_->setCurrentIndex(Loading);
        }
        return;
    }
    const std::optional<DraftOrder> held = tab();
    if (!held) {
        header_->setTitle(QString());
        body_->setCurrentIndex(Missing);
        // Closing waits for the next turn of the event loop, so the shell's tabs are not changed
        // from inside this provider callback. With this as the timer's context, the call is
        // dropped if the screen goes first.
        if (!shellTabId_.isEmpty())
            QTimer::singleShot(0, this, &BarTabDetailScreen::closeShellTab);
        return;
    }
    const QString title = bar::WriteOffDialog::tabLabel(*held);
    header_->setTitle(title);
    if (!shellTabRenamed_ && !shellTabId_.isEmpty()) {
        // Set before the timer runs, so that further redraws do not queue the renaming again. The
        // title is captured by value because the local is gone by then.
        shellTabRenamed_ = true;
        QTimer::singleShot(0, this, [this, title] { container_.notifier(tabManagerProvider).renameTab(shellTabId_, title); });
    }
    drawLines(*held);
    bottom_->setFigures(pence::fromPounds(held->totalPrice), itemCount(*held));
    body_->setCurrentIndex(Shown);
}

// Matches lines to tiles by key and leaves the tiles in the order of the lines. Each matched tile
// is struck off drawn, so what remains there at the end belongs to no line.
void BarTabDetailScreen::drawLines(const DraftOrder& tab)
{
    // A line keeps its tile while the tab changes, so a tap or a swipe under way is not
    // lost with a tile drawn again.
    QList<bar::BarTabLineTile*> drawn = lines_->findChildren<bar::BarTabLineTile*>(Qt::FindDirectChildrenOnly);
    for (qsizetype i = 0; i < tab.lineItems.size(); ++i) {
        const DraftOrderLineItem& line = tab.lineItems[i];
        const QString key = bar::BarTabLineTile::keyOf(line);
        const auto same = std::find_if(drawn.begin(), drawn.end(), [&](const bar::BarTabLineTile* t) { return t->key() == key; });
        bar::BarTabLineTile* tile = nullptr;
        if (same != drawn.end()) {
            tile = *same;
            // Taking the tile off the list also keeps two lines with the same key from sharing one
            // tile.
            drawn.erase(same);
            tile->setLine(line);
            // Removing from the layout neither deletes nor hides the tile; it only frees it for
            // its new place. With tiles A, B, C and lines A, C, the second pass takes C out and
            // puts it back at 1, giving A, C, B and the stretch, and B is then discarded.
            lineRows_->removeWidget(tile);
        } else {
            tile = new bar::BarTabLineTile(container_, localId_, line, lines_);
        }
        lineRows_->insertWidget(int(i), tile);
    }
    for (bar::BarTabLineTile* gone : drawn)
        ui::discardLater(gone);
    content_->setCurrentIndex(tab.lineItems.isEmpty() ? NoLines : Lines);
}

void BarTabDetailScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool narrow = event->size().width() < kWideFrom;
    // Rebuilding the menu on every pixel of a resize would be wasted work, so only crossing
    // kWideFrom counts.
    if (narrow != narrow_)
        setNarrow(narrow);
}

void BarTabDetailScreen::setNarrow(bool narrow)
{
    narrow_ = narrow;
    // menuButton_ is left out because it stays in both widths: when narrow, its menu takes over
    // the four actions hidden here.
    for (QToolButton* button : {renameButton_, printButton_, shopButton_, deleteButton_})
        button->setHidden(narrow);
    buildMenu();
}

// Fills the menu from nothing for the current narrow_, so narrow_ must be set first. Clearing it
// deletes the old actions the menu owns, and their connections go with them.
void BarTabDetailScreen::buildMenu()
{
    menu_->clear();
    // Each entry carries a fixed value as its data, so it can be told apart without its label.
    const auto entry = [this](const QString& label, const QString& value, auto action) {
        QAction* added = menu_->addAction(label);
        added->setData(value);
        connect(added, &QAction::triggered, this, action);
        return added;
    };
    if (narrow_) {
        entry(QStringLiteral("Rename tab"), QStringLiteral("rename"), [this] { rename(); });
        entry(QStringLiteral("Print tab"), QStringLiteral("print"),
            [this] { platform::startDetached(outputPdf(Output::Print), QStringLiteral("bar-tab-print")); });
        entry(QStringLiteral("Add Shop Item"), QStringLiteral("addShop"),
            [this] { platform::startDetached(addShopItem(), QStringLiteral("bar-tab-shop-item")); });
        menu_->addSeparator();
    }
    entry(QStringLiteral("Save as PDF"), QStringLiteral("pdf"),
        [this] { platform::startDetached(outputPdf(Output::Save), QStringLiteral("bar-tab-pdf")); });
    entry(QStringLiteral("Share / Email"), QStringLiteral("share"),
        [this] { platform::startDetached(outputPdf(Output::Share), QStringLiteral("bar-tab-share")); });
    menu_->addSeparator();
    entry(QStringLiteral("Transfer to POS"), QStringLiteral("transferToPos"),
        [this] { platform::startDetached(transferToPos(), QStringLiteral("bar-tab-transfer")); });
    entry(QStringLiteral("Close \u2014 paid on Shopify POS (\u00A30)"), QStringLiteral("posPaid"), [this] { closePaidOnPos(); });
    if (narrow_) {
        QAction* remove = entry(QStringLiteral("Delete tab"), QStringLiteral("delete"), [this] { confirmDelete(); });
        remove->setIcon(ui::materialIcon(QStringLiteral("delete_outline"), Qt::red));
    }
    QAction* writeOffEntry = entry(QStringLiteral("Write off tab\u2026"), QStringLiteral("writeOff"),
        [this] { platform::startDetached(writeOff(), QStringLiteral("bar-tab-write-off")); });
    writeOffEntry->setIcon(ui::materialIcon(QStringLiteral("money_off"), kOrange));
}

void BarTabDetailScreen::closeShellTab()
{
    if (!shellTabId_.isEmpty())
        platform::startDetached(container_.notifier(tabManagerProvider).closeTab(shellTabId_), QStringLiteral("bar-tab-close"));
}

// Leaves for the list of tabs. In the shell, the list is brought forward before this tab is
// closed; without a shell tab, the router changes the page instead.
void BarTabDetailScreen::closeView()
{
    if (!shellTabId_.isEmpty()) {
        container_.notifier(tabManagerProvider).openOrFocus(kBarTabsPath);
        closeShellTab();
    } else if (router_) {
        router_->go(kBarTabsPath);
    }
}

void BarTabDetailScreen::rename()
{
    const std::optional<DraftOrder> held = tab();
    if (!held)
        return;
    auto* dialog = new QInputDialog(this);
    dialog->setObjectName(QStringLiteral("renameTabDialog"));
    dialog->setWindowTitle(QStringLiteral("Rename Tab"));
    dialog->setLabelText(QStringLiteral("Tab name"));
    dialog->setTextValue(bar::WriteOffDialog::tabLabel(*held));
    dialog->setOkButtonText(QStringLiteral("Rename"));
    dialog->setCancelButtonText(QStringLiteral("Cancel"));
    // finished comes for OK and Cancel alike, so the dialog is disposed of on both paths. A name
    // of nothing but spaces is trimmed to empty and ignored.
    connect(dialog, &QInputDialog::finished, this, [this, dialog](int result) {
        const QString name = dialog->textValue().trimmed();
        dialog->deleteLater();
        if (result == QDialog::Accepted && !name.isEmpty())
            platform::startDetached(renameTo(name), QStringLiteral("bar-tab-rename"));
    });
    // open returns at once, which is why the result is handled in the connection above.
    dialog->open();
}

// The name is taken by value: the coroutine keeps its own copy in its frame, while the caller's
// string is gone as soon as the task first suspends.
QCoro::Task<> BarTabDetailScreen::renameTo(QString name)
{
    const QPointer<BarTabDetailScreen> self(this);
    try {
        co_await container_.notifier(barTabsProvider).renameTab(localId_, name);
    } catch (...) {
        if (self)
            ui::showTransientMessage(self, QStringLiteral("Failed to rename tab: ") + errorMessage(std::current_exception()),
                ui::MessageTone::Error);
    }
}

// Writes no lines itself, because adding and renaming go to the notifier as they happen. It starts
// a refresh of the list and leaves without waiting for it.
void BarTabDetailScreen::saveTab()
{
    platform::startDetached(container_.notifier(barTabsProvider).refresh(), QStringLiteral("bar-tabs-refresh"));
    closeView();
}

QCoro::Task<> BarTabDetailScreen::transferToPos()
{
    const QPointer<BarTabDetailScreen> self(this);
    const std::optional<DraftOrder> held = tab();
    if (!held || held->lineItems.isEmpty()) {
        ui::showTransientMessage(this, QStringLiteral("This tab has no items to transfer."));
        co_return;
    }
    // The screen may be gone when the transfer ends, so self is checked before use. Only the shell
    // tab is closed, without opening the list as closeView would.
    const bool moved = co_await transferTabToTill(container_, this, localId_);
    if (moved && self)
        self->closeShellTab();
}

QCoro::Task<> BarTabDetailScreen::takePayment()
{
    const std::optional<DraftOrder> held = tab();
    if (!held || held->lineItems.isEmpty()) {
        ui::showTransientMessage(this, QStringLiteral("Add at least one item before taking payment."));
        co_return;
    }
    // The tab was checked for lines just before; what follows the payment is left to the helper,
    // and nothing is closed here.
    if (router_)
        co_await takeTabPayment(container_, *router_, this, localId_);
}

void BarTabDetailScreen::closePaidOnPos()
{
    const std::optional<DraftOrder> held = tab();
    if (!held || held->lineItems.isEmpty()) {
        ui::showTransientMessage(this, QStringLiteral("Add at least one item before closing the tab."));
        return;
    }
    const QPointer<BarTabDetailScreen> self(this);
    // The answer comes later, through a callback that may outlive the screen, hence the check of
    // self at its start.
    askToClosePaidOnPos(this, [self] {
        if (!self)
            return;
        // The screen is passed as a parameter and not captured. Parameters are copied into the
        // coroutine's frame, but captures live in the lambda object, a temporary that is destroyed
        // while the task is still suspended.
        platform::startDetached(
            [](QPointer<BarTabDetailScreen> screen) -> QCoro::Task<> {
                const bool closed = co_await closeTabPaidOnPos(screen->container_, screen, screen->localId_);
                // closed alone is not enough: the wait may have outlasted the screen, and then
                // there is no view left to close.
                if (closed && screen)
                    screen->closeView();
            }(self),
            QStringLiteral("bar-tab-close-paid"));
    });
}

void BarTabDetailScreen::confirmDelete()
{
    const std::optional<DraftOrder> held = tab();
    if (!held)
        return;
    const QPointer<BarTabDetailScreen> self(this);
    // The question names the tab as it was when asked, while the deletion goes by localId_, so a
    // renaming in between does not change which tab is deleted.
    ui::confirmDelete(this, QStringLiteral("Delete Tab?"),
        QStringLiteral("Delete \"") + bar::WriteOffDialog::tabLabel(*held) + QStringLiteral("\"? This cannot be undone."),
        [self] {
            if (!self)
                return;
            // Takes the screen as a parameter for the same reason as in closePaidOnPos.
            platform::startDetached(
                [](QPointer<BarTabDetailScreen> screen) -> QCoro::Task<> {
                    const bool deleted = co_await deleteBarTab(screen->container_, screen, screen->localId_);
                    if (deleted && screen)
                        screen->closeView();
                }(self),
                QStringLiteral("bar-tab-delete"));
        });
}

QCoro::Task<> BarTabDetailScreen::writeOff()
{
    const std::optional<DraftOrder> held = tab();
    if (!held)
        co_return;
    const QPointer<BarTabDetailScreen> self(this);
    // An empty result means there is no write-off to follow up, and the screen stays open.
    const std::optional<BarTabWriteOff> written = co_await writeOffTabAsked(container_, this, *held);
    if (written && self)
        self->closeView();
}

// Makes the PDF from a copy of the tab taken at the start, so lines added while it is being built
// do not appear in it. The title and the output helper are also made before the first wait, so
// nothing after it has to read the screen's members.
QCoro::Task<> BarTabDetailScreen::outputPdf(Output output)
{
    const std::optional<DraftOrder> held = tab();
    if (!held)
        co_return;
    const QPointer<BarTabDetailScreen> self(this);
    const QString title = bar::WriteOffDialog::tabLabel(*held);
    const DocumentOutput documents(container_.read(desktopLauncherProvider));
    try {
        const QByteArray bytes = co_await buildBarTabPdf(*held, title, QDateTime::currentDateTime());
        if (output == Output::Print) {
            const QString fileName = barTabPdfFileName(title);
            // Printing needs the screen as its parent and is skipped once that is gone. Saving and
            // sharing do not, and carry on after the screen has closed.
            if (self)
                co_await ui::printPdf(bytes, self, fileName);
        } else if (output == Output::Save) {
            co_await documents.saveAndOpenPdf(bytes, barTabPdfFileName(title));
        } else {
            co_await documents.sharePdf(bytes, barTabPdfFileName(title));
        }
    } catch (...) {
        if (self)
            ui::showTransientMessage(self,
                QStringLiteral("Could not make the tab's printout: ") + errorMessage(std::current_exception()),
                ui::MessageTone::Error);
    }
}

QCoro::Task<> BarTabDetailScreen::addCustomItem()
{
    const QPointer<BarTabDetailScreen> self(this);
    QPointer<QDialog> dialog = new bar::CustomItemDialog(this);
    co_await ui::awaitDialog(dialog);
    // The dialog is a child of the screen and dies with it, so both pointers are checked after the
    // wait.
    if (!dialog || !self)
        co_return;
    // The item is copied out before the dialog is given up for deletion.
    const std::optional<bar::CustomItem> item = static_cast<bar::CustomItemDialog*>(dialog.data())->result();
    dialog->deleteLater();
    if (!item)
        co_return;
    try {
        // The dialog gives whole pence and the notifier takes pounds: 450 becomes 4.5. Converting
        // to double before dividing keeps the pence, which integer division would drop.
        co_await container_.notifier(barTabsProvider).addCustomItem(localId_, item->title, double(item->pricePence) / 100);
    } catch (...) {
        if (self)
            ui::showTransientMessage(self, QStringLiteral("Failed to add item: ") + errorMessage(std::current_exception()),
                ui::MessageTone::Error);
    }
}

// Asks for up to two choices, first the product and then its variant, and adds one unit of the
// result. Backing out of either dialog ends it with the tab unchanged.
QCoro::Task<> BarTabDetailScreen::addShopItem()
{
    const QPointer<BarTabDetailScreen> self(this);
    // Read once, so that the picker and the variant choices work with the same shop location even
    // if the setting changes in between.
    const std::optional<QString> shop = container_.read(shopLocationIdProvider);
    QPointer<QDialog> dialog
        = new bar::ShopProductPickerDialog(container_.read(allProductsCachedProvider).valueOr({}), shop, this);
    co_await ui::awaitDialog(dialog);
    if (!dialog || !self)
        co_return;
    const ProductRecord product = static_cast<bar::ShopProductPickerDialog*>(dialog.data())->chosen();
    // The product and the outcome are both read before deleteLater, and both are needed: a
    // cancelled dialog must add nothing even if it holds a product.
    const bool accepted = dialog->result() == QDialog::Accepted;
    dialog->deleteLater();
    if (!accepted || !product)
        co_return;
    const QList<bar::VariantChoice> choices = bar::variantChoices(*product, shop);
    if (choices.isEmpty())
        co_return;
    // A single variant is taken without asking; the chooser opens only from two upwards. The check
    // above makes reading the first element valid.
    std::optional<QString> chosen = choices[0].id;
    if (choices.size() > 1) {
        QPointer<QDialog> chooser = new bar::VariantChooser(product->title, choices, this);
        co_await ui::awaitDialog(chooser);
        if (!chooser || !self)
            co_return;
        chosen = static_cast<bar::VariantChooser*>(chooser.data())->chosen();
        chooser->deleteLater();
        if (!chosen)
            co_return;
    }
    try {
        co_await container_.notifier(barTabsProvider).addItem(localId_, *chosen, 1);
    } catch (...) {
        if (self)
            ui::showTransientMessage(self,
                QStringLiteral("Failed to add shop item: ") + errorMessage(std::current_exception()), ui::MessageTone::Error);
    }
}

} // namespace ravelin::pos
