#pragma once

#include <vector>

namespace kit::ArrayExtentions {

/// A new array one element longer: the old elements in order, then `item`. The old array is unchanged.
template <class T>
std::vector<T> Add(const std::vector<T>& array, const T& item) {
  std::vector<T> out;
  out.reserve(array.size() + 1);
  out.insert(out.end(), array.begin(), array.end());
  out.push_back(item);
  return out;
}

}  // namespace kit::ArrayExtentions
