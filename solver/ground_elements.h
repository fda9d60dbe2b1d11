#pragma once
// What a real ground adds to the elements of the impedance matrix, element
// by element, from the pulses' geometry: the reflection coefficients of the
// image pass at the specular point of a pair (with the radial screen where
// that point lies on it), the part of the image's field across the plane of
// incidence that the horizontal coefficient scales instead of the vertical
// one, and the Sommerfeld remainder of the half-space field. All in the
// matrix's units (an impedance Z stands as -j Z / impedanceScale). Nothing
// here keeps state: threads may fill rows side by side.
//
// A pulse over a real ground: a pulse on a grounded wire end has one real
// half above the ground and, as its image, the other half below; only the
// real half is tested, and only the real half carries the remainder (its
// image half belongs to the image pass).

#include "model/ground.h"
#include "model/problem_state.h"
#include "solver/ground_field.h"

namespace kov::groundfill {

using groundfield::Vector3;

// A straight piece of a pulse, from start to end in the direction of its
// current, on a wire of the given radius; and a segment carrying a uniform
// line charge of the given density (+1 / segment over the plus segment, -1 /
// segment over the minus one, the pulse's charge for a unit current).
struct Piece {
  Vector3 start, end;
  double radius;
};
struct Charge {
  Vector3 start, end;
  double density, radius;
};
struct PulseShape {
  Vector3 centre;
  Piece half[2];
  Charge charge[2];
  int halves = 2;  // 1: a ground pulse's real half only
};

// The real parts of pulse p: both halves and segments, or for a ground pulse
// those above the ground.
PulseShape RealShape(const ProblemState& s, int p);
// The perfect-ground image of those parts: mirrored in z = 0, the current's
// horizontal part reversed, the charges negated.
PulseShape ImageShape(const PulseShape& real);

// The reflection at the specular point of the pair (row pulse i, column
// pulse j), both pulses' centres: the coefficients and the horizontal unit
// vector across the plane of incidence (zero straight above, where the
// coefficients are those of normal incidence).
struct ImageReflection {
  Reflection coefficients;
  Vector3 across{};
};
ImageReflection ImageReflectionOf(const ProblemState& s, const Ground& g, const ComplexD& surfaceImpedance, int i,
                                  int j);
// The same for an image source at the centre `src` seen from any point r
// above the ground (waveNumber in 1/m, wavelength in m).
ImageReflection ImageReflectionAt(const Ground& g, double waveNumber, double wavelength,
                                  const ComplexD& surfaceImpedance, const Vector3& r, const Vector3& src);

// (l_i . across) (across . e_img,j(centre of i)): the image field's part
// across the plane of incidence tested along row pulse i's real halves; the
// reflection-coefficient ground adds it times (R_H - R_V) to the element.
ComplexD AcrossImageElement(const ProblemState& s, int i, int j, const Vector3& across);

// The image field of column pulse j tested along row pulse i's real halves,
// each half at its midpoint, by quadrature (the fill takes it from its kernel
// integrals; this is its independent twin for the tests).
ComplexD ImageElement(const ProblemState& s, int i, int j);

// The foot of a grounded wire over the Sommerfeld ground. A ground pulse's
// real half carries its current I into the soil at the foot; the image pass
// carries only K I below, so a charge -(1 - K) I / (j omega) is left at the
// foot (the real half's end charge and its quasi-static image -K times it;
// 1 - K = 2 / (eps_c + 1)): the ground's resistance and capacitance at the
// place where the current spreads into the soil. This is the field of a
// unit point charge at the foot of ground pulse j, of the real half's sign,
// tested along row pulse i by the trapezoid rule at the ends of its real
// halves, which are the centres of its segments: a point charge has no
// potential at the foot itself, and the centres are where a segment's
// charge and current meet (the ground pulse's own row sees it at the top of
// its real half only). Zero for a column that is not a ground pulse. The
// caller weighs it by 1 - K.
ComplexD FootElement(const ProblemState& s, int i, int j);

// The Sommerfeld remainder of column pulse j's real halves tested along row
// pulse i's real halves, each at its midpoint.
ComplexD RemainderElement(const ProblemState& s, const sommerfeld::HalfSpace& half, int i, int j);

// Adds the image's terms, as the fill leaves them apart in `image`, to the
// matrix, weakened as the real ground says: over the reflection-coefficient
// ground R_V of each pair's specular point times them and (R_H - R_V) times
// the image's field across the plane of incidence; over the Sommerfeld
// ground K times them and the remainder of the half-space field, from tables
// built once for this frequency, and (1 - K) times the field of the charge
// that each ground pulse leaves at its foot (FootElement).
void AddWeakenedImage(ProblemState& s, const ImpedanceMatrix& image);

// Over the Sommerfeld ground a ground pulse and the pulse centred where its
// real half's segment ends carry one current: the current cannot step at
// the foot (a basis with the image connection keeps the current's slope
// zero at a grounded end), and a pulse free to step there would screen the
// foot's charge with one on the first segment, lowering the resistance by
// 5 to 60 % against NEC-2's. TiedPulse gives that next pulse of ground
// pulse g (a pulse on the real half's wire centred at that point, the
// first of them), or 0 where there is none (the segment ends free, or the
// ground is not the Sommerfeld ground).
int TiedPulse(const ProblemState& s, int g);

// Ties the currents in the matrix, whose loads are in: the row of each
// ground pulse g with a tied pulse q becomes the sum of both rows (the two
// pulses tested as one), and q's row says I_g - I_q = 0, scaled by |Z_qq|.
// With FoldTiedExcitation on every right-hand side this solves the
// problem whose unknown over the two pulses is one current.
void TieGroundPulses(ProblemState& s);

// Moves the right-hand side of each tied pulse to its ground pulse's row
// (a copy of b; b itself when nothing is tied).
const EntryTable<Complex>& FoldTiedExcitation(const ProblemState& s, const EntryTable<Complex>& b,
                                              EntryTable<Complex>& folded);

}  // namespace kov::groundfill
