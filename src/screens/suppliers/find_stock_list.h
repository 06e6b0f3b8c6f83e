#pragma once

#include "screens/suppliers/find_stock_card.h"
#include "utils/suppliers/find_stock_filter.h"

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <memory>

namespace ravelin::suppliers {

// The filtered items, one row each, in the index's order.
class FindStockModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(std::shared_ptr<const FindStockIndex> index, QList<qsizetype> rows);
    const FindStockItem& itemAt(int row) const { return index_->items()[rows_[row]]; }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::shared_ptr<const FindStockIndex> index_;
    QList<qsizetype> rows_;
};

// Find Stock's cards: each one made only while its row is in sight (or near it) and
// dropped when it leaves, so fifty thousand items cost no more widgets than a
// screenful. Which cards are expanded is kept by item key, so a card stays expanded
// while the items are rebuilt as long as its key is still listed.
class FindStockList : public QListView {
    Q_OBJECT
public:
    explicit FindStockList(QWidget* parent = nullptr);

    void setRows(std::shared_ptr<const FindStockIndex> index, QList<qsizetype> rows);
    FindStockModel* listModel() const { return model_; }

    const QSet<QString>& expandedKeys() const { return expanded_; }
    bool isExpanded(const QString& key) const { return expanded_.contains(key); }
    // Expands the card of the key, or collapses it when it is expanded.
    void toggle(const QString& key);

    // The card of the row, when it is made (the row is in sight).
    FindStockCard* cardAt(int row) const { return cards_.value(row); }
    // Makes the cards of the rows in sight now rather than on the next turn of the loop.
    void makeCardsNow();
    // The height a row is laid out with: its card's own once it was made, else a guess.
    int rowHeight(int row) const;

signals:
    void openSupplierRequested(const QString& supplierId);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void scheduleCards();
    void makeCards();
    void dropCards();
    QString heightKey(const QString& key) const;

    FindStockModel* model_ = nullptr;
    QTimer pending_;
    QSet<QString> expanded_;
    QHash<int, QPointer<FindStockCard>> cards_;
    QHash<QString, int> heights_; // measured heights, by item key and expanded state
    int closedHeight_ = 72;
};

} // namespace ravelin::suppliers
