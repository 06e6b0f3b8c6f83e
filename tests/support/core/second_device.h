#pragma once

#include "platform/box_store.h"
#include "platform/document_store/document_store.h"
#include "state/provider_container.h"

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace ravelin {
class ShopifyClient;
}

namespace ravelin::test {

// Another device of the same shop: its own folder, preferences, secrets and boxes, signed
// in to the store by id, on the document store it is given (the first device's own, a
// second store over the same file, or a cloud store) and the test's clock.
class SecondDevice {
public:
    struct Setup {
        std::shared_ptr<platform::DocumentStore> store;
        QString storeId;
        std::function<QDateTime()> clock;
        std::shared_ptr<ShopifyClient> client; // none: the device has no online store
        QStringList boxes; // opened before the container is built
        std::vector<state::ProviderOverride> extra; // win over the defaults
    };

    // Builds the device's container once; later calls return it as it is.
    state::ProviderContainer& start(Setup setup);
    state::ProviderContainer& container() { return *container_; }
    void stop() { container_.reset(); }

private:
    QTemporaryDir home_;
    platform::BoxStore boxes_;
    std::unique_ptr<state::ProviderContainer> container_; // last: it goes before its boxes
};

} // namespace ravelin::test
