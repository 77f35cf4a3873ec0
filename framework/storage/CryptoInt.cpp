#include "framework/storage/CryptoInt.h"

#include <chrono>
#include <limits>

namespace Corvix {
namespace {

// splitmix64: one multiply-xorshift step per draw, no state beyond a word, so building a
// counter costs nothing on the heap. The engine's random source is not used: a profile counter
// changing would otherwise shift every later random choice of a seeded run.
uint64_t NextRandom(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// A key from -2^31 up to but excluding 2^31 - 1, never 0, seeded by the clock in 100 ns ticks:
// counters built within one tick share a key, which nothing depends on.
int32_t NewKey() {
  const auto ticks =
      std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10000000>>>(
          std::chrono::system_clock::now().time_since_epoch())
          .count();
  uint64_t state = static_cast<uint32_t>(ticks);
  constexpr uint64_t kRange = uint64_t{1} << 32;  // one value short of it is drawn
  while (true) {
    const int64_t key = static_cast<int64_t>(NextRandom(state) % (kRange - 1)) +
                        std::numeric_limits<int32_t>::min();
    if (key != 0)
      return static_cast<int32_t>(key);
  }
}

}  // namespace

CryptoInt::CryptoInt(int32_t value) : k(NewKey()), v(Encrypt(value, k)), c(value) {}

int32_t CryptoInt::Value() const {
  const int32_t x = Decrypt(v, k);
  return x == c ? x : 0;
}

std::string CryptoInt::ToString() const {
  return std::to_string(Value());
}

CryptoInt& CryptoInt::operator++() {
  *this = CryptoInt(static_cast<int32_t>(static_cast<uint32_t>(Value()) + 1u));
  return *this;
}

CryptoInt CryptoInt::operator++(int) {
  CryptoInt before = *this;
  ++*this;
  return before;
}

int32_t CryptoInt::Encrypt(int32_t value, int32_t key) {
  return static_cast<int32_t>(static_cast<uint32_t>(key) + static_cast<uint32_t>(value ^ key));
}

int32_t CryptoInt::Decrypt(int32_t value, int32_t key) {
  return key ^ static_cast<int32_t>(static_cast<uint32_t>(value) - static_cast<uint32_t>(key));
}

}  // namespace Corvix
