#include "dom/document.hpp"
