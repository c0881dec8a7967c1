#include "platform/window_host.hpp"
