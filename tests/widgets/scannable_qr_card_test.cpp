/*
 * Reads a QR card back the way a scanner would: the card is drawn into an image, ZXing decodes
 * that image, and the text and error-correction level are compared with what the card was given.
 * The other tests follow the copy button to the clipboard and its message, and check the notice
 * that replaces a code too long to draw.
 */
#include "widgets/scannable_qr_card.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <ZXing/DecodeHints.h>
#include <ZXing/ReadBarcode.h>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::ui::ScannableQrCard;

namespace {

// What a scanner reads from the card as drawn: the text and the error-correction level.
std::pair<QString, QString> scan(QWidget* card)
{
    const QImage image = card->grab().toImage().convertToFormat(QImage::Format_Grayscale8);
    // The view only points at the pixels of the image, so the image has to stay alive until
    // decoding is done. The stride is passed because QImage pads each row to a multiple of four
    // bytes: a row 201 pixels wide takes 204.
    const ZXing::ImageView view(
        image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum, int(image.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    if (!result.isValid())
        return {};
    return {QString::fromStdWString(result.text()), QString::fromStdWString(result.ecLevel())};
}

QStringList labelTexts(QWidget* card)
{
    QStringList texts;
    for (const QLabel* label : card->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

} // namespace

TEST(ScannableQrCard, AScannerReadsTheCodeFromTheScreenAtEverySize)
{
    // The second code carries markup and non-ASCII characters, so it fails if a label interprets
    // tags or the encoder loses the text's encoding.
    for (const char* code : {"7KQM P3XW R8NJ TB5V", "<b>gift</b> £25 — ünïcode"}) {
        for (int size : {200, 360, 520}) {
            ScannableQrCard card(code, std::nullopt, size, false);
            card.show();
            EXPECT_EQ(card.qrSize(), size);
            EXPECT_EQ(scan(&card), std::make_pair(QString(code), QStringLiteral("M"))) << code << " at " << size;
            EXPECT_EQ(labelTexts(&card), QStringList{code}) << "no caption given, the code alone";
            EXPECT_EQ(card.copyButton(), nullptr);
            for (const QLabel* label : card.findChildren<QLabel*>())
                EXPECT_EQ(label->textFormat(), Qt::PlainText);
        }
    }
}

TEST(ScannableQrCard, CopyPutsTheCodeOnTheClipboardAndSaysSo)
{
    QWidget window;
    window.resize(600, 800);
    auto* card = new ScannableQrCard("7KQM P3XW R8NJ TB5V", QStringLiteral("Hold this up"), 240, true, &window);
    window.show();
    EXPECT_EQ(labelTexts(card), (QStringList{"7KQM P3XW R8NJ TB5V", "Hold this up"}));
    // Emptied first, so text left from earlier cannot satisfy the check below.
    QApplication::clipboard()->clear();
    ASSERT_NE(card->copyButton(), nullptr);
    EXPECT_EQ(card->copyButton()->text(), "Copy code");
    QTest::mouseClick(card->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), "7KQM P3XW R8NJ TB5V");
    const auto* message = window.findChild<QLabel*>("transientMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), "Code copied to clipboard");
}

TEST(ScannableQrCard, TextTooLongForAnyQrCodeIsSaidInsteadOfDrawn)
{
    // Lower-case letters need byte mode, where the largest QR code holds 2953 bytes at its lowest
    // correction level, so 3000 fit in none.
    const QString huge(3000, u'x');
    ScannableQrCard card(huge, std::nullopt, 300, false);
    EXPECT_EQ(card.qrSize(), 0);
    const auto* failure = card.findChild<QLabel*>("qrFailure");
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->text(), "This code is too long to show as a QR code.");
}
