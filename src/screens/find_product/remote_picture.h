#pragma once

#include <QLabel>
#include <QSize>
#include <QString>

#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::lookup {

// A product picture from the web, cropped to fill its size with rounded corners: the
// placeholder icon on a light panel while there is no address, and when the picture
// cannot be fetched or read. The picture is fetched without waiting.
class RemotePicture : public QLabel {
    Q_OBJECT
public:
    RemotePicture(state::ProviderContainer& container, const std::optional<QString>& address, QSize size,
        const QString& placeholderIcon, int iconSize, int radius, QWidget* parent = nullptr);

    // Whether the picture on show is the fetched one.
    bool showsPicture() const { return showsPicture_; }

private:
    void showPlaceholder(const QString& icon, int iconSize);

    int radius_;
    bool showsPicture_ = false;
};

} // namespace ravelin::lookup
