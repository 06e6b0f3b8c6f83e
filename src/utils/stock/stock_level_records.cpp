/*
 * Turns restock lines, of which several may belong to one product, into one stock level record per
 * product. maxLevelsToSave and levelsToWriteBack differ only in which lines qualify and share
 * oneRecordPerProduct for the rest. Once records are saved, markLevelsSaved brings the lines into
 * step, so the same edits do not qualify as changes again.
 */
#include "utils/stock/stock_level_records.h"

#include <QHash>

namespace ravelin::restock {

namespace {

// Whether staff edited one of the line's levels here.
bool editedHere(const SuggestedItem& line)
{
    return line.editedMaxNormal != line.originalMaxNormal || line.editedMaxDecember != line.originalMaxDecember
        || line.editedMinStock != line.originalMinStock;
}

// One record per product, from its last edited line that qualifies, else its last line
// that qualifies (two sizes of one product: the untouched one never writes its old
// levels over the edit), in first-appearance order.
template <typename Qualifies>
QList<StockLevelUpdate> oneRecordPerProduct(const QList<SuggestedItem>& lines, Qualifies qualifies)
{
    QList<StockLevelUpdate> records;
    QList<bool> fromEdit;
    // Maps a product id to its index in `records`; `fromEdit` runs parallel to that list, so both
    // must grow together.
    QHash<QString, qsizetype> positions;
    for (const SuggestedItem& line : lines) {
        if (!qualifies(line))
            continue;
        const StockLevelUpdate record{
            line.productId(), line.editedMaxNormal, line.editedMaxDecember, line.editedMinStock, std::nullopt};
        // Asks for a real edit, not levelsChanged, which is also true for an untouched line whose
        // maximum was null. With maximums of 10 untouched, 12 edited and 10 untouched, the record
        // ends at 12.
        const bool edited = editedHere(line);
        const auto found = positions.constFind(line.productId());
        if (found == positions.cend()) {
            positions.insert(line.productId(), records.size());
            records.append(record);
            fromEdit.append(edited);
        } else if (edited || !fromEdit[*found]) {
            records[*found] = record;
            fromEdit[*found] = edited;
        }
    }
    return records;
}

} // namespace

bool levelsChanged(const SuggestedItem& line)
{
    return line.maxWasNull || line.editedMaxNormal != line.originalMaxNormal
        || line.editedMaxDecember != line.originalMaxDecember || line.editedMinStock != line.originalMinStock;
}

QList<StockLevelUpdate> maxLevelsToSave(const QList<SuggestedItem>& lines) { return oneRecordPerProduct(lines, levelsChanged); }

QList<StockLevelUpdate> levelsToWriteBack(const QList<SuggestedItem>& lines)
{
    // Also takes unchanged lines whose product lacks one of the three levels, so the values
    // standing in for them get written.
    return oneRecordPerProduct(lines, [](const SuggestedItem& line) {
        const ShopifyProduct& stored = *line.product;
        return levelsChanged(line) || !stored.maxStockShop || !stored.maxStockShopDecember || !stored.minStock;
    });
}

// Matches by product, so a line of another size takes the saved levels too. levelsChanged is false
// for these lines afterwards.
void markLevelsSaved(QList<SuggestedItem>& lines, const QList<StockLevelUpdate>& saved)
{
    QHash<QString, StockLevelUpdate> byProduct;
    for (const StockLevelUpdate& record : saved)
        byProduct.insert(record.productId, record);
    for (SuggestedItem& line : lines) {
        const auto found = byProduct.constFind(line.productId());
        if (found == byProduct.cend())
            continue;
        line.originalMaxNormal = found->maxStockShop;
        line.originalMaxDecember = found->maxStockShopDecember;
        line.originalMinStock = found->minStock;
        line.editedMaxNormal = found->maxStockShop;
        line.editedMaxDecember = found->maxStockShopDecember;
        line.editedMinStock = found->minStock;
        line.maxWasNull = false;
    }
}

} // namespace ravelin::restock
