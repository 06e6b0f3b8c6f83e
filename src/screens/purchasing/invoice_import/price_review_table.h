#pragma once

#include "utils/purchasing/invoice_review.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStyledItemDelegate>

#include <optional>

namespace ravelin {
class InvoiceImportSession;
}

namespace ravelin::purchasing {

// The price review's table: one row per line the review lists, ten columns, worked out
// once per redraw from the session's lines; the two ticks write back to the session.
class PriceReviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { product, pack, oldCost, newCost, deltaPct, oldSell, propSell, rrp, tickCost, tickSell, kColumns };
    // The "Prop. Sell" cell's chips, as QVariantList of {name, amount, marked}.
    static constexpr int kChipsRole = Qt::UserRole + 1;
    // The line's position in the session's lines.
    static constexpr int kPositionRole = Qt::UserRole + 2;

    explicit PriceReviewModel(InvoiceImportSession& session, QObject* parent = nullptr);

    // Takes the session's lines again: the same rows changed in place, else reset.
    void rebuild();
    qsizetype positionAt(int row) const { return rows_.at(row).position; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    struct Row {
        qsizetype position = 0;
        QString name;
        QString unitSize;
        QString flag; // "Check pack size", "Large change — check" or nothing
        qint64 pack = 1;
        bool packEditable = false;
        bool packCorrected = false;
        QString oldCost;
        QString newCost;
        bool costOverridden = false;
        bool costChanged = false;
        QString delta;
        QString oldSell;
        QString proposed;
        bool sellOverridden = false;
        QList<SellChip> chips;
        QString rrp;
        int rrpTone = 0; // 0 plain, 1 orange, 2 red
        bool updateCost = false;
        bool costEnabled = false;
        bool updateSell = false;
        bool sellEnabled = false;

        bool operator==(const Row&) const = default;
    };
    const QList<Row>& rows() const { return rows_; }

private:
    InvoiceImportSession& session_;
    QList<Row> rows_;
};

// Draws the "Prop. Sell" cell (the proposed price over its chips) and tells which part a
// press lands on.
class SellCandidatesDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index) override;

    // The rectangles of the chips of a cell, in their order.
    static QList<QRect> chipRects(const QRect& cell, const QFontMetrics& metrics, const QVariantList& chips);

signals:
    void proposedPressed(int row);
    void chipPressed(int row, double amount);
};

} // namespace ravelin::purchasing
