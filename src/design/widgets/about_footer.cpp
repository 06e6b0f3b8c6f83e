#include "design/widgets/about_footer.h"

#include <build_info.h>

#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QToolTip>
#include <QUrl>
#include <QUrlQuery>

namespace ravelin::design {

QString AboutFooter::versionLine(const QString& version, const QString& build)
{
    return build.isEmpty() ? QStringLiteral("Version %1").arg(version)
                           : QStringLiteral("Version %1  •  Build %2").arg(version, build);
}

AboutFooter::AboutFooter(QString supportAddress, std::function<void()> onVersionTap, QWidget* parent)
    : QWidget(parent), supportAddress_(std::move(supportAddress)), onVersionTap_(std::move(onVersionTap))
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(20, 12, 20, 20);

    auto* name = new QLabel(kAppName, this);
    QFont nameFont = name->font();
    nameFont.setPointSize(13);
    nameFont.setBold(true);
    name->setFont(nameFont);
    auto* company = new QLabel(kCompanyLine, this);
    QFont companyFont = company->font();
    companyFont.setPointSize(11);
    company->setFont(companyFont);
    company->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(name, 0, 0);
    layout->addWidget(company, 1, 0);

    const QString version = QString::fromLatin1(build::kVersion);
    const QString buildNumber = QString::fromLatin1(build::kBuildNumber);
    if (!version.isEmpty()) {
        version_ = new QLabel(versionLine(version, buildNumber), this);
        QFont versionFont = version_->font();
        versionFont.setPointSize(12);
        version_->setFont(versionFont);
        version_->setForegroundRole(QPalette::PlaceholderText);
        if (onVersionTap_)
            version_->setCursor(Qt::PointingHandCursor);
        version_->setObjectName(QStringLiteral("version"));
        version_->installEventFilter(this);
        layout->addWidget(version_, 2, 0);
    }
    if (!supportAddress_.isEmpty()) {
        address_ = new QLabel(supportAddress_, this);
        address_->setTextFormat(Qt::PlainText);
        QFont f = address_->font();
        f.setUnderline(true);
        address_->setFont(f);
        address_->setForegroundRole(QPalette::Highlight);
        address_->setCursor(Qt::PointingHandCursor);
        address_->installEventFilter(this);
        layout->addWidget(address_, 3, 0);
    }
}

bool AboutFooter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == version_ && onVersionTap_)
            onVersionTap_();
        else if (watched == address_)
            emailSupport();
    }
    return QWidget::eventFilter(watched, event);
}

void AboutFooter::emailSupport()
{
    QUrl mail(QStringLiteral("mailto:") + supportAddress_);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), kAppName + QStringLiteral(" — Support"));
    mail.setQuery(query);
    if (!QDesktopServices::openUrl(mail))
        QToolTip::showText(mapToGlobal(rect().center()), QStringLiteral("Could not open email client"), this, {}, 4000);
}

} // namespace ravelin::design
