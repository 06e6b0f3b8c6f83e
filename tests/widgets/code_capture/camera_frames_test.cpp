#include "widgets/code_capture/frame_decoding.h"
#include "widgets/code_capture/qt_camera_scanner.h"

#include "platform/error.h"
#include "support/wait.h"

#include <QImage>
#include <QWidget>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// The code drawn as a printed label would show it to the camera, on a white margin.
QImage printedCode(ZXing::BarcodeFormat format, const std::string& text, int width, int height)
{
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(format).setMargin(10).encode(text, width, height);
    QImage picture(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            picture.setPixel(x, y, matrix.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return picture;
}

TEST(CameraFrames, EveryFormatIsReadAndOnePictureIsDecodedAtATime)
{
    const ui::Detection ean = ui::readCodes(printedCode(ZXing::BarcodeFormat::EAN13, "5012345678900", 400, 160));
    ASSERT_EQ(ean.size(), 1);
    EXPECT_EQ(ean.first().rawText, QString("5012345678900"));
    const ui::Detection qr = ui::readCodes(printedCode(ZXing::BarcodeFormat::QRCode, "GIFT-1234", 200, 200));
    ASSERT_EQ(qr.size(), 1);
    EXPECT_EQ(qr.first().rawText, QString("GIFT-1234"));
    EXPECT_TRUE(ui::readCodes(QImage()).isEmpty());

    ui::FrameDecoder decoder;
    QList<ui::Detection> decoded;
    QObject::connect(&decoder, &ui::FrameDecoder::decoded, [&](const ui::Detection& d) { decoded.append(d); });
    const QImage label = printedCode(ZXing::BarcodeFormat::Code128, "BAR-42", 400, 120);
    EXPECT_TRUE(decoder.offer([label] { return label; }));
    EXPECT_FALSE(decoder.offer([label] { return label; })) << "a picture arriving meanwhile is dropped";
    EXPECT_EQ(decoder.dropped(), 1);
    ASSERT_TRUE(test::processUntil([&] { return !decoder.busy(); }));
    ASSERT_EQ(decoded.size(), 1);
    EXPECT_EQ(decoded.first().first().rawText, QString("BAR-42"));
}

TEST(CameraFrames, WithoutACameraTheScannerSaysSo)
{
    if (ui::QtCameraScanner::cameraPresent())
        GTEST_SKIP() << "this machine has a camera";
    ui::QtCameraScanner scanner;
    EXPECT_EQ(scanner.previewFailure(), ui::QtCameraScanner::kNoCamera);
    try {
        test::await(scanner.start());
        ADD_FAILURE() << "a start without a camera succeeded";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "No camera found on this device");
    }
    QWidget* preview = scanner.preview();
    EXPECT_NE(preview, nullptr);
    test::await(scanner.stop());
    test::await(scanner.dispose());
}

} // namespace
