#pragma once

#include <QFont>
#include <QString>

namespace ravelin {

enum class PdfFace { regular, bold, italic, boldItalic };

// The typefaces every document is set in: Nunito in regular, bold and italic. A face the
// application does not carry is replaced by the Helvetica stand-in (Liberation Sans) in
// its regular weight, so text set in it loses its style; bold italic, which Nunito is
// not given in, is always the stand-in's bold italic.
class PdfTheme {
public:
    // Base sizes in points: the default text, the line spacing of paragraphs and
    // bullets, and the headings of levels 1 to 6.
    static constexpr double kTextSize = 12;
    static constexpr double kLineSpacing = 5;
    static constexpr double kHeadingSizes[6] = {24, 18, 16.8, 15.6, 14.4, 13.2};

    // The Nunito faces under this resource or file folder, registered with the font
    // database; the stand-in always comes from the application's own resources.
    static PdfTheme load(const QString& folder);

    // The face at this size; hinting off, so text measures the same on every device.
    QFont font(PdfFace face, double pointSize) const;
    // Whether the face is Nunito, not the stand-in.
    bool hasOwnFace(PdfFace face) const;

private:
    struct Face {
        QString family;
        QFont::Weight weight = QFont::Normal;
        bool italic = false;
        bool own = false;
    };
    Face faces_[4];
};

// The documents' theme, loaded from the application's own fonts the first time a
// document needs it and kept for the run. Call it on the user-interface thread.
const PdfTheme& pdfTheme();

} // namespace ravelin
