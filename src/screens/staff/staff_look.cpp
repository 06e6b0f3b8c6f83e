/*
 * Writes times and amounts as text and builds the labels, buttons and tinted boxes of the staff
 * screens. The formatters depend on nothing but their argument, while the tone helpers take their
 * colours from a widget's palette through design::statusThemeOf. Box and chip share one routine
 * that looks the theme up at each paint, whereas text and icon colours are worked out once, when
 * the widget is built.
 */
#include "screens/staff/staff_look.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "models/people/shop_hours_config.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPushButton>

#include <cmath>

namespace ravelin::staff {

namespace {

constexpr int kDayMinutes = 24 * 60;

void paintToneShape(QWidget* widget, StatusTone tone, qreal radius)
{
    const StatusTheme theme = design::statusThemeOf(widget->palette());
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(statusBorder(theme, tone), 1));
    painter.setBrush(statusTint(theme, tone));
    // The half-pixel inset puts the one-pixel pen on pixel centres, so the whole border falls
    // inside the widget and is not cut off at its edge.
    painter.drawRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

} // namespace

QString hoursAndMinutes(int minutes)
{
    // Negative values end here too, so -90 gives "-90m" and is not split into hours.
    if (minutes < 60)
        return QString::number(minutes) + QLatin1Char('m');
    if (minutes % 60 == 0)
        return QString::number(minutes / 60) + QLatin1Char('h');
    return QString::number(minutes / 60) + QStringLiteral("h ") + QString::number(minutes % 60) + QLatin1Char('m');
}

// The remainder keeps the sign of a negative minute, so a day is added and the remainder taken
// again: -30 stays -30, becomes 1410 and reads "23:30".
QString clockText(int minute) { return DayHours::timeLabel(((minute % kDayMinutes) + kDayMinutes) % kDayMinutes); }

QString twoDecimals(double value) { return QString::number(value, 'f', 2); }

QString atMostOneDecimal(double value)
{
    // Rounding to whole tenths first makes the test for a fraction exact: 27.96 becomes 280, which
    // divides by ten and gives "28", where testing the raw value would give "28.0".
    const double tenths = std::round(value * 10);
    // Negative zero compares equal to zero, so -0.04 also comes out as "0" without a sign.
    if (tenths == 0)
        return QStringLiteral("0");
    return std::fmod(tenths, 10) == 0 ? QString::number(tenths / 10, 'f', 0) : QString::number(tenths / 10, 'f', 1);
}

const QLocale& britishLocale()
{
    static const QLocale british(QLocale::English, QLocale::UnitedKingdom);
    return british;
}

QString poundsText(double pounds) { return britishLocale().toCurrencyString(pounds, QStringLiteral("£"), 2); }

QLabel* mutedLabel(const QString& text, QWidget* parent)
{
    QLabel* label = ui::plainLabel(text, parent);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

void setBold(QLabel* label)
{
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
}

QPushButton* dialogButton(const QString& label, QHBoxLayout* row, QWidget* parent)
{
    auto* button = new QPushButton(label, parent);
    button->setAutoDefault(false);
    row->addWidget(button);
    return button;
}

QColor toneForeground(const QWidget* widget, StatusTone tone)
{
    return statusForeground(design::statusThemeOf(widget->palette()), tone);
}

ToneBox::ToneBox(StatusTone tone, QWidget* parent) : QFrame(parent), tone_(tone) {}

void ToneBox::paintEvent(QPaintEvent*) { paintToneShape(this, tone_, 8); }

ToneChip::ToneChip(const QString& text, StatusTone tone, QWidget* parent) : QLabel(parent), tone_(tone)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setContentsMargins(8, 2, 8, 2);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, toneForeground(this, tone));
    setPalette(colours);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    setFont(small);
}

void ToneChip::paintEvent(QPaintEvent* event)
{
    // The shape has to come before the label's own painting, or the tint would be laid over the
    // text.
    paintToneShape(this, tone_, 10);
    QLabel::paintEvent(event);
}

ToneBox* toneBanner(const QString& icon, const QString& text, StatusTone tone, QWidget* parent)
{
    auto* box = new ToneBox(tone, parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 12, 8);
    const QColor colour = toneForeground(box, tone);
    auto* picture = new QLabel(box);
    picture->setPixmap(ui::materialPixmap(icon, 18, colour, box->devicePixelRatioF()));
    picture->setProperty("iconName", icon);
    row->addWidget(picture, 0, Qt::AlignTop);
    QLabel* words = ui::plainLabel(text, box);
    words->setObjectName(QStringLiteral("bannerText"));
    QPalette colours = words->palette();
    colours.setColor(QPalette::WindowText, colour);
    words->setPalette(colours);
    row->addWidget(words, 1);
    return box;
}

} // namespace ravelin::staff
