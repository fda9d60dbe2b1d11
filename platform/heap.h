#pragma once
// The free-memory query that sizes the kovalen87 matrix at start-up.

namespace kov {

// Bytes of memory the system can still give this program (available memory
// of the machine, or the address-space limit when that is lower).
long long FreeHeapBytes();

// Bytes this program may still allocate: the available memory of the machine,
// or what RLIMIT_AS leaves of the address space beyond what the program
// already maps, when that is less.
long long AvailableBytes();

// maxPulses for a free-byte figure: (free - 5000) div 2576 in 32-bit signed
// arithmetic, at most 160. Figures beyond the 32-bit range count as the
// largest 32-bit value, so a large machine gets 160 rather than a wrapped sum.
int MaxPulsesFor(long long freeBytes);

// The pulses whose impedance matrix (16 bytes an element) alone fits in
// `freeBytes`, but at least 160: kovalen-batch's pulse limit, which its
// check of the whole solve's memory refines before any fill.
int MatrixPulsesFor(long long freeBytes);

}  // namespace kov
