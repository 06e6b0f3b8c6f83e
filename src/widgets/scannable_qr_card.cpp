/*
 * Shows a code as a QR symbol on a white card, with its text beneath and optionally a caption and
 * a copy button. The modules are computed once in the constructor and kept by the symbol widget,
 * which paints them at its current size, so setQrSize() needs no new encoding. If encoding fails,
 * an error text takes the symbol's place and qr_ stays null, which both size methods check.
 */
#include "widgets/scannable_qr_card.h"

#include "design/widgets/theme.h"
#include "platform/error.h"
#include "utils/qr_modules.h"
#include "widgets/transient_message.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace ravelin::ui {

namespace {

// The light margin scanners need around the symbol, in modules.
constexpr int kQuietModules = 4;

// The modules drawn dark on white, the symbol and its quiet zone filling the square.
class QrSymbol : public QWidget {
public:
    QrSymbol(QList<QList<bool>> modules, int size, QWidget* parent) : QWidget(parent), modules_(std::move(modules))
    {
        setObjectName(QStringLiteral("qrSymbol"));
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        // The quiet zone counts on both sides: 21 modules span 21 + 8 = 29, so a 290-pixel square
        // gives modules of 10 pixels.
        const int count = int(modules_.size()) + 2 * kQuietModules;
        const double module = double(width()) / count;
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        for (int y = 0; y < modules_.size(); ++y) {
            // The row count bounds the columns too, so the grid has to be square.
            for (int x = 0; x < modules_.size(); ++x) {
                if (!modules_[y][x])
                    continue;
                // Edges on whole pixels, so neighbouring modules leave no seams.
                const QPoint from(int(std::lround((x + kQuietModules) * module)), int(std::lround((y + kQuietModules) * module)));
                // The far edge is rounded just as the next module's near edge is, so the two meet.
                // With 7.5-pixel modules, columns 0 and 1 cover pixels 30 to 37 and 38 to 44.
                const QPoint to(int(std::lround((x + kQuietModules + 1) * module)),
                    int(std::lround((y + kQuietModules + 1) * module)));
                // QRect includes both corners it is built from, so one pixel comes off the far
                // corner to avoid overlapping the neighbour.
                painter.drawRect(QRect(from, to - QPoint(1, 1)));
            }
        }
    }

private:
    QList<QList<bool>> modules_;
};

QLabel* plainLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    // Left to detect the format itself, QLabel would render a code such as "<b>1</b>" as a bold 1
    // instead of showing its characters.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

ScannableQrCard::ScannableQrCard(QString code, std::optional<QString> caption, int size, bool offerCopy, QWidget* parent)
    : QFrame(parent), code_(std::move(code))
{
    // The style sheet selects by this name, so renaming one without the other loses the white
    // background.
    setObjectName(QStringLiteral("scannableQrCard"));
    // The card stays white in a dark theme too: the symbol must be dark on light.
    setStyleSheet(QStringLiteral("#scannableQrCard { background: white; border-radius: 12px; }"
                                 " #scannableQrCard QLabel { color: black; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);
    try {
        qr_ = new QrSymbol(qrModules(code_, QrErrorCorrection::medium), size, this);
        layout->addWidget(qr_, 0, Qt::AlignHCenter);
    } catch (const Error&) {
        // The only failure is a text longer than any QR code holds; it is shown below.
        QLabel* failure = plainLabel(QStringLiteral("This code is too long to show as a QR code."), "qrFailure", this);
        failure->setStyleSheet(design::errorTextStyle(palette()));
        layout->addWidget(failure);
    }
    QLabel* codeLabel = plainLabel(code_, "qrCodeText", this);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(mono.pointSizeF() * 1.3);
    codeLabel->setFont(mono);
    layout->addWidget(codeLabel);
    if (caption)
        layout->addWidget(plainLabel(*caption, "qrCaption", this));
    if (offerCopy) {
        copy_ = new QPushButton(QStringLiteral("Copy code"), this);
        copy_->setObjectName(QStringLiteral("copyCodeButton"));
        connect(copy_, &QPushButton::clicked, this, [this] {
            // Takes the stored code, so the result does not depend on what is selected in the
            // label.
            QGuiApplication::clipboard()->setText(code_);
            showTransientMessage(this, QStringLiteral("Code copied to clipboard"));
        });
        layout->addWidget(copy_, 0, Qt::AlignHCenter);
    }
}

// Zero means there is no symbol, because encoding failed.
int ScannableQrCard::qrSize() const { return qr_ ? qr_->width() : 0; }

void ScannableQrCard::setQrSize(int size)
{
    if (qr_)
        qr_->setFixedSize(size, size);
}

} // namespace ravelin::ui
