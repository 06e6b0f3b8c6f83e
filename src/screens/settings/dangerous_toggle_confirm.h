#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLineEdit;
class QPushButton;

namespace ravelin::settings {

// Asks before a till setting under which no real payments are taken is switched on:
// the confirming button is enabled only while the typed text, trimmed and in
// capitals, is the confirmation word. A tap beside the dialog does not close it.
class DangerousToggleDialog : public QDialog {
    Q_OBJECT
public:
    DangerousToggleDialog(
        const QString& title, const QString& body, const QString& word, QWidget* parent = nullptr);

    QLineEdit* typed() const { return typed_; }
    QPushButton* turnOn() const { return turnOn_; }
    QPushButton* cancel() const { return cancel_; }

    // Whether the typed text confirms the word.
    static bool confirms(const QString& typed, const QString& word);

private:
    QString word_;
    QLineEdit* typed_ = nullptr;
    QPushButton* turnOn_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Opens the dialog over the context and returns at once; answered gets true only when
// the user pressed "Turn on", false when the dialog closed in any other way.
DangerousToggleDialog* confirmDangerousPosToggle(QWidget* context, const QString& body, const QString& word,
    const QString& title, std::function<void(bool)> answered);

} // namespace ravelin::settings
