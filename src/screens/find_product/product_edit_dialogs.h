#pragma once

#include "models/online_store/catalogue_updates.h"
#include "models/online_store/shopify_product.h"
#include "utils/lookup/product_detail_figures.h"

#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;
class QPushButton;

// The product detail view's three edit dialogs. Each reads and writes nothing itself:
// it closes with what was typed, read by the rules of utils/lookup.
namespace ravelin::lookup {

// "Set stock — <location>": one whole number of 0 or more; Save closes only with one.
class SetStockDialog : public QDialog {
    Q_OBJECT
public:
    SetStockDialog(const QString& locationName, qint64 current, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QPushButton* saveButton() const { return save_; }
    const std::optional<qint64>& quantity() const { return quantity_; }

private:
    QLineEdit* field_ = nullptr;
    QPushButton* save_ = nullptr;
    std::optional<qint64> quantity_;
};

// "Edit price": the selling price (Save closes only with a price) and the compare-at
// price (blank, or not a price, clears it).
class EditPriceDialog : public QDialog {
    Q_OBJECT
public:
    EditPriceDialog(const ProductVariant& variant, QWidget* parent = nullptr);

    QLineEdit* priceField() const { return price_; }
    QLineEdit* compareAtField() const { return compareAt_; }
    QPushButton* saveButton() const { return save_; }
    const std::optional<PriceEdit>& edit() const { return edit_; }

private:
    QLineEdit* price_ = nullptr;
    QLineEdit* compareAt_ = nullptr;
    QPushButton* save_ = nullptr;
    std::optional<PriceEdit> edit_;
};

// "Edit reorder levels": MinStock, MaxStockShop and its December value, digits only;
// Save always closes, a blank field taking the starting or the new MaxStockShop.
class ReorderLevelsDialog : public QDialog {
    Q_OBJECT
public:
    ReorderLevelsDialog(const ShopifyProduct& product, QWidget* parent = nullptr);

    QLineEdit* minField() const { return min_; }
    QLineEdit* maxField() const { return max_; }
    QLineEdit* decemberField() const { return december_; }
    QPushButton* saveButton() const { return save_; }
    const std::optional<StockLevelUpdate>& levels() const { return levels_; }

private:
    QLineEdit* min_ = nullptr;
    QLineEdit* max_ = nullptr;
    QLineEdit* december_ = nullptr;
    QPushButton* save_ = nullptr;
    std::optional<StockLevelUpdate> levels_;
};

// Opens each over the context; ends with what it closed with, or none.
QCoro::Task<std::optional<qint64>> askStockLevel(QWidget* context, QString locationName, qint64 current);
QCoro::Task<std::optional<PriceEdit>> askPrice(QWidget* context, ProductVariant variant);
QCoro::Task<std::optional<StockLevelUpdate>> askReorderLevels(QWidget* context, ShopifyProduct product);

} // namespace ravelin::lookup
