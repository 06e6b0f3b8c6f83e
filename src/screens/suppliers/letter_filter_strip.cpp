#include "screens/suppliers/letter_filter_strip.h"

#include "screens/suppliers/status_colours.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace ravelin::suppliers {

namespace {

constexpr int kSide = 28;
constexpr int kChangeMs = 150;

} // namespace

LetterBox::LetterBox(QChar letter, QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("letterBox"));
    setText(QString(letter));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kSide, kSide);
    box_ = boxColour();
    letter_ = letterColour();
    for (QVariantAnimation* animation : {&boxAnimation_, &letterAnimation_})
        animation->setDuration(kChangeMs);
    connect(&boxAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        box_ = value.value<QColor>();
        update();
    });
    connect(&letterAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        letter_ = value.value<QColor>();
        update();
    });
}

QSize LetterBox::sizeHint() const { return {kSide, kSide}; }

void LetterBox::setState(bool available, bool selected)
{
    if (available == isEnabled() && selected == selected_)
        return;
    selected_ = selected;
    setEnabled(available);
    setCursor(available ? Qt::PointingHandCursor : Qt::ArrowCursor);
    animateTo(boxColour(), letterColour());
}

QColor LetterBox::boxColour() const
{
    const QColor primary = palette().color(QPalette::Active, QPalette::Highlight);
    if (selected_)
        return primary;
    if (isEnabled())
        return tintOf(palette(), primary);
    return Qt::transparent;
}

QColor LetterBox::letterColour() const
{
    if (selected_)
        return palette().color(QPalette::Active, QPalette::HighlightedText);
    if (isEnabled())
        return palette().color(QPalette::Active, QPalette::Highlight);
    QColor faint = palette().color(QPalette::Active, QPalette::Text);
    faint.setAlphaF(0.3f);
    return faint;
}

void LetterBox::animateTo(QColor box, QColor letter)
{
    boxAnimation_.stop();
    boxAnimation_.setStartValue(box_);
    boxAnimation_.setEndValue(box);
    boxAnimation_.start();
    letterAnimation_.stop();
    letterAnimation_.setStartValue(letter_);
    letterAnimation_.setEndValue(letter);
    letterAnimation_.start();
}

void LetterBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange) {
        box_ = boxColour();
        letter_ = letterColour();
    }
    QAbstractButton::changeEvent(event);
}

void LetterBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(box_);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    QFont font = this->font();
    font.setWeight(selected_ ? QFont::Bold : QFont::Medium);
    painter.setFont(font);
    painter.setPen(letter_);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

LetterFilterStrip::LetterFilterStrip(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("letterFilterStrip"));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (char c = 'A'; c <= 'Z'; ++c) {
        const QChar letter = QLatin1Char(c);
        auto* box = new LetterBox(letter, row);
        box->setState(false, false);
        connect(box, &QAbstractButton::clicked, this, [this, letter] { emit letterTapped(letter); });
        boxes_.insert(letter, box);
        layout->addWidget(box);
    }
    layout->addStretch();
    setWidget(row);
    setFixedHeight(row->sizeHint().height() + 14);
}

void LetterFilterStrip::setLetters(const QSet<QChar>& available, std::optional<QChar> selected)
{
    for (auto box = boxes_.begin(); box != boxes_.end(); ++box)
        box.value()->setState(available.contains(box.key()), selected == box.key());
}

} // namespace ravelin::suppliers
