// Pruning of traced skeleton branches: spurs (short twigs off a junction,
// mostly from bumps of the outline), merging of branches that meet in
// pairs, and bridges (short links between two junctions that are really one).
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "geometry/skeleton_trace.h"

namespace tsr::geometry::internal {
namespace {

// A successful step takes at least one branch out of the open ones, so the rounds end by
// themselves; the cap matters only with more than 100000 branches.
constexpr int kMaxPruneRounds = 100000;
constexpr double kProtrusionMm = 0.6;
constexpr double kSpurWidthShare = 0.8;
constexpr double kSpurMaxMm = 2.5;
constexpr double kBridgeWidthShare = 0.5;

struct Branch {
  std::vector<int> pixels;
  bool closed = false;
  // Removed branches are only marked, so indexes into the list stay valid until run collects the
  // survivors.
  bool alive = true;
};

// Simplifies the branch graph by one change per round until nothing applies. Junctions are not
// stored as such: a branch end is a pixel index, and m_ends holds how many open ends share it,
// which tells a free end (1), a joint (2) and a junction (3 or more) apart. The distance field is
// held by reference and must outlive the object.
class Pruner {
 public:
  Pruner(std::vector<PixelBranch> traced, const DistanceField& field, double pruneMinMm)
      : m_field(field), m_pruneMinMm(pruneMinMm) {
    for (PixelBranch& b : traced) m_branches.push_back({std::move(b.pixels), b.closed, true});
  }

  std::vector<PixelBranch> run() {
    for (int round = 0; round < kMaxPruneRounds; ++round) {
      countEnds();
      // Short-circuiting lets at most one step change the graph, since the counts are stale
      // afterwards. Taking a spur off a three-way junction leaves two ends there, which mergePair
      // can join in the next round.
      if (!removeSpur() && !mergePair() && !removeBridge()) break;
    }
    std::vector<PixelBranch> out;
    for (Branch& b : m_branches) {
      if (b.alive) out.push_back({std::move(b.pixels), b.closed});
    }
    return out;
  }

 private:
  bool isOpen(const Branch& b) const { return b.alive && !b.closed && !b.pixels.empty(); }
  int ends(int pixel) const {
    auto found = m_ends.find(pixel);
    return found == m_ends.end() ? 0 : found->second;
  }
  double dt(int pixel) const { return m_field.dt[pixel]; }
  double widthMm(int pixel) const {
    return std::max(kSkeletonMinWidthMm, 2 * dt(pixel) / m_field.pxPerMm);
  }
  double stepLength(int a, int b) const {
    const int w = m_field.w;
    const bool diagonal = a % w != b % w && a / w != b / w;
    return diagonal ? std::sqrt(2.0) : 1.0;
  }
  double lengthMm(const std::vector<int>& pixels) const {
    double sum = 0;
    for (std::size_t k = 1; k < pixels.size(); ++k) sum += stepLength(pixels[k - 1], pixels[k]);
    return sum / m_field.pxPerMm;
  }

  void countEnds() {
    m_ends.clear();
    for (const Branch& b : m_branches) {
      if (!isOpen(b)) continue;
      ++m_ends[b.pixels.front()];
      ++m_ends[b.pixels.back()];
    }
  }

  // Whether the branch reaches out of the junction's disc further than a
  // bump of the outline would: its distance from the junction plus its own
  // radius against the junction's radius.
  bool protrudes(const std::vector<int>& pixels, int junction) const {
    const int w = m_field.w;
    const double jx = junction % w, jy = junction / w;
    for (int p : pixels) {
      const double dx = p % w - jx, dy = p / w - jy;
      const double d = std::sqrt(dx * dx + dy * dy);
      // At 4 pixels per mm and a junction radius of 8 pixels, a pixel 10 away with radius 3
      // reaches (10 + 3 - 8) / 4 = 1.25 mm past the disc, so the branch protrudes.
      if ((d + dt(p) - dt(junction)) / m_field.pxPerMm > kProtrusionMm) return true;
    }
    return false;
  }

  bool removeSpur() {
    for (Branch& b : m_branches) {
      if (!isOpen(b)) continue;
      const int first = b.pixels.front(), last = b.pixels.back();
      int junction = -1;
      if (first == last) {
        // A loop adds two ends to its junction itself, so three means that something else is
        // attached.
        if (ends(first) >= 3) junction = first;
      } else if (ends(first) == 1 && ends(last) >= 3) {
        junction = last;
      } else if (ends(last) == 1 && ends(first) >= 3) {
        junction = first;
      }
      if (junction < 0) continue;
      const double length = lengthMm(b.pixels);
      // With a minimum of 1.5 mm, a junction 3 mm wide gives min(2.4, 2.5) = 2.4 mm as the limit
      // and one 1 mm wide gives 1.5. A spur below the minimum goes regardless; between minimum and
      // limit it goes only if it does not protrude.
      const double limit =
          std::max(m_pruneMinMm, std::min(kSpurWidthShare * widthMm(junction), kSpurMaxMm));
      if (!(length < limit)) continue;
      if (length >= m_pruneMinMm && protrudes(b.pixels, junction)) continue;
      b.alive = false;
      return true;
    }
    return false;
  }

  // The branch oriented so that it ends at pixel.
  static std::vector<int> endingAt(std::vector<int> pixels, int pixel) {
    if (pixels.back() != pixel) std::reverse(pixels.begin(), pixels.end());
    return pixels;
  }

  bool mergePair() {
    for (std::size_t a = 0; a < m_branches.size(); ++a) {
      if (!isOpen(m_branches[a])) continue;
      for (int pixel : {m_branches[a].pixels.front(), m_branches[a].pixels.back()}) {
        if (ends(pixel) != 2) continue;
        Branch& first = m_branches[a];
        // Both ends counted here are the branch's own, so it becomes a loop and drops the repeated
        // last pixel, which closed branches do not store.
        if (first.pixels.front() == first.pixels.back()) {
          first.pixels.pop_back();
          first.closed = true;
          return true;
        }
        for (std::size_t b = 0; b < m_branches.size(); ++b) {
          Branch& second = m_branches[b];
          if (b == a || !isOpen(second)) continue;
          if (second.pixels.front() != pixel && second.pixels.back() != pixel) continue;
          // For the shared pixel 3, the branches 1 2 3 and 5 4 3 turn into 1 2 3 and 3 4 5, joined
          // without the second 3.
          std::vector<int> joined = endingAt(first.pixels, pixel);
          std::vector<int> tail = endingAt(second.pixels, pixel);
          std::reverse(tail.begin(), tail.end());
          joined.insert(joined.end(), tail.begin() + 1, tail.end());
          first.pixels = std::move(joined);
          second.alive = false;
          if (first.pixels.size() > 1 && first.pixels.front() == first.pixels.back()) {
            first.pixels.pop_back();
            first.closed = true;
          }
          return true;
        }
      }
    }
    return false;
  }

  bool removeBridge() {
    for (std::size_t a = 0; a < m_branches.size(); ++a) {
      Branch& bridge = m_branches[a];
      if (!isOpen(bridge)) continue;
      const int near = bridge.pixels.front(), far = bridge.pixels.back();
      if (near == far || ends(near) < 3 || ends(far) < 3) continue;
      const double limit =
          std::max(m_pruneMinMm, kBridgeWidthShare * std::min(widthMm(near), widthMm(far)));
      if (!(lengthMm(bridge.pixels) < limit)) continue;
      bridge.alive = false;
      const std::vector<int> link = bridge.pixels;
      // Branches that met the bridge at its far end are led along it to the near one. With the
      // link 7 8 9, a branch ending in 9 gets 8 7 appended and one starting with 9 gets 7 8 put in
      // front, so they meet at 7 and stay connected.
      for (std::size_t b = 0; b < m_branches.size(); ++b) {
        Branch& other = m_branches[b];
        if (b == a || !isOpen(other)) continue;
        if (other.pixels.back() == far) {
          other.pixels.insert(other.pixels.end(), link.rbegin() + 1, link.rend());
        } else if (other.pixels.front() == far) {
          other.pixels.insert(other.pixels.begin(), link.begin(), link.end() - 1);
        }
      }
      return true;
    }
    return false;
  }

  const DistanceField& m_field;
  double m_pruneMinMm;
  std::vector<Branch> m_branches;
  std::unordered_map<int, int> m_ends;
};

}  // namespace

std::vector<PixelBranch> pruneBranches(std::vector<PixelBranch> branches,
                                       const DistanceField& field, double pruneMinMm) {
  return Pruner(std::move(branches), field, pruneMinMm).run();
}

}  // namespace tsr::geometry::internal
