#pragma once

#include <QLabel>

namespace ravelin::ui {

// Plain text wrapped over at most a number of lines at the label's width, the last
// line cut with an ellipsis when the text runs on.
class ClampedLabel : public QLabel {
    Q_OBJECT
public:
    ClampedLabel(const QString& text, int maxLines, QWidget* parent = nullptr);

    const QString& fullText() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void clamp();

    QString text_;
    int maxLines_;
};

} // namespace ravelin::ui
