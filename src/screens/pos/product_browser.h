#pragma once

#include "models/online_store/catalogue.h"
#include "screens/pos/barcode_entry_dialog.h"
#include "screens/pos/inline_scanner.h"
#include "screens/pos/product_list_model.h"
#include "screens/pos/variant_picker_dialog.h"

#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::online_store {
class CatalogueNotice;
}

namespace ravelin {
class ProductThumbnails;
} // namespace ravelin

namespace ravelin::pos {

// The selling half of the till: a search row over the shop's products from the
// cached catalogue (the bar's left out), with what keeps the catalogue from arriving
// under it (CatalogueNotice), where a tap puts a product into the cart,
// and barcode entry through a small dialog that a keyboard-wedge scanner completes
// by itself. Rows are model/view rows and thumbnails are fetched and scaled off the
// UI thread, only for the rows on screen. While its tab is hidden (setShown(false))
// it rebuilds no list and fetches no picture, and catches up when shown again.
class ProductBrowser : public QWidget {
    Q_OBJECT
public:
    struct Placement {
        // The phone layout's form: nothing under the search row until there is
        // something to show, then a bordered box of the panel's height.
        bool compact = false;
        double panelHeight = 360;
        // Above the search row (the till header in the wide layout).
        QWidget* header = nullptr;
        // Under the list in the wide layout (the cart panel's actions).
        QWidget* actions = nullptr;
    };

    static constexpr int kMostPanelHeight = 360;
    static constexpr int kMostScanningPanelHeight = 320;

    ProductBrowser(state::ProviderContainer& container, Placement placement, QWidget* parent = nullptr);
    ~ProductBrowser() override;

    void setShown(bool shown);
    bool isShownInTab() const { return shown_; }
    void setPanelHeight(double height);

    // What the rows show, in order.
    const ProductRows& rows() const { return model_->products(); }
    ProductListModel* model() const { return model_; }
    QLineEdit* searchField() const { return search_; }
    QToolButton* clearButton() const { return clear_; }
    QToolButton* scanButton() const { return scan_; }
    QToolButton* stockToggle() const { return stock_; }
    QListView* list() const { return list_; }
    QLabel* emptyLabel() const { return empty_; }
    // Why there is no catalogue (or an old one), with its Retry.
    online_store::CatalogueNotice* catalogueNotice() const { return notice_; }
    // The results area (the compact form's bordered box).
    QFrame* results() const { return results_; }
    ProductThumbnails* thumbnails() const { return thumbnails_; }
    bool inStockOnly() const { return inStockOnly_; }
    // The camera scanner while scanning is on.
    InlineScanner* scanner() const { return scanner_; }
    // The barcode entry dialog while it is open.
    BarcodeEntryDialog* barcodeDialog() const { return barcodeDialog_; }
    // How many times the shown list was rebuilt.
    int rebuilds() const { return rebuilds_; }

    // A row tapped: adds its product, or lets staff choose among its variants.
    void tapRow(int row);
    // Barcode entry: the code typed, or sent by a keyboard-wedge scanner with its
    // Enter, goes the till's one way for codes (`handleTillBarcode`).
    void openBarcodeEntry();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout(const Placement& placement);
    void refresh();
    void rebuildList();
    void updateResultsArea();
    void onTyped(const QString& text);

    state::ProviderContainer& container_;
    bool compact_ = false;
    double panelHeight_ = kMostPanelHeight;
    bool shown_ = true;
    bool stale_ = true;
    bool inStockOnly_ = false;
    int rebuilds_ = 0;
    ProductListModel* model_ = nullptr;
    ProductThumbnails* thumbnails_ = nullptr;
    QLineEdit* search_ = nullptr;
    QToolButton* clear_ = nullptr;
    QToolButton* scan_ = nullptr;
    QToolButton* stock_ = nullptr;
    QFrame* results_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QListView* list_ = nullptr;
    QLabel* empty_ = nullptr;
    online_store::CatalogueNotice* notice_ = nullptr;
    QPointer<InlineScanner> scanner_;
    QPointer<BarcodeEntryDialog> barcodeDialog_;
};

} // namespace ravelin::pos
