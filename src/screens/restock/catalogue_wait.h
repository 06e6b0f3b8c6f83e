#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

#include <chrono>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::restock {

// Tells once the catalogue has come, for a wait that outlives whoever started it.
class CatalogueArrival : public QObject {
    Q_OBJECT
signals:
    void arrived();
};

// Resumes at once when the catalogue has data (with products, when asked: a device
// whose cache is still empty shows an empty catalogue until its download fills it),
// else once it has (true) or the time is up (false). The restock screens need it
// before they read the stock.
QCoro::Task<bool> catalogueArrived(
    state::ProviderContainer& container, std::chrono::milliseconds wait, bool withProducts = false);

} // namespace ravelin::restock
