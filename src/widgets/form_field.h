#pragma once

#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;

namespace ravelin::ui {

// A labelled text field with its check message under it (plain text, error colour,
// hidden while empty, cleared as soon as the user edits the field). A hidden field can carry an eye button that shows or hides
// what was typed.
class FormField : public QWidget {
    Q_OBJECT
public:
    enum class Echo { Normal, Hidden, HiddenWithToggle };

    explicit FormField(const QString& label, Echo echo = Echo::Normal, QWidget* parent = nullptr);

    QString label() const;
    QLineEdit* edit() const { return edit_; }
    QString text() const;
    void setText(const QString& text);

    void setError(const QString& message);
    QString error() const;

    // The eye button; null unless the field was made with one.
    QAction* visibilityToggle() const { return toggle_; }

private:
    QLabel* label_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QLabel* error_ = nullptr;
    QAction* toggle_ = nullptr;
};

} // namespace ravelin::ui
