#pragma once

#include <QLabel>

namespace ravelin::ui {

// A one-line label of plain text that is cut with an ellipsis to the width it is given,
// the whole text then in its tooltip. text() is what it shows; fullText() what it was given.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QString text, QWidget* parent = nullptr);

    void setFullText(QString text);
    const QString& fullText() const { return full_; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fit();

    QString full_;
};

} // namespace ravelin::ui
