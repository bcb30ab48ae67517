// What the check gathers while it reads a file, before it is put in words:
// for each kind of finding, where it first happened and how often. Internal
// to the check.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gmcheck/gm_check.h"

namespace kelvaro::gm_check {

// Where a message is: its track (from 1), its number there (from 1) and its
// tick from the track's start.
struct Place {
  int track = 0;
  std::uint32_t message = 0;
  std::uint64_t tick = 0;
};

// Time order across tracks: by tick, then the lower track, then the
// message within it (a first track's setup at one tick comes before the
// other tracks' notes at that tick).
inline bool Before(const Place& x, const Place& y) {
  if (x.tick != y.tick) return x.tick < y.tick;
  if (x.track != y.track) return x.track < y.track;
  return x.message < y.message;
}

// A finding not yet in words: the earliest place it happened and how many
// times. count 0 means it never happened.
struct Tally {
  Place first;
  std::uint64_t count = 0;
  void add(const Place& place, std::uint64_t times = 1) {
    if (count == 0 || Before(place, first)) first = place;
    count += times;
  }
};

// Findings keyed by what they are about, so that one subject (a channel, a
// controller, a kind of SysEx) gives one finding however often it happens;
// the key orders nothing the user sees.
struct PendingFinding {
  GmSeverity severity = GmSeverity::Info;
  std::string rule;
  std::string text;
  Tally tally;
};

class Findings {
 public:
  // The finding of key, made with severity, rule and text the first time.
  PendingFinding& at(const std::string& key, GmSeverity severity, const char* rule,
                     const std::string& text) {
    auto [it, added] = pending_.try_emplace(key);
    if (added) {
      it->second.severity = severity;
      it->second.rule = rule;
      it->second.text = text;
    }
    return it->second;
  }
  const std::map<std::string, PendingFinding>& all() const { return pending_; }

 private:
  std::map<std::string, PendingFinding> pending_;
};

}  // namespace kelvaro::gm_check
