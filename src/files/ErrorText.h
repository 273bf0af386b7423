#pragma once

#include <QString>

// The reason of a failed file operation in the user's language: our own German words for the
// cases users meet (no space left, no permission, not found, read-only), the system's text
// with its number for the rare rest.
QString errorText(int error);
