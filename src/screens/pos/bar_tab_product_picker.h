#pragma once

#include "models/online_store/catalogue.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::navigation {
class Router;
}

namespace ravelin {
class ProductThumbnails;
} // namespace ravelin

namespace ravelin::pos {

// The bar products offered by the picker, each with its units on the tab.
class PickerTileModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ProductRole = Qt::UserRole + 1, QuantityRole, PriceRole, ImageRole };

    using QAbstractListModel::QAbstractListModel;
    void setTiles(Catalogue products, QList<qint64> quantities);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const Catalogue& products() const { return products_; }

    // The first variant's price text read as pounds (0 without a variant or when it does
    // not read), "from " before it with several variants.
    static QString priceText(const ShopifyProduct& product);

private:
    Catalogue products_;
    QList<qint64> quantities_;
};

// "Add Item": the bar products as a grid of six columns with their pictures and prices,
// each marked with its units on the tab, searched by title, barcode or SKU. Tapping one
// adds one unit of it (its variant chosen first when it has several) and goes back.
class BarTabProductPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 6;
    static constexpr int kGap = 10;
    static constexpr double kTileAspect = 0.75;

    BarTabProductPicker(state::ProviderContainer& container, navigation::Router& router, QString localId,
        QString shellTabId, QWidget* parent = nullptr);

    QLineEdit* search() const { return search_; }
    QListView* grid() const { return grid_; }
    QLabel* noProducts() const { return none_; }
    PickerTileModel* tiles() const { return model_; }

    QCoro::Task<> pick(ProductRecord product);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void fitTiles();
    QCoro::Task<> add(QString variantId);
    // Back to the tab: this shell tab closed, or the router sent there.
    void goBack();

    state::ProviderContainer& container_;
    QPointer<navigation::Router> router_;
    QString localId_;
    QString shellTabId_;
    QLineEdit* search_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QListView* grid_ = nullptr;
    QLabel* none_ = nullptr;
    PickerTileModel* model_ = nullptr;
    ProductThumbnails* thumbnails_ = nullptr;
};

} // namespace ravelin::pos
