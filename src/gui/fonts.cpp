// The fonts of the windows (see fonts.h).
#include "fonts.h"

#include "platform/fontsetup.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cmath>

QFont WithCellHeight(QFont font, int cellHeight) {
    // Never freed: fonts must not outlive the application object at the program's end.
    static auto* measured = new QHash<QString, QFont>;
    static qreal cellPerPixel = 0;  // of the face measured last
    const QString key = font.key() + QLatin1Char('/') + QString::number(cellHeight);
    if (const auto found = measured->constFind(key); found != measured->constEnd()) return *found;
    if (cellPerPixel <= 0) {
        // First, the application's font, which the windows have loaded already.
        const QFont standard;
        const QFontMetricsF metrics(standard);
        const int pixels = QFontInfo(standard).pixelSize();
        cellPerPixel = pixels > 0 ? (metrics.ascent() + metrics.descent()) / pixels : 1;
    }
    const auto sizeFor = [cellHeight](qreal perPixel) {
        return std::max(1, static_cast<int>(std::lround(cellHeight / (perPixel > 0 ? perPixel : 1))));
    };
    // Measured at the size from the face before; should this face's proportion give another,
    // that one.
    const int size = sizeFor(cellPerPixel);
    font.setPixelSize(size);
    const QFontMetricsF metrics(font);
    if (metrics.ascent() + metrics.descent() > 0) cellPerPixel = (metrics.ascent() + metrics.descent()) / size;
    font.setPixelSize(sizeFor(cellPerPixel));
    measured->insert(key, font);
    return font;
}

QFont WithLetterHeight(QFont font, int cellHeight) {
    const double designCapPerCell = DesignCapPerCell();
    if (designCapPerCell <= 0) return WithCellHeight(font, cellHeight);
    static auto* measured = new QHash<QString, QFont>;  // never freed, as above
    const QString key = font.key() + QLatin1Char('/') + QString::number(cellHeight);
    if (const auto found = measured->constFind(key); found != measured->constEnd()) return *found;
    // The capitals' height per pixel, measured large: a face without it in its tables (DejaVu)
    // gives that of its hinted "H", whole pixels, which at text sizes would be a rough measure.
    constexpr int kProbePixels = 100;
    QFont probe(font);
    probe.setPixelSize(kProbePixels);
    const qreal capPerPixel = QFontMetricsF(probe).capHeight() / kProbePixels;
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
    if (consolas) {
        font.setFamilies({QStringLiteral("Consolas")});
    } else {
        font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    }
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return WithCellHeight(font, cellHeight);
}

QFont SizedFont(int cellHeight, bool bold) {
    QFont font;
    font.setBold(bold);
    return WithLetterHeight(font, cellHeight);
}
