#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QStackedLayout;

namespace ravelin::screens {

// The landing page of a browser redirect to "/oauth-callback": it finishes the
// connection from the address's `code`, `state` and `error`, or says why it cannot.
// This desktop application has no browser-hosted session, so a redirect with a code
// ends in the failure view too.
class OAuthCallbackScreen : public QWidget {
    Q_OBJECT
public:
    OAuthCallbackScreen(std::optional<QString> code, std::optional<QString> state, std::optional<QString> error,
        QWidget* parent = nullptr);

    // Empty while the connection is being completed.
    const QString& errorText() const { return errorText_; }

signals:
    // "Back to Settings": the route "/settings".
    void navigate(const QString& route);

private:
    void start();
    void showError(const QString& text);
    void buildLayout();

    std::optional<QString> code_;
    std::optional<QString> state_;
    std::optional<QString> error_;
    QString errorText_;
    QStackedLayout* pages_ = nullptr;
    QLabel* errorLabel_ = nullptr;
};

} // namespace ravelin::screens
