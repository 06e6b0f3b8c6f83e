#pragma once

#include "models/pos/pos_live_models.h"
#include "screens/customer_display/pos_display_branding.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace ravelin {
class ProductThumbnails;
} // namespace ravelin

namespace ravelin::pos {

// "£12.50": the display's amounts.
QString displayMoney(qint64 pence);

// A line's picture cropped to a rounded square, or a neutral square with a wine glass
// while there is none or it cannot be loaded.
class DisplayThumb : public QLabel {
    Q_OBJECT
public:
    DisplayThumb(std::optional<QString> url, int size, ProductThumbnails* thumbnails, QWidget* parent = nullptr);
    bool showsPicture() const { return picture_; }

private:
    void showPlaceholder();
    void take(const QImage& image);

    std::optional<QString> url_;
    int size_;
    bool picture_ = false;
};

// The sale as the till rings it up: the lines, the line added last first, the totals,
// and the customer's e-mail for the receipt.
class SellingView : public QWidget {
    Q_OBJECT
public:
    static inline const QString kEmailLooksWrong
        = QStringLiteral("That email address doesn't look right — please check it.");
    // Below this width the quantity stands under the title.
    static constexpr int kNarrowWidth = 480;

    SellingView(const PosLiveSession& session, const PosDisplayBranding& branding, ProductThumbnails* thumbnails,
        std::function<void(const QString&)> onCustomerEmail, QWidget* parent = nullptr);

    // The same sale's next document; the e-mail field keeps its text.
    void setSession(const PosLiveSession& session);
    void setBranding(const PosDisplayBranding& branding);
    void submitEmail();

    QLineEdit* emailField() const { return emailField_; }
    bool emailSubmitted() const { return emailSubmitted_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showHeader();
    void showLines();
    void showTotals();
    void showEmailArea();
    bool narrow() const { return width() < kNarrowWidth; }

    PosLiveSession session_;
    PosDisplayBranding branding_;
    ProductThumbnails* thumbnails_;
    std::function<void(const QString&)> onCustomerEmail_;
    bool emailSubmitted_ = false;
    bool laidOutNarrow_ = false;

    QFrame* header_ = nullptr;
    QLabel* headerLabel_ = nullptr;
    QWidget* lines_ = nullptr;
    QVBoxLayout* linesLayout_ = nullptr;
    QWidget* totals_ = nullptr;
    QVBoxLayout* totalsLayout_ = nullptr;
    QWidget* emailArea_ = nullptr;
    QLineEdit* emailField_ = nullptr;
    QLabel* emailError_ = nullptr;
    QLabel* emailConfirm_ = nullptr;
};

// The sale being paid: what the customer is asked to do at each stage.
class PaymentView : public QWidget {
    Q_OBJECT
public:
    PaymentView(const PosLiveSession& session, const PosDisplayBranding& branding, QWidget* parent = nullptr);
    void setSession(const PosLiveSession& session);
    void setBranding(const PosDisplayBranding& branding);

private:
    void redraw();

    PosLiveSession session_;
    PosDisplayBranding branding_;
};

// The sale paid: thanks, the receipt's status page as a QR code, and "Print my receipt",
// asked once.
class PaidView : public QWidget {
    Q_OBJECT
public:
    PaidView(const PosLiveSession& session, const PosDisplayBranding& branding, std::function<void()> onRequestPrint,
        QWidget* parent = nullptr);
    void setSession(const PosLiveSession& session);
    void setBranding(const PosDisplayBranding& branding);
    void requestPrint();

    QPushButton* printButton() const { return print_; }
    bool printRequested() const { return printRequested_; }

private:
    void redraw();

    PosLiveSession session_;
    PosDisplayBranding branding_;
    std::function<void()> onRequestPrint_;
    bool printRequested_ = false;
    QPushButton* print_ = nullptr;
};

} // namespace ravelin::pos
