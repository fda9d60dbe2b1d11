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

// The pulses whose tables (a few kilobytes a pulse) fit in `freeBytes`, but
// at least 160: kovalen-batch's pulse limit when it reads a problem. Its
// check of the whole solve's memory, the matrix's 16 N^2 bytes first, comes
// before the fill.
int TablePulsesFor(long long freeBytes);

}  // namespace kov
