#include "design/widgets/theme.h"

#include <gtest/gtest.h>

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
        EXPECT_EQ(design::errorColour(palette).name(), row.error);
        EXPECT_EQ(design::onErrorColour(palette), row.onError);
        EXPECT_EQ(design::errorTextStyle(palette), QStringLiteral("color:%1;").arg(row.error));
    }
}

} // namespace
