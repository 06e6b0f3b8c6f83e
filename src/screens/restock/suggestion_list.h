#pragma once

#include "models/online_store/shopify_location.h"
#include "models/stock/suggested_item.h"
#include "screens/restock/suggestion_tile.h"
#include "utils/stock/suggestion_view.h"

#include <QDateTime>
#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::restock {

class ReorderButtons;

// The column titles above the tiles, in the tiles' columns.
class GridHeader : public QWidget {
    Q_OBJECT
public:
    explicit GridHeader(QWidget* parent = nullptr);
    void setShowMinMax(bool show);
    // The titles shown, in their order (empty cells left out).
    QStringList titles() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool showMinMax_ = true;
};

// The body of the restock screen once lines exist: the filter bar, the column header
// and the lines in sections by reason. It keeps no data of its own: the screen hands
// it the lines and every setting, and it reports each action back. A tile's tick or
// quantity is written straight into the line (the screen owns its lines) before the
// line-changed callback is called.
class SuggestionList : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(int line)> lineChanged;
        std::function<void(std::optional<QString>)> categoryChosen;
        std::function<void(std::optional<NameSort>)> nameSortChosen;
        std::function<void(std::optional<SizeSort>)> sizeSortChosen;
        std::function<void(const QString&, bool)> sizeToggled;
        std::function<void()> filtersCleared;
        std::function<void(bool)> groupByType;
        std::function<void(bool)> showOutOfStock;
        std::function<void(bool)> showRecentlySold;
        std::function<void(bool)> showBelowMinStock;
        std::function<void(bool)> showMinMax;
        std::function<void()> selectAll;
        std::function<void()> deselectAll;
    };

    SuggestionList(state::ProviderContainer& container, Callbacks callbacks, QWidget* parent = nullptr);

    // Shows the lines (owned by the screen, edited in place by the tiles).
    void show(QList<SuggestedItem>* lines, const SuggestionIndex* index, const ShopifyLocation& from,
        const ShopifyLocation& to, const std::optional<QDateTime>& lastRestock, const std::optional<QDateTime>& sinceDate,
        const SuggestionFilters& filters);
    // One line was changed elsewhere; its tile is drawn again.
    void lineUpdated(int line);
    void allLinesUpdated();

    QListView* view() const { return view_; }
    SuggestionListModel* model() const { return model_; }
    SuggestionTileDelegate* delegate() const { return delegate_; }
    ReorderButtons* reorder() const { return reorder_; }
    GridHeader* header() const { return header_; }
    QComboBox* categories() const { return categories_; }
    QPushButton* clearFiltersButton() const { return clearFilters_; }
    // The filter bar's chips and buttons by their text ("A-Z", "70cl", "Select all").
    QAbstractButton* chip(const QString& text) const { return chips_.value(text); }
    // "No items match the current filters" while every section is empty.
    QLabel* emptyText() const { return empty_; }
    // Taps the part of the line's tile as a click would; false when the line is not
    // shown or the part does not take the tap.
    bool tap(int line, TilePart part);

private:
    QAbstractButton* addChip(const QString& text, QWidget* parent, bool checkable = true);
    void tapped(int line, TilePart part);

    state::ProviderContainer& container_;
    Callbacks callbacks_;
    QList<SuggestedItem>* lines_ = nullptr;
    SuggestionFilters filters_;
    QComboBox* categories_ = nullptr;
    QPushButton* clearFilters_ = nullptr;
    QHash<QString, QAbstractButton*> chips_;
    GridHeader* header_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QListView* view_ = nullptr;
    QLabel* empty_ = nullptr;
    SuggestionListModel* model_ = nullptr;
    SuggestionTileDelegate* delegate_ = nullptr;
    ReorderButtons* reorder_ = nullptr;
    bool filling_ = false;
};

} // namespace ravelin::restock
