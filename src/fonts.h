// The fonts of the windows, given by their cell height in pixels (ascent plus descent, as a
// positive font height means in the layouts' home toolkit); a .ui file can only give point sizes.
#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cmath>

// The pixel size at which `font` has the given cell height. A face's cell grows in proportion
// to its size (Qt measures it to 1/64 pixel), so the font is measured at the size that the
// proportion of the face measured before gives: most often that is the size it is used at, and
// measuring there loads nothing that drawing would not load. Each font and height is worked out
// once.
inline QFont WithCellHeight(QFont font, int cellHeight) {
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

// `font` at the largest pixel size, from its own down to `smallest`, at which `text` is at most
// `width` pixels wide; at `smallest` when even that is too wide.
inline QFont FittingFont(QFont font, const QString& text, int width, int smallest) {
    for (int size = font.pixelSize(); size > smallest; --size) {
        font.setPixelSize(size);
        if (std::ceil(QFontMetricsF(font).horizontalAdvance(text)) <= width) return font;
    }
    if (font.pixelSize() > smallest) font.setPixelSize(smallest);
    return font;
}

// "Consolas" where it exists, else the system's monospace face, so that columns line up.
inline QFont FixedFont(int cellHeight) {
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

// The platform's default face.
inline QFont SizedFont(int cellHeight, bool bold = false) {
    QFont font;
    font.setBold(bold);
    return WithCellHeight(font, cellHeight);
}
