#pragma once

// What opening a file found it to be. Only NoPicture decides that a file stays out of the
// list; every other failure keeps its place, since it is still one of the user's pictures and
// no run may write over it.
enum class PictureStatus {
    Picture, // the header was read and the picture can be decoded
    NoPicture, // folder junk: without a picture's first bytes and not named like a picture,
               // or no file at all (a pipe)
    Unreadable, // cannot be opened at all: gone, no permission; a link to nothing or a path
                // too long to open when named like a picture
    Damaged, // a picture by its first bytes that we cannot read (cut short, broken header or
             // a variant we do not decode), or a file named like a picture without them
    TooLarge, // more pixels than PictureFile::kMaxPixels
};
