#pragma once

#include "convert/KindJob.h"
#include "files/Outcome.h"

#include <QString>

class ChildStopper;

// Packs into the archive, with 7-Zip ("a", "-mx5"), the regular files directly in the target
// folder whose names match the ORG name and "*.*", never the archive itself, a temporary
// file of the program, a link, a FIFO or a device. 7-Zip gets the exact names through a list
// file (no wildcards), runs in the target folder and writes into a private folder made
// there, on a copy of the archive when a regular file stands under its name; the result is
// renamed over the archive's name only when 7-Zip ended with code 0, replacing a link
// standing there, never writing through it. So a failed or stopped 7-Zip leaves the archive
// as it was, and nothing of the run is left in the target. False when 7-Zip cannot be
// started, ends with any other code or is called off through stopper (may be null; see
// ChildStopper); the Problem's reason then holds what 7-Zip said (its last 2000 characters,
// from a line start), the failed step or that it was called off ("abgebrochen"), for the
// user.
Outcome<void> packArchive(const KindJob &job, ChildStopper *stopper = nullptr);
