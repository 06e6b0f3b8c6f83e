#pragma once

#include "models/online_store/catalogue.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;

namespace ravelin::bar {

class BarProductListModel;

// "Add Shop Item": the shop's products (the cached catalogue without the bar's),
// searched by title, each with its stock at the shop when that is known and tracked.
// Tapping one accepts with it; the cross closes with nothing.
class ShopProductPickerDialog : public QDialog {
    Q_OBJECT
public:
    ShopProductPickerDialog(Catalogue products, std::optional<QString> shopLocationId, QWidget* parent = nullptr);

    ProductRecord chosen() const { return chosen_; }
    QLineEdit* search() const { return search_; }
    QListView* results() const { return list_; }
    QLabel* noResults() const { return none_; }
    Catalogue shown() const;

private:
    void refresh();

    Catalogue products_;
    std::optional<QString> shopLocationId_;
    QLineEdit* search_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QListView* list_ = nullptr;
    QLabel* none_ = nullptr;
    BarProductListModel* model_ = nullptr;
    ProductRecord chosen_;
};

} // namespace ravelin::bar
