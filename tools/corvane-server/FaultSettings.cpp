/*
 * Decides whether a path is hit by the faults and renders the active settings as one line, in the
 * style of the command line switches without their dashes.
 */
#include "tools/corvane-server/FaultSettings.h"

#include <fnmatch.h>

namespace corvane::server {

bool FaultSettings::MatchesPath(const std::string& path) const {
  // No FNM_PATHNAME: "*.bundle" should hit bundles in every folder.
  return fnmatch(faultPath.c_str(), path.c_str(), 0) == 0;
}

std::string FaultSettings::Describe() const {
  std::string text;
  auto add = [&text](const std::string& part) { text += (text.empty() ? "" : " ") + part; };
  if (delayMs > 0) add("delay-ms=" + std::to_string(delayMs));
  if (rate > 0) add("rate=" + std::to_string(rate));
  // Zero is a real setting here, a stall before the first body byte, so only negative values count
  // as off.
  if (stallAfter >= 0) add("stall-after=" + std::to_string(stallAfter));
  if (dropAfter >= 0) add("drop-after=" + std::to_string(dropAfter));
  if (errorStatus != 0) add("error-status=" + std::to_string(errorStatus));
  if (rangeShift != 0) add("range-shift=" + std::to_string(rangeShift));
  if (weakEtag) add("weak-etag");
  // Path and times only narrow other faults; set alone they still give "none".
  if (text.empty()) return "none";
  if (faultPath != "*") add("fault-path=" + faultPath);
  if (faultTimes > 0) add("fault-times=" + std::to_string(faultTimes));
  return text;
}

}  // namespace corvane::server
