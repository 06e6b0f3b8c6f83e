/*
 * Gives dialog tests a window and a device whose catalogue lives in a temporary database file. The
 * device writes through a wrapper that can refuse, while seeding and checking use the wrapped
 * store directly and so are unaffected by refusals.
 */
#pragma once

#include "platform/crash_log.h"
#include "platform/document_store/local_document_store.h"
#include "providers/suppliers/catalogue_device.h"
#include "support/refusing_store.h"

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace ravelin::test {

// A window over one device's catalogue, on the embedded store, whose catalogue writes
// can be refused.
class SupplierDialogFixture : public ::testing::Test {
protected:
    static inline const QString kStore = QStringLiteral("store_a");

    SupplierDialogFixture() { platform::CrashLog::init(); }

    // Starts the device on the rows, stored first, and waits until it holds them.
    void startWith(const QList<SupplierProduct>& rows, std::vector<state::ProviderOverride> extra = {})
    {
        // Rows are stored before the device starts, so they arrive by its normal loading.
        for (const SupplierProduct& row : rows)
            await(local->set(collection() + "/" + row.id, row.toMap()));
        device.start({refusing, kStore, nullptr, std::move(extra)});
        // A failed assertion leaves only this helper; the calling test carries on unless it checks
        // for it.
        ASSERT_TRUE(device.loadedFromStore());
        ASSERT_EQ(device.rows().size(), rows.size());
        window.resize(900, 700);
        window.show();
    }
    state::ProviderContainer& container() { return device.container(); }
    // Shows what was really written, even when the device's own rows differ.
    std::optional<SupplierProduct> storedRow(const QString& id)
    {
        const platform::DocumentSnapshot doc = await(local->get(collection() + "/" + id));
        if (!doc.exists)
            return std::nullopt;
        return SupplierProduct::fromMap(doc.data);
    }
    static QString collection() { return "stores/" + kStore + "/supplier_catalogue"; }

    // Members are destroyed in reverse order, so the device and stores go before the directory
    // holding their file.
    QTemporaryDir dir;
    std::shared_ptr<platform::DocumentStore> local
        = std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
    std::shared_ptr<RefusingStore> refusing = std::make_shared<RefusingStore>(local);
    CatalogueDevice device;
    QWidget window;
};

} // namespace ravelin::test
