#pragma once

#include "models/online_store/catalogue.h"
#include "utils/suppliers/catalogue_tab_rows.h"

#include <QHash>
#include <QMap>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <array>

class QCheckBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace ravelin::navigation {
class Router;
}
namespace ravelin::state {
class ProviderContainer;
}
namespace ravelin::ui {
class ProgressRing;
}

namespace ravelin::suppliers {

class CatalogueFilterChip;
class CatalogueListModel;
class CatalogueRowDelegate;

// One saved supplier's catalogue, for the supplier detail screen to host: the header
// with its counts and the actions over the rows, the search, the filter chips, the
// share of stocked rows mapped, and the rows in two groups (stocked, then not stocked
// behind a header), each row opening the mapping sheet or the row editor. The list
// follows the catalogue, the supplier's suggestions and the cached shop products; the
// filters, the search and the selection live only as long as the tab.
class CatalogueTab : public QWidget {
    Q_OBJECT
public:
    // The actions that hide the right group's controls behind a spinner while they run,
    // and the online-store backup and restore, which disable only their two buttons.
    enum class Busy { autoMapping, loadingMapping, syncingShopify, redoing, updatingPrices, refreshing };

    CatalogueTab(state::ProviderContainer& container, navigation::Router& router, QString supplierId,
        QWidget* parent = nullptr);

    const QString& supplierId() const { return supplierId_; }
    bool isBusy(Busy flag) const { return busy_[std::size_t(flag)]; }
    const CatalogueRowIndex& supplierRows() const { return index_; }
    const RowSelection& selection() const { return selected_; }
    const CatalogueFilter& filter() const { return filter_; }

    QCheckBox* headerBox() const { return headerBox_; }
    QLabel* mappedCount() const { return mappedCount_; }
    QWidget* matching() const { return matching_; }
    QPushButton* archivedButton() const { return archived_; }
    ui::ProgressRing* busySpinner() const { return busySpinner_; }
    QPushButton* acceptButton() const { return accept_; }
    QPushButton* notStockedButton() const { return notStocked_; }
    QPushButton* setRrpButton() const { return setRrp_; }
    QPushButton* addShopProductsButton() const { return addShop_; }
    QPushButton* loadMappingButton() const { return loadMapping_; }
    QPushButton* backupButton() const { return backup_; }
    QPushButton* restoreButton() const { return restore_; }
    QToolButton* redoButton() const { return redo_; }
    QPushButton* autoMapButton() const { return autoMap_; }
    QLabel* cacheAge() const { return cacheAge_; }
    QToolButton* refreshButton() const { return refresh_; }
    QLineEdit* searchField() const { return search_; }
    // The chip with the label; null when none has it.
    CatalogueFilterChip* chip(const QString& label) const;
    QProgressBar* progress() const { return progress_; }
    QListView* list() const { return list_; }
    CatalogueListModel* model() const { return model_; }
    QWidget* emptyMessage() const { return empty_; }

    // A row's select action: on adds its id to the selection, off removes it.
    void setRowSelected(const QString& id, bool selected);
    // Opens the mapping sheet, and the row editor, for the supplier's row with the id;
    // each ends once its dialog has closed.
    QCoro::Task<> openRow(QString id);
    QCoro::Task<> editRow(QString id);
    // Opens the file picker; a chosen file is read by loadMappingFile.
    QFileDialog* pickMappingFile();
    // Reads the mapping file at the path (at most 10 MB; an .xls workbook is refused)
    // and maps the rows it resolves, showing what it did or why it could not.
    QCoro::Task<> loadMappingFile(QString path);

    // The header's action runs: each ends once its action has.
    QCoro::Task<> acceptSelected();
    QCoro::Task<> markSelectedNotStocked();
    QCoro::Task<> autoMapAll();
    QCoro::Task<> redoSuggestions();
    QCoro::Task<> backupToShopify();
    QCoro::Task<> restoreFromShopify();
    QCoro::Task<> addShopProducts();
    QCoro::Task<> setRrpPrices();
    QCoro::Task<> reviewArchived();
    QCoro::Task<> refreshCatalogue();

private:
    void buildHeader();
    QWidget* buildChips();
    void showRows(const QList<SupplierProduct>& active);
    void showArchived(const QList<SupplierProduct>& archived);
    void showSuggestions(QHash<QString, ProductMatch> suggestions);
    void showProducts(const Catalogue& products);
    void setFilter(const CatalogueFilter& filter);
    void setSelection(RowSelection selected);
    void setBusy(Busy flag, bool on);
    // Lists the rows again through the filters.
    void relist();
    void redrawHeader();
    void redrawChips();
    void redrawCacheAge();
    // Runs the action detached, its failure logged under the source.
    void start(QCoro::Task<> action, const QString& source);
    void showMessage(const QString& text);
    void showFailure(const QString& text);

    state::ProviderContainer& container_;
    navigation::Router& router_;
    QString supplierId_;

    CatalogueRowIndex index_;
    QList<SupplierProduct> archivedRows_;
    QHash<QString, ProductMatch> suggestions_;
    QHash<QString, ProductRecord> productsById_;
    bool matchingNow_ = false;
    CatalogueFilter filter_;
    RowSelection selected_;
    bool showNotStocked_ = false;
    std::array<bool, 6> busy_{};

    QCheckBox* headerBox_ = nullptr;
    QWidget* headerGap_ = nullptr;
    QLabel* mappedCount_ = nullptr;
    QWidget* matching_ = nullptr;
    QPushButton* archived_ = nullptr;
    ui::ProgressRing* busySpinner_ = nullptr;
    QWidget* controls_ = nullptr;
    QPushButton* accept_ = nullptr;
    QPushButton* notStocked_ = nullptr;
    QPushButton* setRrp_ = nullptr;
    QPushButton* addShop_ = nullptr;
    QPushButton* loadMapping_ = nullptr;
    QPushButton* backup_ = nullptr;
    QPushButton* restore_ = nullptr;
    QToolButton* redo_ = nullptr;
    QPushButton* autoMap_ = nullptr;
    QLabel* cacheAge_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QLineEdit* search_ = nullptr;
    QMap<QString, CatalogueFilterChip*> chips_;
    QProgressBar* progress_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QListView* list_ = nullptr;
    CatalogueListModel* model_ = nullptr;
    CatalogueRowDelegate* delegate_ = nullptr;
    QWidget* empty_ = nullptr;
    QTimer ageTimer_;
};

} // namespace ravelin::suppliers
