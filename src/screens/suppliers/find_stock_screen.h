#pragma once

#include "models/online_store/catalogue.h"
#include "models/suppliers/supplier.h"
#include "models/suppliers/supplier_product.h"
#include "utils/suppliers/find_stock_filter.h"
#include "widgets/help_dialog.h"

#include <QList>
#include <QTimer>
#include <QWidget>

#include <memory>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;

namespace ravelin::platform {
class ValueReleaser;
} // namespace ravelin::platform

namespace ravelin::state {
class ProviderContainer;
}
namespace ravelin::ui {
class PriceRangeFilter;
}

namespace ravelin::suppliers {

class FindStockList;

// Every supplier's offers and every shop variant in one list, to decide what to buy:
// narrowed by a price band on selling price or cost, category, initial letter, stock
// status and text, sorted by name, cost, selling price or margin. The items are built
// again only when the cached products, the active catalogue rows or the suppliers
// change; the filters run over them as they stand, the search 300 ms after the last
// keystroke.
class FindStockScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSearchDelayMs = 300;

    explicit FindStockScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    const FindStockFilter& filter() const { return filter_; }
    // The sort chosen; the items are shown in it once indexed.
    FindStockSort sort() const { return sort_; }
    const FindStockIndex& index() const { return *index_; }
    // How many times the items were built from the sources, and whether a build or a
    // sort is still under way (both run on the thread pool).
    int builds() const { return builds_; }
    bool isIndexing() const { return indexing_ != shown_; }

    QLineEdit* searchField() const { return search_; }
    QToolButton* clearButton() const { return clear_; }
    QToolButton* helpButton() const;
    ui::PriceRangeFilter* bandControl() const { return band_; }
    QComboBox* categoryBox() const { return category_; }
    // The stock choice's button of the filter.
    QToolButton* stockButton(FindStockStockFilter filter) const;
    // "All" (no letter) or the letter's chip.
    QToolButton* letterChip(const QString& letter) const;
    QLabel* countLine() const { return count_; }
    QToolButton* sortButton() const { return sortButton_; }
    QLabel* emptyMessage() const { return empty_; }
    FindStockList* list() const { return list_; }
    bool listShown() const;

    void setSort(FindStockSort sort);
    // A letter chip's choice: the letter, or none (the letter chosen again, or "All").
    void chooseLetter(std::optional<QChar> letter);
    void clearFilters();
    // Runs a pending search at once.
    void searchNow();

private:
    QWidget* buildFilters();
    QWidget* buildLetters();
    void showProducts(const Catalogue& products);
    void showRows(const QList<SupplierProduct>& rows);
    void showSuppliers(const QList<Supplier>& suppliers);
    void rebuild();
    // Indexes the built items in the chosen sort on the thread pool; items given are
    // a new build.
    void reindex(std::shared_ptr<const QList<FindStockItem>> built, bool newBuild);
    void showIndex(std::shared_ptr<const FindStockIndex> index, bool newBuild);
    void setFilter(FindStockFilter filter);
    void refilter();
    void redrawControls();
    void openSupplier(const QString& supplierId);

    state::ProviderContainer& container_;
    std::shared_ptr<platform::ValueReleaser> releaser_;
    Catalogue products_;
    QList<SupplierProduct> rows_;
    QHash<QString, QString> supplierNames_;
    std::shared_ptr<const QList<FindStockItem>> built_ = std::make_shared<const QList<FindStockItem>>();
    std::shared_ptr<const FindStockIndex> index_ = std::make_shared<const FindStockIndex>();
    FindStockSort sort_ = FindStockSort::nameAsc;
    quint64 indexing_ = 0; // the last build or sort asked for
    quint64 shown_ = 0; // the one shown
    FindStockFilter filter_;
    int builds_ = 0;
    QTimer searchTimer_;

    QWidget* header_ = nullptr;
    QToolButton* clear_ = nullptr;
    QLineEdit* search_ = nullptr;
    ui::PriceRangeFilter* band_ = nullptr;
    QComboBox* category_ = nullptr;
    QButtonGroup* stock_ = nullptr;
    QButtonGroup* letters_ = nullptr;
    QLabel* count_ = nullptr;
    QToolButton* sortButton_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QLabel* empty_ = nullptr;
    FindStockList* list_ = nullptr;
};

// The screen's help, in its six sections.
QList<HelpSection> findStockHelp();

} // namespace ravelin::suppliers
