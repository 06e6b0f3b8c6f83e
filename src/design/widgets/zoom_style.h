#pragma once

#include <QProxyStyle>

namespace ravelin::design {

// Qt Widgets cannot scale a whole widget tree at run time, so the zoom setting scales
// the application font (by the application) and the style's pixel metrics (here).
class ZoomStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit ZoomStyle(double factor) : factor_(factor) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;
    double factor() const { return factor_; }

private:
    double factor_;
};

} // namespace ravelin::design
