// The Sommerfeld integrals of a current element over a lossy half space and
// their tables.
//
// With the lengths in radians (k0 = 1), eps the complex permittivity,
// gamma_i = sqrt(lambda^2 - k_i^2) (k1^2 = eps, k2 = 1), and the parts of the
// plane-wave spectrum that the quasi-static image does not hold,
//   D_V = 2 (gamma2 - gamma1) / ((eps + 1) gamma2 (eps gamma2 + gamma1)),
//   D_U = 2 / (gamma1 + gamma2) - 2 / ((eps + 1) gamma2),
// the remainder field is built from four integrals over lambda of
// e^(-gamma2 Z) times
//   A: D_V lambda^3 J0(lambda rho),      B: D_V lambda^2 gamma2 J1(lambda rho),
//   C: D_V lambda^2 J1(lambda rho),      D: D_U lambda J0(lambda rho),
// as ezv = eps A, erv = eps B, erh = -A + C / rho + D, eph = C / rho - D (the
// derivatives of the Hertz potentials brought under the integral:
// d/dZ -> -gamma2, d/drho J0 -> -lambda J1, gamma2^2 + 1 = lambda^2).
//
// The integrals are taken with time as e^(-j omega t), the conjugate ground,
// so that the branch points k1 and k2 lie in the first quadrant and on the
// real axis and the path runs below them; the result is conjugated at the
// end. Two paths:
// - steep (Z >= rho): the Bessel form along the real axis, which dips below it
//   over [0, 2] to pass the branch point k2 = 1, and then runs to infinity,
//   where e^(-gamma2 Z) makes it decay;
// - shallow (Z < rho): J0 = (H0 + H0(2)) / 2 folds the integral onto the whole
//   real axis with the Hankel function H(lambda rho) of the first kind, which
//   decays in the upper half plane; lifted there the path wraps the branch
//   cuts, taken straight up from k2 and from k1: a small loop round k2 and the
//   two sides of its cut above the loop, and the two sides of k1's cut from
//   k1 up (the loop keeps the path clear of the pole of D_V near k2, which
//   lies on the sheet of the cut's right side, left of the cut).
// Each piece is mapped onto [0, 1] and the whole integral taken by globally
// adaptive Gauss-Kronrod quadrature (7 and 15 points).

#include "solver/sommerfeld.h"

#include <cerf.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <thread>

#include "solver/bessel.h"

namespace kov::sommerfeld {
namespace {

using bessel::Pair;
constexpr double kPi = std::numbers::pi;
const ComplexD kJ(0, 1);

// The four integrands, or integrals.
struct Four {
  ComplexD a, b, c, d;
  Four& operator+=(const Four& o) {
    a += o.a;
    b += o.b;
    c += o.c;
    d += o.d;
    return *this;
  }
  Four operator*(const ComplexD& f) const { return {a * f, b * f, c * f, d * f}; }
  Four operator-(const Four& o) const { return {a - o.a, b - o.b, c - o.c, d - o.d}; }
  double Largest() const { return std::max({std::abs(a), std::abs(b), std::abs(c), std::abs(d)}); }
};

// sqrt(lambda^2 - k^2) on the sheet of the path, the cuts running straight up
// from k and straight down from -k: the product of sqrt(lambda - k), its arg
// taken in (-3 pi / 2, pi / 2], and sqrt(lambda + k), its arg in
// (-pi / 2, 3 pi / 2]. It is the principal root of the product, signed: each
// factor differs from the principal root of its argument in sign where its
// arg leaves the principal range (lambda - k in the closed second quadrant
// but the positive imaginary axis, lambda + k in the closed third but the
// negative real axis), and the product of two principal roots is the
// principal root of the product unless the two args add up beyond
// (-pi, pi]. On the cut above k, `left` takes the left side's value.
ComplexD Gamma(const ComplexD& lambda, const ComplexD& k, bool left = false) {
  const ComplexD a = lambda - k;
  const ComplexD b = lambda + k;
  const ComplexD product = a * b;
  bool flip = (a.real() < 0 && a.imag() >= 0) != (b.real() <= 0 && b.imag() < 0);
  // Both args in (0, pi]: their sum is beyond pi where the product falls in
  // the lower half plane, or where both lie on the negative real axis; both
  // in (-pi, 0): at or beyond -pi where the product falls in the upper half
  // plane or on the negative real axis.
  const bool upper = a.imag() > 0 || (a.imag() == 0 && a.real() < 0);
  const bool upperB = b.imag() > 0 || (b.imag() == 0 && b.real() < 0);
  if (upper && upperB && (product.imag() < 0 || (a.imag() == 0 && b.imag() == 0))) flip = !flip;
  if (a.imag() < 0 && b.imag() < 0 && (product.imag() > 0 || (product.imag() == 0 && product.real() < 0))) flip = !flip;
  const ComplexD g = std::sqrt(product);
  return flip != left ? -g : g;
}

struct Medium {
  ComplexD eps;      // the conjugate ground's permittivity
  ComplexD k1;       // sqrt(eps), first quadrant
  ComplexD epsPlus;  // eps + 1
};

// The two spectral factors at lambda for the given roots.
struct Spectral {
  ComplexD dv, du;
};
Spectral SpectralAt(const Medium& m, const ComplexD& lambda, const ComplexD& g2, const ComplexD& g1) {
  ComplexD difference = g2 - g1;
  const double size = std::norm(lambda);
  if (size > 100 * std::norm(m.k1) && size > 100 && (g2 / lambda).real() > 0 && (g1 / lambda).real() > 0) {
    // gamma2 - gamma1 by its series in 1 / lambda: the difference of two
    // nearly equal roots would lose its digits.
    const ComplexD k1Squared = m.eps;
    const ComplexD inverse = 1.0 / lambda;
    const ComplexD inverseSquared = inverse * inverse;
    const ComplexD k4 = k1Squared * k1Squared;
    difference = inverse * ((k1Squared - 1.0) / 2.0 +
                            inverseSquared * ((k4 - 1.0) / 8.0 + inverseSquared * (k4 * k1Squared - 1.0) / 16.0));
  }
  // D_V and D_U over one common denominator: a single division.
  const ComplexD epsG2 = m.eps * g2;
  const ComplexD sum = g1 + g2;
  const ComplexD tm = epsG2 + g1;
  const ComplexD inverse = 2.0 / (m.epsPlus * g2 * tm * sum);
  const ComplexD dv = difference * sum * inverse;
  const ComplexD du = (epsG2 - g1) * tm * inverse;
  return {dv, du};
}

struct Place {
  double rho, z;
};

// The Bessel-form integrands at lambda.
Four BesselIntegrand(const Medium& m, const Place& p, const ComplexD& lambda) {
  const ComplexD g2 = Gamma(lambda, 1.0);
  const ComplexD g1 = Gamma(lambda, m.k1);
  const Spectral f = SpectralAt(m, lambda, g2, g1);
  const Pair j = bessel::BesselJOverZ(lambda * p.rho);  // J0 and J1(x) / x
  const ComplexD e = std::exp(-g2 * p.z);
  const ComplexD l2 = lambda * lambda;
  const ComplexD dvl = f.dv * l2 * e;
  // C / rho = int D_V lambda^3 (J1(lambda rho) / (lambda rho)) e.
  return {dvl * lambda * j.zero, dvl * g2 * (j.one * lambda * p.rho), dvl * lambda * j.one, f.du * lambda * j.zero * e};
}

// The Hankel-form integrands at lambda (half of them: J0 = (H0 + H0(2)) / 2),
// on the path's sheet, and their jump across the cut of gamma2 or of gamma1
// there (right side less left side), which shares the Hankel functions.
enum class Jump { kNone, kAcrossK2, kAcrossK1 };
Four HankelIntegrand(const Medium& m, const Place& p, const ComplexD& lambda, Jump jump) {
  const ComplexD g2 = Gamma(lambda, 1.0);
  const ComplexD g1 = Gamma(lambda, m.k1);
  const Pair h = bessel::HankelH1(lambda * p.rho);
  const ComplexD l2 = lambda * lambda;
  auto side = [&](const ComplexD& gamma2, const ComplexD& gamma1, const ComplexD& e) {
    const Spectral f = SpectralAt(m, lambda, gamma2, gamma1);
    const ComplexD dvl = f.dv * l2 * e;
    return Four{dvl * lambda * h.zero, dvl * gamma2 * h.one, dvl * h.one, f.du * lambda * h.zero * e};
  };
  const ComplexD e = 0.5 * std::exp(-g2 * p.z);
  switch (jump) {
    case Jump::kAcrossK2: return side(g2, g1, e) - side(-g2, g1, 0.25 / e);  // e^(+gamma2 Z) / 2
    case Jump::kAcrossK1: return side(g2, g1, e) - side(g2, -g1, e);
    default: return side(g2, g1, e);
  }
}

// One piece of the path: lambda and d lambda / dx at x in (0, 1), and the
// integrand there times d lambda / dx.
enum class PieceKind { kDetour, kRealTail, kLoopK2, kCutK2, kCutK1 };
struct Piece {
  PieceKind kind;
  double scale;  // the length over which the piece's integrand decays
};

struct Integration {
  const Medium& m;
  Place p;
  double depth;  // of the detour below the real axis
  double loop;   // radius of the loop round k2
  long evaluations = 0;

  Four At(const Piece& piece, double x) {
    ++evaluations;
    switch (piece.kind) {
      case PieceKind::kDetour: {
        const ComplexD lambda(1 - std::cos(kPi * x), -depth * std::sin(kPi * x));
        const ComplexD slope(kPi * std::sin(kPi * x), -depth * kPi * std::cos(kPi * x));
        return BesselIntegrand(m, p, lambda) * slope;
      }
      case PieceKind::kRealTail: {
        const double q = 1 / (1 - x);
        const ComplexD lambda(2 + piece.scale * x * q, 0);
        return BesselIntegrand(m, p, lambda) * ComplexD(piece.scale * q * q, 0);
      }
      case PieceKind::kLoopK2: {
        const ComplexD turn = std::exp(kJ * (kPi / 2 + 2 * kPi * x));
        const ComplexD lambda = 1.0 + loop * turn;
        return HankelIntegrand(m, p, lambda, Jump::kNone) * (2 * kPi * loop * kJ * turn);
      }
      case PieceKind::kCutK2: {
        // Up the cut from the loop, t = loop + L x / (1 - x).
        const double q = 1 / (1 - x);
        const ComplexD lambda(1, loop + piece.scale * x * q);
        return HankelIntegrand(m, p, lambda, Jump::kAcrossK2) * (kJ * (piece.scale * q * q));
      }
      case PieceKind::kCutK1: {
        // From k1 up, t = u^2 with u = sqrt(L) x / (1 - x): the root of the
        // branch point leaves the integrand.
        const double q = 1 / (1 - x);
        const double root = std::sqrt(piece.scale);
        const double u = root * x * q;
        const ComplexD lambda = m.k1 + kJ * (u * u);
        return HankelIntegrand(m, p, lambda, Jump::kAcrossK1) * (kJ * (2 * u * root * q * q));
      }
    }
    return {};
  }
};

// The Gauss-Kronrod rule: the 15 Kronrod nodes on [-1, 1] (the positive
// half, the odd ones the 7 Gauss nodes), and their weights.
constexpr std::array<double, 8> kNodes = {0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
                                          0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
                                          0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
                                          0.207784955007898467600689403773245, 0.0};
constexpr std::array<double, 8> kKronrod = {0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
                                            0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
                                            0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
                                            0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
constexpr std::array<double, 4> kGauss = {0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
                                          0.381830050505118944950369775488975, 0.417959183673469387755102040816327};

struct Panel {
  int piece;
  double x0, x1;
  Four value;
  double error;
};

Panel RulePanel(Integration& in, const std::vector<Piece>& pieces, int piece, double x0, double x1) {
  const double half = (x1 - x0) / 2;
  const double mid = (x0 + x1) / 2;
  Four kronrod{}, gauss{};
  for (std::size_t i = 0; i < kNodes.size(); ++i) {
    const Piece& pc = pieces[static_cast<std::size_t>(piece)];
    if (kNodes[i] == 0) {
      const Four f = in.At(pc, mid);
      kronrod += f * kKronrod[i];
      gauss += f * kGauss[3];
      continue;
    }
    const Four f1 = in.At(pc, mid - half * kNodes[i]);
    const Four f2 = in.At(pc, mid + half * kNodes[i]);
    Four sum = f1;
    sum += f2;
    kronrod += sum * kKronrod[i];
    if (i % 2 == 1) gauss += sum * kGauss[i / 2];
  }
  Panel p{piece, x0, x1, kronrod * half, 0};
  // QUADPACK's estimate: the difference of the two rules, which overstates
  // the error of the Kronrod rule on a smooth integrand, brought down by the
  // rules' known order.
  const double difference = (kronrod * half - gauss * half).Largest();
  const double size = p.value.Largest();
  p.error = size > 0 ? size * std::min(1.0, std::pow(200 * difference / size, 1.5)) : difference;
  return p;
}

// The integral over every piece to an absolute error of tolerance times the
// size of the largest of the four integrals, bisecting the panel of the
// largest error estimate first.
Four Integrate(Integration& in, const std::vector<Piece>& pieces, double tolerance) {
  std::vector<Panel> panels;
  for (int k = 0; k < static_cast<int>(pieces.size()); ++k) {
    // The mapped tails crowd their decay towards x = 1: panels that narrow
    // there from the start.
    const PieceKind kind = pieces[static_cast<std::size_t>(k)].kind;
    if (kind == PieceKind::kRealTail || kind == PieceKind::kCutK2 || kind == PieceKind::kCutK1) {
      panels.push_back(RulePanel(in, pieces, k, 0, 0.6));
      panels.push_back(RulePanel(in, pieces, k, 0.6, 1));
    } else {
      panels.push_back(RulePanel(in, pieces, k, 0, 1));
    }
  }
  for (int round = 0; round < 400; ++round) {
    Four total{};
    double error = 0;
    std::size_t worst = 0;
    for (std::size_t i = 0; i < panels.size(); ++i) {
      total += panels[i].value;
      error += panels[i].error;
      if (panels[i].error > panels[worst].error) worst = i;
    }
    if (error <= tolerance * total.Largest() || !std::isfinite(error)) return total;
    const Panel w = panels[worst];
    const double mid = (w.x0 + w.x1) / 2;
    panels[worst] = RulePanel(in, pieces, w.piece, w.x0, mid);
    panels.push_back(RulePanel(in, pieces, w.piece, mid, w.x1));
  }
  Four total{};
  for (const Panel& p : panels) total += p.value;
  return total;
}

Medium ConjugateMedium(const ComplexD& permittivity) {
  Medium m;
  m.eps = std::conj(permittivity);
  m.k1 = std::sqrt(m.eps);
  m.epsPlus = m.eps + 1.0;
  return m;
}

// From the integrals (conjugate time) to the four parts (e^(+j omega t)), with
// the phase and the 1/R of the image distance taken out.
Terms PartsOf(const Medium& m, const Four& f, double rho, double z, bool cOverRho) {
  const ComplexD cr = cOverRho ? f.c : f.c / rho;
  const double r = std::sqrt(rho * rho + z * z);
  const ComplexD unwind = r * std::exp(ComplexD(0, -r));
  const Terms conjugate{m.eps * f.b * unwind, m.eps * f.a * unwind, (-f.a + cr + f.d) * unwind, (cr - f.d) * unwind};
  return {std::conj(conjugate.erv), std::conj(conjugate.ezv), std::conj(conjugate.erh), std::conj(conjugate.eph)};
}

constexpr double kTolerance = 1e-3;

}  // namespace

Terms IntegratedTerms(const ComplexD& permittivity, double rho, double z, long* evaluations, Path path) {
  const Medium m = ConjugateMedium(permittivity);
  if (m.eps == ComplexD(1, 0)) return {};
  Integration in{m, {rho, z}, 0.5, 0.3};
  Four f;
  // The Hankel form carries the 1 / R^3 of the quasi-static field on the far
  // side of the cut of k2, which the pieces cancel: close to the image it
  // would lose the digits of E^S. There the Bessel form serves at every
  // elevation but grazing.
  bool steep = z >= rho || (std::sqrt(rho * rho + z * z) < 0.1 && z > 0.1 * rho);
  if (path != Path::kChosen) steep = path == Path::kBessel;
  if (steep) {
    in.depth = rho > 2 ? 1 / rho : 0.5;
    f = Integrate(in, {{PieceKind::kDetour, 1}, {PieceKind::kRealTail, 1 / z}}, kTolerance);
  } else {
    // The loop's lower half lies below the real axis, where the Hankel
    // function grows as e^(loop rho): kept within e^2.
    in.loop = std::min({0.3, 0.4 * std::abs(m.k1 - 1.0), 2 / rho});
    std::vector<Piece> pieces{{PieceKind::kLoopK2, 1}, {PieceKind::kCutK2, 1 / rho}};
    // The cut of k1 contributes as e^(j k1 rho): nothing once that is below
    // the rounding of the rest.
    if (m.k1.imag() * rho < 12) pieces.push_back({PieceKind::kCutK1, 1 / rho});
    f = Integrate(in, pieces, kTolerance);
  }
  if (evaluations != nullptr) *evaluations += in.evaluations;
  return PartsOf(m, f, rho, z, steep);
}

Terms SmallDistanceLimit(const ComplexD& permittivity, double elevation) {
  const ComplexD k = (permittivity - 1.0) / (permittivity + 1.0);
  const ComplexD c1 = k / (permittivity + 1.0);
  const double sinT = std::sin(elevation);
  const double t1 = std::cos(elevation) / (1 + sinT);  // (1 - sin) / cos
  const double t2 = 1 / (1 + sinT);                    // t1 / cos
  return {permittivity * c1 * t1, permittivity * c1, c1 * (t2 - 1) + k, c1 * t2 - k};
}

namespace {

// Sommerfeld's attenuation function F(w) = 1 - j sqrt(pi w) e^(-w) erfc(j sqrt w),
// through Faddeeva's w(zeta) = e^(-zeta^2) erfc(-j zeta) at zeta = -sqrt(w).
ComplexD Attenuation(const ComplexD& w) {
  const ComplexD root = std::sqrt(w);
  const double x = -root.real();
  const double y = -root.imag();
  const ComplexD faddeeva(re_w_of_z(x, y), im_w_of_z(x, y));
  return 1.0 - kJ * std::sqrt(kPi * w) * faddeeva;
}

}  // namespace

Terms NortonTerms(const ComplexD& permittivity, double rho, double z) {
  const ComplexD u = 1.0 / std::sqrt(permittivity);
  const ComplexD u2 = u * u;
  const ComplexD k = (permittivity - 1.0) / (permittivity + 1.0);
  const double r = std::sqrt(rho * rho + z * z);
  const double sinP = z / r;
  const double cosP = rho / r;
  const double cos2 = cosP * cosP;
  const double sin2 = sinP * sinP;
  const ComplexD rk(0, -r);
  const ComplexD t = (1.0 - 1.0 / rk) / rk;  // the induction terms
  const ComplexD t1 = 1.0 - u2 * cos2;
  const ComplexD st1 = std::sqrt(t1);
  const ComplexD rv = (sinP - u * st1) / (sinP + u * st1);
  const ComplexD rh = (st1 - u * sinP) / (st1 + u * sinP);
  // The numerical distances of the vertical and the horizontal field; straight
  // above the image they are infinite and the attenuation function 0.
  ComplexD fw = 0, fv = 0;
  if (cos2 > 1e-20) {
    fw = Attenuation(4.0 * (rk * u2 * t1 / (2 * cos2)) / ((1.0 - rv) * (1.0 - rv)));
    fv = Attenuation(4.0 * (rk * t1 / (2.0 * u2 * cos2)) / ((1.0 + rh) * (1.0 + rh)));
  }
  const ComplexD oneMinusRv = 1.0 - rv;
  const ComplexD inverseRk = 1.0 / rk;
  const ComplexD ust1 = u * st1;
  // The reflected field of each element in brackets of Norton's forms (the
  // factor x2 = e^(-jR) / R taken out, which T removes), less K times the
  // perfect image's field in the same brackets.
  const ComplexD ez = rv * cos2 + oneMinusRv * cos2 * fw - 2.0 * ust1 * sinP * inverseRk - t * (1 - 3 * sin2);
  const ComplexD er = rv * sinP * cosP - oneMinusRv * ust1 * cosP * fw + oneMinusRv * sinP * cosP * inverseRk +
                      0.5 * oneMinusRv * ust1 * cosP * inverseRk - 3.0 * t * sinP * cosP;
  const ComplexD ground = 1.0 - u2 * (1.0 + rv) - u2 * oneMinusRv * fw;
  const ComplexD wave = fw * (u2 * t1 - sin2 - inverseRk) + inverseRk;
  const ComplexD hr = -rv * sin2 - u2 * t1 * oneMinusRv * fw + t * (1 - 3 * cos2) * ground +
                      u2 * cos2 * oneMinusRv * (1.0 - inverseRk) * wave;
  const ComplexD hp = -rh + (1.0 + rh) * fv + t * ground + 0.5 * u2 * oneMinusRv * wave * inverseRk;
  Terms s;
  s.ezv = ez - k * (cos2 - t * (1 - 3 * sin2));
  s.erv = -er + k * (sinP * cosP - 3.0 * t * sinP * cosP);
  s.erh = hr - k * (-sin2 + t * (1 - 3 * cos2));
  s.eph = -hp - k * (1.0 - t);
  return s;
}

// The grids, in wavelengths and degrees: close to the image a fine grid over
// every elevation; further out a finer step in elevation near grazing, where
// the ground wave makes the parts change fastest.
HalfSpace::HalfSpace(const ComplexD& permittivity)
    : permittivity_(permittivity), imageFactor_((permittivity - 1.0) / (permittivity + 1.0)) {
  const double wave = 2 * kPi;
  const double degree = kPi / 180;
  const struct {
    double r0, dr;
    int nr;
    double t0, dt;
    int nt;
  } shapes[] = {{0, 0.02 * wave, 11, 0, 10 * degree, 10},
                {0.2 * wave, 0.05 * wave, 17, 0, 5 * degree, 5},
                {0.2 * wave, 0.1 * wave, 9, 20 * degree, 10 * degree, 8}};
  for (const auto& shape : shapes) {
    Grid g{shape.r0, shape.dr, shape.nr, shape.t0, shape.dt, shape.nt, nullptr, nullptr};
    const std::size_t count = static_cast<std::size_t>(g.nr * g.nt);
    g.node = std::make_unique<Terms[]>(count);
    g.state = std::make_unique<std::atomic<int>[]>(count);
    for (std::size_t k = 0; k < count; ++k) g.state[k].store(0);
    grids_.push_back(std::move(g));
  }
  resolvedLimit_ = std::abs(std::sqrt(permittivity_)) * grids_[0].dr <= 2;
}

Terms HalfSpace::Integrate(const Grid& g, int i, int j) const {
  const double r = g.r0 + i * g.dr;
  const double theta = g.t0 + j * g.dt;
  const bool straightUp = theta >= kPi / 2;
  long evaluations = 0;
  Terms t;
  if (r == 0 && resolvedLimit_) {
    t = SmallDistanceLimit(permittivity_, theta);
  } else if (r == 0) {
    // The quasi-static limit holds only within about 1 / |k1| of the image,
    // far inside the first step over a ground of high conductivity (where
    // the remainder beyond is of the order of its surface impedance): the
    // node takes the value half a step out.
    const double h = g.dr / 2;
    t = IntegratedTerms(permittivity_, straightUp ? 0.0 : h * std::cos(theta), h * std::sin(theta), &evaluations);
  } else {
    t = IntegratedTerms(permittivity_, straightUp ? 0.0 : r * std::cos(theta), r * std::sin(theta), &evaluations);
  }
  evaluations_.fetch_add(evaluations);
  built_.fetch_add(1);
  return t;
}

const Terms& HalfSpace::Node(const Grid& g, int i, int j) const {
  const std::size_t k = static_cast<std::size_t>(i * g.nt + j);
  std::atomic<int>& state = g.state[k];
  if (state.load(std::memory_order_acquire) == 2) return g.node[k];
  int expected = 0;
  if (state.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) {
    g.node[k] = Integrate(g, i, j);
    state.store(2, std::memory_order_release);
  } else {
    while (state.load(std::memory_order_acquire) != 2) std::this_thread::yield();
  }
  return g.node[k];
}

void HalfSpace::BuildAll() const {
  for (const Grid& g : grids_) {
    for (int i = 0; i < g.nr; ++i) {
      for (int j = 0; j < g.nt; ++j) Node(g, i, j);
    }
  }
}

namespace {

// The four Lagrange weights of the nodes first .. first + 3 of a uniform grid
// (step 1) at the position x measured from node `first`.
std::array<double, 4> LagrangeWeights(double x) {
  const double a = x, b = x - 1, c = x - 2, d = x - 3;
  return {-(b * c * d) / 6, (a * c * d) / 2, -(a * b * d) / 2, (a * b * c) / 6};
}

// The first node of the stencil round position x (in steps) of a grid of n
// nodes, and the weights.
int StencilStart(double x, int n) {
  int first = static_cast<int>(std::floor(x)) - 1;
  return std::clamp(first, 0, n - 4);
}

}  // namespace

Terms HalfSpace::Interpolate(const Grid& g, double r, double theta) const {
  const double x = (r - g.r0) / g.dr;
  const double y = (theta - g.t0) / g.dt;
  const int i0 = StencilStart(x, g.nr);
  const int j0 = StencilStart(y, g.nt);
  const std::array<double, 4> wr = LagrangeWeights(x - i0);
  const std::array<double, 4> wt = LagrangeWeights(y - j0);
  Terms sum{};
  for (int a = 0; a < 4; ++a) {
    Terms row{};
    for (int b = 0; b < 4; ++b) {
      const Terms& n = Node(g, i0 + a, j0 + b);
      const double w = wt[static_cast<std::size_t>(b)];
      row.erv += w * n.erv;
      row.ezv += w * n.ezv;
      row.erh += w * n.erh;
      row.eph += w * n.eph;
    }
    const double w = wr[static_cast<std::size_t>(a)];
    sum.erv += w * row.erv;
    sum.ezv += w * row.ezv;
    sum.erh += w * row.erh;
    sum.eph += w * row.eph;
  }
  return sum;
}

Terms HalfSpace::At(double rho, double z) const {
  const double r = std::sqrt(rho * rho + z * z);
  if (r > kTableReach) return NortonTerms(permittivity_, rho, z);
  const double theta = std::atan2(z, rho);
  const Grid& near = grids_[0];
  if (r <= near.r0 + (near.nr - 1) * near.dr) return Interpolate(near, r, theta);
  const Grid& low = grids_[1];
  if (theta <= low.t0 + (low.nt - 1) * low.dt) return Interpolate(low, r, theta);
  return Interpolate(grids_[2], r, theta);
}

}  // namespace kov::sommerfeld
