/*
 * Shows the bar's open tabs as cards and starts the actions taken on them. The constructor builds
 * the title bar and a stack of four pages, then follows three providers: the tabs drive redraw,
 * the bar tab mode drives setNarrow, and the transfer controller drives showTransferOutcome.
 * redraw picks the page and hands a non-empty list to drawCards, which connects the cards' signals
 * to the screen's actions. Asynchronous actions run as detached coroutines that may still be
 * suspended when the screen goes, so those that use it after a wait hold a QPointer to it.
 * resizeEvent keeps the title bar, the card columns and the floating button in step with the
 * width.
 */
#include "screens/pos/bar_tabs_screen.h"

#include "design/widgets/material_icon.h"
#include "navigation/router.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/bar/bar_tabs_notifier.h"
#include "providers/bar/bar_transfer_controller.h"
#include "providers/platform_providers.h"
#include "providers/shell/shell_settings.h"
#include "providers/shell/tab_manager_provider.h"
#include "screens/bar/new_tab_dialog.h"
#include "screens/bar/tasting_dialog.h"
#include "screens/pos/bar_tab_card.h"
#include "screens/pos/bar_tab_endings.h"
#include "screens/pos/help/bar_tab_help.h"
#include "screens/pos/till_transfer_to_bar.h"
#include "services/bar/bar_documents.h"
#include "utils/export_service/document_output.h"
#include "utils/money_text.h"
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
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace ravelin::pos {

namespace {

// The values double as indices into body_, so the pages must be inserted in this order:
// insertWidget appends when the index lies past the end, which would shift the numbering.
enum Page { Loading, Failed, Empty, Cards };

constexpr int kCardGap = 10;
constexpr int kCardMargin = 12;
// Width divided by height: a card 236 wide is made int(236 / 0.9) = 262 high.
constexpr double kCardAspect = 0.9;

// The bar's picture filling the body behind the tabs.
class Backdrop : public QWidget {
public:
    explicit Backdrop(QWidget* parent) : QWidget(parent), picture_(barPicture()) {}

protected:
    // Scales the picture to cover the whole widget without distortion and centres it, so whatever
    // overflows is clipped. A 400x300 picture in a 1000x600 widget becomes 1000x750 and is drawn
    // from y = (600 - 750) / 2 = -75.
    void paintEvent(QPaintEvent*) override
    {
        if (picture_.isNull())
            return;
        QPainter painter(this);
        const QSize size = picture_.size().scaled(this->size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        painter.setOpacity(0.15);
        painter.drawImage(target, picture_);
    }

private:
    QImage picture_;
};

QLabel* iconLabel(const QString& icon, int size, const QColor& colour)
{
    auto* label = new QLabel;
    label->setPixmap(ui::materialPixmap(icon, size, colour));
    return label;
}

} // namespace

// Builds the widgets first and follows the providers last, because the callbacks reach straight
// into the buttons, the menu, the stack and the card layout.
BarTabsScreen::BarTabsScreen(state::ProviderContainer& container, navigation::Router& router, QWidget* parent)
    : QWidget(parent), container_(container), router_(&router)
{
    setObjectName(QStringLiteral("barTabsScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new ui::PageHeader(QStringLiteral("Bar Tabs"), ui::PageHeader::Back::None, this);
    connect(header_, &ui::PageHeader::helpClicked, this, [this] { showBarTabsHelp(this); });
    logo_ = new QLabel(header_);
    logo_->setObjectName(QStringLiteral("barLogo"));
    logo_->setPixmap(QPixmap(QStringLiteral(":/assets/Images/BrindlesBarLogo.gif")).scaledToHeight(40, Qt::SmoothTransformation));
    logo_->setAlignment(Qt::AlignCenter);
    logo_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    header_->addBarWidget(logo_);
    transferBottle_ = ui::toolbarButton(QStringLiteral("move_down"), QStringLiteral("Transfer bottle to Bar"), header_);
    tasting_ = ui::toolbarButton(QStringLiteral("wine_bar"), QStringLiteral("Record a tasting"), header_);
    refresh_ = ui::toolbarButton(QStringLiteral("refresh"), QStringLiteral("Refresh"), header_);
    writeOffLog_ = ui::toolbarButton(QStringLiteral("history"), QStringLiteral("Write-off log"), header_);
    print_ = ui::toolbarButton(QStringLiteral("print"), QStringLiteral("Print all open tabs"), header_);
    more_ = ui::toolbarButton(QStringLiteral("more_vert"), QStringLiteral("More"), header_);
    more_->setPopupMode(QToolButton::InstantPopup);
    menu_ = new QMenu(more_);
    more_->setMenu(menu_);
    management_ = ui::toolbarButton(QStringLiteral("admin_panel_settings"), QStringLiteral("Management"), header_);
    settings_ = ui::toolbarButton(QStringLiteral("settings"), QStringLiteral("Settings"), header_);
    // barButtons walks the same list in the same order, so a button added, removed or moved here
    // has to change there too.
    for (QToolButton* button : {transferBottle_, tasting_, refresh_, writeOffLog_, print_, more_, management_, settings_})
        header_->addBarWidget(button);
    connect(transferBottle_, &QToolButton::clicked, this, [this] { openTransferToBar(container_, this); });
    connect(tasting_, &QToolButton::clicked, this, [this] { bar::openTastingDialog(container_, this); });
    connect(refresh_, &QToolButton::clicked, this,
        [this] { platform::startDetached(container_.notifier(barTabsProvider).refresh(), QStringLiteral("bar-tabs-refresh")); });
    connect(writeOffLog_, &QToolButton::clicked, this,
        [this] { container_.notifier(tabManagerProvider).openOrFocus(kWriteOffsPath); });
    connect(print_, &QToolButton::clicked, this,
        [this] { platform::startDetached(outputSummary(true), QStringLiteral("bar-tabs-print")); });
    connect(management_, &QToolButton::clicked, this,
        [this] { container_.notifier(tabManagerProvider).openOrFocus(QStringLiteral("/")); });
    connect(settings_, &QToolButton::clicked, this,
        [this] { container_.notifier(tabManagerProvider).openOrFocus(QStringLiteral("/settings")); });
    column->addWidget(header_);

    backdrop_ = new Backdrop(this);
    auto* backdropColumn = new QVBoxLayout(backdrop_);
    backdropColumn->setContentsMargins(0, 0, 0, 0);
    body_ = new QStackedWidget(backdrop_);
    auto* progress = new QProgressBar;
    // An empty range makes the bar a busy indicator, as the load reports no progress.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumWidth(200);
    body_->insertWidget(Loading, ui::centredColumn({progress}, body_));
    error_ = ui::plainLabel(QString(), nullptr);
    error_->setAlignment(Qt::AlignCenter);
    retry_ = new QPushButton(QStringLiteral("Retry"));
    connect(retry_, &QPushButton::clicked, this,
        [this] { platform::startDetached(container_.notifier(barTabsProvider).refresh(), QStringLiteral("bar-tabs-refresh")); });
    body_->insertWidget(Failed, ui::centredColumn({iconLabel(QStringLiteral("error_outline"), 48, Qt::red), error_, retry_}, body_));
    QLabel* none = ui::boldPlainLabel(QStringLiteral("No open tabs"), nullptr);
    auto* start = new QPushButton(ui::materialIcon(QStringLiteral("add"), palette().color(QPalette::ButtonText), 18),
        QStringLiteral("New Tab"));
    start->setObjectName(QStringLiteral("emptyNewTab"));
    connect(start, &QPushButton::clicked, this, [this] { platform::startDetached(newTab(), QStringLiteral("bar-tab-new")); });
    body_->insertWidget(Empty, ui::centredColumn({iconLabel(QStringLiteral("local_bar"), 64, Qt::gray), none,
                                           ui::plainLabel(QStringLiteral("Tap + to start a new tab"), nullptr), start},
                                   body_));
    scroll_ = new QScrollArea(body_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->viewport()->setAutoFillBackground(false);
    cardsPage_ = new QWidget(scroll_);
    cardsPage_->setAutoFillBackground(false);
    // The page gets its layout before setWidget is called on it, as QScrollArea requires for the
    // contents to be sized properly.
    cardsLayout_ = new QGridLayout(cardsPage_);
    cardsLayout_->setContentsMargins(kCardMargin, kCardMargin, kCardMargin, kCardMargin);
    cardsLayout_->setSpacing(kCardGap);
    scroll_->setWidget(cardsPage_);
    body_->insertWidget(Cards, scroll_);
    backdropColumn->addWidget(body_);
    column->addWidget(backdrop_, 1);

    // A child of the backdrop but in no layout, so that it floats over the pages;
    // placeNewTabButton has to position it by hand.
    floatingNew_ = new QPushButton(ui::materialIcon(QStringLiteral("add"), Qt::white, 20), QStringLiteral("New Tab"), backdrop_);
    floatingNew_->setObjectName(QStringLiteral("newTabButton"));
    floatingNew_->setStyleSheet(QStringLiteral("QPushButton{background:#1565C0;color:white;border-radius:18px;padding:8px 16px;}"));
    connect(floatingNew_, &QPushButton::clicked, this,
        [this] { platform::startDetached(newTab(), QStringLiteral("bar-tab-new")); });

    narrow_ = width() < kWideFrom;
    // Called directly, since resizeEvent calls setNarrow just when the width crosses kWideFrom and
    // would leave the buttons unset if the first size agreed with narrow_.
    setNarrow(narrow_);
    ui::follow(this, container_, barTabsProvider, [this](const auto&) { redraw(); });
    // The width has not changed here; setNarrow is run again with the same value because it also
    // decides whether Management is shown, as a button or as a menu entry.
    ui::follow(this, container_, barTabModeProvider, [this](bool) { setNarrow(narrow_); }, ui::Now::No);
    ui::follow(this, container_, barTransferControllerProvider, [this](const auto&) { showTransferOutcome(); }, ui::Now::No);
}

QList<QToolButton*> BarTabsScreen::barButtons() const
{
    QList<QToolButton*> shown;
    for (QToolButton* button : {transferBottle_, tasting_, refresh_, writeOffLog_, print_, more_, management_, settings_}) {
        // isHidden reflects what setNarrow asked for, whereas isVisible would be false for all the
        // buttons while the screen itself is not on view.
        if (!button->isHidden())
            shown.append(button);
    }
    return shown;
}

QList<BarTabCard*> BarTabsScreen::cards() const
{
    QList<BarTabCard*> out;
    for (int i = 0; i < cardsLayout_->count(); ++i) {
        if (auto* card = qobject_cast<BarTabCard*>(cardsLayout_->itemAt(i)->widget()))
            out.append(card);
    }
    return out;
}

// Gives an empty list when the provider holds no value, so callers treat tabs that are not loaded
// the same as no tabs.
QList<DraftOrder> BarTabsScreen::openTabs() const { return container_.read(barTabsProvider).valueOr({}); }

// Runs on every change of the tabs. Printing and the menu are brought up to date before the page
// is chosen, because the branches below return early and both depend on whether any tab is open.
void BarTabsScreen::redraw()
{
    const state::AsyncValue<QList<DraftOrder>> tabs = container_.read(barTabsProvider);
    print_->setEnabled(!openTabs().isEmpty());
    buildMenu();
    // Tested before the value, so an error shows the Failed page with Retry whatever else the
    // state holds.
    if (tabs.hasError()) {
        error_->setText(QStringLiteral("Failed to load tabs: ") + tabs.error());
        body_->setCurrentIndex(Failed);
        return;
    }
    if (!tabs.hasValue()) {
        body_->setCurrentIndex(Loading);
        return;
    }
    const QList<DraftOrder>& list = *tabs.valueOrNull();
    if (list.isEmpty()) {
        body_->setCurrentIndex(Empty);
        return;
    }
    drawCards(list);
    body_->setCurrentIndex(Cards);
}

// Discards the cards and lays out new ones, in a grid from kGridFrom wide and otherwise in a
// single column. It sets grid_ and drawnColumns_, which resizeEvent compares with the new width.
void BarTabsScreen::drawCards(const QList<DraftOrder>& tabs)
{
    // takeAt hands over the layout item but not its widget, so the two are disposed of separately.
    // Once taken, an old card no longer turns up in cards().
    while (QLayoutItem* item = cardsLayout_->takeAt(0)) {
        ui::discardLater(item->widget());
        delete item;
    }
    // The last drawing gave its spare column a stretch. Going from 4 columns to 5, column 4 would
    // otherwise keep that stretch although it now holds cards.
    for (int c = 0; c < cardsLayout_->columnCount(); ++c)
        cardsLayout_->setColumnStretch(c, 0);
    // The list takes the screen's whole width.
    const int width = std::max(0, this->width());
    grid_ = width >= kGridFrom;
    const int inner = width - 2 * kCardMargin;
    // Rounds inner / (kMostCardWidth + kCardGap) up. A width of 1000 leaves inner = 976, and (976
    // + 289) / 290 gives 4 columns; the max keeps the divisions below from meeting zero.
    const int columns = grid_ ? std::max(1, (inner + kCardGap + kMostCardWidth - 1) / (kMostCardWidth + kCardGap)) : 1;
    drawnColumns_ = columns;
    // The gaps between columns come off first: (976 - 30) / 4 = 236. In the single column the
    // width stays 0 and goes unused, as no fixed size is set there.
    const int cardWidth = grid_ ? (inner - kCardGap * (columns - 1)) / columns : 0;
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        // A copy, captured by the lambdas below, so a card acts on the tab as it was when drawn
        // and does not refer back into the caller's list.
        const DraftOrder tab = tabs[i];
        auto* card = new BarTabCard(tab, !grid_, cardsPage_);
        if (grid_)
            card->setFixedSize(cardWidth, int(cardWidth / kCardAspect));
        cardsLayout_->addWidget(card, int(i / columns), int(i % columns), Qt::AlignTop);
        connect(card, &BarTabCard::openRequested, this, [this, tab] { openTab(tab); });
        connect(card, &BarTabCard::payRequested, this,
            [this, tab] { platform::startDetached(pay(tab), QStringLiteral("bar-tab-payment")); });
        connect(card, &BarTabCard::transferRequested, this,
            [this, tab] { platform::startDetached(transferToPos(tab), QStringLiteral("bar-tab-transfer")); });
        connect(card, &BarTabCard::closePaidRequested, this, [this, tab] { closePaidOnPos(tab); });
        connect(card, &BarTabCard::writeOffRequested, this,
            [this, tab] { platform::startDetached(writeOff(tab), QStringLiteral("bar-tab-write-off")); });
    }
    // The row after the last card takes up spare height: 7 tabs in 3 columns fill rows 0 to 2, and
    // (7 + 2) / 3 = 3.
    cardsLayout_->setRowStretch(int((tabs.size() + columns - 1) / columns), 1);
    // An empty column past the last one takes the spare width, such as the 2 pixels lost when 946
    // is divided by 4, or the room left when there are fewer tabs than columns.
    if (grid_)
        cardsLayout_->setColumnStretch(columns, 1);
}

void BarTabsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool narrow = event->size().width() < kWideFrom;
    if (narrow != narrow_)
        setNarrow(narrow);
    placeNewTabButton();
    const QList<DraftOrder> tabs = openTabs();
    if (tabs.isEmpty())
        return;
    const int width = this->width();
    const bool grid = width >= kGridFrom;
    // The same sum as in drawCards; the two must stay alike, or drawnColumns_ would be compared
    // with a count worked out differently.
    const int columns = grid ? std::max(1, (width - 2 * kCardMargin + kCardGap + kMostCardWidth - 1) / (kMostCardWidth + kCardGap)) : 1;
    // Grid cards have fixed pixel sizes, so any resize in grid form redraws them even when the
    // column count holds. The single column is redrawn just when it replaces a grid.
    if (grid != grid_ || columns != drawnColumns_ || grid)
        drawCards(tabs);
}

// Keeps the button 16 pixels from the backdrop's right and bottom edges: a 120 wide button on a
// 1000 wide backdrop goes to x = 864. Raising it keeps it above body_, which fills the same area.
void BarTabsScreen::placeNewTabButton()
{
    floatingNew_->adjustSize();
    floatingNew_->move(backdrop_->width() - floatingNew_->width() - 16, backdrop_->height() - floatingNew_->height() - 16);
    floatingNew_->raise();
}

// Hides the buttons that do not fit and rebuilds the menu, which offers them instead. Refresh and
// More are left alone and stay in both forms.
void BarTabsScreen::setNarrow(bool narrow)
{
    narrow_ = narrow;
    const bool barTabMode = container_.read(barTabModeProvider);
    logo_->setHidden(narrow);
    for (QToolButton* button : {transferBottle_, tasting_, writeOffLog_, print_, settings_})
        button->setHidden(narrow);
    management_->setHidden(narrow || !barTabMode);
    buildMenu();
}

// Rebuilds the menu from scratch out of narrow_, the open tabs and the bar tab mode, so it must
// run again whenever one of them changes. clear also deletes the old actions, and their
// connections with them.
void BarTabsScreen::buildMenu()
{
    menu_->clear();
    const auto entry = [this](const QString& label, auto action) {
        connect(menu_->addAction(label), &QAction::triggered, this, action);
    };
    entry(QStringLiteral("Save as PDF"), [this] { platform::startDetached(outputSummary(false), QStringLiteral("bar-tabs-pdf")); });
    if (!narrow_)
        return;
    entry(QStringLiteral("Transfer bottle to Bar"), [this] { openTransferToBar(container_, this); });
    entry(QStringLiteral("Record a tasting"), [this] { bar::openTastingDialog(container_, this); });
    entry(QStringLiteral("Write-off log"), [this] { container_.notifier(tabManagerProvider).openOrFocus(kWriteOffsPath); });
    if (!openTabs().isEmpty())
        entry(QStringLiteral("Print all open tabs"),
            [this] { platform::startDetached(outputSummary(true), QStringLiteral("bar-tabs-print")); });
    if (container_.read(barTabModeProvider))
        entry(QStringLiteral("Management"), [this] { container_.notifier(tabManagerProvider).openOrFocus(QStringLiteral("/")); });
    entry(QStringLiteral("Settings"), [this] { container_.notifier(tabManagerProvider).openOrFocus(QStringLiteral("/settings")); });
}

// Asks for a name, opens the tab under it and then shows that tab. The dialog is a child of the
// screen, so both may be gone once the wait ends, and both pointers are tested before use.
QCoro::Task<> BarTabsScreen::newTab()
{
    const QPointer<BarTabsScreen> self(this);
    QPointer<QDialog> dialog = new bar::NewTabDialog(this);
    co_await ui::awaitDialog(dialog);
    if (!dialog || !self)
        co_return;
    // Read before the dialog is let go. No value means there is no tab to open, which ends the
    // action quietly.
    const std::optional<QString> name = static_cast<bar::NewTabDialog*>(dialog.data())->result();
    dialog->deleteLater();
    if (!name)
        co_return;
    try {
        const DraftOrder opened = co_await container_.notifier(barTabsProvider).openTab(*name);
        if (self)
            self->openTab(opened);
    } catch (...) {
        if (self)
            ui::showTransientMessage(self, QStringLiteral("Failed to open tab: ") + errorMessage(std::current_exception()),
                ui::MessageTone::Error);
    }
}

// The id is percent-encoded so that it stays a single path segment: "a/b" becomes "a%2Fb".
void BarTabsScreen::openTab(const DraftOrder& tab)
{
    container_.notifier(tabManagerProvider)
        .openOrFocus(QStringLiteral("/bar-tabs/") + QString::fromUtf8(QUrl::toPercentEncoding(tab.localId)));
}

// Takes the tab by value because the coroutine may be suspended while a redraw destroys the card
// whose lambda held the original. An empty tab, or a router already gone, ends it without a
// message.
QCoro::Task<> BarTabsScreen::pay(DraftOrder tab)
{
    if (tab.lineItems.isEmpty() || !router_)
        co_return;
    co_await takeTabPayment(container_, *router_, this, tab.localId);
}

QCoro::Task<> BarTabsScreen::transferToPos(DraftOrder tab)
{
    if (tab.lineItems.isEmpty())
        co_return;
    co_await transferTabToTill(container_, this, tab.localId);
}

// Unlike pay and transferToPos, it tells the user why an empty tab is refused. The closing itself
// starts from the callback, after the question has been put.
void BarTabsScreen::closePaidOnPos(const DraftOrder& tab)
{
    if (tab.lineItems.isEmpty()) {
        ui::showTransientMessage(this, QStringLiteral("Add at least one item before closing the tab."));
        return;
    }
    const QPointer<BarTabsScreen> self(this);
    const QString localId = tab.localId;
    askToClosePaidOnPos(this, [self, localId] {
        // The coroutine lambda captures nothing and takes its values as parameters, which are
        // copied into the coroutine's frame. Captures would live in the temporary lambda object
        // and dangle after the first suspension.
        if (self)
            platform::startDetached(
                [](QPointer<BarTabsScreen> screen, QString id) -> QCoro::Task<> {
                    co_await closeTabPaidOnPos(screen->container_, screen, id);
                }(self, localId),
                QStringLiteral("bar-tab-close-paid"));
    });
}

QCoro::Task<> BarTabsScreen::writeOff(DraftOrder tab)
{
    const QPointer<BarTabsScreen> self(this);
    const std::optional<BarTabWriteOff> written = co_await writeOffTabAsked(container_, this, std::move(tab));
    if (!written || !self)
        co_return;
    // The message's button captures the container and not the screen, so its action does not
    // depend on this.
    state::ProviderContainer& container = container_;
    ui::showStayingMessage(self, u'"' + written->tabName + QStringLiteral("\" written off"), QStringLiteral("View log"),
        [&container] { container.notifier(tabManagerProvider).openOrFocus(kWriteOffsPath); });
}

QCoro::Task<> BarTabsScreen::outputSummary(bool print)
{
    const QList<DraftOrder> tabs = openTabs();
    if (tabs.isEmpty())
        co_return;
    const QPointer<BarTabsScreen> self(this);
    // Made before the first wait, while container_ can still be reached. Saving can therefore
    // finish after the screen has gone, whereas printing needs the screen as its parent and is
    // skipped without it.
    const DocumentOutput documents(container_.read(desktopLauncherProvider));
    // Taken once, so the date in the summary and the time in the file name come from the same
    // moment.
    const QDateTime now = QDateTime::currentDateTime();
    try {
        const QByteArray bytes = co_await buildBarTabsSummaryPdf(tabs, now.date());
        const QString fileName = QStringLiteral("bar_tabs_") + now.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".pdf");
        if (print) {
            if (self)
                co_await ui::printPdf(bytes, self, fileName);
        } else {
            co_await documents.saveAndOpenPdf(bytes, fileName);
        }
    } catch (...) {
        if (self)
            ui::showTransientMessage(self,
                QStringLiteral("Could not make the open tabs' summary: ") + errorMessage(std::current_exception()),
                ui::MessageTone::Error);
    }
}

void BarTabsScreen::showTransferOutcome()
{
    const BarTransferController::State outcome = container_.read(barTransferControllerProvider);
    if (outcome.hasError()) {
        ui::showTransientMessage(this, QStringLiteral("Bar transfer failed: ") + outcome.error(), ui::MessageTone::Error);
        return;
    }
    // Three separate cases end here without a message: the state is not data, it has no value, or
    // its value is an empty optional with no pricing to announce.
    if (!outcome.isData() || !outcome.valueOrNull() || !*outcome.valueOrNull())
        return;
    const BarShotPricing& pricing = **outcome.valueOrNull();
    ui::showTransientMessage(this, QStringLiteral("Bar transfer complete \u2014 %1 shots @ \u00A3%2 each.")
                                       .arg(pricing.shotsPerBottle)
                                       .arg(money::decimals(pricing.shotPricePence)));
}

} // namespace ravelin::pos
