/*
 * Makes ready-styled Qt widgets and paints chart bars, keeping no state between calls. The label
 * makers start from a plain-text label and layer a font scale, a palette colour or an alignment
 * over it, so a small muted label passes through historyMuted, historySmall and historyScaleFont
 * in turn. The pane makers return a host widget owned by the parent given, and the host owns what
 * is inside it, so deleting the host frees the whole pane. Palette colours and the pixel ratio are
 * read from the parent while a widget is being made, so the functions that read them need a parent
 * that is not null.
 */
#include "screens/finance/sales/history_panels.h"

#include "design/status_tone.h"
#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "widgets/plain_label.h"
#include "widgets/progress_ring.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ravelin::sales {

namespace {

// Scales from the label's current font, so repeated calls multiply: 0.85 applied twice leaves
// 0.7225 of the first size.
void historyScaleFont(QLabel* label, qreal scale)
{
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * scale);
    label->setFont(f);
}

// The pixmap is made for the parent's device pixel ratio, to stay sharp on a high-density display.
QLabel* historyIcon(const QString& name, const QColor& colour, int size, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setPixmap(ui::materialPixmap(name, size, colour, parent->devicePixelRatioF()));
    return l;
}

} // namespace

void paintTopRoundedBar(QPainter& painter, const QRectF& bar, qreal radius, const QBrush& fill, const QPen& border)
{
    if (bar.height() <= 0)
        return;
    QPainterPath path;
    // The height caps the radius so that the curves never start below the bar's foot: with a
    // radius of 4 and a height of 2, r is 2 and the curve begins right at the bottom edge.
    const qreal r = std::min(radius, bar.height());
    path.moveTo(bar.bottomLeft());
    path.lineTo(bar.left(), bar.top() + r);
    // The bar's own corner is the control point, so the curve leaves the side vertically and meets
    // the top edge horizontally.
    path.quadTo(bar.topLeft(), QPointF(bar.left() + r, bar.top()));
    path.lineTo(bar.right() - r, bar.top());
    path.quadTo(bar.topRight(), QPointF(bar.right(), bar.top() + r));
    path.lineTo(bar.bottomRight());
    path.closeSubpath();
    painter.setPen(border);
    painter.setBrush(fill);
    painter.drawPath(path);
}

QWidget* historySwatch(const QColor& colour, const QString& text, QWidget* parent)
{
    auto* item = new QWidget(parent);
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* square = new QLabel(item);
    square->setFixedSize(10, 10);
    // The style sheet takes the opacity as a whole percentage, so alphaF is scaled and rounded: an
    // alpha of 128 out of 255 is about 0.502 and gives 50%.
    square->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, %4%);")
                              .arg(colour.red())
                              .arg(colour.green())
                              .arg(colour.blue())
                              .arg(int(std::lround(colour.alphaF() * 100))));
    row->addWidget(square);
    row->addWidget(historySmall(text, item));
    return item;
}

QColor historyMutedColour(const QWidget* widget) { return widget->palette().color(QPalette::PlaceholderText); }

QLabel* historyLabel(const QString& text, QWidget* parent) { return ui::plainLabel(text, parent); }

// Colours the text through the palette's WindowText role, which QLabel draws plain text with, and
// leaves the font alone. The "tint" property keeps the colour as "#rrggbb", without its opacity,
// so that it can be read back from the label.
void historyTint(QLabel* label, const QColor& colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    label->setProperty("tint", colour.name());
}

void historySemiBold(QLabel* label)
{
    QFont f = label->font();
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
}

QLabel* historySmall(const QString& text, QWidget* parent)
{
    QLabel* l = ui::plainLabel(text, parent);
    historyScaleFont(l, 0.85);
    return l;
}

// The label is tinted with the parent's muted colour as it stands at this moment; the tint is not
// updated by this code afterwards.
QLabel* historyMuted(const QString& text, QWidget* parent, bool small)
{
    QLabel* l = small ? historySmall(text, parent) : ui::plainLabel(text, parent);
    historyTint(l, historyMutedColour(parent));
    return l;
}

QLabel* historyOneLine(QLabel* label)
{
    label->setWordWrap(false);
    return label;
}

// Wrapping is turned off first and the same label comes back from historyOneLine, so the alignment
// is set on the label that is returned.
QLabel* historyFigure(const QString& text, QWidget* parent)
{
    QLabel* l = historyOneLine(ui::plainLabel(text, parent));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QWidget* historyNote(const QString& text, bool warning, QWidget* parent)
{
    auto* box = new QFrame(parent);
    box->setObjectName(warning ? QStringLiteral("historyWarningNote") : QStringLiteral("historyInfoNote"));
    // Without this the frame would not fill itself with the Window colour set just below, and the
    // tint would not show.
    box->setAutoFillBackground(true);
    const StatusTheme theme = design::statusThemeOf(parent->palette());
    QPalette p = box->palette();
    p.setColor(QPalette::Window, statusTint(theme, warning ? StatusTone::bad : StatusTone::neutral, 0.5));
    box->setPalette(p);
    box->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 8, 10, 8);
    // Aligned to the top, the icon stays beside the first line when the text wraps over several.
    row->addWidget(warning ? historyIcon(QStringLiteral("warning_amber"), kHistoryAmber, 18, box)
                           : historyIcon(QStringLiteral("info_outline"), historyMutedColour(parent), 18, box),
        0, Qt::AlignTop);
    QLabel* shown = historySmall(text, box);
    shown->setObjectName(QStringLiteral("noteText"));
    shown->setWordWrap(true);
    row->addWidget(shown, 1);
    return box;
}

QWidget* historyLoading(const QString& text, QWidget* parent)
{
    auto* host = new QWidget(parent);
    host->setObjectName(QStringLiteral("historyLoading"));
    auto* column = new QVBoxLayout(host);
    // This stretch and the equal one at the end share the spare height, which keeps the ring and
    // text together in the middle.
    column->addStretch(1);
    column->addWidget(new ui::ProgressRing(28, parent->palette().color(QPalette::Highlight), host), 0, Qt::AlignHCenter);
    QLabel* shown = historyLabel(text, host);
    shown->setObjectName(QStringLiteral("loadingText"));
    shown->setAlignment(Qt::AlignCenter);
    column->addWidget(shown);
    column->addStretch(1);
    return host;
}

QWidget* historyEmpty(const QString& text, QWidget* parent)
{
    auto* host = new QWidget(parent);
    host->setObjectName(QStringLiteral("historyEmpty"));
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(32, 32, 32, 32);
    QLabel* shown = historyLabel(text, host);
    shown->setObjectName(QStringLiteral("emptyText"));
    shown->setAlignment(Qt::AlignCenter);
    shown->setWordWrap(true);
    column->addWidget(shown);
    return host;
}

QWidget* historyErrorPane(const QString& text, std::function<void()> retry, QWidget* parent)
{
    auto* host = new QWidget(parent);
    host->setObjectName(QStringLiteral("historyErrorPane"));
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(24, 24, 24, 24);
    column->addStretch(1);
    column->addWidget(historyIcon(QStringLiteral("error_outline"), design::errorColour(parent->palette()), 48, host), 0,
        Qt::AlignHCenter);
    QLabel* shown = historyLabel(text, host);
    shown->setObjectName(QStringLiteral("errorText"));
    shown->setAlignment(Qt::AlignCenter);
    shown->setWordWrap(true);
    column->addWidget(shown);
    auto* button = new QPushButton(QStringLiteral("Retry"), host);
    button->setObjectName(QStringLiteral("retry"));
    // The action is moved into the closure, so the button keeps its own copy for as long as the
    // connection lives. With the host as context, the connection ends when the host is destroyed.
    // The action must hold something callable, since it is run without a check.
    QObject::connect(button, &QPushButton::clicked, host, [retry = std::move(retry)] { retry(); });
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return host;
}

QLabel* historySubHeading(const QString& text, QWidget* parent)
{
    QLabel* l = ui::boldPlainLabel(text, parent);
    historyScaleFont(l, 0.9);
    return l;
}

} // namespace ravelin::sales
