#pragma once

#include "models/online_store/catalogue.h"
#include "utils/pricing/price_updates.h"
#include "utils/pricing/pricing_table.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTimer;
class QToolButton;

namespace ravelin {
class SupplierOffers;
}

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class PageHeader;
}

namespace ravelin::pricing {

class PricingTableModel;

// "Cost Comparison": every variant of the catalogue held on the device with its cost,
// price and margin, filtered by search text, first letter, bottle size, category, stock
// per location and margin band, 30 rows a page, with a selection of variants kept across
// pages, filters and catalogue reloads. Its two price actions write the selected
// variants' prices to the online store and queue their shelf labels.
class PricingScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSearchDelayMs = 300;

    explicit PricingScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    ui::PageHeader* header() const { return header_; }
    QLineEdit* searchField() const { return search_; }
    QToolButton* clearSearchButton() const { return clearSearch_; }
    QToolButton* scanButton() const { return scan_; }
    QComboBox* categoryBox() const { return category_; }
    QTableView* table() const { return table_; }
    PricingTableModel* model() const { return model_; }
    QLabel* bodyMessage() const { return message_; }
    QWidget* pager() const { return pager_; }
    QLabel* countLabel() const { return count_; }
    QLabel* pageLabel() const { return pageLabel_; }
    QToolButton* previousPage() const { return previous_; }
    QToolButton* nextPage() const { return next_; }
    QCheckBox* selectPage() const { return selectPage_; }
    QWidget* actionBar() const { return actionBar_; }
    QLabel* selectionLabel() const { return selectionLabel_; }
    QPushButton* customPriceButton() const { return customPrice_; }
    QPushButton* bulkPriceButton() const { return bulkPrice_; }
    bool busy() const { return busy_; }
    const QSet<QString>& selection() const { return selection_; }
    // The catalogue's rows and the places of those the filters keep.
    const QList<PricingRow>& rows() const { return rows_; }
    const QList<qsizetype>& filtered() const { return filtered_; }

    // The filter controls, by their chip's text.
    QToolButton* letterChip(const QString& letter) const;
    QToolButton* sizeChip(const QString& size) const;
    QToolButton* marginChip(MarginFilter filter) const;
    // The stock dropdown of a location id; none for a location not listed.
    QComboBox* stockBox(const QString& locationId) const;

    // Fills the search field from a scanned code and filters at once.
    QCoro::Task<> scanToFilter();
    // "Set to @30% margin": the selected filtered rows with a cost, after "Update prices?".
    QCoro::Task<> updatePrices();
    // "Custom price…": the selected filtered rows, at the dialog's margin or price.
    QCoro::Task<> updateCustomPrices();

    // Opens the supplier price sheet of a shown row with supplier offers; ends once it has
    // closed (at once without offers or without the suppliers area).
    QCoro::Task<> openSupplierSheet(int row);

private:
    void followSupplierOffers();
    void takeCatalogue();
    // Prepares the rows of a new catalogue on the thread pool; a later catalogue wins.
    QCoro::Task<> prepare(Catalogue catalogue);
    void rebuildLocations();
    void refilter();
    void showPage();
    void showSelection();
    void setPage(int index);
    void searchNow();
    // Writes the prices and reports; the selection is cleared once every one is written.
    QCoro::Task<> write(QList<PricedRow> priced);
    void setBusy(bool busy);

    state::ProviderContainer& container_;
    std::shared_ptr<const SupplierOffers> offers_;
    ui::PageHeader* header_ = nullptr;
    QLineEdit* search_ = nullptr;
    QToolButton* clearSearch_ = nullptr;
    QToolButton* scan_ = nullptr;
    QComboBox* category_ = nullptr;
    QList<QToolButton*> letters_;
    QList<QToolButton*> sizes_;
    QList<QToolButton*> margins_;
    QWidget* stockRow_ = nullptr;
    QHBoxLayout* stockLayout_ = nullptr;
    QHash<QString, QComboBox*> stockBoxes_;
    QStackedWidget* body_ = nullptr;
    QLabel* message_ = nullptr;
    QTableView* table_ = nullptr;
    PricingTableModel* model_ = nullptr;
    QWidget* pager_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QCheckBox* selectPage_ = nullptr;
    QWidget* actionBar_ = nullptr;
    QLabel* selectionLabel_ = nullptr;
    QPushButton* customPrice_ = nullptr;
    QPushButton* bulkPrice_ = nullptr;
    bool busy_ = false;
    QTimer* searchTimer_ = nullptr;

    // The catalogue shown and its rows, prepared once per catalogue.
    Catalogue catalogue_;
    std::optional<Catalogue> preparing_;
    bool loaded_ = false;
    QList<PricingRow> rows_;
    PricingSearchIndex searchIndex_;
    QList<std::pair<QString, QString>> locations_;
    QList<qsizetype> filtered_;

    PricingFilters filters_;
    QHash<QString, StockChoice> stockChoices_; // kept for the life of the screen
    QSet<QString> selection_;
    int pageIndex_ = 0;
};

} // namespace ravelin::pricing
