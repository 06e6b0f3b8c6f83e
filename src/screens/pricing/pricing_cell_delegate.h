#pragma once

#include <QFont>
#include <QHash>
#include <QSize>
#include <QString>
#include <QStyledItemDelegate>

namespace ravelin::pricing {

// Draws the pricing table's cells as the plain delegate does, and remembers the size of
// each cell it has measured. The table fits its columns and rows to their contents, so
// every new page is measured twice over; a cell's size depends only on its column (the
// font and the tick box), its text and whether it has an icon, so a text met before is
// not laid out again. Forgotten when the view's font changes, and once it holds many.
class PricingCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    struct Key {
        int column = 0;
        bool icon = false;
        QString text;

        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed) { return qHashMulti(seed, key.column, key.icon, key.text); }

    mutable QFont font_;
    mutable QHash<Key, QSize> sizes_;
};

} // namespace ravelin::pricing
