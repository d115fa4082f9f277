// The fonts of the windows, by pixel height (a .ui file can only give point sizes).
#pragma once

#include <QFont>
#include <QStringList>

// "Consolas" where it exists, else the system's monospace face, so that columns line up.
inline QFont FixedFont(int pixelHeight) {
    QFont font;
    font.setFamilies({QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(pixelHeight);
    return font;
}

// The platform's default face at a given pixel height.
inline QFont SizedFont(int pixelHeight, bool bold = false) {
    QFont font;
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}
