/*
 * Builds number and path text by appending to one growing string. pathData hands each subpath that
 * has anchors to appendSubpath, which writes the start point and then one segment per pair of
 * neighbouring anchors. The coordinates all pass through appendVectorNumber and so share one
 * rounding.
 */
#include "vector/path_data.h"

#include "common/js_number.h"
#include "common/js_round.h"

namespace tsr::vector {

using geometry::Anchor;
using geometry::Point;
using geometry::Subpath;

void appendVectorNumber(std::string& out, double value) {
  appendNumber(out, jsRound(value * 1000) / 1000, NegativeZero::kAsZero);
}

std::string vectorNumber(double value) {
  std::string out;
  appendVectorNumber(out, value);
  return out;
}

namespace {

void appendPoint(std::string& out, Point p) {
  out += ' ';
  appendVectorNumber(out, p.x);
  out += ' ';
  appendVectorNumber(out, p.y);
}

void appendSegment(std::string& out, const Anchor& from, const Anchor& to) {
  if (!from.hOut && !to.hIn) {
    out += " L";
  } else {
    out += " C";
    appendPoint(out, from.hOut.value_or(from.p));
    appendPoint(out, to.hIn.value_or(to.p));
  }
  appendPoint(out, to.p);
}

void appendSubpath(std::string& out, const Subpath& subpath) {
  const auto& anchors = subpath.anchors;
  out += 'M';
  // front() needs at least one anchor; pathData skips empty subpaths before it calls this.
  appendPoint(out, anchors.front().p);
  for (std::size_t i = 1; i < anchors.size(); ++i) appendSegment(out, anchors[i - 1], anchors[i]);
  if (!subpath.closed) return;
  const Anchor& last = anchors.back();
  if (last.hOut || anchors.front().hIn) appendSegment(out, last, anchors.front());
  out += " Z";
}

}  // namespace

std::string pathData(const geometry::Path& path) {
  std::string out;
  for (const Subpath& subpath : path.subpaths) {
    if (subpath.anchors.empty()) continue;
    // Tests the text rather than the index, so skipped leading subpaths leave no space in front.
    if (!out.empty()) out += ' ';
    appendSubpath(out, subpath);
  }
  return out;
}

}  // namespace tsr::vector
