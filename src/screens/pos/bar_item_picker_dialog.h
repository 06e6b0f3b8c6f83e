#pragma once

#include "models/online_store/catalogue.h"
#include "screens/pos/till_dialog_parts.h"

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;

namespace ravelin::pos {

// "Add bar item": the bar's products in their order, narrowed by a search of their
// titles, each with its stock at the bar location when that is set and the product
// is tracked. A tap closes the dialog with that product.
class BarItemPickerDialog : public QDialog {
    Q_OBJECT
public:
    BarItemPickerDialog(Catalogue barProducts, std::optional<QString> barLocationId, QWidget* parent = nullptr);

    // The products whose lower-cased title contains the lower-cased query, untrimmed.
    static Catalogue matching(const Catalogue& products, const QString& query);
    // The stock text of a row: the bar location's available quantity summed over the
    // variants and " in stock", or none without a bar location or a tracked variant.
    static std::optional<QString> stockText(const ShopifyProduct& product, const std::optional<QString>& barLocationId);

    QLineEdit* searchField() const { return search_; }
    QListWidget* list() const { return entries_->list(); }
    QLabel* noResults() const { return entries_->none(); }
    const Catalogue& shown() const { return shown_; }
    const ProductRecord& chosen() const { return chosen_; }

    void choose(int row);

private:
    void refresh();

    Catalogue products_;
    std::optional<QString> barLocationId_;
    QLineEdit* search_ = nullptr;
    PickList* entries_ = nullptr;
    Catalogue shown_;
    ProductRecord chosen_;
};

} // namespace ravelin::pos
