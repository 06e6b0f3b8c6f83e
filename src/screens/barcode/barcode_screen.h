#pragma once

#include "prices_api/prices_records.h"

#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::lookup {

// "Price Lookup": a product name or barcode searched on the web price-comparison
// service, the products it finds, and for a chosen one the offers of online sellers,
// each opening the seller's page in the browser. It reads nothing of the shop's own
// catalogue and writes nothing. An answer that comes after a newer search, or after
// another product was chosen or the list shown again, is dropped.
class BarcodeScreen : public QWidget {
    Q_OBJECT
public:
    explicit BarcodeScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return field_; }
    QPushButton* searchButton() const { return searchButton_; }
    QProgressBar* searchProgress() const { return progress_; }
    QLabel* errorBanner() const { return error_; }
    QLabel* emptyText() const { return empty_; }
    QLabel* rawBodyBox() const { return raw_; }
    QLabel* promptText() const { return prompt_; }
    QListWidget* productList() const { return productList_; }
    QWidget* offersPanel() const { return offersPanel_; }
    QListWidget* offersList() const { return offersList_; }
    QWidget* offersLoading() const { return offersLoading_; }
    QLabel* noOffersText() const { return noOffers_; }
    QToolButton* backButton() const { return back_; }

    bool loading() const { return loading_; }
    bool loadingOffers() const { return loadingOffers_; }
    const std::optional<QList<PricesProduct>>& products() const { return products_; }
    const std::optional<PricesProduct>& selected() const { return selected_; }
    const std::optional<QList<PricesOffer>>& offers() const { return offers_; }
    const std::optional<QString>& error() const { return errorText_; }
    const std::optional<QString>& rawBody() const { return rawBody_; }

    // The search of the field's text, as Enter and "Search" run it.
    QCoro::Task<> search();
    QCoro::Task<> loadOffers(int row);
    void backToResults();
    void openOffer(int row);

private:
    void build();
    void redraw();
    void fillProducts();
    void fillOffers();

    state::ProviderContainer& container_;
    QLineEdit* field_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* error_ = nullptr;
    QStackedWidget* area_ = nullptr;
    QWidget* blank_ = nullptr;
    QLabel* prompt_ = nullptr;
    QWidget* emptyPage_ = nullptr;
    QLabel* empty_ = nullptr;
    QWidget* rawFrame_ = nullptr;
    QLabel* raw_ = nullptr;
    QListWidget* productList_ = nullptr;
    QWidget* offersPanel_ = nullptr;
    QLabel* offersTitle_ = nullptr;
    QLabel* offersSource_ = nullptr;
    QToolButton* back_ = nullptr;
    QWidget* offersLoading_ = nullptr;
    QLabel* noOffers_ = nullptr;
    QListWidget* offersList_ = nullptr;

    bool loading_ = false;
    std::optional<QList<PricesProduct>> products_;
    std::optional<QString> errorText_;
    std::optional<QString> rawBody_;
    std::optional<PricesProduct> selected_;
    std::optional<QList<PricesOffer>> offers_;
    bool loadingOffers_ = false;
    // The latest search and the latest choice of a product; an answer of an earlier one
    // is dropped.
    quint64 searchSerial_ = 0;
    quint64 offersSerial_ = 0;
};

} // namespace ravelin::lookup
