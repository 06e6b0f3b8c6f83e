#pragma once

#include "screens/suppliers/find_stock_card.h"
#include "utils/suppliers/find_stock_filter.h"
#include "widgets/icon_pixmaps.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <memory>
#include <vector>

namespace ravelin::platform {
class ValueReleaser;
} // namespace ravelin::platform

namespace ravelin::suppliers {

// Find Stock's cards, one row per filtered item: each card made only while its row is in
// sight (or near it) and dropped when it leaves, so fifty thousand items cost no more
// widgets than a screenful. The rows' places are worked out from their heights (a
// card's own once one was made for the item, else the first card's), so listing many
// rows costs one pass over them. Which cards are expanded is kept by item key, so a
// card stays expanded while the items are rebuilt as long as its key is still listed.
class FindStockList : public QAbstractScrollArea {
    Q_OBJECT
public:
    // The index a new one replaces is let go through the releaser.
    explicit FindStockList(std::shared_ptr<platform::ValueReleaser> releaser, QWidget* parent = nullptr);

    void setRows(std::shared_ptr<const FindStockIndex> index, QList<qsizetype> rows);
    int rowCount() const { return int(rows_.size()); }
    const FindStockItem& itemAt(int row) const { return index_->items()[rows_[row]]; }

    const QSet<QString>& expandedKeys() const { return expanded_; }
    bool isExpanded(const QString& key) const { return expanded_.contains(key); }
    // Expands the card of the key, or collapses it when it is expanded.
    void toggle(const QString& key);

    // Scrolls the row into sight and makes its card.
    void scrollToRow(int row);
    // The card of the row, when it is made (the row is in sight).
    FindStockCard* cardAt(int row) const { return cards_.value(row); }
    // Makes the cards of the rows in sight now rather than on the next turn of the loop.
    void makeCardsNow();
    int rowHeight(int row) const;

signals:
    void openSupplierRequested(const QString& supplierId);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void relayout();
    void scheduleCards();
    void makeCards();
    void dropCards();
    void dropSpare();
    void placeCards();
    int rowAt(int y) const;

    std::shared_ptr<platform::ValueReleaser> releaser_;
    std::shared_ptr<const FindStockIndex> index_ = std::make_shared<const FindStockIndex>();
    QList<qsizetype> rows_;
    std::vector<int> tops_; // each row's top, then the bottom of the last
    QTimer pending_;
    QSet<QString> expanded_;
    QHash<int, QPointer<FindStockCard>> cards_;
    QHash<QString, QPointer<FindStockCard>> spare_; // made for the same items, by key
    QHash<QString, int> closedHeights_; // measured, by item key
    QHash<QString, int> openHeights_;
    ui::IconPixmaps icons_;
    int closedHeight_ = 0; // the first card's, until one is made
};

} // namespace ravelin::suppliers
