/*
 * Turns the shop's branding settings into what the display draws, reading the logo from disk.
 */
#include "screens/customer_display/pos_display_branding.h"

#include <QFileInfo>

namespace ravelin::pos {

PosDisplayBranding PosDisplayBranding::of(const BrandingConfig& branding)
{
    PosDisplayBranding display{branding.shopName, branding.primaryColor(), std::nullopt};
    const QString path = branding.logoPath.value_or(QString());
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        QImage logo(path);
        // A file that cannot be decoded leaves the logo unset, and SellingView then shows the shop
        // name.
        if (!logo.isNull())
            display.logo = std::move(logo);
    }
    return display;
}

} // namespace ravelin::pos
