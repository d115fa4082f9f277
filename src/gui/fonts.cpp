// The fonts of the windows (see fonts.h).
#include "fonts.h"

#include "platform/fontsetup.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// `font` at the pixel size at which it has the given cell height (see WithCellHeight), measured
// first at the size that `expectedCellPerPixel` gives, or where that is 0 the proportion of the
// face measured last.
QFont SizedByCell(QFont font, int cellHeight, qreal expectedCellPerPixel) {
    // Never freed: fonts must not outlive the application object at the program's end.
    static auto* measured = new QHash<QString, QFont>;
    static qreal cellPerPixel = 0;  // of the face measured last
    const QString key = font.key() + QLatin1Char('/') + QString::number(cellHeight);
    if (const auto found = measured->constFind(key); found != measured->constEnd()) return *found;
    if (expectedCellPerPixel <= 0 && cellPerPixel <= 0) {
        // First, the application's font, which the windows have loaded already.
        const QFont standard;
        const QFontMetricsF metrics(standard);
        const int pixels = QFontInfo(standard).pixelSize();
        cellPerPixel = pixels > 0 ? (metrics.ascent() + metrics.descent()) / pixels : 1;
    }
    qreal perPixel = expectedCellPerPixel > 0 ? expectedCellPerPixel : cellPerPixel;
    const auto sizeFor = [cellHeight](qreal proportion) {
        return std::max(1, static_cast<int>(std::lround(cellHeight / (proportion > 0 ? proportion : 1))));
    };
    // Measured at the size expected; should this face's proportion give another, that one.
    const int size = sizeFor(perPixel);
    font.setPixelSize(size);
    const QFontMetricsF metrics(font);
    if (metrics.ascent() + metrics.descent() > 0) perPixel = (metrics.ascent() + metrics.descent()) / size;
    cellPerPixel = perPixel;
    font.setPixelSize(sizeFor(perPixel));
    measured->insert(key, font);
    return font;
}

}  // namespace

QFont WithCellHeight(QFont font, int cellHeight) { return SizedByCell(std::move(font), cellHeight, 0); }

QFont WithLetterHeight(QFont font, int cellHeight) {
    const double designCapPerCell = DesignCapPerCell();
    if (designCapPerCell <= 0) return WithCellHeight(font, cellHeight);
    static auto* measured = new QHash<QString, QFont>;  // never freed, as above
    const QString key = font.key() + QLatin1Char('/') + QString::number(cellHeight);
    if (const auto found = measured->constFind(key); found != measured->constEnd()) return *found;
    // The capitals' height per pixel, measured large: a face without it in its tables (DejaVu)
    // gives that of its hinted "H", whole pixels, which at text sizes would be a rough measure.
    // Measured on a copy of the face as loaded at the font's own size, made large (QRawFont): a
    // font of a new size goes through the font configuration's whole match, milliseconds each
    // at the start, where the copy only sets up the face's scale.
    // The regular face's, which the windows have loaded already, for the bold too: a family's
    // capitals are as tall in each weight (DejaVu Sans, Noto Sans and Cantarell alike).
    constexpr int kProbePixels = 100;
    QFont regular(font);
    regular.setBold(false);
    QRawFont probe = QRawFont::fromFont(regular);
    if (!probe.isValid()) return WithCellHeight(font, cellHeight);
    probe.setPixelSize(kProbePixels);
    const qreal capPerPixel = probe.capHeight() / kProbePixels;
    if (capPerPixel <= 0) return WithCellHeight(font, cellHeight);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(cellHeight * designCapPerCell / capPerPixel))));
    measured->insert(key, font);
    return font;
}

QFont FittingFont(QFont font, const QString& text, int width, int smallest) {
    for (int size = font.pixelSize(); size > smallest; --size) {
        font.setPixelSize(size);
        if (std::ceil(QFontMetricsF(font).horizontalAdvance(text)) <= width) return font;
    }
    if (font.pixelSize() > smallest) font.setPixelSize(smallest);
    return font;
}

QFont FixedFont(int cellHeight) {
    QFont font;
    // Asked for only where it is: the search for a face that is not there costs the start.
    static const bool consolas = QFontDatabase::families().contains(QStringLiteral("Consolas"));
    qreal expectedCellPerPixel = 0;
    if (consolas) {
        font.setFamilies({QStringLiteral("Consolas")});
    } else {
        // One family: a second (the "monospace" alias) would have the fonts' lookup work out the
        // whole list of fallback faces as the font is loaded, where the style hint below finds a
        // fixed-pitch face anyway should this one be missing.
        font.setFamilies({QStringLiteral("DejaVu Sans Mono")});
        // Its cell, ascent 1901 plus descent 483 per 2048 units of size: measured at the size it
        // is drawn at whatever the application's face (Noto Sans's cell is larger).
        expectedCellPerPixel = (1901.0 + 483.0) / 2048.0;
    }
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return SizedByCell(font, cellHeight, expectedCellPerPixel);
}

QFont SizedFont(int cellHeight, bool bold) {
    QFont font;
    font.setBold(bold);
    return WithLetterHeight(font, cellHeight);
}

void NameGenericFace(TFontSetup& fonts) {
    const std::string& face = fonts.GenericFace();
    if (face.empty()) return;
    QFont font = QGuiApplication::font();
    if (font.families() != QStringList{QLatin1String(TFontSetup::kGenericFamily)}) return;
    font.setFamilies({QString::fromStdString(face)});
    QGuiApplication::setFont(font);
}
