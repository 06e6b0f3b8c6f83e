#include "bar_screen_fixture.h"

#include "providers/bar/advent_set_editor.h"
#include "providers/pricing/advent_sets_notifier.h"
#include "screens/bar/advent_builder_screen.h"
#include "screens/bar/advent_sets_screen.h"
#include "widgets/price_range_filter.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;

namespace {

class AdventScreens : public BarScreenFixture {
protected:
    void SetUp() override
    {
        BarScreenFixture::SetUp();
        startWith({product("1", "Glen Example 70cl", {"45.00"}, 26.0), product("2", "Dram Example 50cl", {"38.00"}),
            product("3", "Big Example 1L", {"52.00"}), product("4", "Cheap Example 70cl", {"12.00"})});
    }

    QDialog* openDialog(const QString& name) const { return window.findChild<QDialog*>(name); }
    QDialog* visibleDialog() const
    {
        for (QDialog* dialog : window.findChildren<QDialog*>()) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }
    static QPushButton* button(QWidget* in, const QString& text)
    {
        for (QPushButton* b : in->findChildren<QPushButton*>()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }
    static QStringList rows(QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) {
            if (QWidget* row = list->itemWidget(list->item(i)))
                out.append(row->findChild<QLabel*>()->text());
        }
        return out;
    }
};

TEST_F(AdventScreens, ANewSetIsFilledFromThePickerAndCarriesItsOwnMargin)
{
    auto* screen = new bar::AdventSetsScreen(*container, &window);
    screen->show();
    EXPECT_TRUE(screen->empty()->isVisible());

    screen->newSet();
    QDialog* dialog = visibleDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->findChild<QLineEdit*>(), "  Whisky Advent 2026 ");
    button(dialog, "Create")->click();
    ASSERT_TRUE(processUntil([&] { return screen->builder() != nullptr; }));
    bar::AdventBuilderScreen* builder = screen->builder();
    ASSERT_TRUE(processUntil([&] { return builder->editor().shown().has_value(); }));
    EXPECT_EQ(builder->title()->text(), "Whisky Advent 2026");

    builder->openPicker();
    QDialog* picker = visibleDialog();
    ASSERT_NE(picker, nullptr);
    auto* band = picker->findChild<ui::PriceRangeFilter*>();
    QLineEdit* minimum = band->findChildren<QLineEdit*>().first();
    QTest::keyClicks(minimum, "30");
    auto* list = picker->findChild<QListWidget*>();
    const QStringList offered = rows(list);
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered[0], "Big Example 1L — Variant 0\n0 in stock  ·  £52.00 retail  ·  no cost recorded  ·  100cl");
    EXPECT_TRUE(offered[1].startsWith("Glen Example 70cl"));
    for (int i = 0; i < 2; ++i)
        list->itemWidget(list->item(i))->findChild<QToolButton*>()->click();
    EXPECT_EQ(builder->editor().shown()->lines.size(), 2);
    ASSERT_TRUE(processUntil([&] { return !builder->editor().hasPending(); }));
    const QList<AdventSet> sets = container->read(adventSetsProvider);
    ASSERT_EQ(sets.size(), 1);
    ASSERT_TRUE(processUntil([&] { return container->read(adventSetsProvider).first().lines.size() == 2; }));
    picker->close();

    builder->openOverrides();
    QDialog* overrides = visibleDialog();
    ASSERT_NE(overrides, nullptr);
    QTest::keyClicks(overrides->findChild<QLineEdit*>("marginOverride"), "42.5");
    button(overrides, "Apply")->click();
    EXPECT_TRUE(builder->summary()->text().contains("Margin\t42.5%"));
    builder->openOverrides();
    EXPECT_EQ(visibleDialog()->findChild<QLineEdit*>("marginOverride")->text(), "42.5");
    visibleDialog()->close();
    ASSERT_TRUE(processUntil([&] { return container->read(adventSetsProvider).first().marginPct == 42.5; }));

    EXPECT_EQ(builder->lines()->rowCount(), 2);
    EXPECT_EQ(builder->lines()->item(1, 4)->text(), "£1.00");
}

} // namespace
