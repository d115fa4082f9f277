// The fonts of the windows, given by their cell height in pixels (ascent plus descent, as a
// positive font height means in the layouts' home toolkit); a .ui file can only give point sizes.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cmath>

// The pixel size at which `font` has the given cell height. Each font is measured once: the
// windows ask for the same few many times, and measuring one loads it at a size of its own.
inline QFont WithCellHeight(QFont font, int cellHeight) {
    // Never freed: fonts must not outlive the application object at the program's end.
    static auto* measured = new QHash<QString, QFont>;
    const QString key = font.key() + QLatin1Char('/') + QString::number(cellHeight);
    if (const auto found = measured->constFind(key); found != measured->constEnd()) return *found;
    constexpr int kProbe = 100;
    font.setPixelSize(kProbe);
    const QFontMetricsF metrics(font);
    const qreal cellPerPixel = (metrics.ascent() + metrics.descent()) / kProbe;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(cellHeight / (cellPerPixel > 0 ? cellPerPixel : 1)))));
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
    font.setFamilies({QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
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
