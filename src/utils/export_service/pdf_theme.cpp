#include "utils/export_service/pdf_theme.h"

#include "platform/crash_log.h"

#include <QFontDatabase>

namespace ravelin {

namespace {

// The first family of the font file, registered with the font database; empty when the
// file is missing or unreadable.
QString registeredFamily(const QString& path)
{
    const int id = QFontDatabase::addApplicationFont(path);
    return id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
}

} // namespace

PdfTheme PdfTheme::load(const QString& folder)
{
    const QString standIn = registeredFamily(QStringLiteral(":/assets/fonts/LiberationSans-Regular.ttf"));
    const QString standInBoldItalic = registeredFamily(QStringLiteral(":/assets/fonts/LiberationSans-BoldItalic.ttf"));
    // The position in this list is the face's index in `faces_`, so the order must match PdfFace:
    // regular, bold, italic.
    const struct {
        const char* file;
        QFont::Weight weight;
        bool italic;
    } own[] = {
        {"Nunito-Regular.ttf", QFont::Normal, false},
        {"Nunito-Bold.ttf", QFont::Bold, false},
        {"Nunito-Italic.ttf", QFont::Normal, true},
    };
    PdfTheme theme;
    for (int i = 0; i < 3; ++i) {
        const QString family = registeredFamily(folder + u'/' + QLatin1String(own[i].file));
        theme.faces_[i] = family.isEmpty() ? Face{standIn} : Face{family, own[i].weight, own[i].italic, true};
    }
    theme.faces_[int(PdfFace::boldItalic)] = Face{standInBoldItalic, QFont::Bold, true};
    return theme;
}

QFont PdfTheme::font(PdfFace face, double pointSize) const
{
    const Face& f = faces_[int(face)];
    QFont font(f.family);
    font.setPointSizeF(pointSize);
    font.setWeight(f.weight);
    font.setItalic(f.italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

bool PdfTheme::hasOwnFace(PdfFace face) const { return faces_[int(face)].own; }

const PdfTheme& pdfTheme()
{
    // The initialiser of a static local runs once, so the fonts are registered and the breadcrumb
    // is left at most once a run.
    static const PdfTheme theme = [] {
        PdfTheme loaded = PdfTheme::load(QStringLiteral(":/assets/fonts"));
        if (!loaded.hasOwnFace(PdfFace::regular))
            platform::CrashLog::breadcrumb(
                QStringLiteral("The Nunito faces are not bundled: documents are set in Liberation Sans"));
        return loaded;
    }();
    return theme;
}

} // namespace ravelin
