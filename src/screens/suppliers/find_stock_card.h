#pragma once

#include "utils/suppliers/find_stock.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace ravelin::ui {
class AddToRestockButton;
class IconPixmaps;
}

namespace ravelin::suppliers {

// One Find Stock result: its stock badge, title, type and selling price, the cheapest
// cost per bottle, the add-to-restock button of its shop variant and the expand arrow;
// expanded, every supplier's offer cheapest first, each with "Open", or why there is no
// cost to show. A tap on the card asks for it to be expanded or collapsed. Its icons
// come from the list's pixmaps, drawn once for every card.
class FindStockCard : public QWidget {
    Q_OBJECT
public:
    FindStockCard(const FindStockItem& item, bool expanded, ui::IconPixmaps& icons, QWidget* parent = nullptr);

    const QString& key() const { return item_.key; }
    // The item as the card shows it.
    const FindStockItem& item() const { return item_; }
    bool expanded() const { return expanded_; }
    QLabel* badge() const { return badge_; }
    // Null without a shop variant.
    ui::AddToRestockButton* restockButton() const { return restock_; }
    // One per offer line, in offer order; empty while collapsed.
    const QList<QPushButton*>& openButtons() const { return open_; }

signals:
    void toggleRequested(const QString& key);
    void openSupplierRequested(const QString& supplierId);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* offerLine(const SupplierOffer& offer, bool cheapest);
    QWidget* noOfferNote();
    QPixmap icon(const QString& name, const QColor& colour, int size) const;

    ui::IconPixmaps* icons_;
    FindStockItem item_;
    bool expanded_ = false;
    QLabel* badge_ = nullptr;
    ui::AddToRestockButton* restock_ = nullptr;
    QList<QPushButton*> open_;
};

// "£1,234.50".
QString poundsText(double pounds);

} // namespace ravelin::suppliers
