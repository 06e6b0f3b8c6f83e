/*
 * Draws the till's end-of-day page and runs its two actions, closing the day and printing its
 * figures. The body is not patched in place: a new settlement list, a journal change, a turned day
 * and a close that starts or ends lead to rebuild(), which discards the old widgets and draws
 * again from settlements_, day_, closing_ and closeError_. Whatever must outlive a redraw
 * therefore has to be a field of the screen, not the state of a body widget. Closing and printing
 * run as detached coroutines that hold a guarded pointer to the screen and reset its fields when
 * they end.
 */
#include "screens/pos/pos_settlement_screen.h"

#include "screens/pos/help/pos_settlement_help.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "platform/detached_task.h"
#include "providers/accounts/staff_providers.h"
#include "providers/device_providers.h"
#include "providers/operation_journal.h"
#include "providers/pos/pos_sale_road.h"
#include "providers/pos/pos_settlement_providers.h"
#include "providers/pos/receipt_printer.h"
#include "state/provider_container.h"
#include "utils/calendar_days.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "widgets/busy_button.h"
#include "widgets/discard_later.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/progress_ring.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::pos {

namespace {

// How often the screen looks whether the day has turned.
constexpr int kDayCheckMs = 30'000;
// Counts settlements, not calendar days: a day without a settlement takes none of the seven
// places.
constexpr int kRecentDays = 7;

// Fixed, so that day and month names stay English whatever language the machine is set to.
const QLocale& britishEnglish()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    return locale;
}

QLabel* label(const QString& text, QWidget* parent, const char* name = nullptr)
{
    QLabel* l = ui::plainLabel(text, parent);
    if (name)
        l->setObjectName(QLatin1String(name));
    return l;
}

// Takes the label's own placeholder colour as its text colour. Small text is 85% of the label's
// size, so 10 pt becomes 8.5 pt; the scaling works on point sizes, not on a font sized in pixels.
QLabel* muted(const QString& text, QWidget* parent, bool small = true)
{
    QLabel* l = ui::plainLabel(text, parent);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, p.color(QPalette::PlaceholderText));
    l->setPalette(p);
    if (small) {
        QFont f = l->font();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        l->setFont(f);
    }
    return l;
}

// The scale multiplies the point size, so 1.3 turns 10 pt into 13 pt; at exactly 1.0 the font is
// left untouched.
QLabel* bold(const QString& text, QWidget* parent, qreal scale = 1.0)
{
    QLabel* l = ui::boldPlainLabel(text, parent);
    if (scale != 1.0) {
        QFont f = l->font();
        f.setPointSizeF(f.pointSizeF() * scale);
        l->setFont(f);
    }
    return l;
}

// The pixmap is drawn for the parent's pixel ratio at this moment and is not drawn again if that
// ratio changes; the next rebuild() makes a new one.
QLabel* icon(const QString& name, const QColor& colour, QWidget* parent, int size = 24)
{
    auto* l = new QLabel(parent);
    l->setPixmap(ui::materialPixmap(name, size, colour, parent->devicePixelRatioF()));
    return l;
}

QFrame* card(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

// The cards share one object name, so the "metric" property carries the title that tells them
// apart. An empty note adds no label.
QFrame* metricCard(const QString& title, const QString& value, const QString& note, QWidget* parent)
{
    QFrame* frame = card(parent, "metricCard");
    frame->setProperty("metric", title);
    auto* column = new QVBoxLayout(frame);
    column->addWidget(muted(title, frame));
    auto* row = new QHBoxLayout;
    QLabel* shown = bold(value, frame, 1.3);
    shown->setObjectName(QStringLiteral("metricValue"));
    row->addWidget(shown);
    if (!note.isEmpty())
        row->addWidget(muted(note, frame));
    row->addStretch(1);
    column->addLayout(row);
    return frame;
}

// The switch has no default, so a compiler can warn when a payment method is added without an
// icon. The return after it covers a value outside the enumerators.
QString methodIcon(PosPaymentMethod method)
{
    switch (method) {
    case PosPaymentMethod::tapToPay:
        return QStringLiteral("contactless");
    case PosPaymentMethod::wisepad3:
        return QStringLiteral("credit_card");
    case PosPaymentMethod::cash:
        return QStringLiteral("payments");
    case PosPaymentMethod::externalCard:
        return QStringLiteral("credit_card_outlined");
    }
    return QStringLiteral("credit_card");
}

} // namespace

// The body and its layout are made before anything is connected to rebuild(), which uses both
// without checking them.
PosSettlementScreen::PosSettlementScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("posSettlementScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new ui::PageHeader(QStringLiteral("End of Day Settlement"), ui::PageHeader::Back::None, this);
    // Asked once, at construction: without a configured printer print_ stays null for the life of
    // the screen, so its users test it first.
    if (container_.read(receiptPrinterProvider)->isConfigured()) {
        print_ = new QToolButton(header);
        print_->setObjectName(QStringLiteral("printSettlement"));
        print_->setIcon(ui::materialIcon(QStringLiteral("print"), palette().color(QPalette::ButtonText)));
        print_->setToolTip(QStringLiteral("Print settlement"));
        print_->setAutoRaise(true);
        connect(print_, &QToolButton::clicked, this, &PosSettlementScreen::printSettlement);
        header->addBarWidget(print_);
    }
    connect(header, &ui::PageHeader::helpClicked, this, [this] { showTillHelp<PosSettlementHelp>(this); });
    column->addWidget(header);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    body_ = new QWidget(scroll);
    // A layout constructed on a widget becomes that widget's layout. rebuild() casts it back to
    // QVBoxLayout, so the type here and the cast there must change together.
    new QVBoxLayout(body_);
    scroll->setWidget(body_);
    column->addWidget(scroll, 1);

    day_ = today();
    // A sale given up on this till is listed with the day.
    connect(container_.read(operationJournalProvider).get(), &OperationJournal::changed, this, &PosSettlementScreen::rebuild);
    // The new state is stored before the redraw because rebuild() and todays() read settlements_,
    // not the value passed in here.
    ui::follow(this, container_, posSettlementsProvider, [this](const state::AsyncValue<QList<PosSettlement>>& next) {
        settlements_ = next;
        rebuild();
    });
    // With this interval the old day can stay on the page for about 30 seconds after midnight.
    // closeDay() compares the days itself and does not wait for the timer.
    dayCheck_.setInterval(kDayCheckMs);
    connect(&dayCheck_, &QTimer::timeout, this, &PosSettlementScreen::followDay);
    dayCheck_.start();
}

// Defined here because the header only forward-declares BusyButton, and turning its pointer into a
// QPushButton pointer needs the full type.
QPushButton* PosSettlementScreen::closeButton() const { return close_; }

// The clock provider yields a callable, and the second pair of brackets calls it, so each use of
// today() reads the time afresh.
QString PosSettlementScreen::today() const { return CalendarDays::dayText(container_.read(clockProvider)()); }

// rebuild() moves day_ on to the new day, so the timer redraws once per turn of the day and
// otherwise does nothing.
void PosSettlementScreen::followDay()
{
    if (today() != day_)
        rebuild();
}

// Looks up the day on show, day_, not the day on the clock; the two can differ shortly after
// midnight. Gives nothing both when the list holds no value and when it has no entry for the day,
// and takes the first entry if there were two.
std::optional<PosSettlement> PosSettlementScreen::todays() const
{
    if (const QList<PosSettlement>* list = settlements_.valueOrNull()) {
        for (const PosSettlement& settlement : *list) {
            if (settlement.date == day_)
                return settlement;
        }
    }
    return std::nullopt;
}

// Reads the clock once at the top so that the heading, the figures, the given-up sales and the
// recent days agree on one day_. The order error, loading, value matters: a state with both an
// error and an earlier value shows the error.
void PosSettlementScreen::rebuild()
{
    day_ = today();
    // The button close_ points to is about to go. addDay() sets it again only when the day on show
    // is open, so it stays null for the error, loading, empty and closed pages.
    close_ = nullptr;
    auto* column = static_cast<QVBoxLayout*>(body_->layout());
    // takeAt() hands over the layout item, and deleting that item leaves its widget alive, so the
    // widget is discarded separately. It must not be destroyed on the spot: closeDay() runs this
    // from the click of the close button, which is one of these widgets.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* widget = item->widget())
            ui::discardLater(widget);
        delete item;
    }
    auto* host = new QWidget(body_);
    auto* content = new QVBoxLayout(host);
    content->setContentsMargins(24, 24, 24, 24);
    if (settlements_.hasError()) {
        QLabel* failure = label(QStringLiteral("Error: ") + settlements_.error(), host, "settlementError");
        failure->setAlignment(Qt::AlignCenter);
        content->addWidget(failure, 1);
    } else if (!settlements_.hasValue()) {
        auto* loading = new ui::ProgressRing(32, palette().color(QPalette::Highlight), host);
        loading->setObjectName(QStringLiteral("settlementLoading"));
        content->addWidget(loading, 1, Qt::AlignCenter);
    } else {
        addDay(content, host, *settlements_.valueOrNull());
        content->addStretch(1);
    }
    column->addWidget(host);
    // A widget created under a parent that is already visible starts hidden in Qt, so the new
    // content is shown explicitly.
    host->show();
}

// Adds the heading and rows for the given-up sales whose end falls on day_, or nothing at all when
// there are none.
void PosSettlementScreen::addGivenUp(QVBoxLayout* column, QWidget* host)
{
    // Sales this till gave up today: money may have been taken for them that the day's
    // settlement does not hold, so each is listed from its journal with its amounts.
    QList<JournaledSale> givenUp;
    // The day is judged in local time. In British summer time a sale ended at 23:30 UTC belongs to
    // the next day, since its local time is 00:30. A sale without an end time is passed over,
    // which is why the rows below can read endedAt without testing it.
    for (const JournaledSale& sale : container_.read(posSaleRoadProvider)->sales()) {
        if (sale.state == OperationEntry::State::givenUp && sale.endedAt
            && CalendarDays::dayText(sale.endedAt->toLocalTime()) == day_)
            givenUp.append(sale);
    }
    if (givenUp.isEmpty())
        return;
    column->addWidget(bold(QStringLiteral("Given up on this till"), host));
    for (const JournaledSale& sale : givenUp) {
        auto* rowHost = new QWidget(host);
        rowHost->setObjectName(QStringLiteral("givenUpRow"));
        auto* row = new QHBoxLayout(rowHost);
        row->setContentsMargins(0, 2, 0, 2);
        row->addWidget(icon(methodIcon(sale.method), palette().color(QPalette::WindowText), rowHost));
        auto* middle = new QVBoxLayout;
        middle->addWidget(label(sale.label, rowHost));
        // The small line reads time, method and, where it is known, who gave the sale up; the
        // reason gets a line of its own, left out when empty.
        QString why = sale.endedAt->toLocalTime().toString(QStringLiteral("HH:mm")) + QStringLiteral(" · ")
            + posPaymentMethodLabel(sale.method);
        if (!sale.givenUpBy.isEmpty())
            why += QStringLiteral(" · ") + sale.givenUpBy;
        middle->addWidget(muted(why, rowHost));
        if (!sale.givenUpWhy.isEmpty())
            middle->addWidget(muted(sale.givenUpWhy, rowHost));
        row->addLayout(middle, 1);
        QLabel* amount = bold(money::pounds(sale.chargedPence), rowHost);
        amount->setAlignment(Qt::AlignRight);
        row->addWidget(amount);
        column->addWidget(rowHost);
    }
}

// Lays the page out from top to bottom: date, today's figures or the empty card, given-up sales,
// recent days. Called only when settlements_ holds a value, and the list passed in is that same
// value, which todays() searches for the day on show.
void PosSettlementScreen::addDay(QVBoxLayout* column, QWidget* host, const QList<PosSettlement>& settlements)
{
    const QDate date = QDate::fromString(day_, Qt::ISODate);
    column->addWidget(bold(britishEnglish().toString(date, QStringLiteral("dddd d MMMM yyyy")), host, 1.3));

    const std::optional<PosSettlement> settlement = todays();
    if (!settlement) {
        QFrame* empty = card(host, "emptyDay");
        auto* inner = new QVBoxLayout(empty);
        QLabel* receipt = icon(QStringLiteral("receipt_long"), palette().color(QPalette::PlaceholderText), empty, 48);
        receipt->setAlignment(Qt::AlignCenter);
        inner->addWidget(receipt);
        QLabel* text = muted(QStringLiteral("No transactions recorded today yet."), empty, false);
        text->setAlignment(Qt::AlignCenter);
        inner->addWidget(text);
        column->addWidget(empty);
    } else {
        // A reference into the local copy that todays() returned, so it stays valid to the end of
        // this branch even though the list itself is not touched.
        const PosSettlement& day = *settlement;
        auto* grid = new QGridLayout;
        QList<QFrame*> metrics{
            metricCard(QStringLiteral("Cash sales"), money::pounds(day.cashSalesPence), {}, host),
            metricCard(QStringLiteral("Card sales"), money::pounds(day.cardSalesPence), {}, host),
        };
        // Gift card takings get a card only when there are some, and the note sets them apart from
        // the money that reaches the bank.
        if (day.giftCardSalesPence > 0)
            metrics.append(metricCard(QStringLiteral("Gift card"), money::pounds(day.giftCardSalesPence),
                QStringLiteral("not banked"), host));
        metrics.append(metricCard(QStringLiteral("Tips"), money::pounds(day.tipsPence), {}, host));
        metrics.append(metricCard(QStringLiteral("Transactions"), QString::number(day.transactionCount), {}, host));
        // The fee and payout figures are shown only once the day is no longer open.
        if (day.status != PosSettlementStatus::open) {
            metrics.append(metricCard(
                QStringLiteral("Card fees"), money::pounds(day.stripeFeesPence), QStringLiteral("est."), host));
            metrics.append(metricCard(QStringLiteral("Net payout"), money::pounds(day.netCardPayoutPence), {}, host));
        }
        // Three cards to a row, filled in list order. An open day without gift card sales has
        // four, so the fourth (i = 3) goes to row 1, column 0; with all seven, the last (i = 6)
        // goes to row 2, column 0.
        for (int i = 0; i < metrics.size(); ++i)
            grid->addWidget(metrics[i], i / 3, i % 3);
        column->addLayout(grid);

        if (day.status == PosSettlementStatus::open) {
            // A failed close is reported above the button that tries again. The message is tied to
            // an open day: once the list says the day is closed, it is not drawn even if
            // closeError_ is still set.
            if (closeError_) {
                QFrame* error = card(host, "closeError");
                // A plain child widget does not fill itself with its palette's Window colour
                // unless this is on.
                error->setAutoFillBackground(true);
                QPalette p = error->palette();
                p.setColor(QPalette::Window, design::errorColour(palette()));
                p.setColor(QPalette::WindowText, design::onErrorColour(palette()));
                error->setPalette(p);
                auto* inner = new QVBoxLayout(error);
                inner->addWidget(label(*closeError_, error));
                column->addWidget(error);
            }
            close_ = new ui::BusyButton(QStringLiteral("Close day"), host);
            close_->setObjectName(QStringLiteral("closeDay"));
            close_->setIcon(ui::materialIcon(QStringLiteral("lock_clock"), palette().color(QPalette::ButtonText)));
            // Every redraw makes a new button, so the busy look has to be put back from closing_.
            close_->setBusy(closing_);
            connect(close_, &QPushButton::clicked, this, &PosSettlementScreen::closeDay);
            column->addWidget(close_);
        } else {
            QFrame* status = card(host, "closedStatus");
            auto* row = new QHBoxLayout(status);
            auto* text = new QVBoxLayout;
            // Reconciled days are highlighted and name the bank transaction if there is one. Every
            // other status that is not open is drawn as closed, with the expected payout date if
            // it is known.
            if (day.status == PosSettlementStatus::reconciled) {
                status->setAutoFillBackground(true);
                QPalette p = status->palette();
                p.setColor(QPalette::Window, palette().color(QPalette::Highlight).lighter(180));
                status->setPalette(p);
                row->addWidget(icon(QStringLiteral("verified"), palette().color(QPalette::Highlight), status));
                text->addWidget(bold(QStringLiteral("Reconciled"), status));
                if (day.bankTransactionId)
                    text->addWidget(muted(QStringLiteral("Bank tx: ") + *day.bankTransactionId, status));
            } else {
                row->addWidget(icon(QStringLiteral("lock_clock"), palette().color(QPalette::WindowText), status));
                text->addWidget(bold(QStringLiteral("Day closed"), status));
                if (day.expectedPayoutDate)
                    text->addWidget(muted(QStringLiteral("Stripe payout expected ")
                            + britishEnglish().toString(day.expectedPayoutDate->date(), QStringLiteral("d MMM")),
                        status));
            }
            row->addLayout(text, 1);
            column->addWidget(status);
        }

        if (!day.transactions.isEmpty()) {
            column->addWidget(bold(QStringLiteral("Transactions"), host));
            for (const PosTransaction& transaction : day.transactions) {
                auto* rowHost = new QWidget(host);
                rowHost->setObjectName(QStringLiteral("transactionRow"));
                auto* row = new QHBoxLayout(rowHost);
                row->setContentsMargins(0, 2, 0, 2);
                row->addWidget(icon(methodIcon(transaction.method), palette().color(QPalette::WindowText), rowHost));
                auto* middle = new QVBoxLayout;
                middle->addWidget(label(transaction.shopifyOrderName, rowHost));
                middle->addWidget(muted(transaction.timestamp.toLocalTime().toString(QStringLiteral("HH:mm"))
                        + QStringLiteral(" · ") + posPaymentMethodLabel(transaction.method),
                    rowHost));
                row->addLayout(middle, 1);
                auto* right = new QVBoxLayout;
                QLabel* amount = bold(money::pounds(transaction.salePence), rowHost);
                amount->setAlignment(Qt::AlignRight);
                right->addWidget(amount);
                // Only a tip above zero gets its own line under the sale amount.
                if (transaction.tipPence > 0) {
                    QLabel* tip = muted(
                        QStringLiteral("+£") + money::decimals(transaction.tipPence) + QStringLiteral(" tip"), rowHost);
                    tip->setAlignment(Qt::AlignRight);
                    right->addWidget(tip);
                }
                row->addLayout(right);
                column->addWidget(rowHost);
            }
        }
    }

    // Called outside the branches above, so given-up sales are listed even on a day that has no
    // settlement.
    addGivenUp(column, host);

    QList<PosSettlement> recent;
    // Nothing is sorted here: the list's own order decides which seven days are taken and how they
    // are shown. The day on show is skipped without using up a place, so ten entries including
    // today give the first seven of the other nine.
    for (const PosSettlement& settlement : settlements) {
        if (settlement.date != day_ && recent.size() < kRecentDays)
            recent.append(settlement);
    }
    if (recent.isEmpty())
        return;
    auto* line = new QFrame(host);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
    column->addWidget(bold(QStringLiteral("Recent days"), host));
    for (const PosSettlement& settlement : recent) {
        auto* tile = new QWidget(host);
        tile->setObjectName(QStringLiteral("historyTile"));
        // The tiles share one object name; this property tells which day a tile stands for.
        tile->setProperty("day", settlement.date);
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(0, 2, 0, 2);
        auto* left = new QVBoxLayout;
        left->addWidget(label(settlement.date, tile));
        left->addWidget(muted(QString::number(settlement.transactionCount) + QStringLiteral(" transactions"), tile));
        row->addLayout(left, 1);
        auto* right = new QVBoxLayout;
        // Adds cash and card sales only: 12,000 and 30,000 pence show as £420. The gift card and
        // tip fields have no part in it.
        QLabel* taken = bold(money::pounds(pence::add(settlement.cashSalesPence, settlement.cardSalesPence)), tile);
        taken->setAlignment(Qt::AlignRight);
        right->addWidget(taken);
        // Indexed by the enum's number, so the names must stay in the order of the enumerators,
        // with one for each.
        QLabel* status = label(kPosSettlementStatusNames[size_t(settlement.status)], tile);
        status->setAlignment(Qt::AlignRight);
        // A past day still open takes the error colour so that it stands out; reconciled days take
        // the highlight colour and any other status is muted.
        const QColor tone = settlement.status == PosSettlementStatus::open ? design::errorColour(palette())
            : settlement.status == PosSettlementStatus::reconciled       ? palette().color(QPalette::Highlight)
                                                                         : palette().color(QPalette::PlaceholderText);
        QPalette p = status->palette();
        p.setColor(QPalette::WindowText, tone);
        status->setPalette(p);
        right->addWidget(status);
        row->addLayout(right);
        column->addWidget(tile);
    }
}

// Starts a close unless one is running, the day has turned, or the day on show is not open. The
// tests stand here and not only in the button's presence, because the method is public and can be
// called without it.
void PosSettlementScreen::closeDay()
{
    if (closing_)
        return;
    if (today() != day_) {
        // The day turned while the screen was open: show the new day, close nothing.
        rebuild();
        return;
    }
    const std::optional<PosSettlement> settlement = todays();
    if (!settlement || settlement->status != PosSettlementStatus::open)
        return;
    // Set before the redraw, so that the new button comes up busy and the message of an earlier
    // failed attempt disappears. Set before the task as well, because a QCoro task starts running
    // when it is called and may end at once; setting the flag afterwards would leave it on.
    closing_ = true;
    closeError_.reset();
    rebuild();
    platform::startDetached(
        runClose(QPointer(this), container_.notifier(posSettlementsNotifierProvider).closeDay(day_)),
        QStringLiteral("close the day"));
}

// Static, with the screen passed as a guarded pointer, because the screen can be destroyed while
// the close is awaited. The parameters live in the coroutine's own frame, so neither depends on
// the caller.
QCoro::Task<> PosSettlementScreen::runClose(QPointer<PosSettlementScreen> screen, QCoro::Task<PosSettlement> close)
{
    std::optional<QString> failure;
    try {
        // The returned settlement is not used: the page draws its figures from the followed list.
        co_await std::move(close);
    } catch (...) {
        // Caught here so that a failure still reaches the lines below, which end the busy state
        // and show the message.
        failure = errorMessage(std::current_exception());
    }
    if (!screen)
        co_return;
    screen->closing_ = false;
    // Empty after a success, which also clears any earlier message.
    screen->closeError_ = failure;
    screen->rebuild();
}

// Prints the settlement of the day on show, whether open or closed. Until the day check notices
// midnight, that is still the day the user sees on the page.
void PosSettlementScreen::printSettlement()
{
    if (printing_)
        return;
    const std::optional<PosSettlement> settlement = todays();
    if (!settlement) {
        ui::showTransientMessage(this, QStringLiteral("Nothing to print — no takings recorded today yet."),
            ui::MessageTone::Normal, 4000);
        return;
    }
    std::optional<QString> staffName;
    // With no current user the name stays absent and the print goes ahead without it.
    if (const std::optional<AppUser> staff = container_.read(currentAppUserProvider))
        staffName = staff->name;
    printing_ = true;
    // The button may not exist, while this method can be called all the same; printing_ is what
    // stops a second print.
    if (print_)
        print_->setEnabled(false);
    platform::startDetached(
        runPrint(QPointer(this), container_.read(receiptPrinterProvider)->printSettlement(*settlement, staffName)),
        QStringLiteral("print the settlement"));
}

QCoro::Task<> PosSettlementScreen::runPrint(QPointer<PosSettlementScreen> screen, QCoro::Task<PrintResult> print)
{
    const PrintResult result = co_await std::move(print);
    if (!screen)
        co_return;
    screen->printing_ = false;
    // The print button sits in the header, which rebuild() leaves alone, so the pointer is still
    // the same button after the wait.
    if (screen->print_)
        screen->print_->setEnabled(true);
    // A refusal by the printer arrives as a result with ok false; its own message is shown if it
    // has one, otherwise the general text.
    if (result.ok)
        ui::showTransientMessage(screen, QStringLiteral("Settlement printed."));
    else
        ui::showTransientMessage(
            screen, result.message.value_or(QStringLiteral("Could not print.")), ui::MessageTone::Error);
}

} // namespace ravelin::pos
