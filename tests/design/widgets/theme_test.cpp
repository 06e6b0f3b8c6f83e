/*
 * Checks the error colours of the light and dark palettes, and that a disabled button is visibly
 * paler or duller than an enabled one. The second test renders real buttons through ZoomStyle and
 * reads their text colour out of the pixels with inkOf, so it judges what is painted and not what
 * the palette holds.
 */
#include "design/widgets/theme.h"
#include "design/widgets/zoom_style.h"

#include <QImage>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace ravelin;

namespace {

TEST(Theme, TheErrorColourTakesTheVariantOfThePalette)
{
    const struct {
        AppThemeMode mode;
        const char* error;
        QColor onError;
    } rows[] = {
        {AppThemeMode::light, "#c62828", Qt::white},
        {AppThemeMode::dark, "#ef9a9a", Qt::black},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.mode));
        const QPalette palette = design::themePalette(BrandingConfig{}, row.mode, QPalette());
        // name() returns lower-case #rrggbb, so the expected strings must be lower-case too.
        EXPECT_EQ(design::errorColour(palette).name(), row.error);
        EXPECT_EQ(design::onErrorColour(palette), row.onError);
        EXPECT_EQ(design::errorTextStyle(palette), QStringLiteral("color:%1;").arg(row.error));
    }
}

// The ink of a rendered button: of its pixels, the one farthest in lightness from the
// colour most of it is painted in (its face).
QColor inkOf(const QImage& image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    // value() gives 0 for a colour that was not counted, so the first entry replaces this starting
    // value.
    QRgb face = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(face))
            face = it.key();
    // Starting from the face means that an image of one colour returns that colour, and the
    // contrast check below then fails.
    QColor ink = QColor(face);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (std::abs(qGray(it.key()) - qGray(face)) > std::abs(qGray(ink.rgb()) - qGray(face)))
            ink = QColor(it.key());
    return ink;
}

TEST(Theme, ADisabledButtonsTextIsDrawnInAMutedTone)
{
    // QWidget::setStyle does not take ownership, so the style is declared outside the loops and
    // outlives the buttons that use it.
    const std::unique_ptr<QStyle> style = std::make_unique<design::ZoomStyle>(1.0);
    for (const AppThemeMode mode : {AppThemeMode::light, AppThemeMode::dark}) {
        SCOPED_TRACE(int(mode));
        const QPalette palette = design::themePalette(BrandingConfig{}, mode, QPalette());
        // Indexed by the enabled flag: inks[0] is the disabled ink and inks[1] the enabled one.
        QColor inks[2];
        for (const bool enabled : {true, false}) {
            QPushButton button(QStringLiteral("Accept cash payment"));
            button.setStyle(style.get());
            button.setPalette(palette);
            button.setEnabled(enabled);
            button.resize(240, 48);
            inks[enabled] = inkOf(button.grab().toImage());
        }
        // The enabled text is the theme's text colour; the disabled one is far from it.
        EXPECT_LT(std::abs(qGray(inks[true].rgb()) - qGray(palette.color(QPalette::Active, QPalette::ButtonText).rgb())), 40);
        // Grey values run from 0 to 255, so 60 is nearly a quarter of the scale.
        EXPECT_GT(std::abs(qGray(inks[true].rgb()) - qGray(inks[false].rgb())), 60)
            << inks[true].name().toStdString() << " " << inks[false].name().toStdString();
    }
}

} // namespace
