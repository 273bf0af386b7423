#pragma once

// What opening a file found it to be. Only NoPicture decides that a file stays out of the
// list; every other failure keeps its place, since it is still one of the user's pictures and
// no run may write over it.
enum class PictureStatus {
    Picture, // the header was read and the picture can be decoded
    NoPicture, // read, but its first bytes match no format we read: folder junk
    Unreadable, // cannot be opened at all: gone, no permission, not a regular file
    Damaged, // a picture by its first bytes that we cannot read: empty, cut short, broken header
             // or a variant we do not decode
    TooLarge, // more pixels than PictureFile::kMaxPixels
};
