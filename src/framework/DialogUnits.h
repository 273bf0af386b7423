#pragma once

#include <QRect>

// The dialog layouts are kept in dialog units, as the Windows program's templates have them,
// and turned into pixels with the base units of "MS Shell Dlg" 8 pt at 96 dpi: an average
// character 6 pixels wide and 13 pixels high. A horizontal unit is a quarter of the width,
// a vertical unit an eighth of the height, rounded like MapDialogRect (MulDiv rounds to the
// nearest pixel).
namespace DialogUnits {

constexpr int BaseX = 6;
constexpr int BaseY = 13;

constexpr int ToPixelsX(int x)
{
    return (x * BaseX + 2) / 4;
}

constexpr int ToPixelsY(int y)
{
    return (y * BaseY + 4) / 8;
}

// A template rectangle: position and size in dialog units.
inline QRect ToPixels(int x, int y, int width, int height)
{
    const int left = ToPixelsX(x);
    const int top = ToPixelsY(y);
    return QRect(left, top, ToPixelsX(x + width) - left, ToPixelsY(y + height) - top);
}

} // namespace DialogUnits
