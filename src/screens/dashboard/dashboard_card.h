#pragma once

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QString>

class QLabel;
class QLayout;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::sales {

// Opens the route's tab, or focuses it when open.
void openDashboardRoute(state::ProviderContainer& container, const QString& path);

// The colours that carry meaning on the dashboard's tiles; grey is nothing to act on.
namespace tile_colour {
inline const QColor kGreen(0x38, 0x8E, 0x3C);
inline const QColor kOrange(0xF5, 0x7C, 0x00);
inline const QColor kAmber(0xFF, 0xA0, 0x00);
inline const QColor kBlue(0x19, 0x76, 0xD2);
inline const QColor kTeal(0x00, 0x89, 0x7B);
inline const QColor kLightRed(0xE5, 0x73, 0x73);
inline const QColor kGrey(0x9E, 0x9E, 0x9E);
inline const QColor kDarkRed(0xB7, 0x1C, 0x1C);
} // namespace tile_colour

// One card of the dashboard. Its tile fills body() and fills it again on each change
// of what it shows (redrawn() says when); a tappable card reports a click anywhere
// on it that no control inside took.
class TileCard : public QFrame {
    Q_OBJECT
public:
    explicit TileCard(QWidget* parent = nullptr);

    QVBoxLayout* body() const { return body_; }
    void setTappable(bool tappable);
    // Makes the card tappable, opening the route.
    void opens(state::ProviderContainer& container, const QString& path);
    bool isTappable() const { return tappable_; }
    // Empties the body for the tile to fill again.
    void clearBody();
    // Says the tile has just filled its body again.
    void markRedrawn() { emit redrawn(); }

signals:
    void tapped();
    void redrawn();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The thin rounded border, drawn here: a style sheet on the card would restyle every
    // label inside it.
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* body_ = nullptr;
    bool tappable_ = false;
};

// A row inside a card that opens something of its own when clicked.
class TapRow : public QWidget {
    Q_OBJECT
public:
    explicit TapRow(QWidget* parent = nullptr);

signals:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A row of figures: a small dot in its colour, the label filling the row and the value
// in small bold type at the right. The value label is named "value" for finding.
class BreakdownRow : public QWidget {
    Q_OBJECT
public:
    BreakdownRow(const QString& label, const QString& value, const QColor& dot, QWidget* parent = nullptr);

    QString label() const;
    QString value() const;
    QColor dotColour() const { return dot_; }

private:
    QLabel* label_ = nullptr;
    QLabel* value_ = nullptr;
    QColor dot_;
};

// Fonts and colours set directly: a style sheet on each of a dashboard's hundreds of
// labels costs more than the figures they show.
void setTileFont(QWidget* widget, int pixelSize, bool bold);
void setTileTextColour(QWidget* widget, const QColor& colour);
// The small round dot of a row of figures.
QLabel* tileDotLabel(const QColor& colour, QWidget* parent);
// A status chip: the text in its colour, in small type of the weight, on a rounded
// ground of the colour at `groundAlpha` (0–1).
QLabel* tileChip(const QString& text, const QColor& colour, double groundAlpha, int pixelSize, QFont::Weight weight,
    QWidget* parent);
// A Material icon as a label.
QLabel* tileIcon(const QString& name, const QColor& colour, int pixelSize, QWidget* parent);
// A thin line across the card.
QFrame* tileDivider(QWidget* parent);
// Small grey type (a caption or a date).
QLabel* tileCaption(const QString& text, QWidget* parent);
// A title row: icon, bold title filling the row, then `trailing` (may be null) and a
// chevron when the card leads somewhere.
QWidget* tileHeader(const QString& icon, const QColor& iconColour, const QString& title, QWidget* trailing,
    bool chevron, QWidget* parent);
// A figure in large type.
QLabel* tileFigure(const QString& text, QWidget* parent);
// Removes and deletes every item of the layout, nested layouts too.
void clearTileLayout(QLayout* layout);

} // namespace ravelin::sales
