#pragma once

#include "navigation/router_redirect.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

namespace ravelin::navigation {

class RouteTable;

// The application's router: the current location, and the redirect rules applied to
// every new location and again whenever the state they read changes. It matches
// locations against the route table it is given.
class Router : public QObject {
    Q_OBJECT
public:
    explicit Router(std::shared_ptr<const RouteTable> routes, QObject* parent = nullptr);
    ~Router() override;

    const RouteTable& routes() const { return *routes_; }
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
    std::shared_ptr<const RouteTable> routes_;
    RouterState state_;
    QString location_;
    QVariant arguments_;
};

} // namespace ravelin::navigation
