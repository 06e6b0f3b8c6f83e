#pragma once

#include "utils/pricing/pricing_rules.h"
#include "utils/stock/overstock.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <memory>

namespace ravelin::platform {
class ValueReleaser;
} // namespace ravelin::platform

namespace ravelin::finance_stock {

// What a line's promotion row offers.
enum class PromotionRow { applied, noCost, atFloor, candidates };

// The shown overstock lines, one card each, with the promotion each offers. The texts of
// a card are made when it is painted.
class OverstockCardModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { BandRole = Qt::UserRole + 1, FactsRole, PromotionKindRole, PromotionTextRole, ButtonsRole };

    // The lines a change replaces are let go through the releaser.
    explicit OverstockCardModel(std::shared_ptr<platform::ValueReleaser> releaser, QObject* parent = nullptr);

    // The lines shown and the promotions applied from this screen (variant id → the
    // price before, in pence).
    void setLines(QList<OverstockItem> lines, QHash<QString, qint64> applied);
    const OverstockItem& lineAt(int row) const { return lines_.at(row); }
    const QList<OverstockItem>& lines() const { return lines_; }
    QList<pricing::PromoCandidate> candidatesAt(int row) const;
    PromotionRow promotionAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::shared_ptr<platform::ValueReleaser> releaser_;
    QList<OverstockItem> lines_;
    QHash<QString, qint64> applied_;
};

// "Dead", "Very slow" … with the tooltip that explains the band.
QString overstockBandTip(OverstockBand band);
// The button text of a candidate: "£40.00 (31% margin)", ", floor" for the floor.
QString promotionButtonText(const pricing::PromoCandidate& candidate);

// Paints a card tinted by its band's tone: the heading with its band chip, the facts,
// then the promotion row, whose buttons (a candidate's price, or "Revert") it reports
// when pressed. What a card shows is laid out once for its row, width and font, and
// kept until the model changes; the texts the cards share are laid out once for all.
class OverstockCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kCardHeight = 132;

    // The cards of `model`, whose changes let go of the cards laid out.
    explicit OverstockCardDelegate(const QAbstractItemModel* model, QObject* parent = nullptr);
    ~OverstockCardDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    // Where each button of the card lies.
    static QList<QRect> buttonRects(const QRect& card, const QStringList& buttons, const QFontMetrics& metrics);

signals:
    // The button at `button` of the card at `row` was pressed.
    void buttonPressed(int row, int button);

private:
    // A card's rounded outline over its tint, drawn once for its colours and size.
    struct CardShape {
        QRgb outline = 0;
        QRgb tint = 0;
        QSize size;
        qreal ratio = 1;
        QPixmap pixmap;
    };
    const QPixmap& cardShape(const QColor& outline, const QColor& tint, QSize size, qreal ratio) const;

    // The fonts of one list font with the texts and cards laid out in them.
    struct Layouts;
    struct Card;
    Layouts& layoutsFor(const QFont& font) const;
    const Card& cardFor(const QModelIndex& index, const QStyleOptionViewItem& option, Layouts& layouts) const;

    mutable QList<CardShape> shapes_;
    mutable std::unique_ptr<Layouts> layouts_;
};
} // namespace ravelin::finance_stock
