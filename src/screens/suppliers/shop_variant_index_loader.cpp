#include "screens/suppliers/shop_variant_index_loader.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace ravelin::suppliers {

void loadShopVariantIndex(QObject* owner, Catalogue products, ShopVariantSearchIndex::Order order,
    std::function<void(SharedShopVariantIndex)> onReady)
{
    auto* watcher = new QFutureWatcher<SharedShopVariantIndex>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner, [watcher, onReady = std::move(onReady)] {
        watcher->deleteLater();
        onReady(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run([products = std::move(products), order]() -> SharedShopVariantIndex {
        return std::make_shared<const ShopVariantSearchIndex>(products, order);
    }));
}

} // namespace ravelin::suppliers
