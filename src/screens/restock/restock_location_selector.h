#pragma once

#include "models/online_store/shopify_location.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::restock {

// A labelled choice of one location, leaving one location out of the choices. It shows
// its current location only while that location is among them.
class LocationDropdown : public QWidget {
    Q_OBJECT
public:
    explicit LocationDropdown(const QString& label, QWidget* parent = nullptr);

    void setChoices(const QList<ShopifyLocation>& locations, const std::optional<ShopifyLocation>& current,
        const std::optional<QString>& excludedId);
    QComboBox* combo() const { return combo_; }

signals:
    void chosen(const ShopifyLocation& location);

private:
    QComboBox* combo_ = nullptr;
    QList<ShopifyLocation> choices_;
    bool filling_ = false;
};

// The storage location the stock comes from and the shop location it goes to, kept in
// the transfer state; neither offers the location the other holds. Choosing either
// calls the reset of the restock list after the transfer state has it.
class LocationSelector : public QWidget {
    Q_OBJECT
public:
    LocationSelector(state::ProviderContainer& container, QList<ShopifyLocation> locations,
        std::function<void()> onReset, QWidget* parent = nullptr);

    LocationDropdown* from() const { return from_; }
    LocationDropdown* to() const { return to_; }

private:
    void showLocations(const std::optional<ShopifyLocation>& from, const std::optional<ShopifyLocation>& to);

    QList<ShopifyLocation> locations_;
    LocationDropdown* from_ = nullptr;
    LocationDropdown* to_ = nullptr;
};

} // namespace ravelin::restock
