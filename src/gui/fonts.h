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

// `font` at the pixel size at which its capitals are as tall as those of the face the layouts
// were drawn with at that cell height (see DesignCapPerCell): whatever the desktop's default
// face, the text of a label of height 17 is as tall. A face with a larger line spacing for the
// same letters (Noto Sans) thus gets a larger size than its cell height would give. Where the
// system's face is the design's, by its cell height (WithCellHeight).
QFont WithLetterHeight(QFont font, int cellHeight);

// The platform's default face, its letters as tall as the design's face gives (WithLetterHeight).
QFont SizedFont(int cellHeight, bool bold = false);

class TFontSetup;

// Where the application's font names Qt's generic family (no desktop named one), names the face
// that the font configuration gives for it instead (TFontSetup::GenericFace): the same face at
// the same size, that Qt would otherwise find only after working out the whole list of faces
// that stand in for a family that no face has (tens of milliseconds with many fonts installed),
// before the first window measures its text. Call it after the application object is made and
// before any window is.
void NameGenericFace(TFontSetup& fonts);
