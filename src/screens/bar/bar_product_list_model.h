#pragma once

#include "models/online_store/catalogue.h"

#include <QAbstractItemView>
#include <QAbstractListModel>

#include <optional>

namespace ravelin::bar {

// Products as rows of a list view, each its title for display and, when a location is
// given and the product is tracked, its stock there. Rows are made only as the view
// asks for them.
class BarProductListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Titles { WithoutBarName, AsTheyAre };
    static constexpr int kProductRole = Qt::UserRole + 1;
    // The stock text ("3 in stock"), absent when none is shown.
    static constexpr int kStockRole = Qt::UserRole + 2;

    explicit BarProductListModel(Titles titles, QObject* parent = nullptr);

    void setProducts(Catalogue products, std::optional<QString> locationId);
    const Catalogue& products() const { return products_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    Titles titles_;
    Catalogue products_;
    std::optional<QString> locationId_;
};

// Draws the model's rows compactly: the title, and the stock text at the right end in
// 11 pt, dark red below 1 and dark green otherwise.
void showStockBeside(QAbstractItemView* view);

} // namespace ravelin::bar

Q_DECLARE_METATYPE(ravelin::ProductRecord)
