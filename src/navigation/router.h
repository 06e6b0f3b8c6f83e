#pragma once

#include "navigation/router_redirect.h"

#include <QObject>
#include <QString>
#include <QVariant>

namespace ravelin::navigation {

// The application's router: the current location, and the redirect rules applied to
// every new location and again whenever the state they read changes.
class Router : public QObject {
    Q_OBJECT
public:
    explicit Router(QObject* parent = nullptr);

    const QString& location() const { return location_; }
    const QVariant& arguments() const { return arguments_; }
    const RouterState& state() const { return state_; }

    // Goes to the location (after its redirects); arguments travel with the
    // navigation, as the payment pages' records do.
    void go(const QString& location, QVariant arguments = {});
    void setState(const RouterState& state);

signals:
    void locationChanged(const QString& location, const QVariant& arguments);

private:
    RouterState state_;
    QString location_;
    QVariant arguments_;
};

} // namespace ravelin::navigation
