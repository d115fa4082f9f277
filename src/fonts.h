// The fonts of the windows, given by their cell height in pixels (ascent plus descent, as a
// positive font height means in the layouts' home toolkit); a .ui file can only give point sizes.
#pragma once

#include <QFont>
#include <QString>

// The pixel size at which `font` has the given cell height. A face's cell grows in proportion
// to its size (Qt measures it to 1/64 pixel), so the font is measured at the size that the
// proportion of the face measured before gives: most often that is the size it is used at, and
// measuring there loads nothing that drawing would not load. Each font and height is worked out
// once.
QFont WithCellHeight(QFont font, int cellHeight);

// `font` at the largest pixel size, from its own down to `smallest`, at which `text` is at most
// `width` pixels wide; at `smallest` when even that is too wide.
QFont FittingFont(QFont font, const QString& text, int width, int smallest);

// "Consolas" where it exists, else the system's monospace face, so that columns line up.
QFont FixedFont(int cellHeight);

// The platform's default face.
QFont SizedFont(int cellHeight, bool bold = false);
