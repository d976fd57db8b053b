#include "geometry/skeleton_trace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <unordered_map>
#include <utility>

namespace tsr::geometry::internal {
namespace {

// Around a pixel, clockwise from north (y grows downwards).
constexpr std::array<int, 8> kRingDx{0, 1, 1, 1, 0, -1, -1, -1};
constexpr std::array<int, 8> kRingDy{-1, -1, 0, 1, 1, 1, 0, -1};
// Tracing prefers the four straight neighbours: N, E, S, W, NE, SE, SW, NW.
constexpr std::array<int, 8> kTraceDx{0, 1, 0, -1, 1, 1, -1, -1};
constexpr std::array<int, 8> kTraceDy{-1, 0, 1, 0, -1, 1, 1, -1};

enum class PixelClass : std::uint8_t { kNone, kEnd, kPath, kJunction };

struct Neighbourhood {
  std::array<bool, 8> set{};
  int count = 0;
  int transitions = 0;  // 0 → 1 steps around the pixel
};

// The eight neighbours as bits, N in bit 0 and on clockwise.
inline int neighbourCode(const std::uint8_t* mask, int w, int p) {
  const std::uint8_t* up = mask + p - w;
  const std::uint8_t* row = mask + p;
  const std::uint8_t* down = mask + p + w;
  return (up[0] != 0) | (up[1] != 0) << 1 | (row[1] != 0) << 2 | (down[1] != 0) << 3 |
         (down[0] != 0) << 4 | (down[-1] != 0) << 5 | (row[-1] != 0) << 6 | (up[-1] != 0) << 7;
}

Neighbourhood decode(int code) {
  Neighbourhood n;
  for (int k = 0; k < 8; ++k) {
    n.set[k] = (code >> k) & 1;
    n.count += n.set[k];
  }
  for (int k = 0; k < 8; ++k) n.transitions += !n.set[k] && n.set[(k + 1) % 8];
  return n;
}

Neighbourhood neighbourhood(const std::vector<std::uint8_t>& mask, int w, int i, int j) {
  return decode(neighbourCode(mask.data(), w, j * w + i));
}

bool offBorder(int i, int j, int w, int h) { return i > 0 && j > 0 && i < w - 1 && j < h - 1; }

bool deletable(const Neighbourhood& n, int subiteration) {
  if (n.count < 2 || n.count > 6 || n.transitions != 1) return false;
  const bool N = n.set[0], E = n.set[2], S = n.set[4], W = n.set[6];
  if (subiteration == 0) return !(N && E && S) && !(E && S && W);
  return !(N && E && W) && !(N && S && W);
}

// Per neighbour pattern whether the pixel may go in each subiteration: the
// thinning asks this millions of times on a large raster.
struct DeletableTable {
  std::array<std::array<bool, 256>, 2> table{};
  DeletableTable() {
    for (int code = 0; code < 256; ++code) {
      const Neighbourhood n = decode(code);
      table[0][code] = deletable(n, 0);
      table[1][code] = deletable(n, 1);
    }
  }
};

const DeletableTable& deletableTable() {
  static const DeletableTable table;
  return table;
}

// Per pixel of the thinning: the neighbour code in the low byte, kept up to
// date as pixels go, and whether the pixel is settled for now (on the work
// list already, outside, or on the border, which is never cleared).
constexpr std::uint16_t kSettled = 0x100;

// The thinning's pixel state: inside pixels off the border carry their
// neighbour code; those not surrounded start on the work list.
std::vector<std::uint16_t> thinningState(const std::vector<std::uint8_t>& mask, int w, int h,
                                         std::vector<int>& work) {
  std::vector<std::uint16_t> state(mask.size(), kSettled);
  for (int j = 1; j < h - 1; ++j) {
    for (int i = 1; i < w - 1; ++i) {
      const int p = j * w + i;
      if (!mask[p]) continue;
      const int code = neighbourCode(mask.data(), w, p);
      state[p] = static_cast<std::uint16_t>(code | (code != 0xFF ? kSettled : 0));
      if (code != 0xFF) work.push_back(p);
    }
  }
  return state;
}

}  // namespace

// A pixel's deletability depends on its neighbour code alone, so the codes
// are kept per pixel and updated as neighbours go, rather than read from
// eight mask bytes per visit; and the lists grow without a branch per
// candidate, which the neighbours of cleared pixels would mispredict.
void thin(std::vector<std::uint8_t>& mask, int w, int h) {
  const DeletableTable& lookup = deletableTable();
  std::vector<int> work;
  std::vector<std::uint16_t> state = thinningState(mask, w, h, work);
  const std::array<int, 8> around{-w, -w + 1, 1, w + 1, w, w - 1, -1, -w - 1};
  std::vector<int> marked, kept;
  std::size_t workCount = work.size();
  bool deleted = true;
  while (deleted) {
    deleted = false;
    for (int sub = 0; sub < 2; ++sub) {
      const std::array<bool, 256>& now = lookup.table[sub];
      const std::array<bool, 256>& next = lookup.table[1 - sub];
      if (marked.size() < workCount) marked.resize(workCount);
      if (kept.size() < workCount) kept.resize(workCount);
      std::size_t markedCount = 0, keptCount = 0;
      for (std::size_t k = 0; k < workCount; ++k) {
        const int p = work[k];
        const int code = state[p] & 0xFF;
        const bool goes = now[code];
        const bool stays = !goes && next[code];
        marked[markedCount] = p;
        markedCount += goes;
        kept[keptCount] = p;
        keptCount += stays;
        // Neither subiteration can take a pixel that is left off the list
        // until a neighbour goes, and a neighbour that goes lists it again.
        if (!goes && !stays) state[p] = static_cast<std::uint16_t>(code);
      }
      if (kept.size() < keptCount + 8 * markedCount) kept.resize(keptCount + 8 * markedCount);
      for (std::size_t k = 0; k < markedCount; ++k) {
        mask[marked[k]] = 0;
        state[marked[k]] = kSettled;
      }
      for (std::size_t k = 0; k < markedCount; ++k) {
        const int p = marked[k];
        for (int d = 0; d < 8; ++d) {
          const int q = p + around[d];
          // p lies in the opposite direction, d + 4, as seen from q.
          const std::uint16_t s = state[q] & ~(1u << ((d + 4) & 7));
          state[q] = s | kSettled;
          kept[keptCount] = q;
          keptCount += !(s & kSettled);
        }
      }
      deleted = deleted || markedCount > 0;
      std::swap(work, kept);
      workCount = keptCount;
    }
  }
}

namespace {

class Tracer {
 public:
  Tracer(const std::vector<std::uint8_t>& mask, int w, int h)
      : m_w(w), m_h(h), m_class(mask.size(), PixelClass::kNone),
        m_taken(mask.size(), 0) {
    for (int j = 1; j < h - 1; ++j) {
      for (int i = 1; i < w - 1; ++i) {
        if (!mask[j * w + i]) continue;
        ++m_pixels;
        const Neighbourhood n = neighbourhood(mask, w, i, j);
        PixelClass c = PixelClass::kPath;
        if (n.count == 0 || n.transitions == 1) c = PixelClass::kEnd;
        if (n.transitions >= 3 || n.count == 8) c = PixelClass::kJunction;
        m_class[j * w + i] = c;
      }
    }
  }

  std::vector<PixelBranch> run() {
    for (int p = 0; p < m_w * m_h; ++p) {
      const PixelClass c = m_class[p];
      if (c == PixelClass::kEnd || c == PixelClass::kJunction) traceFrom(p);
    }
    for (int p = 0; p < m_w * m_h; ++p) {
      if (m_class[p] == PixelClass::kPath && !m_taken[p]) traceCycle(p);
    }
    return splitAtMerges();
  }

 private:
  std::vector<int> neighbours(int p) const {
    std::vector<int> out;
    const int i = p % m_w, j = p / m_w;
    for (int k = 0; k < 8; ++k) {
      const int ni = i + kTraceDx[k], nj = j + kTraceDy[k];
      if (!offBorder(ni, nj, m_w, m_h)) continue;
      if (m_class[nj * m_w + ni] != PixelClass::kNone) out.push_back(nj * m_w + ni);
    }
    return out;
  }

  void traceFrom(int p) {
    for (int q : neighbours(p)) {
      if (m_class[q] != PixelClass::kPath) {
        if (m_pairs.insert({std::min(p, q), std::max(p, q)}).second) {
          m_branches.push_back({{p, q}, false});
        }
      } else if (!m_taken[q]) {
        m_taken[q] = 1;
        m_branches.push_back({walk(p, q), false});
      }
    }
  }

  void traceCycle(int start) {
    m_taken[start] = 1;
    for (int q : neighbours(start)) {
      if (m_class[q] != PixelClass::kPath || m_taken[q]) continue;
      m_taken[q] = 1;
      std::vector<int> pixels = walk(start, q);
      if (pixels.size() > 1 && pixels.back() == start) pixels.pop_back();
      const int dx = std::abs(pixels.back() % m_w - start % m_w);
      const int dy = std::abs(pixels.back() / m_w - start / m_w);
      const bool closed = pixels.size() >= 3 && dx <= 1 && dy <= 1;
      m_branches.push_back({std::move(pixels), closed});
      return;
    }
  }

  // The branches cut at every pixel where a walk met a stretch traced
  // before, so that the walk's end meets the two pieces there: a junction.
  // A closed branch cut there opens into a loop from that pixel round to it.
  std::vector<PixelBranch> splitAtMerges() {
    if (m_merges.empty()) return std::move(m_branches);
    std::vector<PixelBranch> out;
    for (PixelBranch& branch : m_branches) {
      std::vector<int>& pixels = branch.pixels;
      if (branch.closed) {
        const auto cut = std::find_if(pixels.begin(), pixels.end(), [&](int p) { return m_merges.count(p) > 0; });
        if (cut == pixels.end()) {
          out.push_back(std::move(branch));
          continue;
        }
        std::rotate(pixels.begin(), cut, pixels.end());
        pixels.push_back(pixels.front());
        branch.closed = false;
      }
      std::size_t from = 0;
      for (std::size_t k = 1; k + 1 < pixels.size(); ++k) {
        if (!m_merges.count(pixels[k])) continue;
        out.push_back({std::vector<int>(pixels.begin() + from, pixels.begin() + k + 1), false});
        from = k;
      }
      out.push_back({std::vector<int>(pixels.begin() + from, pixels.end()), false});
    }
    return out;
  }

  // From prev onto cur and on along path pixels until an end point, a
  // junction, back where the walk began (a cycle) or a pixel traced
  // already. Such a pixel is where this stroke's thinned line meets another
  // one beside their junction (the stroke meeting a wider one); it becomes
  // a junction of its own, which the pruning merges with the one beside it
  // through the short bridge between them. Walking on along the traced
  // stretch instead would trace it again for every spur that reaches it.
  std::vector<int> walk(int prev, int cur) {
    std::vector<int> pixels{prev, cur};
    for (int steps = 0; m_class[cur] == PixelClass::kPath && steps < m_pixels + 8; ++steps) {
      int junction = -1, fresh = -1, other = -1;
      for (int q : neighbours(cur)) {
        if (q == prev) continue;
        if (m_class[q] == PixelClass::kJunction) {
          if (junction < 0) junction = q;
        } else if (m_class[q] == PixelClass::kPath && !m_taken[q]) {
          if (fresh < 0) fresh = q;
        } else if (other < 0) {
          other = q;
        }
      }
      const int next = junction >= 0 ? junction : fresh >= 0 ? fresh : other;
      if (next < 0) break;
      pixels.push_back(next);
      if (next == pixels.front()) break;
      if (m_class[next] == PixelClass::kPath && m_taken[next]) {
        m_merges.insert(next);
        break;
      }
      if (m_class[next] == PixelClass::kPath) m_taken[next] = 1;
      prev = cur;
      cur = next;
    }
    return pixels;
  }

  int m_w, m_h;
  int m_pixels = 0;
  std::vector<PixelClass> m_class;
  std::vector<std::uint8_t> m_taken;
  std::set<std::pair<int, int>> m_pairs;
  std::set<int> m_merges;  // traced pixels a later walk ended on
  std::vector<PixelBranch> m_branches;
};

}  // namespace

std::vector<PixelBranch> traceBranches(const std::vector<std::uint8_t>& skeleton, int w, int h) {
  if (w < 3 || h < 3) return {};
  return Tracer(skeleton, w, h).run();
}

}  // namespace tsr::geometry::internal
