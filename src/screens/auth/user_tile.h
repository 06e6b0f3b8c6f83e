#pragma once

#include "models/accounts/app_user.h"

#include <QAbstractButton>
#include <QColor>

namespace ravelin::auth {

// One staff user on the selection screen: a round avatar with the initials on the
// colour the name picks, and the name under it in at most two lines.
class UserTile : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kWidth = 120;

    explicit UserTile(AppUser user, QWidget* parent = nullptr);

    const AppUser& user() const { return user_; }
    QSize sizeHint() const override;

    // The avatar colour: the sum of the name's UTF-16 code units modulo 6 picks one of
    // six opaque colours.
    static QColor colourFor(const QString& name);
    // The name wrapped into at most two lines of the width, the second cut with "…".
    static QStringList nameLines(const QString& name, const QFont& font, int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppUser user_;
};

} // namespace ravelin::auth
