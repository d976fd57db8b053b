// The open method of joined symmetry: the edges of every variant of a set
// of lines, merged where they lie on a mirror line or coincide, traced into
// continuous centre lines with their width profiles.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <set>

#include "common/js_math.h"
#include "common/js_number.h"
#include "geometry/cubic.h"
#include "geometry/joined_symmetry.h"
#include "geometry/polyline.h"

namespace tsr::geometry {
namespace {

constexpr double kPi = std::numbers::pi;
// Tolerance for lying on a line, for being straight and for the shortest piece worth keeping.
// pointKey rounds to a grid of the same step.
constexpr double kOnLine = 1e-7;

Error lineFailure(std::string key) { return Error{.message = std::move(key), .stage = "symmetry"}; }

using Width = std::function<double(double)>;

// One cubic piece of a line. The variants are indices into the transforms that produced it, and
// merging two edges unites these sets.
struct Edge {
  Point p0, p1, p2, p3;
  std::set<int> variants;
  double length = 0;
  Width width;                // over the edge's own parameter
  std::vector<double> knots;  // own parameters of profile points
};

// Names a point by its coordinates rounded to 1e-7, so that ends computed along different routes
// compare equal. Adding 0.0 turns a negative zero into zero: −0.00000001 rounds to −0 and must
// give the same key as 0.
std::string pointKey(Point p) {
  auto part = [](double v) { return formatNumber(std::round(v * 1e7) + 0.0); };
  return part(p.x) + "," + part(p.y);
}

double edgeLength(Point a, Point b, Point c, Point d) {
  Polyline points{a};
  subdivideCubic(a, b, c, d, 0.01, points);
  return polylineLength(points);
}

// The inner control points must sit at the thirds, not just on the line. Only then does the
// parameter advance evenly with distance, which cutting by lerp and mapping widths along a line
// depend on. A cubic that looks straight but has other handles counts as a curve.
bool isStraight(const Edge& e) {
  return distance(e.p1, lerp(e.p0, e.p3, 1.0 / 3)) <= kOnLine && distance(e.p2, lerp(e.p0, e.p3, 2.0 / 3)) <= kOnLine;
}

// Leaves variants, width and knots empty; the caller has to set the width before anything
// evaluates it.
Edge straightEdge(Point a, Point b) {
  Edge e;
  e.p0 = a;
  e.p1 = lerp(a, b, 1.0 / 3);
  e.p2 = lerp(a, b, 2.0 / 3);
  e.p3 = b;
  e.length = distance(a, b);
  return e;
}

// The sub-edge of a straight edge between its parameters t0 and t1.
Edge straightPart(const Edge& e, double t0, double t1) {
  Edge out = straightEdge(lerp(e.p0, e.p3, t0), lerp(e.p0, e.p3, t1));
  out.variants = e.variants;
  const Width w = e.width;
  // Maps the part's own 0..1 back to the whole edge: for a part from 0.25 to 0.75, u = 0.5 reads
  // the width at 0.5. Knots go the other way, so one at 0.4 becomes 0.3.
  out.width = [w, t0, t1](double u) { return w(t0 + (t1 - t0) * u); };
  for (double k : e.knots) {
    if (k > t0 && k < t1) out.knots.push_back((k - t0) / (t1 - t0));
  }
  return out;
}

// Two passes over each subpath: the first measures it, the second gives every segment its share
// f0..f1 of the total, since profile positions are fractions of the whole subpath. Segments of
// length 3 and 1 get 0..0.75 and 0.75..1. Each segment then yields one edge per transform.
std::vector<Edge> sourceEdges(const Path& clipped, const std::vector<Affine>& transforms, const Width& width,
                              const std::optional<WidthProfile>& profile) {
  std::vector<Edge> edges;
  for (const Subpath& s : clipped.subpaths) {
    std::vector<double> lengths;
    double total = 0;
    for (std::size_t i = 0; i + 1 < s.anchors.size(); ++i) {
      const Anchor &a = s.anchors[i], &b = s.anchors[i + 1];
      const bool straight = !a.hOut && !b.hIn;
      const Point c1 = straight ? lerp(a.p, b.p, 1.0 / 3) : a.hOut.value_or(a.p);
      const Point c2 = straight ? lerp(a.p, b.p, 2.0 / 3) : b.hIn.value_or(b.p);
      lengths.push_back(edgeLength(a.p, c1, c2, b.p));
      total += lengths.back();
    }
    double before = 0;
    for (std::size_t i = 0; i + 1 < s.anchors.size(); ++i) {
      const double len = lengths[i];
      const double f0 = total > 0 ? before / total : 0, f1 = total > 0 ? (before + len) / total : 1;
      before += len;
      // Skipped only after its length has been added, so the segments behind it keep their
      // positions.
      if (len <= kOnLine) continue;
      const Anchor &a = s.anchors[i], &b = s.anchors[i + 1];
      const bool straight = !a.hOut && !b.hIn;
      const Point c1 = straight ? lerp(a.p, b.p, 1.0 / 3) : a.hOut.value_or(a.p);
      const Point c2 = straight ? lerp(a.p, b.p, 2.0 / 3) : b.hIn.value_or(b.p);
      for (std::size_t v = 0; v < transforms.size(); ++v) {
        const Affine& m = transforms[v];
        // The length measured on the source is reused for every variant, which holds for
        // transforms that preserve distances.
        Edge e{applyAffine(m, a.p), applyAffine(m, c1), applyAffine(m, c2), applyAffine(m, b.p), {int(v)}, len, {}, {}};
        e.width = [width, f0, f1](double u) { return width(f0 + (f1 - f0) * u); };
        if (profile) {
          for (const WidthProfilePoint& point : *profile) {
            // Points at the very ends of a segment are left out, because chainProfile samples both
            // ends of each edge anyway.
            if (point.position > f0 && point.position < f1) e.knots.push_back((point.position - f0) / (f1 - f0));
          }
        }
        edges.push_back(std::move(e));
      }
    }
  }
  return edges;
}

// Edges on a mirror line become straight pieces between every end and
// crossing on it, each as wide as the widest member there.
std::vector<Edge> mergeMirrorLines(std::vector<Edge> edges, const SymmetryAxis& axis) {
  const int count = static_cast<int>(axis.count);
  std::vector<bool> taken(edges.size());
  std::vector<Edge> out;
  for (int m = 0; m < count; ++m) {
    // The lines are spread over half a turn, as each runs both ways through the centre: four lines
    // from 0° lie at 0°, 45°, 90° and 135°.
    const double angle = (axis.angleDeg + 180.0 * m / count) * kPi / 180;
    // A unit vector, so the cross product below is a distance from the line and the dot product a
    // signed position along it, 0 at the centre.
    const Point d{jsCos(angle), jsSin(angle)};
    auto onLine = [&](Point p) { return std::abs(cross(d, subtract(p, axis.center))) <= kOnLine; };
    auto along = [&](Point p) { return dot(subtract(p, axis.center), d); };
    struct Member {
      std::size_t edge;
      // s0 is greater than s1 for an edge that runs against d.
      double s0, s1;  // along the line, at the edge's start and end
    };
    std::vector<Member> members;
    for (std::size_t i = 0; i < edges.size(); ++i) {
      const Edge& e = edges[i];
      if (taken[i] || !onLine(e.p0) || !onLine(e.p1) || !onLine(e.p2) || !onLine(e.p3) || !isStraight(e)) continue;
      // An edge belongs to the first line it lies on; marking it keeps later lines and the final
      // copy from using it again.
      taken[i] = true;
      members.push_back({i, along(e.p0), along(e.p3)});
    }
    if (members.empty()) continue;
    std::vector<std::pair<double, double>> intervals;
    for (const Member& mm : members) intervals.emplace_back(std::min(mm.s0, mm.s1), std::max(mm.s0, mm.s1));
    std::sort(intervals.begin(), intervals.end());
    std::vector<std::pair<double, double>> united;
    // Joins sorted intervals that overlap or touch: 0..5, 3..8 and 10..12 become 0..8 and 10..12.
    for (auto [lo, hi] : intervals) {
      if (!united.empty() && lo <= united.back().second + kOnLine) {
        united.back().second = std::max(united.back().second, hi);
      } else {
        united.emplace_back(lo, hi);
      }
    }
    for (auto [lo, hi] : united) {
      std::vector<double> cuts{lo, hi};
      // With several mirror lines the centre is where they cross, so a stretch running through it
      // needs an edge end there.
      if (count > 1 && lo < -kOnLine && hi > kOnLine) cuts.push_back(0);
      for (const Member& mm : members) {
        cuts.push_back(mm.s0);
        cuts.push_back(mm.s1);
      }
      // Ends of other edges lying on this stretch become cuts, because traceChains can connect
      // edges only at their end points.
      for (std::size_t i = 0; i < edges.size(); ++i) {
        if (taken[i]) continue;
        for (Point p : {edges[i].p0, edges[i].p3}) {
          if (onLine(p) && along(p) > lo && along(p) < hi) cuts.push_back(along(p));
        }
      }
      std::sort(cuts.begin(), cuts.end());
      for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
        const double a = cuts[c], b = cuts[c + 1];
        // The cuts hold repeats and the ends of members from other stretches; this drops the empty
        // pieces and those outside lo..hi.
        if (b - a <= kOnLine || a < lo - kOnLine || b > hi + kOnLine) continue;
        Edge piece = straightEdge(add(axis.center, scale(d, a)), add(axis.center, scale(d, b)));
        std::vector<std::pair<const Edge*, Member>> over;
        for (const Member& mm : members) {
          const double mlo = std::min(mm.s0, mm.s1), mhi = std::max(mm.s0, mm.s1);
          if (std::min(b, mhi) - std::max(a, mlo) <= kOnLine) continue;
          over.emplace_back(&edges[mm.edge], mm);
          piece.variants.insert(edges[mm.edge].variants.begin(), edges[mm.edge].variants.end());
          for (double k : edges[mm.edge].knots) {
            // From the member's parameter to the line and on to the piece. For a member running
            // from 10 to 0, a knot at 0.3 lies at 7, which is 0.4 of a piece from 5 to 10.
            const double s = mm.s0 + (mm.s1 - mm.s0) * k;
            if (s > a && s < b) piece.knots.push_back((s - a) / (b - a));
          }
        }
        if (over.empty()) continue;
        piece.width = [over, a, b](double u) {
          const double s = a + (b - a) * u;
          double best = 0;
          for (const auto& [edge, mm] : over) {
            const double span = mm.s1 - mm.s0;
            const double t = span != 0 ? std::clamp((s - mm.s0) / span, 0.0, 1.0) : 0;
            best = std::max(best, edge->width(t));
          }
          return best;
        };
        out.push_back(std::move(piece));
      }
    }
  }
  for (std::size_t i = 0; i < edges.size(); ++i) {
    if (!taken[i]) out.push_back(std::move(edges[i]));
  }
  return out;
}

// Splits straight edges wherever the end of an edge falls inside them; curves pass through whole.
// Collinear edges 0..10 and 4..14 become 0..4, 4..10 and 4..10, 10..14, so that mergeEqualEdges
// can then recognise the shared part as equal.
std::vector<Edge> cutAtEndPoints(const std::vector<Edge>& edges) {
  std::vector<Point> ends;
  for (const Edge& e : edges) {
    ends.push_back(e.p0);
    ends.push_back(e.p3);
  }
  std::vector<Edge> out;
  for (const Edge& e : edges) {
    if (!isStraight(e)) {
      out.push_back(e);
      continue;
    }
    const Point dir = subtract(e.p3, e.p0);
    const double len2 = dot(dir, dir);
    std::vector<double> cuts{0, 1};
    for (Point p : ends) {
      const double t = len2 > 0 ? dot(subtract(p, e.p0), dir) / len2 : 0;
      if (t <= 0 || t >= 1) continue;
      // The allowance grows with the length of edges longer than 1. Points close to either end are
      // ignored, as the edge already ends there.
      if (distance(p, lerp(e.p0, e.p3, t)) <= kOnLine * std::max(1.0, e.length) &&
          distance(p, e.p0) > kOnLine && distance(p, e.p3) > kOnLine) {
        cuts.push_back(t);
      }
    }
    std::sort(cuts.begin(), cuts.end());
    for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
      // Several edges ending at one point give repeated cuts, and the empty parts between them are
      // dropped here.
      if ((cuts[c + 1] - cuts[c]) * e.length > kOnLine) out.push_back(straightPart(e, cuts[c], cuts[c + 1]));
    }
  }
  return out;
}

// Edges count as equal when all four control points agree, read forwards or backwards; two
// different curves between the same ends stay apart. The first one found is kept with its
// direction, and takes on the variants, knots and larger width of the others.
std::vector<Edge> mergeEqualEdges(std::vector<Edge> edges) {
  std::map<std::string, std::size_t> seen;
  std::vector<Edge> out;
  for (Edge& e : edges) {
    const std::string forward = pointKey(e.p0) + ";" + pointKey(e.p1) + ";" + pointKey(e.p2) + ";" + pointKey(e.p3);
    const std::string backward = pointKey(e.p3) + ";" + pointKey(e.p2) + ";" + pointKey(e.p1) + ";" + pointKey(e.p0);
    auto found = seen.find(forward);
    bool reversed = false;
    if (found == seen.end()) {
      found = seen.find(backward);
      reversed = found != seen.end();
    }
    if (found == seen.end()) {
      seen.emplace(forward, out.size());
      out.push_back(std::move(e));
      continue;
    }
    Edge& kept = out[found->second];
    kept.variants.insert(e.variants.begin(), e.variants.end());
    for (double k : e.knots) kept.knots.push_back(reversed ? 1 - k : k);
    // Copied before the assignment, since the new function must call the old width and not itself.
    const Width a = kept.width, b = e.width;
    kept.width = [a, b, reversed](double u) { return std::max(a(u), b(reversed ? 1 - u : u)); };
  }
  return out;
}

struct Step {
  std::size_t edge;
  bool reversed;
};

// Links edges into the longest runs that pass only through points where two edges meet. startKeys
// and closed get one entry per returned chain, in the same order.
std::vector<std::vector<Step>> traceChains(const std::vector<Edge>& edges, std::vector<std::string>& startKeys,
                                           std::vector<bool>& closed) {
  std::map<std::string, std::vector<std::size_t>> incident;
  std::vector<std::pair<std::string, std::string>> keys;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    keys.emplace_back(pointKey(edges[i].p0), pointKey(edges[i].p3));
    incident[keys[i].first].push_back(i);
    // An edge that returns to its own start is listed once at that point, not twice.
    if (keys[i].second != keys[i].first) incident[keys[i].second].push_back(i);
  }
  std::vector<bool> taken(edges.size());
  std::vector<std::vector<Step>> chains;
  auto walk = [&](const std::string& start, std::size_t first) {
    std::vector<Step> chain;
    std::string node = start;
    std::size_t edge = first;
    while (true) {
      taken[edge] = true;
      const bool reversed = keys[edge].first != node;
      chain.push_back({edge, reversed});
      node = reversed ? keys[edge].first : keys[edge].second;
      // Stops back at the start, or at a free end or junction, where there is no single way on.
      if (node == start || incident[node].size() != 2) break;
      std::optional<std::size_t> next;
      for (std::size_t other : incident[node]) {
        if (!taken[other]) next = other;
      }
      // Both entries can be used up already, as when the walk has just gone round an edge that
      // starts and ends at this point.
      if (!next) break;
      edge = *next;
    }
    startKeys.push_back(start);
    closed.push_back(node == start);
    chains.push_back(std::move(chain));
  };
  // Free ends and junctions go first. Starting inside an open line would break it into two chains.
  for (const auto& [node, list] : incident) {
    if (list.size() == 2) continue;
    for (std::size_t edge : list) {
      if (!taken[edge]) walk(node, edge);
    }
  }
  // What is left has only points with two entries, so these walks run round closed rings.
  for (std::size_t i = 0; i < edges.size(); ++i) {
    if (!taken[i]) walk(keys[i].first, i);
  }
  return chains;
}

// Builds one profile for the whole chain: it samples every edge at its ends, knots and eighths,
// then adds points where interpolation between the samples strays from the real width. Fails when
// the points exceed kMaxJoinedProfilePoints.
Result<WidthProfile> chainProfile(const std::vector<Edge>& edges, const std::vector<Step>& chain) {
  double total = 0;
  for (const Step& s : chain) total += edges[s.edge].length;
  auto trueWidth = [&](double position) {
    double before = 0;
    for (const Step& s : chain) {
      const Edge& e = edges[s.edge];
      // The last edge accepts any position, so rounding in the summed lengths cannot push position
      // 1 past the end.
      if (position * total <= before + e.length || &s == &chain.back()) {
        const double u = e.length > 0 ? std::clamp((position * total - before) / e.length, 0.0, 1.0) : 0;
        return std::clamp(e.width(s.reversed ? 1 - u : u), 0.0, 8.0);
      }
      before += e.length;
    }
    return 0.0;
  };
  std::vector<WidthProfilePoint> points;
  double before = 0;
  for (const Step& s : chain) {
    const Edge& e = edges[s.edge];
    std::vector<double> params{0, 1};
    for (double k : e.knots) params.push_back(s.reversed ? 1 - k : k);
    for (int k = 1; k <= 7; ++k) params.push_back(k / 8.0);
    for (double u : params) {
      const double position = total > 0 ? (before + e.length * u) / total : 0;
      points.push_back({position, std::clamp(e.width(s.reversed ? 1 - u : u), 0.0, 8.0)});
    }
    before += e.length;
  }
  auto normalise = [](std::vector<WidthProfilePoint>& list) {
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.position < b.position; });
    std::vector<WidthProfilePoint> merged;
    for (const WidthProfilePoint& p : list) {
      // The point where two edges meet is sampled from both; the larger width wins.
      if (!merged.empty() && std::abs(p.position - merged.back().position) <= 1e-10) {
        merged.back().widthMm = std::max(merged.back().widthMm, p.widthMm);
      } else {
        merged.push_back(p);
      }
    }
    list = std::move(merged);
  };
  normalise(points);
  // Each pass tests three places in every gap and ends early once all are within 0.015. The fixed
  // number of passes bounds the work whatever shape the width has.
  for (int pass = 0; pass < 8 && points.size() >= 2; ++pass) {
    if (points.size() > kMaxJoinedProfilePoints) return lineFailure("symmetry.tooLarge");
    const auto interpolated = satinWidthProfile(points);
    std::vector<WidthProfilePoint> added;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      for (double f : {0.25, 0.5, 0.75}) {
        const double position = points[i].position + (points[i + 1].position - points[i].position) * f;
        const double width = trueWidth(position);
        if (std::abs(interpolated(position) - width) > 0.015) added.push_back({position, width});
      }
    }
    if (added.empty()) break;
    points.insert(points.end(), added.begin(), added.end());
    normalise(points);
  }
  // Checked again, because the last pass may have added points after the check inside the loop.
  if (points.size() > kMaxJoinedProfilePoints) return lineFailure("symmetry.tooLarge");
  if (!points.empty()) {
    // Sums of lengths can miss the ends by a rounding error, so the end positions are set exactly.
    points.front().position = 0;
    points.back().position = 1;
  }
  return points;
}

// A reversed step swaps the end points and also the two handles. Straight edges get no handles,
// and each outgoing handle goes on the anchor that the step before it added.
Subpath chainSubpath(const std::vector<Edge>& edges, const std::vector<Step>& chain, bool closed) {
  Subpath out{.closed = closed};
  for (const Step& s : chain) {
    const Edge& e = edges[s.edge];
    const Point a = s.reversed ? e.p3 : e.p0, c1 = s.reversed ? e.p2 : e.p1;
    const Point c2 = s.reversed ? e.p1 : e.p2, b = s.reversed ? e.p0 : e.p3;
    const bool straight = isStraight(e);
    if (out.anchors.empty()) out.anchors.push_back(Anchor{.p = a});
    if (!straight) out.anchors.back().hOut = c1;
    out.anchors.push_back(Anchor{.p = b, .hIn = straight ? std::nullopt : std::optional<Point>(c2)});
  }
  if (closed && out.anchors.size() > 1) {
    // The last anchor of a closed chain repeats the first, so its incoming handle moves there
    // before it is removed.
    out.anchors.front().hIn = out.anchors.back().hIn;
    out.anchors.pop_back();
  }
  for (Anchor& anchor : out.anchors) {
    if (anchor.hIn && anchor.hOut) {
      const Point in = subtract(anchor.p, *anchor.hIn), outDir = subtract(*anchor.hOut, anchor.p);
      // Smooth needs handles in line and pointing onwards: directions (1,0) and (2,0) qualify,
      // while (1,0) and (−1,0) form a cusp because their dot product is negative.
      anchor.smooth = std::abs(cross(in, outDir)) <= kOnLine && dot(in, outDir) > 0;
    }
  }
  return out;
}

}  // namespace

Result<std::vector<JoinedComponent>> joinedLineComponents(const Path& clipped, const SymmetryAxis& axis,
                                                          const std::vector<Affine>& transforms,
                                                          const std::optional<WidthProfile>& profile,
                                                          double defaultWidth) {
  // An invalid profile is treated like a missing one: the default width applies throughout and the
  // components carry no profiles.
  const bool profiled = profile && isValidWidthProfile(*profile);
  const Width width = profiled ? satinWidthProfile(*profile) : Width([defaultWidth](double) { return defaultWidth; });
  std::vector<Edge> edges = sourceEdges(clipped, transforms, width, profiled ? profile : std::nullopt);
  // The order matters: cutting turns partial overlaps into whole equal edges, and only whole edges
  // are matched by mergeEqualEdges.
  edges = mergeEqualEdges(cutAtEndPoints(mergeMirrorLines(std::move(edges), axis)));
  std::vector<std::string> starts;
  std::vector<bool> closed;
  const std::vector<std::vector<Step>> chains = traceChains(edges, starts, closed);
  // Chains that share an end point belong to one component.
  std::map<std::string, std::string> parent;
  // Follows the parent links to the key that stands for the group; a key without an entry stands
  // for itself.
  auto root = [&](std::string k) {
    while (true) {
      auto found = parent.find(k);
      if (found == parent.end() || found->second == k) return k;
      k = found->second;
    }
  };
  for (const Edge& e : edges) {
    const std::string a = root(pointKey(e.p0)), b = root(pointKey(e.p3));
    // Registering b as its own parent first ends every search there. If both ends already share a
    // root, the second assignment changes nothing, so no cycle can arise.
    parent[b] = b;
    parent[a] = b;
  }
  std::vector<std::string> order;
  std::map<std::string, JoinedComponent> byRoot;
  for (std::size_t c = 0; c < chains.size(); ++c) {
    const std::string r = root(starts[c]);
    auto [at, fresh] = byRoot.try_emplace(r);
    if (fresh) {
      // The map sorts by key text, so this list keeps the components in the order their first
      // chains were traced.
      order.push_back(r);
      at->second.centerline = true;
      if (profiled) at->second.profiles = std::vector<WidthProfile>();
    }
    JoinedComponent& component = at->second;
    std::set<int> variants(component.variants.begin(), component.variants.end());
    for (const Step& s : chains[c]) variants.insert(edges[s.edge].variants.begin(), edges[s.edge].variants.end());
    component.variants.assign(variants.begin(), variants.end());
    component.path.subpaths.push_back(chainSubpath(edges, chains[c], closed[c]));
    // Pushed together with the subpath, so profiles and subpaths match by index; one failing
    // profile fails the whole call.
    if (profiled) component.profiles->push_back(TSR_TRY(chainProfile(edges, chains[c])));
  }
  std::vector<JoinedComponent> out;
  for (const std::string& r : order) out.push_back(std::move(byRoot[r]));
  return out;
}

}  // namespace tsr::geometry
