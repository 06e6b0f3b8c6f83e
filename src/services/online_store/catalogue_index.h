#pragma once

#include "models/brindle_bar_mode.h"
#include "models/online_store/catalogue.h"
#include "utils/text_index.h"

#include <QList>
#include <QMultiHash>
#include <QString>

#include <functional>
#include <vector>

namespace ravelin {

// Whether the product is one of the bar's own, by the built-in bar identity.
bool isBarProduct(const ShopifyProduct& product);

// Where each product, variant and inventory item of one catalogue list sits, so that
// a local change finds the products it touches without walking the list. The
// positions stay true while records are only replaced in place (a local change keeps
// every id); a list replaced or grown needs an index of its own, or an extended one.
class CatalogueIndex {
public:
    CatalogueIndex() = default;
    explicit CatalogueIndex(const Catalogue& products);

    // Which of the id tables a call fills: the products' ids, their variants' and
    // inventory items' ids, or all three.
    enum class Tables { products, variants, all };

    // Indexes the records of `products` from `from` on, appended since the last call,
    // in the tables given. Each set of tables is touched by its own calls alone, so
    // the products' and the variants' may be filled on two threads at once.
    void extend(const Catalogue& products, qsizetype from, Tables tables = Tables::all);
    // Indexes one record, appended at `at`.
    void add(const ShopifyProduct& product, qsizetype at);
    // Makes room for this many more products and variants.
    void reserve(qsizetype products, qsizetype variants);

    // The positions of the products with this id, with a variant of this id, with a
    // variant of this inventory item; ascending, each once.
    QList<qsizetype> productsWithId(const QString& productId) const { return products_.at(productId); }
    QList<qsizetype> productsWithVariant(const QString& variantId) const { return variants_.at(variantId); }
    QList<qsizetype> productsWithItem(const QString& inventoryItemId) const { return items_.at(inventoryItemId); }

private:
    // One position per key is the rule (the store's ids are unique); any further ones
    // go to a second table, so the usual entry costs one slot of a table that compares
    // hashes before texts, and one position.
    class Positions {
    public:
        void add(const QString& key, qsizetype at) { add(key, keys_.hashOf(key), at); }
        // The same, with the key's hashOf worked out already.
        void add(const QString& key, std::size_t hash, qsizetype at);
        std::size_t hashOf(const QString& key) const { return keys_.hashOf(key); }
        void prefetch(std::size_t hash) const { keys_.prefetch(hash); }
        QList<qsizetype> at(const QString& key) const;
        void reserve(qsizetype count);

    private:
        TextIndex keys_;
        // By key number, the first position.
        std::vector<qsizetype> first_;
        QMultiHash<QString, qsizetype> more_;
    };

    Positions products_;
    Positions variants_;
    Positions items_;
};

// Where each record of a catalogue sits in the list the bar filter shows, for each
// mode, so that a record replaced in the catalogue is replaced in a filtered list
// without filtering again. Bar products are told by their tags and title, which no
// local change touches.
class BarFilterPositions {
public:
    BarFilterPositions() = default;
    explicit BarFilterPositions(const Catalogue& products);

    // Places the product that follows the last one placed; gives whether it is a bar
    // product.
    bool append(const ShopifyProduct& product);
    // Places each product of `products` in order, handing its record to `take` with
    // whether it is a bar product; the records a little ahead are fetched meanwhile.
    void appendAll(const Catalogue& products, const std::function<void(const ProductRecord&, bool)>& take);
    void reserve(qsizetype products);

    qsizetype size() const { return bar_.size(); }
    // The position in the list shown for `mode` of the record at `at`; -1 when hidden.
    qsizetype shownAt(qsizetype at, BrindleBarMode mode) const;
    // The list the filter shows for `mode`, in order.
    Catalogue shown(const Catalogue& products, BrindleBarMode mode) const;

private:
    QList<bool> bar_;
    // The record's position among the records of its own kind (bar or not).
    QList<qsizetype> within_;
    qsizetype bars_ = 0;
};

} // namespace ravelin
