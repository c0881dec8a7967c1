#pragma once
// Which encoders a build tries, in order. Each build has its own fixed list
// (Media Foundation's H.264 encoder on Windows, x264 natively); tests put
// their own in its place to reach every branch of the choice.
#include <optional>
#include <string>
#include <vector>

namespace zm::codec {

std::vector<std::string> encoder_candidates();

// A list for tests; nullopt puts the build's own back.
void replace_encoder_candidates(std::optional<std::vector<std::string>> list);

}  // namespace zm::codec
