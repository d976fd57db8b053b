// The component row fill's placement: which section comes next and from
// which end, its serpentine stitched onto the run, and the undoing and
// retrying where the section after it cannot be reached.
#include <algorithm>
#include <cmath>
#include <limits>

#include "fill/internal/component_fill.h"
#include "fill/internal/inside_join.h"

namespace tsr::fill::internal {

using geometry::Point;

namespace {

constexpr double kCutSectionWeight = 10'000'000;
constexpr double kReservedEndWeight = 1'000'000;
constexpr double kNoFreeExitWeight = 100'000;
constexpr double kFreeEntryWeight = 50'000;

}  // namespace

void ComponentFill::stitchSection(geometry::Polyline& run, std::size_t s, int pole, int side) {
  const std::vector<RowSegment>& segs = m_sections[s].segs;
  const double L = m_set.L;
  bool leftToRight = side == 0;
  for (std::size_t k = 0; k < segs.size(); ++k) {
    const RowSegment& seg = segs[pole == 0 ? k : segs.size() - 1 - k];
    std::vector<double> xs =
        splitRowStitches(seg.x0, seg.x1, L, m_set.offset.at(seg.row, L), m_set.offset.jitterOf(seg.row));
    if (!leftToRight) std::reverse(xs.begin(), xs.end());
    const Point first{xs.front(), seg.y};
    if (!run.empty()) {
      internal::appendSubdivided(run, run.back(), first, L);
      if (distance(run.back(), first) < 1e-9) run.pop_back();
    }
    for (double x : xs) run.push_back({x, seg.y});
    leftToRight = !leftToRight;
  }
  m_sections[s].done = true;
}

std::optional<EndSpot> ComponentFill::endSpot(std::optional<Point> end) const {
  if (!end) return std::nullopt;
  EndSpot spot;
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t s = 0; s < m_sections.size(); ++s) {
    for (int pole = 0; pole < 2; ++pole) {
      for (int side = 0; side < 2; ++side) {
        const double d = distance(*end, entryPoint(s, pole, side));
        if (d < best) best = d, spot = {s, pole, side, m_sections[s].comp};
      }
    }
  }
  return spot;
}

std::optional<Point> ComponentFill::currentPoint() const {
  return m_run.empty() ? m_start : std::optional<Point>(m_run.back());
}

bool ComponentFill::reservedSection(std::size_t s) const {
  return m_set.reserveEnd && m_end && s == m_end->section;
}

// The side the last row of the section ends on when its first row starts
// on `side`: rows alternate, so it depends on the row count.
int ComponentFill::exitSide(std::size_t s, int side) const {
  return m_sections[s].segs.size() % 2 == 1 ? 1 - side : side;
}

// The side the section's first row starts on, entered at `pole`: the
// reserved end section ends on the goal's side; the very first section
// starts nearest the start goal; otherwise the last row leads out towards
// the nearest linked section still to stitch at the other pole, and
// without one the first row starts nearest the current point.
int ComponentFill::sideByRule(std::size_t s, int pole) const {
  if (reservedSection(s)) return exitSide(s, m_end->side);
  auto nearerSide = [&](Point to) {
    return distance(to, entryPoint(s, pole, 1)) < distance(to, entryPoint(s, pole, 0)) ? 1 : 0;
  };
  if (m_placed == 0 && m_start) return nearerSide(*m_start);
  const Section& section = m_sections[s];
  const RowSegment& last = pole == 0 ? section.segs.back() : section.segs.front();
  double nearest = std::numeric_limits<double>::infinity();
  int out = -1;
  for (const Link& link : m_links[s]) {
    if (link.pole == pole && section.segs.size() > 1) continue;
    if (m_sections[link.to].done) continue;
    const Section& ahead = m_sections[link.to];
    const RowSegment& facing = link.toPole == 0 ? ahead.segs.front() : ahead.segs.back();
    const Point middle{(facing.x0 + facing.x1) / 2, facing.y};
    for (int side = 0; side < 2; ++side) {
      const double d = distance(middle, {side == 0 ? last.x0 : last.x1, last.y});
      if (shorterThan(d, nearest)) nearest = d, out = side;
    }
  }
  if (out >= 0) return exitSide(s, out);
  if (const std::optional<Point> at = currentPoint()) return nearerSide(*at);
  return 0;
}

// The candidate with its start side settled (the reserved end section's is
// always the goal's).
Candidate ComponentFill::resolved(const Candidate& c) const {
  Candidate out = c;
  if (out.side < 0 || reservedSection(c.s)) out.side = sideByRule(c.s, c.pole);
  return out;
}

// Whether the entry is the goal's pole of the reserved end section, which
// is entered at its other pole so that it ends at the goal.
bool ComponentFill::reservedPole(const Candidate& c) const {
  return reservedSection(c.s) && c.pole == m_end->pole && m_sections[c.s].segs.size() > 1;
}

// The next component: among those not done (the end component only last;
// in the first step only the requested one) the nearest to the current
// point; the first in order when there is none.
int ComponentFill::chooseComponent(std::optional<Point> at) const {
  const std::size_t comps = static_cast<std::size_t>(m_comps);
  std::vector<double> nearest(comps, std::numeric_limits<double>::infinity());
  std::vector<bool> open(comps, false);
  for (std::size_t s = 0; s < m_sections.size(); ++s) {
    const Section& section = m_sections[s];
    const std::size_t c = static_cast<std::size_t>(section.comp);
    if (section.done) continue;
    open[c] = true;
    if (!at) continue;
    if (m_set.coarseOrder) {
      if (std::isfinite(nearest[c])) continue;  // its first section decides
      const RowSegment& first = section.segs.front();
      nearest[c] = distance(*at, {(first.x0 + first.x1) / 2, first.y});
    } else {
      for (int pole = 0; pole < 2; ++pole) {
        for (int side = 0; side < 2; ++side) nearest[c] = std::min(nearest[c], distance(*at, entryPoint(s, pole, side)));
      }
    }
  }
  const int endComp = m_end ? m_end->comp : -1;
  bool others = false;
  for (std::size_t c = 0; c < open.size(); ++c) others = others || (open[c] && static_cast<int>(c) != endComp);
  int best = -1;
  for (std::size_t c = 0; c < open.size(); ++c) {
    if (!open[c]) continue;
    if (others && static_cast<int>(c) == endComp) continue;
    if (m_placed == 0 && m_firstComp && static_cast<int>(c) != *m_firstComp) continue;
    if (best < 0 || nearest[c] < nearest[static_cast<std::size_t>(best)]) best = static_cast<int>(c);
  }
  return best;
}

std::vector<Candidate> ComponentFill::candidates() {
  const std::optional<Point> at = currentPoint();
  bool compLeft = false;
  for (const Section& s : m_sections) compLeft = compLeft || (!s.done && s.comp == m_comp);
  const int comp = compLeft ? m_comp : chooseComponent(at);
  std::vector<Candidate> out;
  if (comp < 0) return out;
  const std::vector<bool> cut = cutSections();
  std::size_t left = 0;
  for (const Section& s : m_sections) left += !s.done && s.comp == comp;
  for (std::size_t i = 0; i < m_sections.size(); ++i) {
    const Section& s = m_sections[i];
    if (s.done || s.comp != comp) continue;
    const bool reserved = m_set.reserveEnd && m_end && m_end->section == i;
    for (int pole = 0; pole < 2; ++pole) {
      if (reservedPole({0, i, pole})) continue;
      const RowSegment& row = pole == 0 ? s.segs.front() : s.segs.back();
      double d = at ? distance(*at, {(row.x0 + row.x1) / 2, row.y}) : static_cast<double>(i);
      if (cut[i]) d += kCutSectionWeight;
      if (reserved && left > 1) d += kReservedEndWeight;
      if (left > 1 && !freeNeighbourAt(i, 1 - pole)) d += kNoFreeExitWeight;
      if (freeNeighbourAt(i, pole)) d += kFreeEntryWeight;
      out.push_back({d, i, pole});
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) { return a.d < b.d; });
  return out;
}

void ComponentFill::stitchPlaced(const Placement& placement) {
  m_run.insert(m_run.end(), placement.travel.begin(), placement.travel.end());
  const Candidate& c = placement.entry;
  stitchSection(m_run, c.s, c.pole, c.side);
  m_comp = m_sections[c.s].comp;
  ++m_placed;
  m_last = placement;
}

// The section entered through travel from the current run's end: at its
// first point, or else stitched backwards from its last point.
bool ComponentFill::place(const Candidate& c) {
  if (m_run.empty()) return false;
  Candidate entry = resolved(c);
  auto path = travel(m_run.back(), entry.s, entry.pole, entry.side);
  if (!path && !reservedSection(entry.s)) {
    const Candidate backwards{entry.d, entry.s, 1 - entry.pole, exitSide(entry.s, entry.side)};
    path = travel(m_run.back(), backwards.s, backwards.pole, backwards.side);
    if (path) entry = backwards;
  }
  if (!path) return false;
  Placement placement{.entry = entry, .runSize = m_run.size(), .comp = m_comp};
  placement.travel.assign(path->begin(), path->end() - 1);
  stitchPlaced(placement);
  return true;
}

bool ComponentFill::placeByTravel(const std::vector<Candidate>& candidates) {
  for (std::size_t c = 0; c < std::min(candidates.size(), kCandidateSections); ++c) {
    if (place(candidates[c])) return true;
  }
  return false;
}

void ComponentFill::placeNewRun(const Candidate& c) {
  Placement placement{.entry = resolved(c), .newRun = true, .pushed = m_run.size() >= 2, .comp = m_comp};
  if (placement.pushed) m_runs.push_back(std::move(m_run));
  m_run.clear();
  stitchPlaced(placement);
}

void ComponentFill::undo(const Placement& placement) {
  m_sections[placement.entry.s].done = false;
  m_comp = placement.comp;
  --m_placed;
  if (placement.newRun) {
    m_run.clear();
    if (placement.pushed) {
      m_run = std::move(m_runs.back());
      m_runs.pop_back();
    }
  } else {
    m_run.resize(placement.runSize);
  }
  m_last.reset();
}

// Where no candidate can be reached, the previous section may be stitched
// from another entry so that the next one can: first from the opposite
// side, then from the other pole on either side. Without success the
// previous placement comes back as it was.
bool ComponentFill::retryPrevious() {
  if (!m_last || m_retries >= kMaxPlacementRetries) return false;
  ++m_retries;
  const Placement previous = *m_last;
  undo(previous);
  const Candidate was = previous.entry;
  const Candidate others[] = {{was.d, was.s, was.pole, 1 - was.side},
                              {was.d, was.s, 1 - was.pole, 0},
                              {was.d, was.s, 1 - was.pole, 1}};
  for (const Candidate& asked : others) {
    const Candidate other = resolved(asked);
    if (other.pole == was.pole && other.side == was.side) continue;
    if (reservedPole(other)) continue;
    bool placed = false;
    if (previous.newRun) {
      placeNewRun(other);
      placed = true;
    } else {
      placed = place(other);
    }
    if (!placed) continue;
    const Placement retried = *m_last;
    if (placeByTravel(candidates())) return true;
    undo(retried);
  }
  if (previous.newRun) {
    placeNewRun(was);
  } else {
    stitchPlaced(previous);
  }
  return false;
}

// Travel through the corridor walk to one of the first candidates, the
// walk's path taken as it is.
bool ComponentFill::placeByCorridor(const std::vector<Candidate>& candidates) {
  if (!m_set.corridor || m_run.empty()) return false;
  for (std::size_t k = 0; k < std::min(candidates.size(), kCorridorCandidates); ++k) {
    if (m_walks >= kMaxCorridorWalks) return false;
    ++m_walks;
    const Candidate c = resolved(candidates[k]);
    const Point entry = entryPoint(c.s, c.pole, c.side);
    auto toDesign = [&](Point p) { return rotate(p, -m_set.theta, m_set.centre); };
    std::optional<geometry::Polyline> path = m_set.corridor(toDesign(m_run.back()), toDesign(entry));
    if (!path || path->size() < 2) continue;
    Placement placement{.entry = c, .runSize = m_run.size(), .comp = m_comp};
    for (std::size_t p = 1; p + 1 < path->size(); ++p) placement.travel.push_back(rotate((*path)[p], m_set.theta, m_set.centre));
    stitchPlaced(placement);
    return true;
  }
  return false;
}

Runs ComponentFill::stitchAll(std::optional<Point> start, std::optional<Point> end,
                              std::optional<int> firstComp) {
  m_start = start;
  m_end = endSpot(end);
  m_firstComp = firstComp;
  // Every round stitches one more section: a retry takes one back and adds two.
  for (std::size_t round = 0; round <= m_sections.size() && m_placed < m_sections.size(); ++round) {
    const std::vector<Candidate> next = candidates();
    if (next.empty()) break;
    if (placeByTravel(next)) continue;
    if (!m_run.empty() && retryPrevious()) continue;
    if (placeByCorridor(next)) continue;
    placeNewRun(next.front());
  }
  if (m_run.size() >= 2) m_runs.push_back(std::move(m_run));
  return std::move(m_runs);
}

}  // namespace tsr::fill::internal
