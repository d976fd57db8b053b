#include "fill/internal/marching_squares.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace tsr::fill_internal {
namespace {

double crossingAt(double p, double q) {
  if (std::fabs(p - q) <= 1e-12) return 0.5;
  return std::clamp(p / (p - q), 0.0, 1.0);
}

struct Segment {
  Point a;
  Point b;
};

// End points equal after rounding to 1e-5 pixel share a key.
std::int64_t endKey(Point p) {
  const std::int64_t x = static_cast<std::int64_t>(std::llround(p.x * 1e5));
  const std::int64_t y = static_cast<std::int64_t>(std::llround(p.y * 1e5));
  return x * 4000000007LL + y;
}

void cellSegments(const std::vector<double>& values, int w, int i, int j, double v,
                  std::vector<Segment>& out) {
  const double a = values[static_cast<std::size_t>(j) * w + i] - v;
  const double b = values[static_cast<std::size_t>(j) * w + i + 1] - v;
  const double c = values[static_cast<std::size_t>(j + 1) * w + i + 1] - v;
  const double d = values[static_cast<std::size_t>(j + 1) * w + i] - v;
  const int index = (a > 0 ? 8 : 0) | (b > 0 ? 4 : 0) | (c > 0 ? 2 : 0) | (d > 0 ? 1 : 0);
  if (index == 0 || index == 15) return;
  const double x = i, y = j;
  const Point top{x + crossingAt(a, b), y};
  const Point right{x + 1, y + crossingAt(b, c)};
  const Point bottom{x + crossingAt(d, c), y + 1};
  const Point left{x, y + crossingAt(a, d)};
  const bool meanAbove = (a + b + c + d) / 4 > 0;
  switch (index) {
    case 8: case 7: out.push_back({top, left}); break;
    case 4: case 11: out.push_back({top, right}); break;
    case 2: case 13: out.push_back({right, bottom}); break;
    case 1: case 14: out.push_back({bottom, left}); break;
    case 12: case 3: out.push_back({left, right}); break;
    case 6: case 9: out.push_back({top, bottom}); break;
    case 5:
      if (meanAbove) {
        out.push_back({left, top});
        out.push_back({right, bottom});
      } else {
        out.push_back({top, right});
        out.push_back({bottom, left});
      }
      break;
    case 10:
      if (meanAbove) {
        out.push_back({top, right});
        out.push_back({bottom, left});
      } else {
        out.push_back({left, top});
        out.push_back({right, bottom});
      }
      break;
    default: break;
  }
}

std::vector<Polyline> linkSegments(const std::vector<Segment>& segments) {
  std::unordered_map<std::int64_t, std::vector<std::uint32_t>> byEnd;
  byEnd.reserve(segments.size() * 2);
  for (std::uint32_t k = 0; k < segments.size(); ++k) {
    byEnd[endKey(segments[k].a)].push_back(k);
    byEnd[endKey(segments[k].b)].push_back(k);
  }
  std::vector<bool> taken(segments.size(), false);
  std::vector<Polyline> rings;
  for (std::uint32_t start = 0; start < segments.size(); ++start) {
    if (taken[start]) continue;
    taken[start] = true;
    Polyline chain{segments[start].a, segments[start].b};
    const std::int64_t startKey = endKey(segments[start].a);
    std::int64_t current = endKey(segments[start].b);
    // Every step takes one segment, so the walk ends after at most all of them.
    while (current != startKey) {
      bool moved = false;
      for (std::uint32_t next : byEnd[current]) {
        if (taken[next]) continue;
        taken[next] = true;
        const Segment& s = segments[next];
        const Point far = endKey(s.a) == current ? s.b : s.a;
        current = endKey(far);
        if (current != startKey) chain.push_back(far);
        moved = true;
        break;
      }
      if (!moved) break;
    }
    if (chain.size() >= 3) rings.push_back(std::move(chain));
  }
  return rings;
}

}  // namespace

std::vector<std::vector<std::uint32_t>> bucketCellsByLevel(const std::vector<double>& values, int w,
                                                           int h, double first, double step,
                                                           int count) {
  std::vector<std::vector<std::uint32_t>> buckets(static_cast<std::size_t>(std::max(0, count)));
  if (count <= 0 || !(step > 0)) return buckets;
  for (int j = 0; j + 1 < h; ++j) {
    for (int i = 0; i + 1 < w; ++i) {
      const std::size_t p = static_cast<std::size_t>(j) * w + i;
      const double v0 = values[p], v1 = values[p + 1], v2 = values[p + w], v3 = values[p + w + 1];
      const double lo = std::min({v0, v1, v2, v3}), hi = std::max({v0, v1, v2, v3});
      if (lo == hi) continue;
      const double kLo = std::floor((lo - first) / step) - 1;
      const double kHi = std::ceil((hi - first) / step) + 1;
      if (kHi < 0 || kLo >= count) continue;
      const int from = static_cast<int>(std::max(0.0, kLo));
      const int to = static_cast<int>(std::min<double>(count - 1, kHi));
      for (int k = from; k <= to; ++k) buckets[k].push_back(static_cast<std::uint32_t>(j * w + i));
    }
  }
  return buckets;
}

std::vector<Polyline> isoRings(const std::vector<double>& values, int w, int h, double v,
                               const std::vector<std::uint32_t>* cells) {
  std::vector<Segment> segments;
  if (cells) {
    for (std::uint32_t cell : *cells) {
      cellSegments(values, w, static_cast<int>(cell % w), static_cast<int>(cell / w), v, segments);
    }
  } else {
    for (int j = 0; j + 1 < h; ++j) {
      for (int i = 0; i + 1 < w; ++i) cellSegments(values, w, i, j, v, segments);
    }
  }
  return linkSegments(segments);
}

}  // namespace tsr::fill_internal
