#pragma once

#include "models/branding_config.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <optional>

namespace ravelin::pos {

// What the customer display shows of the shop: its name, its brand colour and its logo.
struct PosDisplayBranding {
    QString shopName;
    QColor primaryColor;
    std::optional<QImage> logo;

    bool operator==(const PosDisplayBranding&) const = default;

    // The device's branding; the logo when its file exists and reads as a picture.
    static PosDisplayBranding of(const BrandingConfig& branding);
};

} // namespace ravelin::pos
