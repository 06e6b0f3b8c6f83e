/*
 * Draws the sales monitor page from provider state and sends the user's actions back to the
 * monitor's notifier. The constructor builds the fixed header once and listens to six providers; a
 * change in one of them runs rebuild(), which sets the status line and the header buttons and then
 * has showBody() replace the whole body. The button handlers don't redraw anything themselves, so
 * the page follows the state and not the click.
 */
#include "screens/sales_monitor/sales_monitor_screen.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "providers/device_providers.h"
#include "providers/people/shop_hours_provider.h"
#include "providers/sales/sales_monitor_providers.h"
#include "providers/sales/sales_settings.h"
#include "screens/sales_monitor/alert_card.h"
#include "screens/sales_monitor/alert_texts.h"
#include "screens/sales_monitor/sales_monitor_settings.h"
#include "state/provider_container.h"
#include "widgets/plain_label.h"
#include "widgets/toolbar_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::sales {

namespace {

// A centred message of the body: an icon, a heading and a line under it.
QWidget* centredMessage(const QString& icon, const QString& heading, const QString& line, const QString& colour, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* column = new QVBoxLayout(holder);
    column->addStretch();
    auto* mark = new QLabel(holder);
    mark->setObjectName(QStringLiteral("bodyIcon"));
    mark->setPixmap(ui::materialPixmap(icon, 40, QColor(colour), holder->devicePixelRatioF()));
    mark->setAlignment(Qt::AlignCenter);
    column->addWidget(mark);
    QLabel* title = ui::plainLabel(heading, holder);
    title->setObjectName(QStringLiteral("bodyHeading"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));
    column->addWidget(title);
    // The error message passes no second line, and an empty label would still take up room in the
    // column.
    if (!line.isEmpty()) {
        QLabel* under = ui::plainLabel(line, holder);
        under->setObjectName(QStringLiteral("bodyLine"));
        under->setAlignment(Qt::AlignCenter);
        under->setWordWrap(true);
        under->setStyleSheet(QStringLiteral("color: grey;"));
        column->addWidget(under);
    }
    // With the stretch at the top this holds the message in the middle. The caller may still add
    // to the layout: the Retry button of showBody() lands after this stretch, at the lower edge.
    column->addStretch();
    return holder;
}

} // namespace

SalesMonitorScreen::SalesMonitorScreen(state::ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("salesMonitorScreen"));
    column_ = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    QLabel* title = ui::boldPlainLabel(QStringLiteral("Sales Monitor"), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px;"));
    titles->addWidget(title);
    status_ = ui::plainLabel(QString(), this);
    status_->setObjectName(QStringLiteral("statusLine"));
    status_->setStyleSheet(QStringLiteral("font-size: 11px; color: rgba(0, 0, 0, 60%);"));
    titles->addWidget(status_);
    header->addLayout(titles, 1);
    checkNow_ = ui::toolbarButton(QStringLiteral("refresh"), QStringLiteral("Check now"), this);
    connect(checkNow_, &QToolButton::clicked, this, [this] { poll(); });
    header->addWidget(checkNow_);
    showHidden_ = ui::toolbarButton(QStringLiteral("history"), QStringLiteral("Show hidden / dismissed sales"), this);
    showHidden_->setCheckable(true);
    // This uses clicked and not toggled, because rebuild() calls setChecked(), which can emit
    // toggled but never clicked; redrawing therefore can't start another change. The new value is
    // the opposite of the monitor's state, not the button's check mark, which has already flipped
    // when this runs.
    connect(showHidden_, &QToolButton::clicked, this, [this] {
        SalesMonitorNotifier& monitor = container_.notifier(salesMonitorProvider);
        platform::startDetached(monitor.setShowHidden(!monitor.state().showHidden), QStringLiteral("sales-monitor-screen"));
    });
    header->addWidget(showHidden_);
    settings_ = ui::toolbarButton(QStringLiteral("settings"), QStringLiteral("Settings"), this);
    // Each click makes a new dialog that deletes itself on closing. open() returns at once, so the
    // page keeps redrawing behind it, for example when a poll interval is changed there.
    connect(settings_, &QToolButton::clicked, this, [this] {
        auto* dialog = new SalesMonitorSettingsDialog(container_, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
    header->addWidget(settings_);
    help_ = ui::toolbarButton(QStringLiteral("help_outline"), QStringLiteral("Help"), this);
    connect(help_, &QToolButton::clicked, this, [this] { showSalesMonitorHelp(this); });
    header->addWidget(help_);
    column_->addLayout(header);

    // The old and new values are ignored because rebuild() reads everything afresh. The
    // subscriptions are kept in watches_ with the screen, and the call of rebuild() after them
    // makes the first drawing.
    const auto redraw = [this](const auto&, const auto&) { rebuild(); };
    watches_.push_back(container_.listen(salesMonitorProvider, redraw, false, this));
    watches_.push_back(container_.listen(salesMonitorEnabledProvider, redraw, false, this));
    watches_.push_back(container_.listen(shopHoursConfigProvider, redraw, false, this));
    watches_.push_back(container_.listen(salesMonitorIntervalProvider, redraw, false, this));
    watches_.push_back(container_.listen(salesMonitorOutOfHoursIntervalProvider, redraw, false, this));
    watches_.push_back(container_.listen(salesMonitorHide5clProvider, redraw, false, this));
    rebuild();
}

// Serves both "Check now" and "Retry". Nothing here waits for the task or looks at its result; the
// page is drawn again when the state of salesMonitorProvider changes.
void SalesMonitorScreen::poll()
{
    platform::startDetached(container_.notifier(salesMonitorProvider).poll(), QStringLiteral("sales-monitor-screen"));
}

// The status line takes the first case that holds: disabled, then polling, then an error, then the
// times. While a check runs, the line thus reads "Checking…" even if an error is set. The body has
// its own order, in which polling plays no part, so an error message stays there as long as the
// state holds one.
void SalesMonitorScreen::rebuild()
{
    const SalesMonitorState& state = container_.read(salesMonitorProvider);
    const bool enabled = container_.read(salesMonitorEnabledProvider);
    // Read once, so that the open-or-closed test and the age of the last check refer to the same
    // moment.
    const QDateTime now = container_.read(clockProvider)();
    if (!enabled) {
        status_->setText(QStringLiteral("Disabled"));
    } else if (state.isPolling) {
        status_->setText(QStringLiteral("Checking\u2026"));
    } else if (state.error) {
        status_->setText(QStringLiteral("Error \u2014 tap refresh"));
    } else {
        // Label and interval are chosen separately. With no hours set the label says so, while the
        // interval still follows watchedAsOpenAt(). With hours set and the shop closed, the line
        // reads "Out of hours" and names the out-of-hours interval.
        const ShopHoursConfig hours = container_.read(shopHoursConfigProvider);
        const bool open = hours.watchedAsOpenAt(now);
        const QString label = !hours.isSet ? QStringLiteral("No opening hours set")
            : open                         ? QStringLiteral("In hours")
                                           : QStringLiteral("Out of hours");
        const QString every = formatInterval(
            open ? container_.read(salesMonitorIntervalProvider) : container_.read(salesMonitorOutOfHoursIntervalProvider));
        // secsTo() counts from the last check up to now, so a check at 10:00:00 seen at 10:01:30
        // passes 90 to formatAgo(). Before the first check there is no time to show, and the line
        // has only the label and the interval.
        status_->setText(state.lastChecked
                ? QStringLiteral("Last checked %1 \u00b7 %2 (every %3)").arg(formatAgo(state.lastChecked->secsTo(now), now), label, every)
                : QStringLiteral("%1 \u00b7 every %2").arg(label, every));
    }
    // A disabled monitor hides these two buttons, while Settings and Help stay, so it can be
    // switched on again from this page. During a poll both are locked.
    checkNow_->setVisible(enabled);
    checkNow_->setEnabled(!state.isPolling);
    checkNow_->setText(state.isPolling ? QStringLiteral("\u25cc") : QString());
    showHidden_->setVisible(enabled);
    showHidden_->setEnabled(!state.isPolling);
    showHidden_->setChecked(state.showHidden);
    showHidden_->setToolTip(state.showHidden ? QStringLiteral("Hide dismissed sales") : QStringLiteral("Show hidden / dismissed sales"));
    showBody();
}

void SalesMonitorScreen::showBody()
{
    // The old body goes by deleteLater() because the redraw may have been set off by a button
    // inside it, such as "Done" or "Dismiss all", whose click is still being handled. The pointers
    // to its cards and buttons are cleared at once, so the accessors don't return widgets of a
    // body on its way out.
    if (body_) {
        column_->removeWidget(body_);
        body_->deleteLater();
    }
    cards_.clear();
    dismissAll_ = nullptr;
    retry_ = nullptr;
    const SalesMonitorState& state = container_.read(salesMonitorProvider);
    const bool enabled = container_.read(salesMonitorEnabledProvider);
    const bool hide5cl = container_.read(salesMonitorHide5clProvider);
    const QString waiting = QStringLiteral("No sales detected yet");
    if (!enabled) {
        body_ = centredMessage(QStringLiteral("notifications_off"), QStringLiteral("Sales Monitor is disabled"),
            QStringLiteral("Enable it in Settings (gear icon) to start tracking sales."), QStringLiteral("grey"), this);
    } else if (state.error) {
        body_ = centredMessage(QStringLiteral("warning"), *state.error, {}, QStringLiteral("#c62828"), this);
        retry_ = new QPushButton(QStringLiteral("Retry"), body_);
        connect(retry_, &QPushButton::clicked, this, [this] { poll(); });
        body_->layout()->addWidget(retry_);
    } else {
        // An alert with no visible line under the miniatures setting gets no card. If that removes
        // every alert, the waiting message appears although state.alerts is not empty.
        QList<SaleAlert> shown;
        for (const SaleAlert& alert : state.alerts) {
            if (!alert.visibleItems(hide5cl).isEmpty())
                shown.append(alert);
        }
        if (shown.isEmpty()) {
            body_ = centredMessage(QStringLiteral("notifications"), waiting, QStringLiteral("Waiting for the next poll\u2026"),
                QStringLiteral("grey"), this);
        } else {
            body_ = new QWidget(this);
            auto* column = new QVBoxLayout(body_);
            column->setContentsMargins(0, 0, 0, 0);
            if (state.showHidden) {
                auto* strip = new QWidget(body_);
                strip->setObjectName(QStringLiteral("showingHidden"));
                // The selector by object name keeps the background on the strip itself, so its
                // label and button don't inherit it.
                strip->setStyleSheet(QStringLiteral("#showingHidden { background: #e8def8; }"));
                auto* row = new QHBoxLayout(strip);
                QLabel* text = ui::plainLabel(QStringLiteral("Showing hidden & dismissed sales for the lookback window. Tap "
                                                             "Undo on any card to bring it back."),
                    strip);
                text->setWordWrap(true);
                row->addWidget(text, 1);
                auto* done = new QPushButton(QStringLiteral("Done"), strip);
                done->setFlat(true);
                // Sends a fixed false, unlike the header button, which flips the current value.
                connect(done, &QPushButton::clicked, this, [this] {
                    platform::startDetached(container_.notifier(salesMonitorProvider).setShowHidden(false),
                        QStringLiteral("sales-monitor-screen"));
                });
                row->addWidget(done);
                column->addWidget(strip);
            }
            auto* scroll = new QScrollArea(body_);
            scroll->setWidgetResizable(true);
            auto* list = new QWidget(scroll);
            auto* cards = new QVBoxLayout(list);
            cards->setSpacing(6);
            // One time for all cards, so that their ages are measured from the same moment.
            const QDateTime now = container_.read(clockProvider)();
            for (const SaleAlert& alert : shown) {
                auto* card = new AlertCard(container_, alert, hide5cl, now, list);
                cards_.push_back(card);
                cards->addWidget(card);
            }
            // Takes up the spare height, so a few cards stay at the top at their own size.
            cards->addStretch();
            scroll->setWidget(list);
            column->addWidget(scroll, 1);
        }
        // Needs both an unread alert and a card on show, so the button never stands under the
        // waiting message. Body layouts of either kind take it as their last entry.
        if (!state.unread().isEmpty() && !shown.isEmpty()) {
            dismissAll_ = new QPushButton(QStringLiteral("Dismiss all"), body_);
            dismissAll_->setFlat(true);
            connect(dismissAll_, &QPushButton::clicked, this, [this] { container_.notifier(salesMonitorProvider).dismissAll(); });
            body_->layout()->addWidget(dismissAll_);
        }
    }
    column_->addWidget(body_, 1);
}

} // namespace ravelin::sales
