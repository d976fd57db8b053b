// Chains: which sections of a network make up one source line. A section
// belongs to a source when the source's segments cover it over its whole
// length, running along its own segments; the sections of a source are
// ordered by where they begin along it.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "geometry/box_tree.h"
#include "geometry/polyline.h"
#include "quilt/quilt_network.h"

namespace tsr::quilt {

using geometry::Box;
using geometry::Point;
using geometry::Polyline;
using line::RedworkSection;

namespace {

// Serves as the length below which segments and overlaps are ignored and, times a source segment's
// length, as the sideways offset still taken as lying on it.
constexpr double kEps = 1e-7;
constexpr double kFullCover = 1e-6;
constexpr int kChainLeafSegments = 12;

struct SectionSegment {
  int section = 0;
  Point p, q;
};

// How one source covers a section: the overlaps summed, the smallest distance along the source at
// which one begins, and the direction, fixed by the first overlap found.
struct Cover {
  double length = 0;
  double position = 0;
  bool reversed = false;
};

// Box i of the tree belongs to segments[i], so both must be filled in the same order.
struct SegmentTree {
  std::vector<SectionSegment> segments;
  geometry::BoxTree tree;
};

SegmentTree sectionTree(const std::vector<RedworkSection>& sections) {
  SegmentTree out;
  std::vector<Box> boxes;
  for (std::size_t s = 0; s < sections.size(); ++s) {
    const Polyline& points = sections[s].points;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      out.segments.push_back({static_cast<int>(s), points[i], points[i + 1]});
      boxes.push_back(geometry::segmentBox(points[i], points[i + 1]));
    }
  }
  out.tree = geometry::BoxTree::build(boxes, kChainLeafSegments);
  return out;
}

// How the source segment a–b (starting at `at` along the source) covers
// each section segment lying along it.
void coverAlong(const SegmentTree& tree, Point a, Point b, double at, std::unordered_map<int, Cover>& covers) {
  const Point d = subtract(b, a);
  const double len = length(d);
  const Box query = geometry::growBox(geometry::segmentBox(a, b), kEps);
  tree.tree.visitOverlapping(query, [&](int i) {
    const SectionSegment& seg = tree.segments[i];
    // The cross product is len times the distance from the line through a and b, so the limit is
    // an offset of kEps × len: 1e-6 for a length of 10. Both ends must pass, or a segment that
    // merely starts on the line would count.
    if (std::abs(cross(d, subtract(seg.p, a))) > kEps * len * len ||
        std::abs(cross(d, subtract(seg.q, a))) > kEps * len * len) {
      return;
    }
    const double tp = dot(subtract(seg.p, a), d) / len;
    const double tq = dot(subtract(seg.q, a), d) / len;
    // Clamped to the source segment: with len 10, p at 12 and q at 4, the overlap runs from 4 to
    // 10, adds 6 and is reversed.
    const double from = std::max(0.0, std::min(tp, tq));
    const double overlap = std::min(len, std::max(tp, tq)) - from;
    // Collinear neighbours that only touch at an end stop here.
    if (overlap < kEps) return;
    auto [entry, fresh] = covers.try_emplace(seg.section);
    Cover& cover = entry->second;
    if (fresh) {
      cover.position = at + from;
      cover.reversed = tq < tp;
    } else {
      cover.position = std::min(cover.position, at + from);
    }
    cover.length += overlap;
  });
}

double sectionLength(const RedworkSection& section) { return polylineLength(section.points); }

// Sums the covers over the whole source first, since several source segments may share one
// section, then orders the fully covered ones. Gives nothing when there are none or when two
// successive ones do not meet at a node.
std::optional<Chain> chainOf(const std::vector<RedworkSection>& sections, const SegmentTree& tree,
                             const Polyline& source, bool boundary) {
  std::unordered_map<int, Cover> covers;
  double at = 0;
  for (std::size_t i = 0; i + 1 < source.size(); ++i) {
    const double len = distance(source[i], source[i + 1]);
    // A segment near zero length would be divided by in coverAlong; the position still advances
    // past it.
    if (len >= kEps) coverAlong(tree, source[i], source[i + 1], at, covers);
    at += len;
  }
  std::vector<std::pair<Cover, int>> full;
  for (const auto& [section, cover] : covers) {
    if (cover.length >= sectionLength(sections[section]) - kFullCover) full.emplace_back(cover, section);
  }
  if (full.empty()) return std::nullopt;
  std::sort(full.begin(), full.end(), [](const auto& x, const auto& y) {
    // The map has no fixed order, so equal positions fall back to the section index to keep the
    // result repeatable.
    if (x.first.position != y.first.position) return x.first.position < y.first.position;
    return x.second < y.second;
  });
  Chain chain;
  chain.boundary = boundary;
  for (const auto& [cover, section] : full) {
    const RouteStep step{.section = section, .reversed = cover.reversed};
    if (!chain.steps.empty() &&
        stepStart(sections[section], step) != stepEnd(sections[chain.steps.back().section], chain.steps.back())) {
      return std::nullopt;
    }
    chain.steps.push_back(step);
  }
  chain.closed = stepStart(sections[chain.steps.front().section], chain.steps.front()) ==
                 stepEnd(sections[chain.steps.back().section], chain.steps.back());
  return chain;
}

}  // namespace

// The node where a step enters its section; for a reversed step that is the section's far end.
int stepStart(const RedworkSection& section, const RouteStep& step) {
  return step.reversed ? section.to : section.from;
}

int stepEnd(const RedworkSection& section, const RouteStep& step) {
  return step.reversed ? section.from : section.to;
}

// Chains of the sources come first, in source order, then one for each section no source took, so
// each section ends up in at least one chain and may be in several. boundary is read at the
// source's index and must be as long as sources.
std::vector<Chain> quiltChains(const std::vector<RedworkSection>& sections, const std::vector<Polyline>& sources,
                               const std::vector<bool>& boundary) {
  std::vector<Chain> chains;
  if (sections.empty()) return chains;
  const SegmentTree tree = sectionTree(sections);
  std::vector<bool> chained(sections.size(), false);
  for (std::size_t i = 0; i < sources.size(); ++i) {
    std::optional<Chain> chain = chainOf(sections, tree, sources[i], boundary[i]);
    if (!chain) continue;
    for (const RouteStep& step : chain->steps) chained[step.section] = true;
    chains.push_back(std::move(*chain));
  }
  for (std::size_t s = 0; s < sections.size(); ++s) {
    if (chained[s]) continue;
    Chain& single = chains.emplace_back();
    single.steps.push_back(RouteStep{.section = static_cast<int>(s)});
    single.closed = sections[s].from == sections[s].to;
  }
  return chains;
}

}  // namespace tsr::quilt
