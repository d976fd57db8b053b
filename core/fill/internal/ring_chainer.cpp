/*
 * Strings rings and open pieces together into stitch runs. The add calls choose where a ring
 * starts, which ring comes next or which way a piece runs, measured from the end of the current
 * run; append alone then decides whether the piece continues that run or starts a new one. The
 * result therefore depends on the order of the calls. finish comes last and collects the runs,
 * including the one still open.
 */
#include "fill/internal/ring_chainer.h"

#include <algorithm>
#include <limits>

namespace tsr::fill::internal {

using geometry::Point;
using geometry::Polyline;

// The shape is held by reference and has to outlive the chainer.
RingChainer::RingChainer(const geometry::SegmentIndex& shape, double joinDistance, double stitchLength)
    : m_shape(shape), m_join(joinDistance), m_step(stitchLength) {}

void RingChainer::append(const Polyline& piece) {
  if (piece.empty()) return;
  if (m_current.empty()) {
    m_current = piece;
    m_points += piece.size();
    return;
  }
  const Point end = m_current.back();
  const Point start = piece.front();
  const double gap = distance(end, start);
  const bool joins = gap <= m_join && segmentInside(end, start, m_shape);
  if (!joins) {
    // A run of a single point makes no stitch and is dropped.
    if (m_current.size() >= 2) m_done.push_back(std::move(m_current));
    m_current = piece;
    m_points += piece.size();
    return;
  }
  const Polyline connector = connectorPoints(end, start, m_step);
  m_current.insert(m_current.end(), connector.begin(), connector.end());
  // A piece starting on the run's end would repeat that needle point.
  const std::size_t from = gap <= 1e-7 ? 1 : 0;
  m_current.insert(m_current.end(), piece.begin() + from, piece.end());
  m_points += connector.size() + piece.size();
}

void RingChainer::addRing(const Polyline& ring) {
  if (ring.size() < 3) return;
  std::size_t at = 0;
  if (!m_current.empty()) {
    const Point end = m_current.back();
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < ring.size(); ++k) {
      const double d = distance(ring[k], end);
      if (d < best) {
        best = d;
        at = k;
      }
    }
  }
  Polyline rotated;
  rotated.reserve(ring.size() + 1);
  // Goes one past the size to repeat the start vertex: four vertices with at = 2 give 2, 3, 0, 1,
  // 2.
  for (std::size_t k = 0; k <= ring.size(); ++k) rotated.push_back(ring[(at + k) % ring.size()]);
  append(rotated);
}

void RingChainer::addRingSet(std::vector<Polyline> rings) {
  std::vector<bool> used(rings.size(), false);
  for (std::size_t taken = 0; taken < rings.size(); ++taken) {
    std::size_t pick = rings.size();
    if (m_current.empty()) {
      for (std::size_t k = 0; k < rings.size() && pick == rings.size(); ++k) {
        if (!used[k]) pick = k;
      }
    } else {
      const Point end = m_current.back();
      double best = std::numeric_limits<double>::infinity();
      for (std::size_t k = 0; k < rings.size(); ++k) {
        if (used[k] || rings[k].empty()) continue;
        const double d = distance(rings[k].front(), end);
        // The second test takes a ring even when its distance is infinite or not a number, so no
        // ring with points is left over.
        if (d < best || pick == rings.size()) {
          best = d;
          pick = k;
        }
      }
    }
    if (pick == rings.size()) break;
    used[pick] = true;
    addRing(rings[pick]);
  }
}

void RingChainer::addOpen(Polyline piece) {
  if (piece.size() < 2) return;
  // Reversed just when the back is strictly nearer; the first piece of a run keeps its direction.
  if (!m_current.empty() &&
      distance(piece.back(), m_current.back()) < distance(piece.front(), m_current.back())) {
    std::reverse(piece.begin(), piece.end());
  }
  append(piece);
}

std::vector<Polyline> RingChainer::finish() {
  if (m_current.size() >= 2) m_done.push_back(std::move(m_current));
  // A moved-from vector has no promised content; clearing it makes hasCurrent false.
  m_current.clear();
  return std::move(m_done);
}

}  // namespace tsr::fill::internal
