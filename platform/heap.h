#pragma once
// The free-memory query that sizes the kovalen87 matrix at start-up.

namespace kov {

// Bytes of memory the system can still give this program (available memory
// of the machine, or the address-space limit when that is lower).
long long FreeHeapBytes();

// maxPulses for a free-byte figure: (free - 5000) div 2576 in 32-bit signed
// arithmetic, at most 160. Figures beyond the 32-bit range count as the
// largest 32-bit value, so a large machine gets 160 rather than a wrapped sum.
int MaxPulsesFor(long long freeBytes);

}  // namespace kov
