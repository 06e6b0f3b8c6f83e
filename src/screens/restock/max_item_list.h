#pragma once

#include "utils/stock/max_items.h"

#include <QAbstractListModel>
#include <QFont>
#include <QStyledItemDelegate>

#include <array>
#include <optional>
#include <vector>

namespace ravelin::restock {

// The parts of an editor row that take a tap.
enum class MaxPart {
    none,
    minStockMinus,
    minStockPlus,
    maxNormalMinus,
    maxNormalPlus,
    maxChristmasMinus,
    maxChristmasPlus,
    validated,
};

// The editor's columns: Product, Type, Min Stock, Max Normal, Max Christmas, Validated.
struct MaxColumns {
    enum Cell { product, type, minStock, maxNormal, maxChristmas, validated, cellCount };
    std::array<int, cellCount> left{};
    std::array<int, cellCount> width{};

    static MaxColumns lay(int totalWidth);
    QRect cell(Cell cell, const QRect& row) const;
};

// Where a part lies in a row of the rectangle.
QRect maxPartRect(const MaxColumns& columns, const QRect& row, MaxPart part);
// The row with the part's step applied; false when the step would leave the range
// (Min Stock 0–999, the maxima 1–99).
bool applyMaxPart(MaxItem& item, MaxPart part);

// The editor's shown rows over the rows the screen owns.
class MaxItemModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit MaxItemModel(QObject* parent = nullptr);

    void show(const QList<MaxItem>* items, QList<MaxRow> rows);
    void itemChanged(int item);
    void allItemsChanged();

    const MaxRow& rowAt(int row) const { return rows_[row]; }
    const QList<MaxRow>& rows() const { return rows_; }
    const MaxItem* itemAt(int row) const;
    int rowOfItem(int item) const
    {
        return item >= 0 && size_t(item) < rowOfItem_.size() ? rowOfItem_[size_t(item)] : -1;
    }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const QList<MaxItem>* items_ = nullptr;
    QList<MaxRow> rows_;
    // The row of each item by its index; -1 while not shown.
    std::vector<int> rowOfItem_;
};

class MaxItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 44;

    explicit MaxItemDelegate(const MaxItemModel* model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

signals:
    void partTapped(int item, MaxPart part);

private:
    // The fonts a row is drawn in, made once for the view's font.
    struct Fonts {
        QFont base;
        QFont bold;
        QFont figure;
        QFont note;
        QFont icons;
    };
    const Fonts& fontsFor(const QFont& base) const;

    const MaxItemModel* model_;
    mutable std::optional<Fonts> fonts_;
};

} // namespace ravelin::restock
