#pragma once
// Status codes and the small result type every engine call returns. The
// engine is built without exceptions and must also compile where
// std::expected is missing, so failures travel as these values.
#include <cstdint>
#include <utility>

#include "dunmere/types.hpp"

namespace dunmere {

// A value or the status explaining why there is none.
template <class T>
class Result {
 public:
  Result(T value) : value_(std::move(value)), status_(EngineStatus::Ok) {}  // NOLINT: implicit by design
  Result(EngineStatus failure) : value_(), status_(failure) {}              // NOLINT: implicit by design

  bool ok() const { return status_ == EngineStatus::Ok; }
  EngineStatus status() const { return status_; }
  const T& value() const { return value_; }
  T& value() { return value_; }

 private:
  T value_;
  EngineStatus status_;
};

}  // namespace dunmere
