// What happens to a file that has the target's name when a new one is ready
// to take its place.
#pragma once

namespace kelvaro {

// Replaced, or kept and the write fails.
enum class ExistingFile { Replace, Keep };

}  // namespace kelvaro
