#pragma once

#include <QAbstractButton>
#include <QChar>
#include <QColor>
#include <QHash>
#include <QScrollArea>
#include <QSet>
#include <QVariantAnimation>

#include <optional>

namespace ravelin::suppliers {

// One letter of the strip in its small square box: bold on a solid primary box while
// selected, primary on a light primary box while available, faint with no box
// otherwise; colours change over 150 ms. Only an available letter takes a press.
class LetterBox : public QAbstractButton {
    Q_OBJECT
public:
    LetterBox(QChar letter, QWidget* parent = nullptr);

    void setState(bool available, bool selected);
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QColor boxColour() const;
    QColor letterColour() const;
    void animateTo(QColor box, QColor letter);

    bool selected_ = false;
    QColor box_;
    QColor letter_;
    QVariantAnimation boxAnimation_;
    QVariantAnimation letterAnimation_;
};

// The letters "A" to "Z" in one horizontally scrolling row; a press on an available
// letter is told as `letterTapped`.
class LetterFilterStrip : public QScrollArea {
    Q_OBJECT
public:
    explicit LetterFilterStrip(QWidget* parent = nullptr);

    void setLetters(const QSet<QChar>& available, std::optional<QChar> selected);
    LetterBox* letterBox(QChar letter) const { return boxes_.value(letter); }

signals:
    void letterTapped(QChar letter);

private:
    QHash<QChar, LetterBox*> boxes_;
};

} // namespace ravelin::suppliers
