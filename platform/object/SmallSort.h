// A stable sort for the short lists of a frame (components to start, entries of a folder).
// std::stable_sort asks the heap for a buffer even for a handful of items; this does not.
#pragma once

#include <iterator>
#include <utility>

namespace Platform {

template <class It, class Less>
void SmallStableSort(It first, It last, Less less) {
  for (It i = first; i != last; ++i) {
    auto value = std::move(*i);
    It j = i;
    for (; j != first && less(value, *std::prev(j)); --j)
      *j = std::move(*std::prev(j));
    *j = std::move(value);
  }
}

}  // namespace Platform
