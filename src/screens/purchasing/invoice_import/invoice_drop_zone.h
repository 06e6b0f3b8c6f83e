#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QVariantAnimation;

namespace ravelin::purchasing {

// The invoice drop zone: an upload icon, the loaded file's name or the hint to drop or
// browse, and a "Browse" button. A tap anywhere on it or on the button asks to browse;
// dropping files gives the first local one. While a file is dragged over it, its
// border widens in the primary colour over a faint tint, over 150 ms.
class InvoiceDropZone : public QWidget {
    Q_OBJECT
public:
    explicit InvoiceDropZone(QWidget* parent = nullptr);

    // The loaded file's name; empty shows the hint.
    void setFileName(const QString& name);
    QString shownText() const;
    bool isDragging() const { return dragging_; }
    QPushButton* browseButton() const { return browse_; }

signals:
    void browseRequested();
    void fileDropped(const QString& path);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setDragging(bool dragging);

    QLabel* text_ = nullptr;
    QPushButton* browse_ = nullptr;
    QVariantAnimation* highlight_ = nullptr;
    bool dragging_ = false;
    // 0 at rest, 1 while a file is over the zone.
    qreal lit_ = 0;
};

} // namespace ravelin::purchasing
