#include "screens/suppliers/compliance_look.h"

#include "design/status_tone.h"
#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "widgets/plain_label.h"

#include <QLabel>
#include <QLocale>
#include <QPainter>

namespace ravelin::suppliers {

namespace {

// How much stronger than a plain tint the boxes are.
constexpr double kToneStrength = 1.3;

QFont smaller(QFont font)
{
    font.setPointSizeF(font.pointSizeF() * 0.9);
    return font;
}

} // namespace

QString complianceDay(const QDateTime& at)
{
    // Made once: the suppliers list writes days on every card it makes.
    static const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    return english.toString(at.date(), QStringLiteral("d MMM yyyy"));
}

QString complianceTime(const QDateTime& at)
{
    return QLocale(QLocale::English, QLocale::UnitedKingdom).toString(at, QStringLiteral("d MMM yyyy HH:mm"));
}

QLabel* captionLabel(const QString& text, QWidget* parent)
{
    QLabel* label = smallLabel(text, parent);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLabel* smallLabel(const QString& text, QWidget* parent)
{
    QLabel* label = ui::plainLabel(text, parent);
    label->setFont(smaller(label->font()));
    return label;
}

void setWeight(QLabel* label, QFont::Weight weight)
{
    QFont font = label->font();
    font.setWeight(weight);
    label->setFont(font);
}

QLabel* iconLabel(const QString& name, const QColor& colour, int pixelSize, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setPixmap(ui::materialPixmap(name, pixelSize, colour, parent ? parent->devicePixelRatioF() : 1.0));
    label->setFixedSize(pixelSize, pixelSize);
    label->setProperty("iconName", name);
    return label;
}

ToneBox::ToneBox(QWidget* parent) : QFrame(parent) {}

void ToneBox::setTone(StatusTone tone)
{
    tone_ = tone;
    update();
}

QColor ToneBox::foreground() const { return statusForeground(design::statusThemeOf(palette()), tone_); }

void ToneBox::paintEvent(QPaintEvent*)
{
    const StatusTheme theme = design::statusThemeOf(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(statusBorder(theme, tone_), 1));
    painter.setBrush(statusTint(theme, tone_, kToneStrength));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

} // namespace ravelin::suppliers
