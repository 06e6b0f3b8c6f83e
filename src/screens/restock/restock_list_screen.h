#pragma once

#include "models/stock/restock_item.h"
#include "widgets/help_dialog.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::restock {

class RestockLineRow;

// The supplier restock list, grouped by supplier (the lines without one first): lines
// generated from the sales of a window of days, their quantities and suppliers changed,
// and one supplier's group turned into a draft purchase order. The list is the store's,
// the same on every device, and is drawn again on every change of it, of the offers or
// of the suppliers.
class RestockListScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxOrders = 5000;
    static constexpr int kDefaultWindowDays = 28;
    // Without the permission to read all orders the online store gives this many days.
    static constexpr int kStoreOrderDays = 60;

    explicit RestockListScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    int windowDays() const { return windowDays_; }
    void setWindowDays(int days);
    bool isBusy() const { return busy_; }
    const std::optional<QString>& error() const { return error_; }
    const QList<RestockItem>& staleLines() const { return stale_; }
    bool truncated() const { return truncated_; }

    QPushButton* generateButton() const { return generate_; }
    QComboBox* windowChooser() const { return window_; }
    QLabel* lineCount() const { return count_; }
    QLabel* totalLabel() const { return total_; }
    QLabel* unsuppliedChip() const { return unsupplied_; }
    QLabel* errorBanner() const { return errorBanner_; }
    QWidget* truncatedBanner() const { return truncatedBanner_; }
    QWidget* windowBanner() const { return windowBanner_; }
    QWidget* staleBanner() const { return staleBanner_; }
    QLabel* staleText() const { return staleText_; }
    QWidget* emptyState() const { return empty_; }
    // The group cards in order, each named by its supplier id ("" for none).
    QList<QWidget*> groupCards() const;
    RestockLineRow* row(const QString& lineId) const;

    // Reads the window's orders, tallies them and merges the suggestions into the list.
    QCoro::Task<> generate();
    // Turns the supplier's group into a draft order, and takes its lines off the list
    // once the order is stored.
    QCoro::Task<> createDraftOrder(QString supplierId);
    void removeStale();
    void keepStale();
    void toggle(const QString& lineId);

private:
    QWidget* buildToolbar();
    QWidget* banner(const QString& icon, const QColor& colour, const QString& text, QLabel** label);
    void redraw();
    void redrawGroups(const QList<RestockItem>& lines);
    QWidget* groupCard(const QString& supplierId, const QList<RestockItem>& lines, const QHash<QString, int>& perVariant);
    void run(QCoro::Task<> action, const QString& failurePrefix);
    QString displayName(const QString& supplierId) const;

    state::ProviderContainer& container_;
    int windowDays_ = kDefaultWindowDays;
    bool busy_ = false;
    std::optional<QString> error_;
    QList<RestockItem> stale_;
    bool truncated_ = false;
    QSet<QString> expanded_;
    QSet<QString> creating_;

    QPushButton* generate_ = nullptr;
    QComboBox* window_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* total_ = nullptr;
    QLabel* unsupplied_ = nullptr;
    QLabel* errorBanner_ = nullptr;
    QWidget* errorBox_ = nullptr;
    QWidget* truncatedBanner_ = nullptr;
    QWidget* windowBanner_ = nullptr;
    QWidget* staleBanner_ = nullptr;
    QLabel* staleText_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QWidget* empty_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* groups_ = nullptr;
    QVBoxLayout* groupsColumn_ = nullptr;
};

// The screen's help, in its ten sections.
QList<HelpSection> restockListHelp();

} // namespace ravelin::restock
