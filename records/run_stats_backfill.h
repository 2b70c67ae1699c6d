// The figures of the runs verified before the server kept any: each valid run of an older
// database played once more in a verifier, in the background while the boards serve (on the
// remeasurer's thread), several servers sharing the work by leases.
#pragma once
#include "storage.h"
#include "verifier.h"

// Makes the figures of one run still without them; false when none was due (or the database failed).
bool FillNextRunStats(Storage* storage, const VerifierSetup& verifier, long long leaseMs);
