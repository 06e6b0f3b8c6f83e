/*
 * Builds the application's light, dark or high-contrast palette from the branding colours, and
 * derives status and error colours from whatever palette is passed in. No flag records which
 * variant a palette is: isDarkPalette reads it back from the Window colour. The window tones set
 * in themePalette therefore have to stay on their own side of half lightness, or the error colours
 * would be picked for the wrong background.
 */
#include "design/widgets/theme.h"

namespace ravelin::design {

// HSL lightness is the mean of the largest and smallest channel: the dark window 12/14/18 gives
// about 0.08, the light one f7/f8/fa about 0.97. Exactly 0.5 counts as light.
bool isDarkPalette(const QPalette& palette) { return palette.color(QPalette::Window).lightnessF() < 0.5; }

StatusTheme statusThemeOf(const QPalette& palette)
{
    return {isDarkPalette(palette), palette.color(QPalette::Base), palette.color(QPalette::Text),
        palette.color(QPalette::PlaceholderText)};
}

QColor errorColour(const QPalette& palette) { return statusForeground(statusThemeOf(palette), StatusTone::bad); }

QColor onErrorColour(const QPalette& palette) { return isDarkPalette(palette) ? QColor(Qt::black) : QColor(Qt::white); }

QString errorTextStyle(const QPalette& palette)
{
    // name() gives #rrggbb, so the style sheet carries no alpha.
    return QStringLiteral("color:%1;").arg(errorColour(palette).name());
}

QPalette themePalette(const BrandingConfig& branding, AppThemeMode mode, const QPalette& platformPalette)
{
    // An explicit dark wins over the platform; a mode not named here gives the light palette even
    // on a dark platform.
    const bool dark = mode == AppThemeMode::dark
        || ((mode == AppThemeMode::system || mode == AppThemeMode::highContrast) && isDarkPalette(platformPalette));
    const bool highContrast = mode == AppThemeMode::highContrast;
    const QColor primary = branding.primaryColor();
    const QColor secondary = branding.secondaryColor();

    QPalette p;
    const QColor window = dark ? QColor(0x12, 0x14, 0x18) : QColor(0xf7, 0xf8, 0xfa);
    const QColor base = dark ? QColor(0x1c, 0x1f, 0x24) : Qt::white;
    const QColor text = dark ? QColor(0xe8, 0xea, 0xed) : QColor(0x1a, 0x1c, 0x1e);
    p.setColor(QPalette::Window, highContrast ? (dark ? Qt::black : Qt::white) : window);
    p.setColor(QPalette::Base, highContrast ? (dark ? Qt::black : Qt::white) : base);
    p.setColor(QPalette::AlternateBase, dark ? base.lighter(115) : window);
    p.setColor(QPalette::WindowText, highContrast ? (dark ? Qt::white : Qt::black) : text);
    p.setColor(QPalette::Text, highContrast ? (dark ? Qt::white : Qt::black) : text);
    p.setColor(QPalette::ButtonText, highContrast ? (dark ? Qt::white : Qt::black) : text);
    p.setColor(QPalette::Button, dark ? base.lighter(120) : QColor(0xee, 0xf0, 0xf3));
    p.setColor(QPalette::PlaceholderText, dark ? QColor(0x9a, 0xa0, 0xa6) : QColor(0x5f, 0x63, 0x68));
    // In the dark the seed colour is lightened so that it stays legible.
    p.setColor(QPalette::Highlight, dark ? primary.lighter(180) : primary);
    // The text follows the highlight: black on the lightened primary, white on the primary as it
    // is.
    p.setColor(QPalette::HighlightedText, dark ? Qt::black : Qt::white);
    p.setColor(QPalette::Link, secondary);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);

    // A disabled control reads as one: its text muted towards the background, its
    // face and field flattened into the window, its selection without the shop's colour.
    const QColor disabledText = dark ? QColor(0x6b, 0x70, 0x78) : QColor(0xa3, 0xa7, 0xad);
    const QColor disabledFace = dark ? base : QColor(0xf0, 0xf1, 0xf3);
    // setColor without a group writes the active, inactive and disabled groups alike, so the
    // disabled tones have to come after the general ones or they would be overwritten.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
             QPalette::PlaceholderText, QPalette::HighlightedText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Button, disabledFace);
    // Read back from the palette, not from window, so that high contrast gets its pure black or
    // white here too.
    p.setColor(QPalette::Disabled, QPalette::Base, p.color(QPalette::Window));
    p.setColor(QPalette::Disabled, QPalette::Highlight, dark ? QColor(0x3a, 0x3e, 0x45) : QColor(0xd5, 0xd8, 0xdc));
    return p;
}

} // namespace ravelin::design
