#pragma once

#include <QWidget>

namespace ravelin::shell {

// Stands in for the screen of a tab the current staff user may not see.
class NoAccessPane : public QWidget {
    Q_OBJECT
public:
    explicit NoAccessPane(QWidget* parent = nullptr);
};

} // namespace ravelin::shell
