#pragma once

#include "screens/suppliers/supplier_card_delegate.h"
#include "screens/suppliers/supplier_card_model.h"

#include <QListView>

namespace ravelin::suppliers {

// The suppliers screen's list of cards. Cards differ in height and wrap with the width,
// so they are laid out again on a resize; a card's layout is kept while it and the width
// stay, so laying out the list again after a change lays out only the cards that changed.
// A first fill lays out every card afresh, so it is laid out a batch at a time, the
// window turning between batches; a later change keeps the list where it was scrolled.
class SupplierCardList : public QListView {
    Q_OBJECT
public:
    static constexpr int kBatch = 50;

    SupplierCardList(SupplierCardModel* model, SupplierCardDelegate* delegate, QWidget* parent = nullptr);

    void showCards(QList<SupplierCardView> cards);

private:
    SupplierCardModel* model_;
};

} // namespace ravelin::suppliers
