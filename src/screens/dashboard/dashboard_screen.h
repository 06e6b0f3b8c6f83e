#pragma once

#include "utils/sales/dashboard_figures.h"

#include <QList>
#include <QWidget>

class QLabel;
class QScrollArea;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::online_store {
class CatalogueNotice;
}

namespace ravelin::ui {
class DragReorderList;
}

namespace ravelin::sales {

// Shown in place of the dashboard while the online store is not connected: why, and
// the way to Settings.
class NotConfiguredBody : public QWidget {
    Q_OBJECT
public:
    explicit NotConfiguredBody(state::ProviderContainer& container, QWidget* parent = nullptr);
};

// The dashboard proper: the admin summary over the tiles in the device's order, or, in
// customise mode, the tiles alone to drag into a new order. The order is read when it
// is made; opening it downloads the catalogue when the cached one is stale.
class DashboardBody : public QWidget {
    Q_OBJECT
public:
    explicit DashboardBody(state::ProviderContainer& container, QWidget* parent = nullptr);

    const QList<DashboardTile>& tileOrder() const { return order_; }
    bool isCustomising() const { return customising_; }
    void setCustomising(bool on);
    // A drop of the drag list: the tile at `from` to the drop position.
    void onReorder(qsizetype from, qsizetype dropPosition);
    // Starts, without waiting, the catalogue download and the reloads of the orders, the
    // customers and today's sales.
    void refresh();
    // The tiles shown, in order (the admin summary not among them).
    QList<QWidget*> tiles() const { return tiles_; }
    QWidget* adminSummary() const { return admin_; }
    ui::DragReorderList* reorderList() const { return reorderList_; }
    QToolButton* customiseButton() const { return customise_; }
    QToolButton* refreshButton() const { return refresh_; }
    QToolButton* helpButton() const { return help_; }
    QToolButton* doneButton() const { return done_; }

private:
    void rebuild();
    void checkAutoRefresh();
    QWidget* buildTile(DashboardTile tile, QWidget* parent);

    state::ProviderContainer& container_;
    QList<DashboardTile> order_;
    bool customising_ = false;
    QVBoxLayout* content_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QList<QWidget*> tiles_;
    QWidget* admin_ = nullptr;
    ui::DragReorderList* reorderList_ = nullptr;
    QToolButton* customise_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QToolButton* help_ = nullptr;
    QToolButton* done_ = nullptr;
};

// The home page ("/"): the line that says why there is no catalogue yet, over the
// dashboard once the online store is connected.
class DashboardScreen : public QWidget {
    Q_OBJECT
public:
    explicit DashboardScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    online_store::CatalogueNotice* catalogueNotice() const { return notice_; }
    // The body shown now: a DashboardBody, a NotConfiguredBody, or a progress or error line.
    QWidget* body() const { return body_; }

private:
    void showConnection();

    state::ProviderContainer& container_;
    online_store::CatalogueNotice* notice_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QWidget* body_ = nullptr;
    // What the body was made for, so that a settings change that keeps it keeps the body.
    int shownKind_ = -1;
};

} // namespace ravelin::sales
