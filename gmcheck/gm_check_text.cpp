// The check in words: the verdict, the target and each finding on a line.
#include <string>

#include "gmcheck/gm_check.h"

namespace kelvaro {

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

std::string GmTimeText(std::int64_t micros) {
  if (micros < 0) micros = 0;
  const std::int64_t hundredths = (micros + 5000) / 10000;
  const auto twoDigits = [](std::string& out, std::int64_t value) {
    out.push_back(static_cast<char>('0' + value / 10));
    out.push_back(static_cast<char>('0' + value % 10));
  };
  std::string text;
  const std::int64_t minutes = hundredths / 6000;
  if (minutes >= 100) {
    text = std::to_string(minutes);
  } else {
    twoDigits(text, minutes);
  }
  text.push_back(':');
  twoDigits(text, hundredths / 100 % 60);
  text.push_back('.');
  twoDigits(text, hundredths % 100);
  return text;
}

std::string GmPlaceText(const GmFinding& finding) {
  if (finding.timeOnly) return GmTimeText(finding.micros);
  if (finding.track == 0) return "the whole file";
  return "track " + std::to_string(finding.track) + ", message " + std::to_string(finding.message) +
         ", " + GmTimeText(finding.micros);
}

std::string GmFindingText(const GmFinding& finding) {
  std::string text(GmSeverityText(finding.severity));
  text += ' ';
  text += finding.rule;
  text += ", " + GmPlaceText(finding);
  if (finding.count > 1) text += ", " + std::to_string(finding.count) + " times";
  text += ": " + finding.text;
  return text;
}

namespace {

std::string verdictLine(const GmCheck& check) {
  std::string text(GmVerdictText(check.verdict));
  if (!check.madeFor.empty()) text += " (made for " + check.madeFor + ")";
  return text;
}

}  // namespace

std::string GmCheckText(const GmCheck& check) {
  std::string text = verdictLine(check) + '\n';
  for (const GmFinding& finding : check.findings) text += GmFindingText(finding) + '\n';
  return text;
}

std::string GmCopyText(const std::string& copyName, const GmCheck& copy,
                       const GmCopyComparison& comparison) {
  std::string text =
      "The copy " + copyName + ", with GM System On first: " + verdictLine(copy) + '\n';
  text += "What the GM System On fixed:";
  text += comparison.fixed.empty() ? " nothing\n" : "\n";
  for (const GmFinding& finding : comparison.fixed) text += "  " + GmFindingText(finding) + '\n';
  text += "What it cannot fix:";
  text += comparison.remaining.empty() ? " nothing\n" : "\n";
  for (const GmFinding& finding : comparison.remaining) {
    text += "  " + GmFindingText(finding) + '\n';
  }
  return text;
}

}  // namespace kelvaro
