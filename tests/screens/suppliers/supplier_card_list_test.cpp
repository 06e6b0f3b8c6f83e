#include "screens/suppliers/supplier_card_list.h"
#include "support/wait.h"

#include <QScrollBar>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::suppliers;
using namespace ravelin::test;

namespace {

QList<SupplierCardView> cards(int count, const QString& brands)
{
    QList<SupplierCardView> made;
    for (int i = 0; i < count; ++i) {
        SupplierCardView card;
        card.id = QStringLiteral("s%1").arg(i);
        card.name = QStringLiteral("Supplier %1").arg(i);
        card.brands = brands;
        made << card;
    }
    return made;
}

// More cards than a batch: the first fill is laid out a batch at a time to the last
// card, and a change of a scrolled list leaves it where it was.
TEST(SupplierCardList, AFirstFillIsLaidOutToTheEndAndAChangeKeepsTheScrolledPlace)
{
    SupplierCardModel model;
    SupplierCardDelegate delegate;
    SupplierCardList list(&model, &delegate);
    list.resize(600, 400);
    list.show();
    const int count = 4 * SupplierCardList::kBatch;
    list.showCards(cards(count, QStringLiteral("Rum")));
    EXPECT_EQ(list.layoutMode(), QListView::Batched);
    ASSERT_TRUE(processUntil([&] { return list.visualRect(model.index(count - 1)).isValid(); }));

    QScrollBar* bar = list.verticalScrollBar();
    bar->setValue(bar->maximum());
    const int scrolled = bar->value();
    ASSERT_GT(scrolled, 0);
    list.showCards(cards(count, QStringLiteral("Gin")));
    EXPECT_EVENTUALLY_EQ(bar->value(), scrolled);
    EXPECT_EQ(model.cardAt(count - 1).brands, "Gin");

    // Emptied and filled again: a first fill once more.
    list.showCards({});
    list.showCards(cards(count, QStringLiteral("Rum")));
    EXPECT_EQ(list.layoutMode(), QListView::Batched);
}

} // namespace
