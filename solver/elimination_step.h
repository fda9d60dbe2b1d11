#pragma once
// The scalar pieces of one elimination step, shared by the element-by-element
// elimination and the blocked one so that both perform the same operations:
// the squared sum and magnitude of a complex number (im^2 + re^2, as this
// program spells them), the pivot search, the multiplier and the quotient.
// T is the real type of the numbers (the build's Real, or double).

namespace kov::elimination {

template <class T>
T SquaredSum(T re, T im) {
  return im * im + re * re;
}

// The pivot row of a step among the candidate rows first..last: only a
// strictly larger magnitude sqrt(im^2 + re^2) replaces the candidate, so the
// uppermost of equal magnitudes wins. The square root is monotone, so a row
// whose squared sum is not larger than the candidate's cannot win and its
// root is not needed. squaredSum(i) gives row i's squared sum; sqrt is the
// real type's square root.
template <class T, class SquaredSumOf, class Root>
int PivotRow(int first, int last, SquaredSumOf squaredSum, Root sqrt) {
  int l = first;
  T bestSum = squaredSum(first);
  T best = T(-1);  // the candidate's magnitude, taken when first needed
  for (int i = first + 1; i <= last; ++i) {
    const T sum = squaredSum(i);
    if (!(sum > bestSum)) continue;
    if (best < T(0)) best = sqrt(bestSum);
    const T magnitude = sqrt(sum);
    if (magnitude > best) {
      l = i;
      bestSum = sum;
      best = magnitude;
    }
  }
  return l;
}

// The multiplier t = -a / p of a row whose entry in the pivot column is a,
// with d = |p| x |p| (the magnitude squared, not the squared sum).
template <class T>
void Multiplier(T aRe, T aIm, T pRe, T pIm, T d, T& tRe, T& tIm) {
  tRe = -(aRe * pRe + aIm * pIm) / d;
  tIm = (aRe * pIm - aIm * pRe) / d;
}

// A row whose multiplier has no positive magnitude is left as it is: |t| > 0
// exactly when its squared sum is (a square root of 0 is 0, of NaN NaN).
template <class T>
bool UpdatesRow(T tRe, T tIm) {
  return SquaredSum(tRe, tIm) > T(0);
}

// The quotient x / p with d = |p| x |p|, m = |p| taken as sqrt(im^2 + re^2).
template <class T, class Root>
void Divide(T xRe, T xIm, T pRe, T pIm, Root sqrt, T& qRe, T& qIm) {
  const T m = sqrt(SquaredSum(pRe, pIm));
  const T d = m * m;
  const T re = (xIm * pIm + xRe * pRe) / d;
  const T im = (xIm * pRe - xRe * pIm) / d;
  qRe = re;
  qIm = im;
}

}  // namespace kov::elimination
