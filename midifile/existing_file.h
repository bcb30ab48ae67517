// What happens to a file that has the target's name when a new one is ready
// to take its place.
#pragma once

namespace kelvaro {

// Replaced, or kept and the write fails.
enum class ExistingFile { Replace, Keep };

// The reason a write gives when a file took the target's name while the new
// one was written, and ExistingFile::Keep kept it.
inline constexpr const char* kAppeared =
    "a file of that name appeared while it was written, and was left as it is";

}  // namespace kelvaro
