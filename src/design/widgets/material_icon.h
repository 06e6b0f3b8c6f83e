#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QWidget>

namespace ravelin::ui {

// The bundled Material Icons font at a pixel size; loaded on first use.
QFont materialIconFont(int pixelSize);

// A Material icon by name, drawn in one colour.
QPixmap materialPixmap(const QString& name, int pixelSize, const QColor& color, qreal devicePixelRatio = 1.0);
QIcon materialIcon(const QString& name, const QColor& color, int pixelSize = 24);

// One Material icon with an optional count badge at its top right: a count of 1 or
// more shows the count in decimal, 0 shows the bare icon.
class IconBadge : public QWidget {
    Q_OBJECT
public:
    explicit IconBadge(QWidget* parent = nullptr);

    void setIconName(const QString& name);
    void setIconSize(int pixelSize);
    void setColor(const QColor& color);
    void setCount(int count);
    // The badge's fill; the theme's usual badge colour when none is set.
    void setBadgeColor(const QColor& color);

    const QString& iconName() const { return name_; }
    int count() const { return count_; }
    // The badge's text, empty when no badge shows.
    QString badgeText() const { return count_ > 0 ? QString::number(count_) : QString(); }
    const QColor& badgeColor() const { return badgeColor_; }
    const QColor& color() const { return color_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    int size_ = 18;
    QColor color_;
    QColor badgeColor_;
    int count_ = 0;
};

} // namespace ravelin::ui
