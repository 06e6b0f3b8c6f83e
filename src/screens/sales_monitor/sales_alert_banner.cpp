/*
 * Draws the banner of unread online sales: a header with their count and, while expanded, up to
 * five rows, each with buttons that act on its alert. A change in the monitor, the two sales
 * settings or the bar location leads to rebuild(), which compares the new state with what was last
 * drawn and touches only the widgets that need it. A row keeps two things apart: Shown is what it
 * displays, and alert_ is what its buttons act on, so it can take a newer alert without being
 * drawn again.
 */
#include "screens/sales_monitor/sales_alert_banner.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/sales/sales_logic.h"
#include "providers/sales/sales_monitor_providers.h"
#include "providers/sales/sales_settings.h"
#include "providers/shell/tab_manager_provider.h"
#include "screens/sales_monitor/alert_texts.h"
#include "screens/sales_monitor/sales_alert_actions.h"
#include "screens/sales_monitor/sales_alert_widgets.h"
#include "screens/sales_monitor/stock_correction_dialog.h"
#include "state/provider_container.h"
#include "widgets/plain_label.h"
#include "widgets/toolbar_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace ravelin {

namespace sales {

// Works out all that a row displays. Of two visible items with variants and stocks of 3 and 1, the
// chip stands for the second and shows 1; a copy of that item is kept for the correction dialog.
// Without a variant there is no such item and the chip has no action.
AlertRow::Shown AlertRow::shownOf(const SaleAlert& alert, bool hide5cl, bool barSet)
{
    const QList<SaleAlertItem> visible = alert.visibleItems(hide5cl);
    const std::optional<qsizetype> worst = worstItem(visible);
    return Shown{alert.id, alertRowText(alert.orderName, visible), alert.isOnline, worstStock(visible),
        worst ? std::optional(visible[*worst]) : std::nullopt, barSet};
}

// Covers the alert's fields that shownOf() draws on, so a field added there has to be added here
// or its changes will not be drawn. The settings are not compared; rebuild() checks them
// separately.
bool AlertRow::showsAlike(const SaleAlert& a, const SaleAlert& b)
{
    return a.id == b.id && a.orderName == b.orderName && a.isOnline == b.isOnline && a.items == b.items;
}

AlertRow::AlertRow(state::ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("alertRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    text_ = new QLabel(this);
    text_->setTextFormat(Qt::PlainText);
    row->addWidget(text_, 1);
    badge_ = new SalesChannelBadge(true, this);
    row->addWidget(badge_);
    chip_ = new SalesStockChip(-1, {}, this);
    row->addWidget(chip_);
    move_ = ui::toolbarButton(QStringLiteral("local_bar"), QStringLiteral("Move to Brindle's Bar"), this, 18);
    connect(move_, &QToolButton::clicked, this, [this] {
        // The dialogs are opened over the window and not over the row, since a rebuild can remove
        // the row while they are still open.
        platform::startDetached(moveSaleToBar(container_, window(), alert_), QStringLiteral("sales-alert-row"));
    });
    row->addWidget(move_);
    dismiss_ = ui::toolbarButton(QStringLiteral("close"), QStringLiteral("Dismiss"), this, 18);
    connect(dismiss_, &QToolButton::clicked, this, [this] { container_.notifier(salesMonitorProvider).dismissAlert(alert_.id); });
    row->addWidget(dismiss_);
}

void AlertRow::takeAlert(const SaleAlert& alert) { alert_ = alert; }

// The alert is taken even when nothing shown has changed, so the buttons act on the latest one;
// only then may the method return early.
void AlertRow::present(const SaleAlert& alert, const Shown& shown)
{
    alert_ = alert;
    if (shown == shown_)
        return;
    shown_ = shown;
    // The label is cut off with an ellipsis at 420 pixels, so the tooltip carries the whole text.
    text_->setToolTip(ui::plainToolTip(shown.text));
    text_->setText(fontMetrics().elidedText(shown.text, Qt::ElideRight, 420));
    badge_->setOnline(shown.isOnline);
    std::function<void()> correct;
    if (shown.worst) {
        // Reads alert_ and shown_ when clicked, not now, so it uses the alert the row holds by
        // then. shown_.worst is sure to be set: whenever shown_ is replaced, the chip gets a new
        // action, or an empty one, with it.
        correct = [this] {
            platform::startDetached(
                showStockCorrectionDialog(container_, window(), alert_.id, *shown_.worst), QStringLiteral("sales-alert-row"));
        };
    }
    chip_->setStock(shown.stock, std::move(correct));
    move_->setVisible(shown.barSet);
}

} // namespace sales

namespace ui {

SalesAlertBanner::SalesAlertBanner(state::ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("salesAlertBanner"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 4);
    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    auto* bell = new sales::TapLabel(QString(), [this] { openMonitor(); }, header);
    bell->setPixmap(ui::materialPixmap(
        QStringLiteral("notifications"), bell->fontMetrics().height(), palette().color(QPalette::WindowText), devicePixelRatioF()));
    headerRow->addWidget(bell);
    count_ = new sales::TapLabel(QString(), [this] { openMonitor(); }, header);
    count_->setStyleSheet(QStringLiteral("font-weight: bold;"));
    headerRow->addWidget(count_, 1);
    dismissAll_ = new QPushButton(QStringLiteral("Dismiss all"), header);
    dismissAll_->setFlat(true);
    connect(dismissAll_, &QPushButton::clicked, this, [this] { container_.notifier(salesMonitorProvider).dismissAll(); });
    headerRow->addWidget(dismissAll_);
    collapse_ = toolbarButton(QStringLiteral("expand_less"), QStringLiteral("Collapse"), header, 18);
    // No new alert is involved here, so the choice stands until the next click or until the unread
    // count rises.
    connect(collapse_, &QToolButton::clicked, this, [this] {
        expanded_ = !expanded_;
        rebuild();
    });
    headerRow->addWidget(collapse_);
    column->addWidget(header);
    list_ = new QWidget(this);
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(list_);

    // A generic lambda, because the three providers it serves need not hold the same type. It
    // ignores the values passed, as rebuild() reads them all itself.
    const auto redraw = [this](const auto&, const auto&) { rebuild(); };
    watches_.push_back(container_.listen(
        salesMonitorProvider, [this](const auto&, const SalesMonitorState& state) { rebuild(state); }, false, this));
    watches_.push_back(container_.listen(salesMonitorEnabledProvider, redraw, false, this));
    watches_.push_back(container_.listen(salesMonitorHide5clProvider, redraw, false, this));
    watches_.push_back(container_.listen(barLocationIdProvider, redraw, false, this));
    // Taken before the first rebuild, so that alerts already waiting when the banner is made do
    // not count as a rise.
    lastUnread_ = int(container_.read(salesMonitorProvider).unreadCount());
    rebuild();
}

void SalesAlertBanner::openMonitor() { container_.notifier(tabManagerProvider).openOrFocus(kSalesMonitorPath); }

void SalesAlertBanner::rebuild() { rebuild(container_.read(salesMonitorProvider)); }

// Works in three stages, cheapest first: the alerts look alike, so the rows just take them; the
// rows come out as already drawn, so nothing is redrawn; or the widgets are brought up to date.
// The drawn_ members record the last result and must change together with the widgets.
void SalesAlertBanner::rebuild(const SalesMonitorState& state)
{
    constexpr qsizetype kRows = 5;
    const bool enabled = container_.read(salesMonitorEnabledProvider);
    const bool hide5cl = container_.read(salesMonitorHide5clProvider);
    const std::optional<QString> bar = container_.read(barLocationIdProvider);
    const bool barSet = bar && !bar->isEmpty();
    const QList<SaleAlert> alerts = state.alerts;
    // One pass counts the unread alerts (the monitor's count, whose rise opens the
    // banner), how many unread online sales have a visible line, and where the first
    // few of those lie.
    int unread = 0;
    int shownCount = 0;
    std::array<qsizetype, kRows> firstAt{};
    const SaleAlert* const first = alerts.constData();
    for (const SaleAlert* alert = first; alert != first + alerts.size(); ++alert) {
        if (alert->isDismissed)
            continue;
        // Counted before the filters, so a new shop sale opens the banner as well, though it gets
        // no row.
        ++unread;
        if (!enabled || !alert->isOnline || !alert->hasVisibleItem(hide5cl))
            continue;
        // Only the first five positions are kept while the count goes on: seven matching alerts
        // give five positions and a shownCount of 7.
        if (shownCount < kRows)
            firstAt[size_t(shownCount)] = alert - first;
        ++shownCount;
    }
    // Only a rise opens the banner, so dismissing an alert leaves a collapsed one collapsed. The
    // remembered count also follows falls: from 4 to 2 and then 3, the last step is a rise.
    if (unread > lastUnread_)
        expanded_ = true;
    lastUnread_ = unread;
    // A collapsed banner draws no rows but keeps shownCount for its header.
    const qsizetype drawnCount = expanded_ ? std::min<qsizetype>(shownCount, kRows) : 0;
    const auto alertAt = [&](qsizetype i) -> const SaleAlert& { return alerts[firstAt[size_t(i)]]; };
    // Compared before the new pair is stored in the next line; the other way round it would always
    // be equal.
    const bool sameSettings = drawnSettings_ == std::pair{hide5cl, barSet};
    drawnSettings_ = {hide5cl, barSet};
    const std::pair<int, bool> summary{shownCount, expanded_};
    // The count, the settings and every row's alert as drawn, but where a row does not
    // look: nothing is drawn again, and the rows only take their alerts as they are now,
    // for their actions.
    bool alike = sameSettings && drawn_ == summary && drawnCount == drawnAlerts_.size();
    for (qsizetype i = 0; alike && i < drawnCount; ++i)
        alike = sales::AlertRow::showsAlike(drawnAlerts_[i], alertAt(i));
    if (alike) {
        for (qsizetype i = 0; i < drawnCount; ++i) {
            if (drawnAlerts_[i] == alertAt(i))
                continue;
            drawnAlerts_[i] = alertAt(i);
            rows_[size_t(i)]->takeAlert(drawnAlerts_[i]);
        }
        return;
    }
    // A row whose alert shows alike keeps what it showed; the others are worked out
    // again, and when they come out as drawn, nothing is drawn again either.
    bool same = drawn_ == summary && drawnCount == drawnRows_.size();
    QList<sales::AlertRow::Shown> rows;
    rows.reserve(drawnCount);
    for (qsizetype i = 0; i < drawnCount; ++i) {
        const SaleAlert& alert = alertAt(i);
        // drawnAlerts_ and drawnRows_ have the same length whenever this method returns, so the
        // one size check covers both. With changed settings no row may be reused, as the same
        // alert can then show other items or buttons.
        if (sameSettings && i < drawnAlerts_.size() && sales::AlertRow::showsAlike(drawnAlerts_[i], alert)) {
            rows.append(drawnRows_[i]);
            continue;
        }
        rows.append(sales::AlertRow::shownOf(alert, hide5cl, barSet));
        same = same && rows[i] == drawnRows_[i];
    }
    drawnAlerts_.resize(drawnCount);
    for (qsizetype i = 0; i < drawnCount; ++i)
        drawnAlerts_[i] = alertAt(i);
    if (same) {
        // Each row finds the same Shown and returns early, having taken its alert. This happens,
        // for instance, when a setting changes but leaves these rows as they were.
        for (qsizetype i = 0; i < drawnCount; ++i)
            rows_[size_t(i)]->present(drawnAlerts_[i], rows[i]);
        return;
    }
    drawn_ = summary;
    drawnRows_ = rows;
    setVisible(shownCount > 0);
    // The hidden banner keeps its row widgets, and the next sale to show uses them again.
    if (shownCount == 0)
        return;
    count_->setText(sales::newSalesText(shownCount));
    collapse_->setToolTip(expanded_ ? QStringLiteral("Collapse") : QStringLiteral("Expand"));
    list_->setVisible(expanded_);
    while (qsizetype(rows_.size()) > drawnCount) {
        // A rebuild can follow from a click on a button inside this very row, such as Dismiss, so
        // the row is deleted only once control is back in the event loop.
        rows_.back()->deleteLater();
        rows_.pop_back();
    }
    while (qsizetype(rows_.size()) < drawnCount) {
        auto* row = new sales::AlertRow(container_, list_);
        // Inserted at the index after the existing rows, which keeps new rows above the "more"
        // label at the end of the layout.
        listLayout_->insertWidget(int(rows_.size()), row);
        // A child added to a parent that is already visible stays hidden until it is shown itself.
        row->show();
        rows_.push_back(row);
    }
    for (qsizetype i = 0; i < drawnCount; ++i)
        rows_[size_t(i)]->present(drawnAlerts_[i], rows[i]);
    // Seven sales with five rows drawn leave 2 beyond; a collapsed banner has none, as its rows
    // are not on show.
    const qsizetype beyond = expanded_ ? shownCount - drawnCount : 0;
    // Made when first needed and then kept: later rebuilds only hide it or change its text.
    if (beyond > 0 && !more_) {
        more_ = new sales::TapLabel(QString(), [this] { openMonitor(); }, list_);
        more_->setStyleSheet(QStringLiteral("font-style: italic;"));
        listLayout_->addWidget(more_);
    }
    if (more_) {
        more_->setVisible(beyond > 0);
        more_->setText(sales::moreAlertsText(int(beyond)));
    }
}

} // namespace ui

} // namespace ravelin
