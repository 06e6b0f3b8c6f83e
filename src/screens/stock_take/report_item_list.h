#pragma once

#include "models/stock/stock_take_items.h"

#include <QAbstractListModel>
#include <QMap>
#include <QSet>
#include <QStyledItemDelegate>

namespace ravelin::stock_take {

// The report's classes of items.
bool isReady(const StockTakeItem& item); // counted, not applied
bool isShort(const StockTakeItem& item); // ready with a count below the expected

// The report's list: the ready items (each with a tick box), then under their headings
// the applied and the still pending ones, each group in the engine's order.
class ReportItemModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind { ready, appliedHeading, applied, pendingHeading, pending };
    struct Row {
        Kind kind;
        StockTakeItemRecord item; // none on a heading
        qsizetype count = 0; // a heading's number of items
    };
    struct Shown {
        QSet<QString> selection;
        bool reconciled = false;
        QMap<QString, qint64> sold;
        QMap<QString, qint64> finalQtys;
        bool costAndPrice = false;
    };

    using QAbstractListModel::QAbstractListModel;

    void show(const StockTakeItems& items, Shown shown);
    const Row& row(int index) const { return rows_[index]; }
    const Shown& shown() const { return shown_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<Row> rows_;
    Shown shown_;
};

// Paints a report row: the tick box or the applied mark, the titles, the expected
// quantity, the count, with a confirmed reconciliation the sold and final quantities,
// the price and cost when shown, and the difference. A click on a ready row's tick box
// toggles it.
class ReportItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

    static QRect tickRect(const QRect& row);
    // The cells after the titles, label and value, as the row shows them.
    static QList<std::pair<QString, QString>> cells(const StockTakeItem& item, const ReportItemModel::Shown& shown, bool ready);
    // "—" without a count, else the signed difference: -3, +0, +2.
    static QString differenceText(const StockTakeItem& item);

signals:
    void toggled(const QString& variantId);
};

} // namespace ravelin::stock_take
