#pragma once
// The clock a view gives its document: milliseconds of the system's steady
// clock, so frame times never go back when the wall clock is set.
#include "dom/services.hpp"

namespace dunmere::platform {

class SteadyClock final : public dom::Clock {
 public:
  double now_ms() override;
};

}  // namespace dunmere::platform
