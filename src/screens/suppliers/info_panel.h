#pragma once

#include <QColor>
#include <QFrame>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace ravelin::ui {
class IconBadge;
}

namespace ravelin::suppliers {

// One line of an info panel: a small icon beside its text, as plain text. Bold sets the
// text semi-bold; muted greys text and icon (the icon is otherwise in the theme's
// primary colour); selectable lets the text be selected and copied and wrap freely,
// where otherwise it is cut after two lines.
class InfoRow : public QWidget {
    Q_OBJECT
public:
    struct Flags {
        bool bold = false;
        bool muted = false;
        bool selectable = false;
    };

    InfoRow(const QString& icon, const QString& text, Flags flags, QWidget* parent = nullptr);

    const QString& iconName() const;
    QLabel* label() const { return label_; }
    const Flags& flags() const { return flags_; }

private:
    ui::IconBadge* icon_ = nullptr;
    QLabel* label_ = nullptr;
    Flags flags_;
};

// A rounded box in its background and border colours (the outline colour at 30 %
// without one) with a small bold letter-spaced heading in the muted text colour over
// its rows.
class InfoPanel : public QFrame {
    Q_OBJECT
public:
    explicit InfoPanel(QWidget* parent = nullptr);

    // Clears the panel and gives it its heading and colours.
    void reset(const QString& heading, const QColor& background, std::optional<QColor> border = std::nullopt);
    InfoRow* addRow(const QString& icon, const QString& text, InfoRow::Flags flags = {});

    QLabel* heading() const { return heading_; }
    QList<InfoRow*> rows() const;

private:
    QLabel* heading_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
};

} // namespace ravelin::suppliers
