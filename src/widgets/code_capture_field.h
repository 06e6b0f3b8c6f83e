#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ravelin::ui {

// A field for a code: a text field with a ticket icon in front, its label and hint,
// beside a filled button. The button and Enter submit, so a keyboard-wedge scanner,
// which types the code and then Enter, submits at once. Asks on-screen keyboards for
// capital letters. On the desktop the field offers typing only; a device with other
// capture means (camera, text recognition) reports what they read as codeCaptured.
class CodeCaptureField : public QWidget {
    Q_OBJECT
public:
    CodeCaptureField(const QString& label, const QString& hint, const QString& buttonIcon, const QString& buttonLabel,
        QWidget* parent = nullptr);

    QLineEdit* edit() const { return edit_; }
    QPushButton* button() const { return button_; }
    QString text() const;
    void setText(const QString& text);
    // Shown under the field in the error colour; none hides it.
    void setError(const std::optional<QString>& error);

signals:
    void submitted();
    void codeCaptured(const QString& code);

private:
    QLineEdit* edit_ = nullptr;
    QPushButton* button_ = nullptr;
    QLabel* error_ = nullptr;
};

} // namespace ravelin::ui
