// A random source of its own for the evolution phase, seeded from a number,
// that gives the same draws on every host: two multiplicative congruential
// generators (moduli 2147483563 and 2147483399, multipliers 40014 and
// 40692) combined. Every step is exact integer arithmetic, so neither the
// host's random state nor anything the cost function does with it matters.
// It does not call the host.
#ifndef VORLIN_GATEWAY_SEEDED_STREAM_H
#define VORLIN_GATEWAY_SEEDED_STREAM_H

#include <cstdint>
#include <vector>

namespace evolution {

class SeededStream {
 public:
  // Any finite seed; the same seed gives the same draws. The integer part
  // of |seed| is taken modulo 2^52, and a negative seed is moved by 104729.
  explicit SeededStream(double seed);

  // count uniform draws in (0, 1), appended to out after clearing it.
  void uniforms(std::size_t count, std::vector<double>& out);

  // count standard normal draws made as one batch: the first ceil(count/2)
  // uniforms give the radii and the next as many the angles (Box-Muller),
  // the cosines first, then the sines, the last dropped for an odd count.
  void normals(std::size_t count, std::vector<double>& out);

 private:
  double next_uniform();
  std::int64_t state1_;
  std::int64_t state2_;
  std::vector<double> scratch_;
};

}  // namespace evolution

#endif
