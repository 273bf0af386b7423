#pragma once

#include <QFont>
#include <QRect>
#include <QWidget>

// The dialog layouts are kept in dialog units, as the Windows program's templates have them,
// and turned into pixels with the base units of "MS Shell Dlg" 8 pt at 96 dpi: an average
// character 6 pixels wide and 13 pixels high. A horizontal unit is a quarter of the width,
// a vertical unit an eighth of the height, rounded like MapDialogRect (MulDiv rounds to the
// nearest pixel).
namespace DialogUnits {

constexpr int BaseX = 6;
constexpr int BaseY = 13;

constexpr int toPixelsX(int x)
{
    return (x * BaseX + 2) / 4;
}

constexpr int toPixelsY(int y)
{
    return (y * BaseY + 4) / 8;
}

// A template rectangle: position and size in dialog units.
inline QRect toPixels(int x, int y, int width, int height)
{
    const int left = toPixelsX(x);
    const int top = toPixelsY(y);
    return QRect(left, top, toPixelsX(x + width) - left, toPixelsY(y + height) - top);
}

// The font the layouts were made for is 8 points at 96 dpi, 11 pixels high, and narrow; a
// condensed face keeps the texts within their dialog-unit boxes on Linux desktops too.
inline QFont dialogFont(QFont font)
{
    font.setPixelSize(11);
    font.setStretch(QFont::Condensed);
    return font;
}

// Widens a static text or check box to its text, where the row leaves room up to rightLimit
// (a pixel x), since no Linux font is quite as narrow as the one of the templates.
inline void widenToText(QWidget *control, int rightLimit)
{
    const int wanted = control->sizeHint().width();
    const int room = rightLimit - control->x();
    if (wanted > control->width())
        control->resize(qMin(wanted, room), control->height());
}

} // namespace DialogUnits
