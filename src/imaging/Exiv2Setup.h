#pragma once

// Sets exiv2 up once for the whole program: its XMP toolkit must be initialised before two
// threads parse metadata at once, and its warnings about odd tags are no concern of ours
// (a photo whose metadata cannot be read simply has none for us). Safe on any thread; call
// it before every use of exiv2.
void prepareExiv2();
