#include "utils/suppliers/supplier_links.h"

#include <QFileInfo>
#include <QStringList>

namespace ravelin {

std::optional<QUrl> orderWebsiteUrl(const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text.startsWith(QLatin1String("http")) ? text : QStringLiteral("https://") + text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QUrl> priceListFileUrl(const QString& path)
{
    static const QStringList kinds = {QStringLiteral("pdf"), QStringLiteral("xlsx"), QStringLiteral("xls"), QStringLiteral("csv")};
    if (path.startsWith(QLatin1String("\\\\")) || path.startsWith(QLatin1String("//")) || path.contains(QLatin1String("://")))
        return std::nullopt;
    const QFileInfo info(path);
    if (!info.isAbsolute() || !info.isFile() || !kinds.contains(info.suffix().toLower()))
        return std::nullopt;
    return QUrl::fromLocalFile(info.absoluteFilePath());
}

} // namespace ravelin
