#pragma once

#include "models/sales/sale_alert.h"
#include "state/subscription.h"

#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::sales {
class SalesStockChip;
class TapLabel;

// One row of the banner: the sale's one visible line or its order and bottles, its
// channel, the worst shop stock (a tap corrects it), "Move to Brindle's Bar" while a
// bar location is set, and "Dismiss".
class AlertRow : public QWidget {
    Q_OBJECT
public:
    // What a row shows of its alert; a row is drawn again only when it changes.
    struct Shown {
        QString alertId;
        QString text;
        bool isOnline = false;
        qint64 stock = -1;
        std::optional<SaleAlertItem> worst;
        bool barSet = false;

        bool operator==(const Shown&) const = default;
    };
    static Shown shownOf(const SaleAlert& alert, bool hide5cl, bool barSet);
    // Whether two alerts show the same under the same settings: what shownOf reads of
    // them (the id, the order's name, the channel and the lines) is equal.
    static bool showsAlike(const SaleAlert& a, const SaleAlert& b);

    AlertRow(state::ProviderContainer& container, QWidget* parent);
    void present(const SaleAlert& alert, const Shown& shown);
    // The alert the row's actions act on, when it shows as the one drawn.
    void takeAlert(const SaleAlert& alert);

    QLabel* text() const { return text_; }
    SalesStockChip* chip() const { return chip_; }
    QToolButton* moveButton() const { return move_; }
    QToolButton* dismissButton() const { return dismiss_; }

private:
    state::ProviderContainer& container_;
    SaleAlert alert_;
    Shown shown_;
    QLabel* text_ = nullptr;
    class SalesChannelBadge* badge_ = nullptr;
    SalesStockChip* chip_ = nullptr;
    QToolButton* move_ = nullptr;
    QToolButton* dismiss_ = nullptr;
};
} // namespace ravelin::sales

namespace ravelin::ui {

// The new online sales over every screen, between the tab strip and the content: a
// header that opens the sales monitor, with the count, "Dismiss all" and a collapse
// button, then a row for each of the first five unread online sales with a visible
// line, and a line for the rest. It takes no room while the monitor is off or has no
// such sale, and opens by itself whenever the unread count rises.
class SalesAlertBanner : public QWidget {
    Q_OBJECT
public:
    explicit SalesAlertBanner(state::ProviderContainer& container, QWidget* parent = nullptr);

    bool isExpanded() const { return expanded_; }
    QLabel* countLabel() const { return count_; }
    QPushButton* dismissAllButton() const { return dismissAll_; }
    QToolButton* collapseButton() const { return collapse_; }
    const std::vector<sales::AlertRow*>& rows() const { return rows_; }
    sales::TapLabel* moreLine() const { return more_; }

private:
    void rebuild();
    void rebuild(const SalesMonitorState& state);
    void openMonitor();

    state::ProviderContainer& container_;
    bool expanded_ = true;
    int lastUnread_ = 0;
    QLabel* count_ = nullptr;
    QPushButton* dismissAll_ = nullptr;
    QToolButton* collapse_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    std::vector<sales::AlertRow*> rows_;
    sales::TapLabel* more_ = nullptr;
    // What the banner last drew: the count, whether open, and the rows.
    std::optional<std::pair<int, bool>> drawn_;
    QList<sales::AlertRow::Shown> drawnRows_;
    // The alerts of the rows drawn, and the miniatures and bar settings they were drawn with.
    QList<SaleAlert> drawnAlerts_;
    std::optional<std::pair<bool, bool>> drawnSettings_;
    std::vector<state::Subscription> watches_;
};

} // namespace ravelin::ui
