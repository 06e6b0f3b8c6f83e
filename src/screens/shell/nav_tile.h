#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace ravelin::ui {
class IconBadge;
}

namespace ravelin::shell {

// A dense row of the sidebar: an icon (with its badge), a label, an optional trailing
// widget; shown selected when set so; a tap emits clicked() unless disabled.
class NavTile : public QWidget {
    Q_OBJECT
public:
    NavTile(const QString& icon, const QString& label, QWidget* parent = nullptr);

    ui::IconBadge* icon() const { return icon_; }
    QLabel* label() const { return label_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void setEmphasised(bool emphasised);
    void setIndent(int pixels);
    void addTrailing(QWidget* widget);
    // Puts a widget in place of the icon (a progress circle while syncing).
    void replaceIcon(QWidget* widget);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColours();

    QHBoxLayout* layout_ = nullptr;
    ui::IconBadge* icon_ = nullptr;
    QLabel* label_ = nullptr;
    bool selected_ = false;
};

} // namespace ravelin::shell
