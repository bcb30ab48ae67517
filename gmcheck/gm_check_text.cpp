// The check in words: the verdict, the target and each finding on a line.
#include <charconv>
#include <cstdint>
#include <string>

#include "gmcheck/gm_check.h"

namespace kelvaro {

// The switch has a case for every enumerator. The trailing empty view is reached only by a value
// outside the enum, such as an integer cast to GmVerdict.
std::string_view GmVerdictText(GmVerdict verdict) {
  switch (verdict) {
    case GmVerdict::Clean:
      return "GM clean";
    case GmVerdict::WithLosses:
      return "Plays on GM with losses";
    case GmVerdict::NeedsDevice:
      return "Needs its original device";
  }
  return {};
}

// As with the verdict, the final empty view is reached only by a value outside the three
// enumerators.
std::string_view GmSeverityText(GmSeverity severity) {
  switch (severity) {
    case GmSeverity::Info:
      return "info";
    case GmSeverity::Warning:
      return "warning";
    case GmSeverity::Error:
      return "error";
  }
  return {};
}

namespace {

// The text is built by appending to one string: --check over a collection
// prints tens of thousands of these lines.
void appendNumber(std::string& out, std::uint64_t value) {
  // The largest uint64 has 20 decimal digits, so 24 characters always hold the result and to_chars
  // cannot run out of room. Only its end pointer is used.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// Expects a value from 0 to 99. The callers keep to this: minutes only when below 100, seconds
// taken modulo 60, and hundredths modulo 100.
void appendTwoDigits(std::string& out, std::int64_t value) {
  out.push_back(static_cast<char>('0' + value / 10));
  out.push_back(static_cast<char>('0' + value % 10));
}

void appendTime(std::string& out, std::int64_t micros) {
  if (micros < 0) micros = 0;
  // Rounds to the nearest hundredth. For example, 83,454,999 µs plus 5000 gives 8345 hundredths.
  // That is 1 minute, 83 seconds modulo 60 = 23, and 45 hundredths, written "01:23.45".
  const std::int64_t hundredths = (micros + 5000) / 10000;
  const std::int64_t minutes = hundredths / 6000;
  // At 100 minutes or more the minutes are written in full, for example "100:00.00", because
  // appendTwoDigits handles only 0 to 99.
  if (minutes >= 100) {
    appendNumber(out, static_cast<std::uint64_t>(minutes));
  } else {
    appendTwoDigits(out, minutes);
  }
  out.push_back(':');
  appendTwoDigits(out, hundredths / 100 % 60);
  out.push_back('.');
  appendTwoDigits(out, hundredths % 100);
}

void appendPlace(std::string& out, const GmFinding& finding) {
  // timeOnly is tested before track. A time-only finding has track 0 yet shows its time, not "the
  // whole file".
  if (finding.timeOnly) {
    appendTime(out, finding.micros);
  } else if (finding.track == 0) {
    out += "the whole file";
  } else {
    out += "track ";
    appendNumber(out, static_cast<std::uint64_t>(finding.track));
    out += ", message ";
    appendNumber(out, static_cast<std::uint64_t>(finding.message));
    out += ", ";
    appendTime(out, finding.micros);
  }
}

void appendFinding(std::string& out, const GmFinding& finding) {
  out += GmSeverityText(finding.severity);
  out += ' ';
  out += finding.rule;
  out += ", ";
  appendPlace(out, finding);
  // The default count of 1, and also a count of 0, writes no count. A count of 312 writes ", 312
  // times".
  if (finding.count > 1) {
    out += ", ";
    appendNumber(out, finding.count);
    out += " times";
  }
  out += ": ";
  out += finding.text;
}

}  // namespace

// Each public wrapper fills a new string through the same appender that GmCheckText uses, so a
// single line reads exactly as it does in the full text.
std::string GmTimeText(std::int64_t micros) {
  std::string text;
  appendTime(text, micros);
  return text;
}

std::string GmPlaceText(const GmFinding& finding) {
  std::string text;
  appendPlace(text, finding);
  return text;
}

std::string GmFindingText(const GmFinding& finding) {
  std::string text;
  appendFinding(text, finding);
  return text;
}

namespace {

// The target is shown only when madeFor is non-empty, for example "Needs its original device (made
// for XG)".
std::string verdictLine(const GmCheck& check) {
  std::string text(GmVerdictText(check.verdict));
  if (!check.madeFor.empty()) text += " (made for " + check.madeFor + ")";
  return text;
}

}  // namespace

std::string GmCheckText(const GmCheck& check) {
  std::string text = verdictLine(check);
  text += '\n';
  // Findings are printed in the order they are stored. The sorting into errors, then warnings,
  // then notes must already be done.
  for (const GmFinding& finding : check.findings) {
    appendFinding(text, finding);
    text += '\n';
  }
  return text;
}

// Writes two sections, each finding indented by two spaces. A section with no findings says "
// nothing" on its own heading line, so both headings always appear.
std::string GmCopyText(const std::string& copyName, const GmCheck& copy,
                       const GmCopyComparison& comparison) {
  std::string text =
      "The copy " + copyName + ", with GM System On first: " + verdictLine(copy) + '\n';
  text += "What the GM System On fixed:";
  text += comparison.fixed.empty() ? " nothing\n" : "\n";
  for (const GmFinding& finding : comparison.fixed) {
    text += "  ";
    appendFinding(text, finding);
    text += '\n';
  }
  text += "What it cannot fix:";
  text += comparison.remaining.empty() ? " nothing\n" : "\n";
  for (const GmFinding& finding : comparison.remaining) {
    text += "  ";
    appendFinding(text, finding);
    text += '\n';
  }
  return text;
}

}  // namespace kelvaro
