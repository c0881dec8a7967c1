#include "grab/duplication.hpp"

namespace zm {

bool duplication_never_works(std::uint32_t hresult) {
  switch (hresult) {
    case kHresultNotImplemented:
    case kHresultNoInterface:
    case kHresultDxgiUnsupported:
      return true;
    default:
      return false;
  }
}

DuplicationSupport& process_duplication_support() {
  static DuplicationSupport support;
  return support;
}

}  // namespace zm
