/*
 * Checks how the voucher screen turns a typed or scanned code into a QR card, and how it gets back
 * to the entry view. Tests feed the code field by keys, by its button or by emitting its capture
 * signal, then compare the generated code, the field text and the card. The last test covers the
 * sizing of the code, first through the static calculation and then on a live window.
 */
#include "screens/pos/voucher_screen.h"

#include "widgets/code_capture_field.h"
#include "widgets/scannable_qr_card.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::pos::VoucherScreen;

namespace {

struct Shown {
    VoucherScreen screen;
    Shown()
    {
        screen.resize(800, 900);
        screen.show();
    }
    void type(const QString& text)
    {
        // The field is emptied first because key clicks add to the text already there.
        screen.codeField()->edit()->clear();
        QTest::keyClicks(screen.codeField()->edit(), text);
    }
    // The code the QR card shows, empty while the entry view is up.
    QString shownCode() const
    {
        // The card may be null or merely hidden while the entry view is up, and both cases give an
        // empty string.
        const ui::ScannableQrCard* card = screen.qrCard();
        return card && card->isVisible() ? card->code() : QString();
    }
};

} // namespace

TEST(VoucherScreen, TypedCodesAreTrimmedScannedCodesTakenAsTheyCome)
{
    struct Row {
        const char* name;
        std::function<void(Shown&)> act;
        std::optional<QString> generated;
        QString field;
    };
    // In each row the field keeps its text as entered: trimming applies to the generated code of a
    // typed entry, while a captured code keeps its blanks and its case.
    const Row rows[] = {
        {"Enter after typing, as a keyboard-wedge scanner does",
            [](Shown& s) {
                s.type("  7KQM P3XW R8NJ TB5V ");
                QTest::keyClick(s.screen.codeField()->edit(), Qt::Key_Return);
            },
            "7KQM P3XW R8NJ TB5V", "  7KQM P3XW R8NJ TB5V "},
        {"the Generate QR button",
            [](Shown& s) {
                s.type("ABC123");
                QTest::mouseClick(s.screen.codeField()->button(), Qt::LeftButton);
            },
            "ABC123", "ABC123"},
        {"blanks only stay on the entry view",
            [](Shown& s) {
                s.type("   ");
                QTest::keyClick(s.screen.codeField()->edit(), Qt::Key_Return);
            },
            std::nullopt, "   "},
        {"a scanned code exactly as received",
            [](Shown& s) { emit s.screen.codeField()->codeCaptured(" 7kqm-p3xw "); }, " 7kqm-p3xw ", " 7kqm-p3xw "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new screen for each row keeps a code generated by one row from showing up in the next.
        Shown s;
        row.act(s);
        EXPECT_EQ(s.screen.generatedCode(), row.generated);
        EXPECT_EQ(s.screen.codeField()->text(), row.field);
        EXPECT_EQ(s.shownCode(), row.generated.value_or(QString()));
        EXPECT_EQ(s.screen.newVoucherButton()->isVisible(), row.generated.has_value());
    }
}

TEST(VoucherScreen, NewVoucherEmptiesTheFieldAndReturnsToEntry)
{
    Shown s;
    // Emitting the signal directly stands in for a scanner and skips the typing path with its
    // trimming.
    emit s.screen.codeField()->codeCaptured("GIFT-0001");
    ASSERT_EQ(s.shownCode(), "GIFT-0001");
    const auto* caption = s.screen.qrCard()->findChild<QLabel*>("qrCaption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), "Hold this screen up to the Shopify POS scanner");
    ASSERT_NE(s.screen.qrCard()->copyButton(), nullptr);

    QTest::mouseClick(s.screen.newVoucherButton(), Qt::LeftButton);
    EXPECT_EQ(s.screen.generatedCode(), std::nullopt);
    EXPECT_EQ(s.screen.codeField()->text(), "");
    EXPECT_TRUE(s.screen.codeField()->isVisible());
    EXPECT_FALSE(s.screen.newVoucherButton()->isVisible());

    // Typing a second code shows that the entry view works again after the reset.
    s.type("NEXT");
    QTest::keyClick(s.screen.codeField()->edit(), Qt::Key_Return);
    EXPECT_EQ(s.shownCode(), "NEXT");
}

TEST(VoucherScreen, TheQrCodeFitsTheAreaWithinItsBounds)
{
    // The rows agree with the shorter side less 80, held between 200 and 520: 300 × 900 gives 220
    // and 900 × 500 gives 420, while 250 × 250 would give 170 and is raised to 200.
    const struct {
        QSize area;
        int side;
    } rows[] = {{{300, 900}, 220}, {{2000, 1200}, 520}, {{250, 250}, 200}, {{900, 500}, 420}, {{0, 0}, 200}};
    for (const auto& row : rows)
        EXPECT_EQ(VoucherScreen::qrSizeFor(row.area), row.side) << row.area.width() << "×" << row.area.height();

    Shown s;
    emit s.screen.codeField()->codeCaptured("GIFT-0001");
    s.screen.resize(700, 500);
    // Pending events are processed so that the layout has followed the resize before the size is
    // read.
    QCoreApplication::processEvents();
    const int before = s.screen.qrCard()->qrSize();
    s.screen.resize(1400, 1300);
    QCoreApplication::processEvents();
    EXPECT_GT(s.screen.qrCard()->qrSize(), before) << "the code grows with the window";
}
