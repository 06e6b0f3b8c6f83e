/*
 * Finds the till a display device should pair with, from camera pictures or typed text, and
 * reports it through a callback. Each arriving picture updates the preview and, if no read is
 * under way, goes to the thread pool; the texts found come back to this widget's thread and are
 * tried as pairing codes. Typed text goes through the same parser first and then through shorter
 * forms. Both ways end in pair(), which compares the stores, stops the camera and calls back.
 */
#include "screens/pos/pairing_scanner_view.h"

#include "design/widgets/theme.h"
#include "widgets/plain_label.h"
#include "widgets/qr_frame_source.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace ravelin::pos {

namespace {
constexpr int kPreviewSize = 320;
}

PairingScannerView::PairingScannerView(QString ownStoreId, std::function<void(const CustomerDisplayPairing&)> onPaired,
    std::unique_ptr<ui::QrFrameSource> frames, QWidget* parent)
    : QWidget(parent), ownStoreId_(std::move(ownStoreId)), onPaired_(std::move(onPaired)), frames_(std::move(frames))
{
    setObjectName(QStringLiteral("pairingScannerView"));
    if (!frames_)
        frames_ = std::make_unique<ui::CameraFrameSource>();
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    QLabel* title = ui::boldPlainLabel(QStringLiteral("Customer display"), this);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QLabel* line = ui::plainLabel(QStringLiteral("On the till, open the POS and tap \"Pair customer display\", then "
                                                 "point this device at the QR code shown."),
        this);
    line->setAlignment(Qt::AlignCenter);
    column->addWidget(line);

    preview_ = new QLabel(this);
    preview_->setObjectName(QStringLiteral("cameraPreview"));
    preview_->setFixedSize(kPreviewSize, kPreviewSize);
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setWordWrap(true);
    preview_->setTextFormat(Qt::PlainText);
    preview_->setStyleSheet(QStringLiteral("background: #202124; color: white; border-radius: 12px;"));
    if (!frames_->hasCamera())
        preview_->setText(QStringLiteral("No camera found on this device — enter the code manually."));
    column->addWidget(preview_, 0, Qt::AlignCenter);

    errorLabel_ = ui::plainLabel(QString(), this);
    errorLabel_->setObjectName(QStringLiteral("pairingError"));
    errorLabel_->setAlignment(Qt::AlignCenter);
    errorLabel_->setStyleSheet(design::errorTextStyle(palette()));
    errorLabel_->hide();
    column->addWidget(errorLabel_);

    auto* manual = new QPushButton(QStringLiteral("Enter code manually"), this);
    manual->setObjectName(QStringLiteral("enterCodeManually"));
    manual->setFlat(true);
    connect(manual, &QPushButton::clicked, this, [this] { showManualEntry(); });
    column->addWidget(manual, 0, Qt::AlignCenter);
    column->addStretch(1);

    connect(frames_.get(), &ui::QrFrameSource::frameArrived, this, &PairingScannerView::takeFrame);
    connect(&reading_, &QFutureWatcher<QStringList>::finished, this,
        [this] { takeDetection(reading_.future().result()); });
    // Started last, so that the labels and connections are in place before the first picture
    // arrives.
    frames_->start();
}

PairingScannerView::~PairingScannerView()
{
    // The order matters: once the source is stopped no new read begins, so the wait below is for
    // one read at most.
    frames_->stop();
    reading_.waitForFinished();
}

void PairingScannerView::takeFrame(const QImage& picture)
{
    if (!picture.isNull()) {
        // Scales until the square is covered and lets the label cut off the rest: a 640x480
        // picture becomes about 427x320, of which the middle 320 columns show. The read below
        // still gets the whole picture, so a code outside the preview can be found.
        preview_->setPixmap(QPixmap::fromImage(picture.scaled(
            kPreviewSize, kPreviewSize, Qt::KeepAspectRatioByExpanding, Qt::FastTransformation)));
    }
    // One picture is read at a time on the thread pool; pictures arriving meanwhile are
    // dropped.
    if (paired_ || reading_.isRunning())
        return;
    // The picture is captured by value, so the worker keeps its own image after this call returns.
    reading_.setFuture(QtConcurrent::run([picture] { return ui::readQrCodes(picture); }));
}

void PairingScannerView::takeDetection(const QStringList& codes)
{
    // A read begun before a typed code was paired can finish after it; its result is dropped here.
    if (paired_)
        return;
    for (const QString& code : codes) {
        // The first text that parses ends the search of this picture. If pair() refuses it for its
        // store, paired_ stays false and the next picture is read as usual.
        if (const std::optional<CustomerDisplayPairing> pairing = CustomerDisplayPairing::tryParse(code)) {
            pair(*pairing);
            return;
        }
    }
}

QDialog* PairingScannerView::showManualEntry()
{
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("pairWithTill"));
    dialog->setWindowTitle(QStringLiteral("Pair with till"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(ui::boldPlainLabel(QStringLiteral("Pair with till"), dialog));
    column->addWidget(ui::plainLabel(QStringLiteral("Till code"), dialog));
    auto* field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("tillCode"));
    field->setPlaceholderText(QStringLiteral("Shown under the QR on the till"));
    column->addWidget(field);
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton* pairButton = buttons->addButton(QStringLiteral("Pair"), QDialogButtonBox::AcceptRole);
    pairButton->setObjectName(QStringLiteral("pair"));
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, dialog, [this, dialog, field] {
        // The text is taken before the dialog closes, because closing also schedules its deletion.
        // Submitting comes after that, so an error message or the callback does not run behind an
        // open dialog.
        const QString text = field->text();
        dialog->accept();
        submitManual(text);
    });
    dialog->open();
    field->setFocus();
    return dialog;
}

void PairingScannerView::submitManual(const QString& typed)
{
    const QString text = typed.trimmed();
    // Blank input changes nothing, and an earlier error message stays up.
    if (text.isEmpty())
        return;
    if (const std::optional<CustomerDisplayPairing> pairing = CustomerDisplayPairing::tryParse(text)) {
        pair(*pairing);
        return;
    }
    // "<store id>|<till id>", else a till id of this device's own store (none without one).
    CustomerDisplayPairing typedPairing{ownStoreId_, text, QString()};
    // "shop1|till7" gives store "shop1" and till "till7", while "till7" alone keeps this device's
    // own store. Text with an empty side or a second bar, such as "|till7" or "a|b|c", is not
    // split: it stays whole as the till id and goes on to the check below.
    const QStringList parts = text.split(u'|');
    if (parts.size() == 2 && !parts[0].isEmpty() && !parts[1].isEmpty())
        typedPairing = CustomerDisplayPairing{parts[0].trimmed(), parts[1].trimmed(), QString()};
    // The ids become a document path on this device: each must be one segment.
    if (!CustomerDisplayPairing::isPathSegment(typedPairing.storeId)
        || !CustomerDisplayPairing::isPathSegment(typedPairing.tillId)) {
        setError(kInvalidCode);
        return;
    }
    pair(typedPairing);
}

void PairingScannerView::pair(const CustomerDisplayPairing& pairing)
{
    // A device without a store of its own accepts a till of any store; only a known, different
    // store is refused.
    if (!ownStoreId_.isEmpty() && pairing.storeId != ownStoreId_) {
        setError(kOtherStore);
        return;
    }
    // Set before the camera stops, so that a read still running is ignored when it finishes. The
    // callback comes last, and no member is used after it, in case it replaces this view.
    paired_ = true;
    frames_->stop();
    onPaired_(pairing);
}

void PairingScannerView::setError(const QString& message)
{
    // The message stays while scanning goes on, until another one replaces it.
    error_ = message;
    errorLabel_->setText(message);
    errorLabel_->show();
}

} // namespace ravelin::pos
