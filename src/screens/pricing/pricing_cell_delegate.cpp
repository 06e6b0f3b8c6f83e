#include "screens/pricing/pricing_cell_delegate.h"

namespace ravelin::pricing {

namespace {

// Enough for several pages of every column; past it the sizes are measured afresh.
constexpr qsizetype kMostSizes = 20'000;

} // namespace

QSize PricingCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (option.font != font_ || sizes_.size() >= kMostSizes) {
        sizes_.clear();
        font_ = option.font;
    }
    Key key{index.column(), index.data(Qt::DecorationRole).isValid(), index.data(Qt::DisplayRole).toString()};
    const auto known = sizes_.constFind(key);
    if (known != sizes_.cend())
        return *known;
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    sizes_.insert(std::move(key), size);
    return size;
}

} // namespace ravelin::pricing
