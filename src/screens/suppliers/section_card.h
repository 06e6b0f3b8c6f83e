#pragma once

#include <QFrame>

class QHBoxLayout;
class QLabel;
class QLayout;
class QVBoxLayout;

namespace ravelin::suppliers {

// A titled card that groups fields on the supplier detail screen's tabs: an icon in the
// theme's primary colour before the bold title, optional actions at the right end of the
// title row, and the children below a divider, in the order they are added.
class SectionCard : public QFrame {
    Q_OBJECT
public:
    SectionCard(const QString& title, const QString& icon, QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);
    void addChild(QWidget* child);
    void addChildLayout(QLayout* layout);
    // Placed at the right end of the title row.
    void addAction(QWidget* action);

private:
    QLabel* title_ = nullptr;
    QHBoxLayout* head_ = nullptr;
    QVBoxLayout* body_ = nullptr;
};

} // namespace ravelin::suppliers
