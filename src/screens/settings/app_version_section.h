#pragma once

#include <QWidget>

class QDialog;
class QPushButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::settings {

class TestBuildToggle;

// The Account tab's "App version": a check for a newer release on request, with its
// three answers, and the test-build toggle.
class AppVersionSection : public QWidget {
    Q_OBJECT
public:
    static inline const QString kCouldNotCheck = QStringLiteral("Couldn't check for updates");
    static inline const QString kUnreachable
        = QStringLiteral("Could not reach the update server. Check your connection and try again.");
    static inline const QString kUpToDate = QStringLiteral("Up to date");
    static inline const QString kUpToDateText = QStringLiteral("You're running the latest version of Ravelin.");
    static inline const QString kAvailable = QStringLiteral("Update available");

    explicit AppVersionSection(state::ProviderContainer& container, QWidget* parent = nullptr);

    QPushButton* checkButton() const { return check_; }
    TestBuildToggle* toggle() const { return toggle_; }

signals:
    // The answer of a check was shown.
    void answered(QDialog* dialog);

private:
    void startCheck();
    void setChecking(bool checking);
    void answer();
    QDialog* showAnswer(const QString& title, const QString& message);

    state::ProviderContainer& container_;
    QPushButton* check_;
    TestBuildToggle* toggle_;
};

} // namespace ravelin::settings
