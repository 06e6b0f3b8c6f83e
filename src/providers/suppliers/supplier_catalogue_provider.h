#pragma once

#include "models/suppliers/supplier_parsing_template.h"
#include "models/suppliers/supplier_product.h"
#include "providers/store_loaded_notifier.h"

#include <QList>

namespace ravelin {

class FirestoreParsingTemplateRepository;
class FirestoreSupplierCatalogueRepository;

// Every supplier catalogue row of every supplier. Loaded once per build while the store id is set.
class SupplierCatalogueNotifier
    : public StoreLoadedNotifier<QList<SupplierProduct>, FirestoreSupplierCatalogueRepository> {
    Q_OBJECT
public:
    SupplierCatalogueNotifier();

protected:
    QCoro::Task<QList<SupplierProduct>> load(const FirestoreSupplierCatalogueRepository& repository) const override;
};

// The suppliers' parsing templates. Loaded once per build while the store id is set.
class ParsingTemplatesNotifier
    : public StoreLoadedNotifier<QList<SupplierParsingTemplate>, FirestoreParsingTemplateRepository> {
    Q_OBJECT
public:
    ParsingTemplatesNotifier();

protected:
    QCoro::Task<QList<SupplierParsingTemplate>> load(
        const FirestoreParsingTemplateRepository& repository) const override;
};

extern const state::NotifierProvider<SupplierCatalogueNotifier> supplierCatalogueProvider;
extern const state::NotifierProvider<ParsingTemplatesNotifier> parsingTemplatesProvider;

} // namespace ravelin
