// KEL_FIELDS(a, b, c) lists a record's serialised fields once, in declaration order, for every
// visitor (JSON reader and writer, prefab loader). KEL_FIELDS_DERIVED(Base, …) visits the base
// record's fields first.
#pragma once

// Makes the preprocessor scan its argument once more. Preprocessors that hand __VA_ARGS__ on as a
// single argument, such as MSVC's traditional one, split it at the commas only on that extra pass.
#define KEL_FIELDS_EXPAND(x) x
// The member's spelling becomes its key, so renaming a member renames the stored field: JSON
// written under the old name no longer fills it. The expansion ends its own statement and needs a
// visitor called v in scope.
#define KEL_FIELDS_VISIT(field) v(#field, field);
#define KEL_FIELDS_1(a) KEL_FIELDS_VISIT(a)
// Macros cannot recurse, so each count above one visits its first field and passes the rest one
// macro down: KEL_FIELDS_3(x, y, z) visits x, then y, then z. A 33rd field needs another macro
// here, another parameter in KEL_FIELDS_PICK and a new first entry in the list of KEL_FIELDS_ALL.
#define KEL_FIELDS_2(a, ...) KEL_FIELDS_VISIT(a) KEL_FIELDS_EXPAND(KEL_FIELDS_1(__VA_ARGS__))
#define KEL_FIELDS_3(a, ...) KEL_FIELDS_VISIT(a) KEL_FIELDS_EXPAND(KEL_FIELDS_2(__VA_ARGS__))
#define KEL_FIELDS_4(a, ...) KEL_FIELDS_VISIT(a) KEL_FIELDS_EXPAND(KEL_FIELDS_3(__VA_ARGS__))
#define KEL_FIELDS_5(a, ...) KEL_FIELDS_VISIT(a) KEL_FIELDS_EXPAND(KEL_FIELDS_4(__VA_ARGS__))
#define KEL_FIELDS_6(a, ...) KEL_FIELDS_VISIT(a) KEL_FIELDS_EXPAND(KEL_FIELDS_5(__VA_ARGS__))
#define KEL_FIELDS_7(a, ...) KEL_FIELDS_VISIT(a) KEL_FIELDS_EXPAND(KEL_FIELDS_6(__VA_ARGS__))
#define KEL_FIELDS_8(a, ...) KEL_FIELDS_VISIT(a) KEL_FIELDS_EXPAND(KEL_FIELDS_7(__VA_ARGS__))
#define KEL_FIELDS_9(a, ...) KEL_FIELDS_VISIT(a) KEL_FIELDS_EXPAND(KEL_FIELDS_8(__VA_ARGS__))
#define KEL_FIELDS_10(a, ...) KEL_FIELDS_VISIT(a) KEL_FIELDS_EXPAND(KEL_FIELDS_9(__VA_ARGS__))
#define KEL_FIELDS_11(a, ...) KEL_FIELDS_VISIT(a) KEL_FIELDS_EXPAND(KEL_FIELDS_10(__VA_ARGS__))
#define KEL_FIELDS_12(a, ...) KEL_FIELDS_VISIT(a) KEL_FIELDS_EXPAND(KEL_FIELDS_11(__VA_ARGS__))
#define KEL_FIELDS_13(a, ...) KEL_FIELDS_VISIT(a) KEL_FIELDS_EXPAND(KEL_FIELDS_12(__VA_ARGS__))
#define KEL_FIELDS_14(a, ...) KEL_FIELDS_VISIT(a) KEL_FIELDS_EXPAND(KEL_FIELDS_13(__VA_ARGS__))
#define KEL_FIELDS_15(a, ...) KEL_FIELDS_VISIT(a) KEL_FIELDS_EXPAND(KEL_FIELDS_14(__VA_ARGS__))
#define KEL_FIELDS_16(a, ...) KEL_FIELDS_VISIT(a) KEL_FIELDS_EXPAND(KEL_FIELDS_15(__VA_ARGS__))
#define KEL_FIELDS_17(a, ...) KEL_FIELDS_VISIT(a) KEL_FIELDS_EXPAND(KEL_FIELDS_16(__VA_ARGS__))
#define KEL_FIELDS_18(a, ...) KEL_FIELDS_VISIT(a) KEL_FIELDS_EXPAND(KEL_FIELDS_17(__VA_ARGS__))
#define KEL_FIELDS_19(a, ...) KEL_FIELDS_VISIT(a) KEL_FIELDS_EXPAND(KEL_FIELDS_18(__VA_ARGS__))
#define KEL_FIELDS_20(a, ...) KEL_FIELDS_VISIT(a) KEL_FIELDS_EXPAND(KEL_FIELDS_19(__VA_ARGS__))
#define KEL_FIELDS_21(a, ...) KEL_FIELDS_VISIT(a) KEL_FIELDS_EXPAND(KEL_FIELDS_20(__VA_ARGS__))
#define KEL_FIELDS_22(a, ...) KEL_FIELDS_VISIT(a) KEL_FIELDS_EXPAND(KEL_FIELDS_21(__VA_ARGS__))
#define KEL_FIELDS_23(a, ...) KEL_FIELDS_VISIT(a) KEL_FIELDS_EXPAND(KEL_FIELDS_22(__VA_ARGS__))
#define KEL_FIELDS_24(a, ...) KEL_FIELDS_VISIT(a) KEL_FIELDS_EXPAND(KEL_FIELDS_23(__VA_ARGS__))
#define KEL_FIELDS_25(a, ...) KEL_FIELDS_VISIT(a) KEL_FIELDS_EXPAND(KEL_FIELDS_24(__VA_ARGS__))
#define KEL_FIELDS_26(a, ...) KEL_FIELDS_VISIT(a) KEL_FIELDS_EXPAND(KEL_FIELDS_25(__VA_ARGS__))
#define KEL_FIELDS_27(a, ...) KEL_FIELDS_VISIT(a) KEL_FIELDS_EXPAND(KEL_FIELDS_26(__VA_ARGS__))
#define KEL_FIELDS_28(a, ...) KEL_FIELDS_VISIT(a) KEL_FIELDS_EXPAND(KEL_FIELDS_27(__VA_ARGS__))
#define KEL_FIELDS_29(a, ...) KEL_FIELDS_VISIT(a) KEL_FIELDS_EXPAND(KEL_FIELDS_28(__VA_ARGS__))
#define KEL_FIELDS_30(a, ...) KEL_FIELDS_VISIT(a) KEL_FIELDS_EXPAND(KEL_FIELDS_29(__VA_ARGS__))
#define KEL_FIELDS_31(a, ...) KEL_FIELDS_VISIT(a) KEL_FIELDS_EXPAND(KEL_FIELDS_30(__VA_ARGS__))
#define KEL_FIELDS_32(a, ...) KEL_FIELDS_VISIT(a) KEL_FIELDS_EXPAND(KEL_FIELDS_31(__VA_ARGS__))
// Yields its 33rd argument, whatever the first 32 are.
#define KEL_FIELDS_PICK(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16,     \
                        _17, _18, _19, _20, _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, _31, \
                        _32, name, ...)                                                            \
  name
// The fields push the descending list to the right, so the macro in 33rd place matches their
// number: with three fields it is the list's 30th entry, KEL_FIELDS_3. An empty list counts as one
// empty argument and picks KEL_FIELDS_1, which does not compile; KEL_NO_FIELDS covers that case.
#define KEL_FIELDS_ALL(...)                                                                     \
  KEL_FIELDS_EXPAND(KEL_FIELDS_PICK(                                                            \
      __VA_ARGS__, KEL_FIELDS_32, KEL_FIELDS_31, KEL_FIELDS_30, KEL_FIELDS_29, KEL_FIELDS_28,   \
      KEL_FIELDS_27, KEL_FIELDS_26, KEL_FIELDS_25, KEL_FIELDS_24, KEL_FIELDS_23, KEL_FIELDS_22, \
      KEL_FIELDS_21, KEL_FIELDS_20, KEL_FIELDS_19, KEL_FIELDS_18, KEL_FIELDS_17, KEL_FIELDS_16, \
      KEL_FIELDS_15, KEL_FIELDS_14, KEL_FIELDS_13, KEL_FIELDS_12, KEL_FIELDS_11, KEL_FIELDS_10, \
      KEL_FIELDS_9, KEL_FIELDS_8, KEL_FIELDS_7, KEL_FIELDS_6, KEL_FIELDS_5, KEL_FIELDS_4,       \
      KEL_FIELDS_3, KEL_FIELDS_2, KEL_FIELDS_1)(__VA_ARGS__))

// Visit is not const because a reader assigns through the same members a writer only reads.
#define KEL_FIELDS(...)         \
  template <class V>            \
  void Visit(V& v) {            \
    KEL_FIELDS_ALL(__VA_ARGS__) \
  }

// The base call is qualified because this Visit hides the base's. Both use one visitor, so base
// and derived fields land in one flat object and need different names. A derived record without
// this macro inherits the base's Visit, which skips the fields it adds.
#define KEL_FIELDS_DERIVED(Base, ...) \
  template <class V>                  \
  void Visit(V& v) {                  \
    Base::Visit(v);                   \
    KEL_FIELDS_ALL(__VA_ARGS__)       \
  }

/// A record with no fields of its own (still a JSON object).
#define KEL_NO_FIELDS \
  template <class V>  \
  void Visit(V&) {}
