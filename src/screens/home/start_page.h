#pragma once

#include <QWidget>

namespace ravelin::screens {

// The page shown once start-up is done: the shop's name on a plain page.
class StartPage : public QWidget {
    Q_OBJECT
public:
    explicit StartPage(const QString& shopName, QWidget* parent = nullptr);
};

} // namespace ravelin::screens
