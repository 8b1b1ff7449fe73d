// The module's one random source: a 16-bit congruential generator whose
// outputs pass through a 256-entry shuffle table shared by every caller.
#ifndef VORLIN_RANDOM_SOURCE_H
#define VORLIN_RANDOM_SOURCE_H

// One congruential step: the new seed, always in 0..65535, divided by 65536.
double myrand(long* rand_seed);
// The next shuffled number; a non-zero reset rebuilds the table from *rand_seed.
double resettable_randflt(long* rand_seed, int reset);
// The next shuffled number, without a reset.
double randflt(long* rand_seed);

#endif
