#pragma once

// libtiff prints its warnings and errors to stderr unless the process gives it handlers of its
// own, and it is reached from more places than ours: Qt's TIFF reader and exiv2 use the
// process-wide handlers. A photo folder is full of files that make it talk (raw photos with
// their makers' private tags, a TIFF from an old scanner), and what it says belongs to the
// picture's Problem where it matters, never among the command line's messages. So its
// handlers drop every message, installed once for the whole program.
//
// Safe on any thread; called at the start of the program and before every picture is opened
// (cheap after the first time), so tests that use the core alone are covered too.
void silenceLibraryMessages();
