#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class QWidget;

namespace ravelin::platform {
class Preferences;
}

namespace ravelin::app {

// Opens the main window where placeWindow puts it on this machine's screens, and
// remembers where the user leaves it (device preference "main_window_geometry"), a
// moment after each move or resize.
class WindowGeometryKeeper : public QObject {
    Q_OBJECT
public:
    static inline const QString kPreference = QStringLiteral("main_window_geometry");
    static constexpr int kSavePauseMs = 1000;

    WindowGeometryKeeper(QWidget& window, std::shared_ptr<platform::Preferences> preferences, QObject* parent = nullptr);

    // Places and shows the window.
    void show();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void save();

    QPointer<QWidget> window_;
    std::shared_ptr<platform::Preferences> preferences_;
    QTimer saveLater_;
};

} // namespace ravelin::app
