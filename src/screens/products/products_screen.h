#pragma once

#include "utils/lookup/product_browser.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

class QComboBox;
class QHideEvent;
class QShowEvent;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace ravelin::platform {
class OneShotTimer;
}
namespace ravelin {
class ProductThumbnails;
} // namespace ravelin

namespace ravelin::state {
class ProviderContainer;
}
namespace ravelin::ui {
class PageHeader;
class PriceRangeFilter;
}

namespace ravelin::lookup {

class ProductListModel;
struct TileBadge;

// "Product Inventory": the cached catalogue searched by text or a scanned code, narrowed
// by first letter, bottle size, category, price range and stock per location, sorted by
// name, size or stock at one location, each product with its stock badges; a tappable
// badge sets that variant's stock at that location in the online store. The catalogue's
// figures are prepared once per catalogue change on the thread pool; each redraw filters
// and sorts the prepared rows, and the list draws only the tiles on screen.
class ProductsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSearchDelayMs = 300;

    explicit ProductsScreen(state::ProviderContainer& container, QWidget* parent = nullptr);
    ~ProductsScreen() override;

    QPushButton* clearFiltersButton() const { return clearFilters_; }
    QToolButton* downloadButton() const { return download_; }
    QLineEdit* searchField() const { return search_; }
    QToolButton* clearSearchButton() const { return clearSearch_; }
    QToolButton* scanButton() const { return scan_; }
    QComboBox* categoryBox() const { return category_; }
    ui::PriceRangeFilter* priceFilter() const { return price_; }
    QComboBox* stockSortBox() const { return stockSort_; }
    QComboBox* stockFilterBox(const QString& locationId) const { return stockBoxes_.value(locationId); }
    QToolButton* chip(const QString& text) const { return chips_.value(text); }
    QListView* list() const { return list_; }
    ProductThumbnails* thumbnails() const { return thumbnails_; }
    ProductListModel* model() const { return model_; }
    QLabel* statusLine() const { return status_; }
    QLabel* bodyMessage() const { return message_; }
    QWidget* emptyPanel() const { return empty_; }
    QStackedWidget* body() const { return body_; }
    const BrowserFilters& filters() const { return filters_; }
    // The titles of the products listed now, in order.
    QStringList listedTitles() const;
    // Whether the prepared catalogue is the one the provider holds now.
    bool ready() const { return prepared_ && !preparing_; }
    // How many times the catalogue's figures (categories, locations, search texts) were
    // worked out: once per catalogue change.
    int preparations() const { return preparations_; }

    QCoro::Task<> scanToFilter();
    // Sets the variant's stock at the location after the stock dialog; `current` is the
    // figure the badge showed, which the store must still hold for the write to apply.
    QCoro::Task<> editStock(QString variantId, QString inventoryItemId, QString locationId, qint64 current, QString label);
    void clearAllFilters();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void build();
    // Repaints the tiles on screen that show the picture at the address.
    void repaintPicture(const QString& url);
    QWidget* chipRow(const QStringList& texts, const std::function<void(const QString&)>& onTap);
    void takeCatalogue();
    QCoro::Task<> prepare(Catalogue products);
    void rebuildLocationControls();
    // Shows the filters, the sorts, the status line and the list as they are now.
    void redraw();
    // Shows the list alone: after a change of the search text, which leaves every other
    // control as it was.
    void showList();
    void onBadge(int row, const TileBadge& badge);

    state::ProviderContainer& container_;
    ui::PageHeader* header_ = nullptr;
    QPushButton* clearFilters_ = nullptr;
    QToolButton* download_ = nullptr;
    QProgressBar* loading_ = nullptr;
    QLabel* status_ = nullptr;
    QLineEdit* search_ = nullptr;
    QToolButton* clearSearch_ = nullptr;
    QToolButton* scan_ = nullptr;
    QComboBox* category_ = nullptr;
    ui::PriceRangeFilter* price_ = nullptr;
    QHash<QString, QToolButton*> chips_;
    QWidget* stockSortPart_ = nullptr;
    QComboBox* stockSort_ = nullptr;
    QWidget* stockRow_ = nullptr;
    QHBoxLayout* stockLayout_ = nullptr;
    QHash<QString, QComboBox*> stockBoxes_;
    QStackedWidget* body_ = nullptr;
    QLabel* message_ = nullptr;
    QWidget* empty_ = nullptr;
    QListView* list_ = nullptr;
    ProductListModel* model_ = nullptr;
    ProductThumbnails* thumbnails_ = nullptr;
    std::unique_ptr<platform::OneShotTimer> searchDelay_;

    std::shared_ptr<const BrowserCatalogue> prepared_;
    // The last search's products in prepared_, so that typing on searches only those.
    BrowserSearchHits searchHits_;
    QList<BrowserLocation> shownLocations_;
    bool preparing_ = false;
    int preparations_ = 0;
    std::optional<Catalogue> waiting_;
    BrowserFilters filters_;
};

} // namespace ravelin::lookup
