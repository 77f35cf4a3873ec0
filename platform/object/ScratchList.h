// A list borrowed for the length of a scope and handed back for reuse, so code that needs a
// temporary list every frame stops allocating once the lists have grown. Borrowing again while
// one is out (a callback re-entering the same loop) gets another list. Main thread only.
#pragma once

#include <utility>
#include <vector>

namespace Platform {

template <class T>
class ScratchList {
 public:
  ScratchList() {
    auto& pool = Pool();
    if (!pool.empty()) {
      list_ = std::move(pool.back());
      pool.pop_back();
    }
  }
  ~ScratchList() {
    list_.clear();
    Pool().push_back(std::move(list_));
  }
  ScratchList(const ScratchList&) = delete;
  ScratchList& operator=(const ScratchList&) = delete;

  std::vector<T>& operator*() { return list_; }
  std::vector<T>* operator->() { return &list_; }

 private:
  static std::vector<std::vector<T>>& Pool() {
    static std::vector<std::vector<T>> pool;
    return pool;
  }
  std::vector<T> list_;
};

}  // namespace Platform
