#pragma once

#include "models/purchasing/supplier_order.h"
#include "screens/dashboard/dashboard_card.h"

#include <functional>

class QLabel;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::sales {

// The catalogue: how many products, how many in stock anywhere, and how old the cache is.
class ProductsCard : public TileCard {
    Q_OBJECT
public:
    explicit ProductsCard(state::ProviderContainer& container, QWidget* parent = nullptr);

private:
    void redraw();
    void scheduleRedraw();

    state::ProviderContainer& container_;
    bool downloading_ = false;
    bool redrawPending_ = false;
};

// The purchase orders by status and the newest still open, each opening its order.
class SupplierOrdersCard : public TileCard {
    Q_OBJECT
public:
    explicit SupplierOrdersCard(state::ProviderContainer& container, QWidget* parent = nullptr);

private:
    void redraw();

    state::ProviderContainer& container_;
};

// One open purchase order of the supplier-orders tile: the supplier over the day it was
// made, and its status chip.
class SupplierOrderRow : public TapRow {
    Q_OBJECT
public:
    SupplierOrderRow(const SupplierOrder& order, const QString& supplierName, QWidget* parent = nullptr);

    const QString& orderId() const { return orderId_; }
    const QString& supplierName() const { return supplierName_; }

private:
    QString orderId_;
    QString supplierName_;
};

// One figure with its title; "…" until the figure is known.
class StatCard : public TileCard {
    Q_OBJECT
public:
    StatCard(const QString& title, const QString& icon, QWidget* parent = nullptr);

    void setValue(const QString& value);
    QString value() const;

private:
    QLabel* value_ = nullptr;
};
// The customers of the online store ("…" while they load, "Error" when they failed).
StatCard* customersCard(state::ProviderContainer& container, QWidget* parent);
// How many reorder rules are held.
StatCard* reorderRulesCard(state::ProviderContainer& container, QWidget* parent);

// A quick action: icon, title and subtitle.
class ActionTile : public TileCard {
    Q_OBJECT
public:
    ActionTile(const QString& icon, const QString& title, const QString& subtitle, QWidget* parent = nullptr);
};

// Today's spot checks: how many of the locations are done.
class SpotCheckTile : public TileCard {
    Q_OBJECT
public:
    explicit SpotCheckTile(state::ProviderContainer& container, QWidget* parent = nullptr);

private:
    void redraw();

    state::ProviderContainer& container_;
};

// The head of the dashboard: invoices overdue, due soon and without a due date, the
// supplier orders pending and the last bank import, each row opening its screen.
class AdminSummaryCard : public TileCard {
    Q_OBJECT
public:
    explicit AdminSummaryCard(state::ProviderContainer& container, QWidget* parent = nullptr);

private:
    void redraw();
    void addRow(const QString& icon, const QColor& iconColour, const QString& label, const QString& value,
        const std::optional<QColor>& valueColour, const QString& path);

    state::ProviderContainer& container_;
};

} // namespace ravelin::sales
