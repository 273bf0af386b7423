#pragma once

// The order a command-line mode puts the pictures of a folder in (--order): as the reading
// gives them (the default, so that scripts keep what they had), by name in natural order, by
// the time of capture, or as the window saved it for that folder.
enum class ListOrder { Reading, Name, Time, Saved };
