/*
 * Edits the shop's logo, name and two colours, all held by the branding provider. Name and colours
 * are stored together when Save is pressed, while choosing or removing a logo takes effect at
 * once. Each path ends in the provider's set(), and the section redraws from the provider's value
 * through showBranding() and not from its own inputs. A chosen logo file is first checked in the
 * background, because decoding a picture could stall the window.
 */
#include "screens/settings/branding_section.h"

#include "platform/background.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/branding_provider.h"
#include "providers/store_cloud_config_notifier.h"
#include "screens/settings/settings_controls.h"
#include "widgets/form_field.h"
#include "widgets/transient_message.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

namespace ravelin::settings {

namespace {

constexpr int kLogoWidth = 80;
constexpr int kSwatchSide = 40;

// The picture scaled to the logo's width with rounded corners; null when the file
// cannot be shown.
QPixmap roundedLogo(const QString& path, qreal devicePixelRatio)
{
    const QImage image(path);
    if (image.isNull())
        return {};
    // Scaled in device pixels to stay sharp: at a ratio of 2 the picture is 160 pixels wide, and
    // setting the same ratio on the pixmap below makes it appear 80 wide. The corner radius is
    // multiplied likewise. The height follows from the proportions.
    const QImage scaled = image.scaledToWidth(int(kLogoWidth * devicePixelRatio), Qt::SmoothTransformation);
    QPixmap rounded(scaled.size());
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rounded.rect()), 8 * devicePixelRatio, 8 * devicePixelRatio);
    painter.setClipPath(clip);
    painter.drawImage(0, 0, scaled);
    // The painter must let go of the pixmap before its ratio is changed and it is returned.
    painter.end();
    rounded.setDevicePixelRatio(devicePixelRatio);
    return rounded;
}

// A "#" drawn before the text of a colour field.
QIcon hashMark(const QWidget* field)
{
    // The mark is a fixed picture in the field's text colour and font at the time of the call; it
    // does not follow a later palette change.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(field->palette().color(QPalette::Text));
    painter.setFont(field->font());
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("#"));
    return QIcon(pixmap);
}

// Six characters at most, with any "#" typed or pasted dropped: the field shows its own.
class ColourValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& position) const override
    {
        // Counts the marks before the cursor so that it stays beside the same character once they
        // are gone. With "#12#3" and the cursor at 3, one mark lies before it; the text becomes
        // "123" and the cursor moves to 2.
        const int before = int(input.left(position).count(u'#'));
        input.remove(u'#');
        position -= before;
        // The length is measured after the removal, so a pasted "#A1B2C3" fits. Only the length is
        // judged: empty, short and non-hex texts pass too.
        return input.size() <= 6 ? Acceptable : Invalid;
    }
};

ui::FormField* colourField(const QString& label, QWidget* parent)
{
    auto* field = new ui::FormField(label, ui::FormField::Echo::Normal, parent);
    field->edit()->setValidator(new ColourValidator(field->edit()));
    field->edit()->addAction(hashMark(field->edit()), QLineEdit::LeadingPosition);
    return field;
}

QFrame* swatch(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    // paintSwatch() selects the frame by this name; if they differ, the colour is not drawn.
    frame->setObjectName(QStringLiteral("swatch"));
    frame->setFixedSize(kSwatchSide, kSwatchSide);
    return frame;
}

void paintSwatch(QFrame* frame, const QColor& colour)
{
    frame->setStyleSheet(QStringLiteral("QFrame#swatch{background:%1;border:1px solid %2;border-radius:6px;}")
                             .arg(colour.name(), frame->palette().color(QPalette::Mid).name()));
    frame->setToolTip(colour.name().toUpper());
}

// The colour as saved: trimmed, every "#" removed.
QString colourText(const ui::FormField* field) { return field->text().trimmed().remove(u'#'); }

// Why the file cannot be the logo, or nothing when it can. Reads the file.
std::optional<QString> logoProblem(const QString& path)
{
    // The checks run from cheap to costly: the size is compared before anything is decoded, so an
    // oversized file is never loaded. This runs on a background thread and must not touch widgets.
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return QStringLiteral("The logo file could not be read.");
    if (info.size() > StoreCloudConfigNotifier::kMaxLogoBytes)
        return QStringLiteral("The logo is larger than 5 MB. Choose a smaller picture.");
    QImageReader reader(path);
    // Decodes the whole picture instead of going by the file's suffix, so a renamed text file is
    // refused.
    if (reader.read().isNull())
        return QStringLiteral("That file is not a picture. Choose a PNG or JPEG image.");
    return std::nullopt;
}

} // namespace

BrandingSection::BrandingSection(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    logo_ = new QLabel(this);
    logo_->setObjectName(QStringLiteral("logo"));
    logo_->setTextFormat(Qt::PlainText);
    column->addWidget(logo_, 0, Qt::AlignLeft);
    auto* logoButtons = new QHBoxLayout;
    pick_ = outlinedButton(QStringLiteral("Set logo"), QStringLiteral("image"), this);
    connect(pick_, &QPushButton::clicked, this, &BrandingSection::pickLogo);
    remove_ = new QPushButton(QStringLiteral("Remove"), this);
    remove_->setFlat(true);
    remove_->setAutoDefault(false);
    connect(remove_, &QPushButton::clicked, this, &BrandingSection::clearLogo);
    logoButtons->addWidget(pick_);
    logoButtons->addWidget(remove_);
    logoButtons->addStretch(1);
    column->addLayout(logoButtons);

    shopName_ = new ui::FormField(QStringLiteral("Shop name"), ui::FormField::Echo::Normal, this);
    column->addWidget(shopName_);
    primary_ = colourField(QStringLiteral("Primary colour (hex)"), this);
    accent_ = colourField(QStringLiteral("Accent colour (hex)"), this);
    primarySwatch_ = swatch(this);
    accentSwatch_ = swatch(this);
    for (const auto& [field, mark] : {std::pair{primary_, primarySwatch_}, std::pair{accent_, accentSwatch_}}) {
        auto* row = new QHBoxLayout;
        field->setMaximumWidth(240);
        row->addWidget(field, 1);
        row->addWidget(mark, 0, Qt::AlignBottom);
        row->addStretch(1);
        column->addLayout(row);
    }
    save_ = filledButton(QStringLiteral("Save Branding"), QString(), this);
    connect(save_, &QPushButton::clicked, this, &BrandingSection::saveBranding);
    column->addWidget(save_, 0, Qt::AlignLeft);

    // The colour inputs get their text only here. Later changes of the provider reach the swatches
    // and, if it is empty, the shop name, but not these two inputs.
    const BrandingConfig branding = container_.read(brandingProvider);
    shopName_->setText(branding.shopName);
    primary_->setText(branding.primaryColorHex);
    accent_->setText(branding.secondaryColorHex);
    follow(this, container_, brandingProvider, [this](const BrandingConfig& b) { showBranding(b); });
}

void BrandingSection::showBranding(const BrandingConfig& branding)
{
    // A missing path and an empty one both mean that there is no logo.
    const bool hasLogo = branding.logoPath && !branding.logoPath->isEmpty();
    logo_->setVisible(hasLogo);
    if (hasLogo) {
        const QPixmap picture = roundedLogo(*branding.logoPath, devicePixelRatioF());
        // A path whose file cannot be shown still counts as a logo, so Remove stays visible and
        // the stale path can be cleared.
        if (picture.isNull()) {
            logo_->setPixmap({});
            logo_->setText(QStringLiteral("Logo file not found"));
        } else {
            logo_->setPixmap(picture);
        }
    }
    pick_->setText(hasLogo ? QStringLiteral("Change logo") : QStringLiteral("Set logo"));
    remove_->setVisible(hasLogo);
    // The swatches show the stored colours, so typing a new value does not change them until it
    // has been saved.
    paintSwatch(primarySwatch_, branding.primaryColor());
    paintSwatch(accentSwatch_, branding.secondaryColor());
    // A name that arrives while the field is still empty fills it; typed text stays.
    if (shopName_->text().trimmed().isEmpty() && !branding.shopName.isEmpty())
        shopName_->setText(branding.shopName);
}

void BrandingSection::saveBranding()
{
    // The logo members are left as constructed, since the logo is stored by its own two methods.
    BrandingChange change;
    change.shopName = shopName_->text().trimmed();
    change.primaryColorHex = colourText(primary_);
    change.secondaryColorHex = colourText(accent_);
    // An Error thrown by set() is shown and the return skips the success message; the inputs keep
    // what was typed.
    try {
        container_.notifier(brandingProvider).set(change);
    } catch (const Error& e) {
        ui::showTransientMessage(this, QStringLiteral("Save failed: ") + e.message(), ui::MessageTone::Error);
        return;
    }
    ui::showTransientMessage(this, QStringLiteral("Branding saved"));
}

QFileDialog* BrandingSection::pickLogo()
{
    auto* dialog = new QFileDialog(this, QStringLiteral("Choose a logo"));
    dialog->setObjectName(QStringLiteral("logoPicker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp)"));
    // fileSelected comes only when a file is accepted, so cancelling changes nothing. The name
    // filter merely narrows the list; logoProblem() decides whether the file will do.
    connect(dialog, &QFileDialog::fileSelected, this, &BrandingSection::useLogoFile);
    dialog->open();
    return dialog;
}

void BrandingSection::useLogoFile(const QString& path)
{
    if (!path.isEmpty())
        platform::startDetached(checkAndUseLogo(path), QStringLiteral("set-logo"));
}

// The path is taken by value because the coroutine outlives the signal's argument.
QCoro::Task<> BrandingSection::checkAndUseLogo(QString path)
{
    QPointer self(this);
    state::ProviderContainer& container = container_;
    // The copy of the path belongs to the background job, which therefore needs nothing from the
    // section.
    auto check = [path] { return logoProblem(path); };
    const std::optional<QString> problem = co_await platform::runInBackground(std::move(check));
    // The section may have been closed during the check. The chosen file is then dropped without
    // being stored, and no member may be used.
    if (!self)
        co_return;
    if (problem) {
        ui::showTransientMessage(this, *problem, ui::MessageTone::Error);
        co_return;
    }
    BrandingChange change;
    // Only the path is set, so unsaved text in the name and colour inputs is not stored along with
    // it.
    change.logoPath = path;
    container.notifier(brandingProvider).set(change);
}

void BrandingSection::clearLogo()
{
    BrandingChange change;
    // Removal needs its own flag, as saveBranding() also sends a change without a path and does
    // not mean to remove the logo.
    change.clearLogo = true;
    container_.notifier(brandingProvider).set(change);
}

} // namespace ravelin::settings
