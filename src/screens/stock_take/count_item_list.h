#pragma once

#include "models/stock/stock_take_items.h"

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <memory>

namespace ravelin::platform {
class ValueReleaser;
} // namespace ravelin::platform

namespace ravelin::stock_take {

// Which items the counting list shows.
enum class ItemFilter { all, pending, counted, skipped };
QString itemFilterLabel(ItemFilter filter);
bool passes(ItemFilter filter, const StockTakeItem& item);

// The items of the held session that pass the filter, in the engine's order. Items
// changed where they stand (the list made from the one shown last) are followed row by
// row: a changed row is repainted, one that no longer passes taken out, one that now
// passes put in. Otherwise a change of a few rows takes out and puts in only the rows
// that went or came, and repaints only the items that changed; a change of more is
// shown afresh.
class CountItemModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The rows a change replaces are let go through the releaser.
    explicit CountItemModel(std::shared_ptr<platform::ValueReleaser> releaser, QObject* parent = nullptr);

    void show(const StockTakeItems& items, ItemFilter filter, const QString& deviceId);
    const StockTakeItem& item(int row) const { return *rows_[row]; }
    const QString& deviceId() const { return deviceId_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    // Beyond this many rows gone or come, or runs of them, the list is shown afresh.
    static constexpr qsizetype kMostMoved = 256;

    // Brings the shown rows to the new ones row by row; false, with nothing changed,
    // when they cannot be followed so (the list is then shown afresh).
    bool followed(const StockTakeItems& items, ItemFilter filter, const QList<StockTakeItemRecord>& rows);
    // Follows the items changed in place since the list shown last (many of them: shows
    // the list afresh); false, with nothing changed, when the new list is not the last
    // one with items changed where they stand.
    bool followedInPlace(const StockTakeItems& items, ItemFilter filter, const QString& deviceId);
    void showAfresh(const StockTakeItems& items, ItemFilter filter, const QString& deviceId);
    // Shows the rows given in place of all those shown; the rows and list replaced are
    // let go on the thread pool, since they may hold the last of a long session's items.
    void reset(QList<StockTakeItemRecord> rows, QList<qsizetype> positions, const StockTakeItems& items,
        ItemFilter filter, const QString& deviceId);
    static void shownRows(
        const StockTakeItems& items, ItemFilter filter, QList<StockTakeItemRecord>& rows, QList<qsizetype>& positions);

    std::shared_ptr<platform::ValueReleaser> releaser_;
    QList<StockTakeItemRecord> rows_;
    // The position in the list shown of each row's item, and that list with its filter.
    QList<qsizetype> positions_;
    StockTakeItems shown_;
    ItemFilter filter_ = ItemFilter::all;
    QString deviceId_;
};

// Paints a row of the counting list (status, titles, expected quantity, the badge of
// another device's count, and the row's buttons) and turns clicks on its buttons into
// actions. Nothing in a row takes the keyboard focus, so a wedge reader's codes keep
// reaching the capture field.
class CountItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 68;
    enum class Button { minus, plus, skip, putBack };

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

    // Where the button of that row lies; empty when the row has none.
    static QRect buttonRect(const QRect& row, const StockTakeItem& item, Button button);
    static bool enabled(const StockTakeItem& item, Button button);
    static QString toolTip(const StockTakeItem& item, Button button);

signals:
    void pressed(const StockTakeItem& item, Button button);

private:
    // The icon drawn at that size and colour for the painter's pixel ratio, made once:
    // a row is painted again at every change of it.
    void paintIcon(QPainter* painter, const QString& name, const QColor& colour, const QRect& rect) const;
    // The row's card, its antialiased outline drawn once for its size and colours.
    void paintCard(QPainter* painter, const QRect& card, const QColor& edge, const QColor& fill) const;

    mutable QHash<QString, QPixmap> icons_;
    mutable QHash<QString, QPixmap> cards_;
};

// The counting list's view. Its rows all have one height, so a row whose item changed
// is only repainted: QListView would lay every row of the list out again after any
// change of a row's data, which for a long session is most of the time of a count.
class CountItemView : public QListView {
    Q_OBJECT
public:
    using QListView::QListView;

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override;
};

} // namespace ravelin::stock_take
