#pragma once
// The physical and unit constants of the program, with the digits it has
// always used: every printed result is compared digit by digit with
// independent computations made with these same values, so none may be
// "improved" to more digits. They are doubles, converted to the build's real
// type where they are used (the same conversion as a literal in place).

namespace kov {

// Degrees to radians, for every angle entered or shown: pi / 180 to 10
// significant digits.
inline constexpr double kDegree = 0.01745329252;

// The speed of light in metres times MHz (299 792 457.4 m/s): wavelength in
// metres = kLightSpeed / frequency in MHz, so 299.7924574 MHz is 1 m.
inline constexpr double kLightSpeed = 299.7924574;

// impedanceScale per metre of wavelength: the factor between ohms and the
// units of the impedance matrix, in which Z stands as -j Z / impedanceScale.
inline constexpr double kImpedanceScalePerWavelength = 4.77783352;

// The field amplitude of a plane wave of Poynting amplitude S (W/m^2) is
// sqrt(kPlaneWaveField x pi x S): 2 x 120 pi ohms, twice the free-space wave
// impedance, as |E|^2 = 2 eta S.
inline constexpr double kPlaneWaveField = 240;

// The far field: the factor eta / (4 pi) of the radiation sums (30 ohms
// with c = 299 792 458 m/s, to 8 digits: 29.979221), the power factor 2 pi /
// eta that turns |E|^2 into power per unit solid angle (1 / 59.958, to 8
// digits), and natural logarithms to decibels, 10 / ln 10 to 4 digits.
inline constexpr double kFieldFactor = 29.979221;
inline constexpr double kPowerFactor = 0.016678201;
inline constexpr double kDecibelsPerNeper = 4.343;

}  // namespace kov
