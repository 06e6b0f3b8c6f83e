/*
 * Builds the pages a customer sees while a sale is rung up, while it is being paid and once it is
 * paid. Each view keeps its own copy of the session and the branding; a setter replaces the copy
 * and rebuilds the parts that depend on it by emptying a layout and filling it again. Pointers to
 * rebuilt children are therefore good only until the next rebuild, which resets or reassigns them.
 * What the customer does leaves through callbacks given to the constructors, and a flag in the
 * view remembers it, so that a later rebuild still shows it as done.
 */
#include "screens/customer_display/display_sale_views.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "services/product_thumbnails.h"
#include "utils/money_text.h"
#include "widgets/clamped_label.h"
#include "widgets/discard_later.h"
#include "widgets/plain_label.h"
#include "widgets/progress_ring.h"
#include "widgets/scannable_qr_card.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ravelin::pos {

namespace {

constexpr int kSaleThumbSize = 48;
constexpr int kLogoHeight = 40;
constexpr int kLineAmountWidth = 90;
constexpr int kPrintButtonWidth = 260;
constexpr int kQrSize = 180;

// Empties a layout and its nested layouts but keeps the outer layout itself, so the caller can
// fill it again straight away.
void clear(QLayout* layout)
{
    // takeAt(0) hands over the item and moves the rest down, so index 0 is right on every pass
    // until it returns null.
    while (QLayoutItem* item = layout->takeAt(0)) {
        // A plain delete would be wrong for widgets: submitEmail can run from the field's own
        // returnPressed signal and ends by clearing the row that holds that field, which would
        // destroy the sender in the middle of its signal.
        if (QWidget* widget = item->widget())
            ui::discardLater(widget);
        else if (QLayout* inner = item->layout())
            clear(inner);
        // The item is the caller's after takeAt. For a nested layout the item is the layout
        // itself, so this frees it once it has been emptied; for a widget it frees only the
        // wrapper.
        delete item;
    }
}

// Scales from the label's present font, so calls multiply: 1.3 twice gives 1.69 times the size.
// The font must be sized in points, and leaving out bold also turns an existing bold off.
QLabel* sized(QLabel* label, double scale, bool bold = false)
{
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

// The parent must not be null, as its pixel ratio decides how finely the icon is drawn. The ratio
// is read once, when the label is made.
QLabel* iconLabel(const QString& name, int size, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(ui::materialPixmap(name, size, color, parent->devicePixelRatioF()));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Gives the "#rrggbb" form for style sheets and drops any alpha: QColor(0x2e, 0x7d, 0x32) becomes
// "#2e7d32".
QString colourText(const QColor& color) { return color.name(QColor::HexRgb); }

// Scales the whole image into a size × size square and clips its corners. A size of 48 gives a
// corner radius of 6.
QImage rounded(const QImage& image, int size)
{
    QImage out(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and the clip keeps the painter out of the corners,
    // so without this fill they would show garbage.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, size, size), size / 8.0, size / 8.0);
    painter.setClipPath(clip);
    painter.drawImage(QRect(0, 0, size, size), image);
    return out;
}

// One line: picture, title (two lines at most), "quantity × unit" and the line's amount.
QWidget* lineRow(const PosLiveItem& item, bool narrow, ProductThumbnails* thumbnails, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("displayLine"));
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(12, 8, 12, 8);
    // Spans both grid rows, so in the narrow form the picture stands beside the title and the
    // quantity under it.
    grid->addWidget(new DisplayThumb(item.imageUrl, kSaleThumbSize, thumbnails, row), 0, 0, 2, 1, Qt::AlignTop);
    auto* title = new ui::ClampedLabel(item.displayTitle(), 2, row);
    title->setObjectName(QStringLiteral("lineTitle"));
    auto* quantity = ui::plainLabel(
        QStringLiteral("%1 × %2").arg(item.quantity).arg(displayMoney(item.unitPence())), row);
    quantity->setObjectName(QStringLiteral("lineQuantity"));
    QLabel* amount = ui::plainLabel(displayMoney(item.linePence()), row);
    amount->setObjectName(QStringLiteral("lineAmount"));
    QFont semiBold = amount->font();
    semiBold.setWeight(QFont::DemiBold);
    amount->setFont(semiBold);
    // Each line has a grid of its own, so only a shared minimum width keeps the columns before the
    // amount lined up from one line to the next.
    amount->setMinimumWidth(kLineAmountWidth);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(title, 0, 1);
    if (narrow) {
        // One line under the title, cut when it runs on.
        quantity->setWordWrap(false);
        // Ignored takes the text's own width out of the column's size, so a long quantity cannot
        // push the row wider than the view.
        quantity->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        grid->addWidget(quantity, 1, 1);
        grid->addWidget(amount, 0, 2, 2, 1);
    } else {
        grid->addWidget(quantity, 0, 2);
        grid->addWidget(amount, 0, 3);
    }
    // The title column takes all the spare width, which keeps the amount at the right edge.
    grid->setColumnStretch(1, 1);
    return row;
}

// The name becomes the row's object name and tells the rows apart; without a colour both labels
// keep the one they inherit.
QWidget* totalRow(const QString& label, const QString& amount, double scale, const std::optional<QColor>& color,
    const char* name, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QLatin1String(name));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    QLabel* left = sized(ui::plainLabel(label, row), scale, true);
    QLabel* right = sized(ui::plainLabel(amount, row), scale, true);
    // Every total row uses this same name for its amount, so look up the row first and the amount
    // inside it.
    right->setObjectName(QStringLiteral("amount"));
    if (color) {
        const QString style = QStringLiteral("color: %1;").arg(colourText(*color));
        left->setStyleSheet(style);
        right->setStyleSheet(style);
    }
    line->addWidget(left);
    line->addStretch(1);
    line->addWidget(right);
    return row;
}

QWidget* confirmation(const QString& text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("emailConfirm"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->addWidget(iconLabel(QStringLiteral("check_circle"), 20, QColor(0x2e, 0x7d, 0x32), row));
    QLabel* label = ui::plainLabel(text, row);
    // showEmailArea finds the label by this name, so the two must change together.
    label->setObjectName(QStringLiteral("emailConfirmText"));
    label->setWordWrap(true);
    line->addWidget(label, 1);
    return row;
}

// Centres the children in a column.
QVBoxLayout* centredColumn(QWidget* owner)
{
    auto* column = new QVBoxLayout(owner);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(12);
    return column;
}

} // namespace

QString displayMoney(qint64 pence) { return money::pounds(pence); }

// The placeholder goes up before anything else, so each early return leaves a finished label. A
// picture already at hand is used at once; otherwise the thumb waits for the settled signal.
DisplayThumb::DisplayThumb(std::optional<QString> url, int size, ProductThumbnails* thumbnails, QWidget* parent)
    : QLabel(parent), url_(std::move(url)), size_(size)
{
    setObjectName(QStringLiteral("displayThumb"));
    setFixedSize(size, size);
    setAlignment(Qt::AlignCenter);
    showPlaceholder();
    if (!url_ || !thumbnails)
        return;
    if (const QImage* image = thumbnails->image(*url_)) {
        take(*image);
        return;
    }
    // With this thumb as the context object the connection ends when the thumb is destroyed, which
    // matters because showLines replaces the thumbs on every rebuild.
    connect(thumbnails, &ProductThumbnails::settled, this, [this, thumbnails](const QString& settled) {
        // Every waiting thumb hears about every address that settles, so each one picks out its
        // own.
        if (settled != url_)
            return;
        // No image after settling means the placeholder simply stays.
        if (const QImage* image = thumbnails->image(settled))
            take(*image);
    });
}

// Sizes follow the thumb: at 48 the corner radius is 6 and the icon is int(22.08), that is 22.
void DisplayThumb::showPlaceholder()
{
    picture_ = false;
    setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                      .arg(colourText(palette().color(QPalette::AlternateBase)))
                      .arg(size_ / 8));
    setPixmap(ui::materialPixmap(
        QStringLiteral("wine_bar"), int(size_ * 0.46), palette().color(QPalette::PlaceholderText), devicePixelRatioF()));
}

void DisplayThumb::take(const QImage& image)
{
    // Leaving before picture_ is set keeps the placeholder and lets showsPicture go on answering
    // false.
    if (image.isNull())
        return;
    picture_ = true;
    // Drops the placeholder's background, which would otherwise show through the transparent parts
    // of a picture.
    setStyleSheet(QString());
    setPixmap(QPixmap::fromImage(rounded(image, size_)));
}

// Builds the lasting frame once: header, scrolling lines, and totals with the e-mail area beneath
// them. The show methods only refill the inner layouts, so they may run only after these members
// are set.
SellingView::SellingView(const PosLiveSession& session, const PosDisplayBranding& branding,
    ProductThumbnails* thumbnails, std::function<void(const QString&)> onCustomerEmail, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , branding_(branding)
    , thumbnails_(thumbnails)
    , onCustomerEmail_(std::move(onCustomerEmail))
{
    setObjectName(QStringLiteral("sellingView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new QFrame(this);
    header_->setObjectName(QStringLiteral("displayHeader"));
    auto* headerLine = new QHBoxLayout(header_);
    headerLine->setContentsMargins(16, 10, 16, 10);
    headerLabel_ = new QLabel(header_);
    headerLabel_->setObjectName(QStringLiteral("shopName"));
    headerLabel_->setTextFormat(Qt::PlainText);
    sized(headerLabel_, 1.3, true);
    headerLine->addWidget(headerLabel_);
    headerLine->addStretch(1);
    column->addWidget(header_);

    // Only the lines scroll, and they take all the spare height, so the totals stay in view
    // however long the sale grows.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    lines_ = new QWidget(scroll);
    linesLayout_ = new QVBoxLayout(lines_);
    linesLayout_->setContentsMargins(0, 0, 0, 0);
    linesLayout_->setSpacing(0);
    scroll->setWidget(lines_);
    column->addWidget(scroll, 1);

    totals_ = new QFrame(this);
    totals_->setObjectName(QStringLiteral("displayTotals"));
    // The id selector keeps the border on the frame itself; a bare rule would be inherited by the
    // labels inside.
    totals_->setStyleSheet(QStringLiteral("#displayTotals { border-top: 1px solid %1; }")
                               .arg(colourText(palette().color(QPalette::Mid))));
    auto* totalsColumn = new QVBoxLayout(totals_);
    totalsColumn->setContentsMargins(16, 12, 16, 12);
    // The totals have a layout of their own so that showTotals can clear it without touching the
    // e-mail field beside it.
    totalsLayout_ = new QVBoxLayout;
    totalsColumn->addLayout(totalsLayout_);
    emailArea_ = new QWidget(totals_);
    emailArea_->setObjectName(QStringLiteral("emailArea"));
    new QVBoxLayout(emailArea_);
    emailArea_->layout()->setContentsMargins(0, 8, 0, 0);
    totalsColumn->addWidget(emailArea_);
    column->addWidget(totals_);

    // Records the form the lines are about to be built in, for resizeEvent to compare with when
    // the width changes.
    laidOutNarrow_ = narrow();
    showHeader();
    showLines();
    showTotals();
    showEmailArea();
}

// Rebuilds the lines and totals on every call, while showEmailArea decides for itself whether
// anything must change. emailSubmitted_ is not reset, so a view must not be carried over to
// another sale.
void SellingView::setSession(const PosLiveSession& session)
{
    session_ = session;
    showLines();
    showTotals();
    showEmailArea();
}

// The lines and the e-mail area use no branding, so they stay; the totals take the primary colour
// for the discount and the amount to pay.
void SellingView::setBranding(const PosDisplayBranding& branding)
{
    branding_ = branding;
    showHeader();
    showTotals();
}

void SellingView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Rebuilds only when the width crosses kNarrowWidth: going from 500 to 490 does nothing, from
    // 490 to 470 it does. Exactly 480 counts as wide.
    if (narrow() != laidOutNarrow_) {
        laidOutNarrow_ = narrow();
        showLines();
    }
}

void SellingView::showHeader()
{
    header_->setStyleSheet(QStringLiteral("#displayHeader { background: %1; } #displayHeader QLabel { color: white; }")
                               .arg(colourText(branding_.primaryColor)));
    if (branding_.logo) {
        // The width follows the height, so a logo of 300 × 120 is drawn at 100 × 40. The pixmap
        // replaces any shop name in the label.
        headerLabel_->setPixmap(QPixmap::fromImage(
            branding_.logo->scaledToHeight(kLogoHeight, Qt::SmoothTransformation)));
        return;
    }
    headerLabel_->setPixmap({});
    headerLabel_->setText(branding_.shopName);
}

void SellingView::showLines()
{
    clear(linesLayout_);
    if (session_.items.isEmpty()) {
        QLabel* empty = ui::plainLabel(QStringLiteral("Scanning items…"), lines_);
        empty->setObjectName(QStringLiteral("scanningItems"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setStyleSheet(QStringLiteral("color: %1;").arg(colourText(palette().color(QPalette::PlaceholderText))));
        // The stretch gives the message the whole area, so its centred text stands in the middle.
        linesLayout_->addWidget(empty, 1);
        return;
    }
    // Walks backwards to put the line added last on top. The signed index is needed for the loop
    // to end, since it reaches -1, and also for an empty list. Three items appear as 2, 1, 0 with
    // dividers after 2 and 1.
    for (qsizetype i = session_.items.size() - 1; i >= 0; --i) {
        linesLayout_->addWidget(lineRow(session_.items[i], narrow(), thumbnails_, lines_));
        if (i > 0) {
            auto* divider = new QFrame(lines_);
            divider->setFrameShape(QFrame::HLine);
            divider->setFrameShadow(QFrame::Plain);
            divider->setStyleSheet(QStringLiteral("color: %1;").arg(colourText(palette().color(QPalette::Midlight))));
            linesLayout_->addWidget(divider);
        }
    }
    // Takes up the height left over, so a few lines stay at the top instead of spreading out.
    linesLayout_->addStretch(1);
}

void SellingView::showTotals()
{
    clear(totalsLayout_);
    // The flag alone decides whether these two rows appear; the amounts are not compared.
    if (session_.hasReduction) {
        totalsLayout_->addWidget(
            totalRow(QStringLiteral("Subtotal"), displayMoney(session_.subtotalPence), 1.0, std::nullopt, "subtotal", totals_));
        // The discount is worked out here: a subtotal of 2000 and a sale total of 1800 pence give
        // 200.
        totalsLayout_->addWidget(totalRow(QStringLiteral("Discount"),
            money::takenOff(displayMoney(session_.subtotalPence - session_.saleTotalPence)), 1.0, branding_.primaryColor,
            "discount", totals_));
    }
    totalsLayout_->addWidget(
        totalRow(QStringLiteral("Total"), displayMoney(session_.saleTotalPence), 1.5, std::nullopt, "total", totals_));
    // Shown only when the amount due is not the sale total, for example 1300 due on a total of
    // 1800; otherwise the row would repeat the figure above it.
    if (session_.amountDuePence != session_.saleTotalPence) {
        totalsLayout_->addWidget(totalRow(QStringLiteral("To pay"), displayMoney(session_.amountDuePence), 1.5,
            branding_.primaryColor, "toPay", totals_));
    }
    // A missing name and an empty one are treated alike, and neither gets a row.
    const QString name = session_.customerName.value_or(QString());
    if (!name.isEmpty()) {
        auto* row = new QWidget(totals_);
        row->setObjectName(QStringLiteral("customerName"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 0);
        line->addWidget(iconLabel(QStringLiteral("person"), 20, palette().color(QPalette::WindowText), row));
        line->addWidget(ui::plainLabel(name, row), 1);
        totalsLayout_->addWidget(row);
    }
}

// Switches between the entry field and a confirmation. An address in the session wins over
// emailSubmitted_, so the general wording gives way to the actual address once a session carries
// it. Repeated calls with nothing new leave the widgets alone.
void SellingView::showEmailArea()
{
    const QString cartEmail = session_.cartCustomerEmail.value_or(QString());
    std::optional<QString> confirmed;
    if (!cartEmail.isEmpty())
        confirmed = QStringLiteral("Your receipt will be emailed to ") + cartEmail + QStringLiteral(".");
    else if (emailSubmitted_)
        confirmed = QStringLiteral("We'll email your receipt when you've paid.");
    QLayout* area = emailArea_->layout();
    if (confirmed) {
        // The same sentence is already up, so the frequent session updates do not rebuild it.
        if (emailConfirm_ && emailConfirm_->text() == *confirmed)
            return;
        clear(area);
        // The field and its error label went with the clear. A null emailField_ is also how
        // submitEmail knows there is nothing to send.
        emailField_ = nullptr;
        emailError_ = nullptr;
        QWidget* row = confirmation(*confirmed, emailArea_);
        // Searching the new row rather than the whole area means an earlier row's label cannot be
        // found by mistake.
        emailConfirm_ = row->findChild<QLabel*>(QStringLiteral("emailConfirmText"));
        area->addWidget(row);
        return;
    }
    // The field stays as it is while the customer types.
    if (emailField_)
        return;
    // Reached on the first call, and again if the session's address disappears without the
    // customer having sent one here.
    clear(area);
    emailConfirm_ = nullptr;
    auto* row = new QWidget(emailArea_);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    emailField_ = new QLineEdit(row);
    emailField_->setObjectName(QStringLiteral("receiptEmail"));
    emailField_->setAccessibleName(QStringLiteral("Email for your receipt (optional)"));
    emailField_->setPlaceholderText(QStringLiteral("Email for your receipt (optional) — e.g. name@example.com"));
    emailField_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    // The ten extra characters leave room for stray spaces around a full-length address;
    // submitEmail trims them.
    emailField_->setMaxLength(int(kMostDisplayEmailLength) + 10);
    connect(emailField_, &QLineEdit::returnPressed, this, &SellingView::submitEmail);
    line->addWidget(emailField_, 1);
    auto* send = new QPushButton(QStringLiteral("Email me"), row);
    send->setObjectName(QStringLiteral("emailMe"));
    connect(send, &QPushButton::clicked, this, &SellingView::submitEmail);
    line->addWidget(send);
    area->addWidget(row);
    emailError_ = ui::plainLabel(QString(), emailArea_);
    emailError_->setObjectName(QStringLiteral("emailError"));
    emailError_->setStyleSheet(design::errorTextStyle(palette()));
    // Stays hidden until submitEmail turns an address down.
    emailError_->hide();
    area->addWidget(emailError_);
}

// Runs on Return, on the button, or when called directly. The address goes to the callback first,
// then the field gives way to the confirmation.
void SellingView::submitEmail()
{
    if (!emailField_)
        return;
    const QString email = emailField_->text().trimmed();
    // The address is optional, so sending nothing is not treated as a mistake.
    if (email.isEmpty())
        return;
    // The field and its text stay, so the customer can correct the address and send it again.
    if (!looksLikeDisplayEmail(email)) {
        emailError_->setText(kEmailLooksWrong);
        emailError_->show();
        return;
    }
    if (onCustomerEmail_)
        onCustomerEmail_(email);
    // Must be set before showEmailArea, which reads it to choose the confirmation. If the callback
    // has already brought in a session with the address, that wording stays.
    emailSubmitted_ = true;
    showEmailArea();
}

PaymentView::PaymentView(const PosLiveSession& session, const PosDisplayBranding& branding, QWidget* parent)
    : QWidget(parent), session_(session), branding_(branding)
{
    setObjectName(QStringLiteral("paymentView"));
    // redraw works through layout(), so the column has to exist before the first call.
    centredColumn(this);
    redraw();
}

void PaymentView::setSession(const PosLiveSession& session)
{
    // Skipping an equal session avoids replacing the spinner in the middle of its turn.
    if (session == session_)
        return;
    session_ = session;
    redraw();
}

void PaymentView::setBranding(const PosDisplayBranding& branding)
{
    branding_ = branding;
    redraw();
}

// Starts from the wording for a payment without a stage and lets the stage override it. The second
// line and the spinner appear only for stages that ask for them.
void PaymentView::redraw()
{
    clear(layout());
    QString icon = QStringLiteral("point_of_sale");
    QString title = QStringLiteral("Taking payment…");
    std::optional<QString> under;
    bool spinner = false;
    const QString amount = displayMoney(session_.amountDuePence);
    if (session_.paymentStage) {
        switch (*session_.paymentStage) {
        case PosPaymentStage::presentCard: {
            icon = QStringLiteral("contactless");
            title = QStringLiteral("Please tap your card");
            // A missing or unknown method falls through to the general card reader wording.
            const QString method = session_.paymentMethod.value_or(QString());
            if (method == QLatin1String("tapToPay"))
                under = QStringLiteral("Hold your card to this device — ") + amount;
            else if (method == QLatin1String("wisepad3"))
                under = QStringLiteral("Tap your card on the reader — ") + amount;
            else
                under = QStringLiteral("On the card reader — ") + amount;
            break;
        }
        case PosPaymentStage::processing:
            icon = QStringLiteral("hourglass_top");
            title = QStringLiteral("Processing…");
            under = QStringLiteral("Please wait");
            spinner = true;
            break;
        case PosPaymentStage::approved:
            icon = QStringLiteral("check_circle");
            title = QStringLiteral("Payment approved");
            break;
        }
    }
    layout()->addWidget(iconLabel(icon, 96, branding_.primaryColor, this));
    QLabel* heading = sized(ui::plainLabel(title, this), 2.0, true);
    heading->setObjectName(QStringLiteral("paymentTitle"));
    heading->setAlignment(Qt::AlignCenter);
    layout()->addWidget(heading);
    if (under) {
        QLabel* line = sized(ui::plainLabel(*under, this), 1.3);
        line->setObjectName(QStringLiteral("paymentLine"));
        line->setAlignment(Qt::AlignCenter);
        layout()->addWidget(line);
    }
    if (spinner) {
        auto* ring = new ui::ProgressRing(40, branding_.primaryColor, this);
        ring->setObjectName(QStringLiteral("paymentSpinner"));
        layout()->addWidget(ring);
        // QLayout's own addWidget takes no alignment, so it is set afterwards, once the layout
        // holds the ring.
        layout()->setAlignment(ring, Qt::AlignHCenter);
    }
}

// The content sits in a scroll area because the thanks, the QR card and the button together may be
// taller than the screen.
PaidView::PaidView(const PosLiveSession& session, const PosDisplayBranding& branding,
    std::function<void()> onRequestPrint, QWidget* parent)
    : QWidget(parent), session_(session), branding_(branding), onRequestPrint_(std::move(onRequestPrint))
{
    setObjectName(QStringLiteral("paidView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    // redraw finds the content by this name instead of through a member, so the two must match.
    content->setObjectName(QStringLiteral("paidContent"));
    centredColumn(content);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    redraw();
}

void PaidView::setSession(const PosLiveSession& session)
{
    if (session == session_)
        return;
    session_ = session;
    redraw();
}

void PaidView::setBranding(const PosDisplayBranding& branding)
{
    branding_ = branding;
    redraw();
}

void PaidView::redraw()
{
    auto* content = findChild<QWidget*>(QStringLiteral("paidContent"));
    QLayout* column = content->layout();
    clear(column);
    // The old button has just been discarded, so the pointer must not outlive it.
    print_ = nullptr;
    column->addWidget(iconLabel(QStringLiteral("check_circle"), 112, branding_.primaryColor, content));
    QLabel* thanks = sized(ui::plainLabel(QStringLiteral("Thank you!"), content), 2.2, true);
    thanks->setAlignment(Qt::AlignCenter);
    column->addWidget(thanks);
    QLabel* success = ui::plainLabel(QStringLiteral("Your payment was successful."), content);
    success->setAlignment(Qt::AlignCenter);
    column->addWidget(success);
    // This reads customerEmail, whereas SellingView confirms cartCustomerEmail.
    if (!session_.customerEmail.value_or(QString()).isEmpty()) {
        QLabel* onItsWay = ui::plainLabel(QStringLiteral("A receipt is on its way to your email."), content);
        onItsWay->setObjectName(QStringLiteral("receiptOnItsWay"));
        onItsWay->setAlignment(Qt::AlignCenter);
        column->addWidget(onItsWay);
    }
    // No receipt, no address in it and an empty address all come to an empty string, and then
    // there is no QR card.
    const QString statusPage = session_.receipt ? session_.receipt->orderStatusUrl.value_or(QString()) : QString();
    if (!statusPage.isEmpty()) {
        auto* card = new ui::ScannableQrCard(statusPage, QStringLiteral("Scan for your receipt"), kQrSize, false, content);
        column->addWidget(card);
        column->setAlignment(card, Qt::AlignHCenter);
    }
    // Text and state come from printRequested_, so a session or branding that arrives after the
    // press does not offer printing again.
    print_ = new QPushButton(ui::materialIcon(QStringLiteral("print"), palette().color(QPalette::ButtonText)),
        printRequested_ ? QStringLiteral("Printing at the counter…") : QStringLiteral("Print my receipt"), content);
    print_->setObjectName(QStringLiteral("printMyReceipt"));
    print_->setFixedWidth(kPrintButtonWidth);
    print_->setEnabled(!printRequested_);
    connect(print_, &QPushButton::clicked, this, &PaidView::requestPrint);
    column->addWidget(print_);
    column->setAlignment(print_, Qt::AlignHCenter);
}

void PaidView::requestPrint()
{
    // The disabled button already stops further clicks; this check covers direct calls, so the
    // callback runs at most once in the life of the view.
    if (printRequested_)
        return;
    // Flag and button change before the callback runs. If the callback leads to setSession, redraw
    // already sees the request, and print_, which redraw replaces, is not touched afterwards.
    printRequested_ = true;
    print_->setText(QStringLiteral("Printing at the counter…"));
    print_->setEnabled(false);
    if (onRequestPrint_)
        onRequestPrint_();
}

} // namespace ravelin::pos
