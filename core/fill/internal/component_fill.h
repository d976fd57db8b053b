// The component row fill's working state: its sections of rows, the links
// between their end rows, and the stitching that visits them one by one,
// split by concern over component_sections.cpp (sections, links,
// components), component_travel.cpp (travel from section to section and
// its shortening) and component_placement.cpp (which section next, from
// which end, undone and retried where the next one cannot be reached).
#pragma once
#include <cstddef>
#include <optional>
#include <unordered_map>
#include <vector>

#include "fill/component_row_fill.h"

namespace tsr::fill::internal {

struct Section {
  std::vector<RowSegment> segs;
  int comp = -1;
  bool done = false;
};

struct Link {
  std::size_t to;
  int pole;    // 0: this section's first row, 1: its last
  int toPole;
  double gap;  // how far the facing rows miss each other
};

struct Node {
  std::size_t section;
  std::size_t seg;
};

// A row the travel search reached: how far from the current point, in the
// order of the search.
struct Reached {
  double d;
  std::size_t order;
  Node node;
};

struct Candidate {
  double d;
  std::size_t s;
  int pole;
  int side = -1;  // 0: the first row starts at its left end; -1: by the side rule
};

// One section stitched, with what is needed to take it back.
struct Placement {
  Candidate entry;
  std::size_t runSize = 0;  // the current run's size before
  bool newRun = false;      // the section began a new run
  bool pushed = false;      // ... and the previous run went to the finished ones
  int comp = -1;            // the component being stitched before
  geometry::Polyline travel{};  // the travel put before the section
};

// Where the end goal lies: the section, the pole and the side nearest it.
struct EndSpot {
  std::size_t section = 0;
  int pole = 0, side = 0;
  int comp = -1;
};

struct FillSettings {
  double L = 0, spacing = 0, tol = 0;
  double crossTol = 0;  // connectors may cross rows this near their start
  double shortRow = 0;  // rows shorter than this are crossed freely
  RowOffset offset;
  double theta = 0;  // work frame = design rotated by theta about centre
  geometry::Point centre;
  CorridorWalk corridor;
  bool coarseOrder = false, reserveEnd = false, shortenTravel = true;
};

class ComponentFill {
 public:
  ComponentFill(std::vector<Section> sections, std::shared_ptr<const geometry::SegmentIndex> index,
                FillSettings settings)
      : m_sections(std::move(sections)), m_index(std::move(index)), m_set(std::move(settings)) {}

  int linkAndGroup();
  std::optional<EndSpot> endSpot(std::optional<geometry::Point> end) const;
  Runs stitchAll(std::optional<geometry::Point> start, std::optional<geometry::Point> end,
                 std::optional<int> firstComp);

 private:
  // Whether a step of travel or a link between rows stays inside: at the
  // connector samples of segmentInside, and along its whole length.
  bool inside(geometry::Point a, geometry::Point b) const {
    return segmentInside(a, b, *m_index, m_set.tol) && stitchInside(a, b, *m_index, m_set.tol);
  }
  std::vector<Candidate> candidates();
  int chooseComponent(std::optional<geometry::Point> at) const;
  bool placeByTravel(const std::vector<Candidate>& candidates);
  bool place(const Candidate& c);
  void placeNewRun(const Candidate& c);
  void stitchPlaced(const Placement& placement);
  void undo(const Placement& placement);
  bool retryPrevious();
  bool placeByCorridor(const std::vector<Candidate>& candidates);
  std::optional<geometry::Polyline> travel(geometry::Point at, std::size_t target, int pole, int side);
  std::optional<geometry::Polyline> travelOverRows(geometry::Point at, Node goal, geometry::Point entry);
  geometry::Polyline finishTravel(geometry::Point at, const geometry::Polyline& path, geometry::Point entry);
  void stitchSection(geometry::Polyline& run, std::size_t s, int pole, int side);
  geometry::Polyline staircase(geometry::Point at, const std::vector<Node>& chain, geometry::Point entry) const;
  std::size_t nodeId(const Node& n) const { return m_firstNode[n.section] + n.seg; }
  std::vector<bool> cutSections() const;
  bool freeNeighbourAt(std::size_t s, int pole) const;
  int rowOf(double y) const;
  geometry::Point entryPoint(std::size_t s, int pole, int side) const;
  std::optional<geometry::Point> currentPoint() const;
  Candidate resolved(const Candidate& c) const;
  int sideByRule(std::size_t s, int pole) const;
  int exitSide(std::size_t s, int side) const;
  bool reservedSection(std::size_t s) const;
  bool reservedPole(const Candidate& c) const;

  // Travel shortening.
  geometry::Polyline shortened(const geometry::Polyline& path);
  bool chordFits(const geometry::Polyline& path, std::size_t i, std::size_t j, double along);
  bool crossesLaid(geometry::Point a, geometry::Point b, double nearStart = 0) const;
  double laidOverlap(geometry::Point a, geometry::Point b) const;
  double laidOverlap(const geometry::Polyline& path, std::size_t from, std::size_t to) const;

  std::vector<Section> m_sections;
  std::vector<std::vector<Link>> m_links;
  int m_comps = 0;
  std::unordered_map<int, std::vector<Node>> m_rows;  // row index → segments
  // The travel search's rows: node id = first id of its section + its index.
  std::vector<std::size_t> m_firstNode;
  std::vector<std::size_t> m_sectionOf;
  std::vector<std::size_t> m_towardsGoal;  // next node on the way to the search's goal
  std::vector<std::size_t> m_seenIn;       // the search that reached the node last
  std::size_t m_search = 0;
  std::vector<Node> m_queue;
  std::vector<Reached> m_reached;
  std::shared_ptr<const geometry::SegmentIndex> m_index;
  FillSettings m_set;
  std::size_t m_visits = 0;
  std::size_t m_retries = 0;
  std::size_t m_walks = 0;

  // The stitching state.
  Runs m_runs;
  geometry::Polyline m_run;
  int m_comp = -1;
  std::size_t m_placed = 0;
  std::optional<geometry::Point> m_start;
  std::optional<EndSpot> m_end;
  std::optional<int> m_firstComp;
  std::optional<Placement> m_last;
};

}  // namespace tsr::fill::internal
