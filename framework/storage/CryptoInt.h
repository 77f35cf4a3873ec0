// A 32-bit counter that is never held in plain form alone: a random key, the value hidden with
// that key, and a plain check copy. A value whose parts disagree (one field edited in memory
// or in a saved file) reads as 0. Every counter of the player profile is one; it is stored in
// JSON as {"k":…,"v":…,"c":…}.
#pragma once

#include <cstdint>
#include <string>

namespace Corvix {

struct CryptoInt {
  int32_t k = 0;  // key; never 0 once constructed from a value
  int32_t v = 0;  // the value hidden: (value XOR k) + k, wrapping
  int32_t c = 0;  // check copy: the value itself
  // Listed by hand: KEL_FIELDS names its visitor `v`, which this field would hide.
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("k", k);
    visit("v", v);
    visit("c", c);
  }

  /// The all-zero value: its parts agree and it reads as 0.
  CryptoInt() = default;
  /// Protects `value` under a new key. Callers never edit the fields: every assignment of a
  /// counter builds a new one from the plain result.
  CryptoInt(int32_t value);  // NOLINT(google-explicit-constructor): counters read like ints

  /// The held value, or 0 when the parts disagree.
  int32_t Value() const;
  operator int32_t() const { return Value(); }  // NOLINT(google-explicit-constructor)
  /// Explicit, unlike the conversion to int: both implicit would make `text = counter` ambiguous.
  explicit operator std::string() const { return ToString(); }
  std::string ToString() const;

  /// A new value holding Value() + 1 (wrapping); a tampered counter therefore becomes 1.
  CryptoInt& operator++();
  CryptoInt operator++(int);

  /// key + (value XOR key), wrapping.
  static int32_t Encrypt(int32_t value, int32_t key);
  /// key XOR (value - key), wrapping.
  static int32_t Decrypt(int32_t value, int32_t key);
};

}  // namespace Corvix
