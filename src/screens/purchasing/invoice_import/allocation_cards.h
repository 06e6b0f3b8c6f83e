#pragma once

#include "models/online_store/shopify_location.h"
#include "utils/purchasing/stock_allocation.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

namespace ravelin {
class InvoiceImportSession;
}

namespace ravelin::purchasing {

// The allocation card of every line that receives stock without a quantity to confirm,
// in line order: one row of the model per card, its line's position under LineRole.
class AllocationCardsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { LineRole = Qt::UserRole + 1, SummaryRole, WarningRole };

    explicit AllocationCardsModel(InvoiceImportSession& session, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    qsizetype lineAt(int card) const { return lines_.value(card, -1); }
    // The card of the line, or -1.
    int cardOf(qsizetype line) const { return int(lines_.indexOf(line)); }
    // Takes the session's state again: the cards change only when the lines shown do.
    void refresh();
    // The locations and the receipt mode as of the last refresh, read once for every card.
    const QList<ShopifyLocation>& locations() const { return locations_; }
    ReceiptMode mode() const { return mode_; }

private:
    InvoiceImportSession& session_;
    QList<qsizetype> lines_;
    QList<ShopifyLocation> locations_;
    ReceiptMode mode_ = ReceiptMode::split;
};

// Where the parts of a card lie, worked out from its rectangle and its line.
struct AllocationCardLayout {
    static constexpr int kPad = 8;
    static constexpr int kHeadHeight = 24;
    static constexpr int kSummaryHeight = 18;
    static constexpr int kRowHeight = 32;
    static constexpr int kLocationWidth = 160;
    static constexpr int kButton = 28;
    static constexpr int kQtyWidth = 64;

    QRect tick;
    QRect name;
    QRect summary;
    struct Row {
        QRect location;
        QRect decrease;
        QRect qty;
        QRect increase;
        QRect remove;
    };
    QList<Row> rows;
    QRect warning;
    QRect noLocations;
    QRect addLocation;
    int height = 0;
};

// Draws the cards and acts on taps: the tick, "Decrease", "Increase", "Remove", "Add
// location", a location (a menu outside split mode) and the quantity (typed in place).
class AllocationCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    AllocationCardDelegate(InvoiceImportSession& session, AllocationCardsModel* cards, QListView* view);

    AllocationCardLayout layoutFor(const QRect& rect, qsizetype line) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // A tap at the point of the card; true when it did something.
    bool tap(const QModelIndex& index, const QRect& rect, const QPoint& at);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

private:
    void pickLocation(qsizetype line, qsizetype row, const QPoint& at);

    InvoiceImportSession& session_;
    AllocationCardsModel* cards_;
    QListView* view_;
    // The row whose quantity the open editor types.
    mutable qsizetype editingRow_ = -1;
};

} // namespace ravelin::purchasing
