#pragma once

#include "convert/KindJob.h"
#include "files/Outcome.h"

#include <QString>
#include <QStringList>

class ChildStopper;

// Packs into a new archive, with 7-Zip ("a", "-mx5"), exactly the files named by copies: the
// ORG copies that the run put in place, as names directly in the target folder. Nothing is
// found by a pattern, so a copy left by a longer earlier run is never packed, and the archive
// that stood there is not added to but replaced: it holds this run's copies and nothing else.
// The archive itself and a temporary file of the program are never packed, whatever copies
// says. A copy that is no longer a regular file (gone, or a link, FIFO or device put in its
// place) fails the step before 7-Zip runs: the archive would miss a picture, a FIFO would
// block 7-Zip for ever and a link would pack what it points at.
// 7-Zip gets the exact names through a list file (no wildcards), runs in the target folder
// and writes into a private folder made there; the result is renamed over the archive's name
// only when 7-Zip ended with code 0, replacing a link standing there, never writing through
// it. So a failed or stopped 7-Zip leaves the archive as it was, and nothing of the run is
// left in the target. False when a copy cannot be packed, 7-Zip cannot be started, ends with
// any other code or is called off through stopper (may be null; see ChildStopper); the
// Problem's reason then holds what 7-Zip said (its last 2000 characters, from a line start),
// the failed step or that it was called off ("abgebrochen"), for the user.
Outcome<void> packArchive(const KindJob &job, const QStringList &copies,
                          ChildStopper *stopper = nullptr);
