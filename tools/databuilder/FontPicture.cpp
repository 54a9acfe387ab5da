/*
 * Loads a TrueType file into Qt's font database and draws each printable character white on black
 * into its own clipped cell of an RGB image. It then removes the font again and copies the image
 * into a three-channel Picture. fontCandidates gives a null-terminated list of files for callers
 * to try in turn.
 */
#include "tools/databuilder/FontPicture.h"

#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QString>

const char* const* fontCandidates()
{
    static const char* const files[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        nullptr,
    };
    return files;
}

Picture makeFontPicture(const std::string& fontFile, const FontLayout& layout, std::string* error)
{
    // Loading the file itself (instead of asking for a family) makes the
    // picture independent of which fonts the machine prefers.
    const int id = QFontDatabase::addApplicationFont(QString::fromStdString(fontFile));
    // A negative id means the file could not be loaded; that case and a font with no family both
    // give an empty picture.
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        if (error)
            *error = "cannot load font " + fontFile;
        return {};
    }
    QFont font(families.first());
    // Ascent plus descent of the DejaVu faces is about 1.17 em; leave a pixel
    // of room above and below inside the cell.
    font.setPixelSize(static_cast<int>((layout.cellHeight - 2) / 1.17));
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));

    const int width = layout.columns * layout.cellWidth;
    const int height = layout.rows * layout.cellHeight;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        // The painter lives in its own block, so it has finished with the image before the font is
        // removed and the pixels are read.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        const QFontMetrics metrics(font);
        // The baseline sits one ascent below a one-pixel margin at the top of the cell.
        const int baseline = 1 + metrics.ascent();
        for (int code = layout.firstChar; code <= 126; ++code) {
            const int cell = code - layout.firstChar;
            // Characters that do not fit the grid are dropped; the default 16 × 16 cells hold all
            // 95.
            if (cell >= layout.columns * layout.rows)
                break;
            const int x = (cell % layout.columns) * layout.cellWidth;
            const int y = (cell / layout.columns) * layout.cellHeight;
            painter.save();
            // The clip keeps a wide glyph out of the neighbouring cells.
            painter.setClipRect(x, y, layout.cellWidth, layout.cellHeight);
            painter.drawText(x + 1, y + baseline, QString(QChar(code)));
            painter.restore();
        }
    }
    QFontDatabase::removeApplicationFont(id);

    Picture picture(width, height, 3);
    for (int y = 0; y < height; ++y) {
        // RGB32 scanlines hold one QRgb per pixel.
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            picture.set(x, y, static_cast<std::uint8_t>(qRed(line[x])), static_cast<std::uint8_t>(qGreen(line[x])),
                        static_cast<std::uint8_t>(qBlue(line[x])));
    }
    return picture;
}
