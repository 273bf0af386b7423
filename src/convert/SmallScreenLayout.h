#pragma once

#include <QSize>

class ConversionDialog;

// The conversion dialog on a screen with less room than its template, such as 1280 x 800 at
// scale 2: what the user presses and watches during a run stays in sight, the settings scroll.
// The buttons and the JPEG choice go into a strip along the bottom, above the status bar; the
// progress bar and counter of every kind into a column on the right, each under its kind's
// title; the path rows and the settings of the kinds into a scroll area taking the rest.
namespace SmallScreenLayout {

// Lays dialog (its controls placed by the template, its status bar made) out within room, the
// size its client area may have, and gives it that size; does nothing and returns false where
// the dialog fits room as it is.
bool apply(ConversionDialog &dialog, QSize room);

} // namespace SmallScreenLayout
