#include "geometry/travel_chain.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/test_shapes.h"

namespace tsr::geometry {
namespace {

using testing::rectangleRing;

std::size_t pointTotal(const std::vector<Polyline>& lines) {
  std::size_t n = 0;
  for (const Polyline& line : lines) n += line.size();
  return n;
}

TEST(ChainPolylines, JoinsLinesAtSharedEndsIntoOneWalk) {
  // A path drawn as three pieces out of order, one of them backwards.
  const std::vector<Polyline> lines{{{10, 0}, {20, 0}}, {{0, 0}, {10, 0.3}}, {{30, 0}, {20, 0}}};
  const std::vector<Polyline> walks = chainPolylines(lines);
  ASSERT_EQ(walks.size(), 1u);
  EXPECT_EQ(walks[0].front(), (Point{0, 0}));
  EXPECT_EQ(walks[0].back(), (Point{30, 0}));
}

TEST(ChainPolylines, WalksBackWhereAPieceCannotBeDrawnInOneStroke) {
  // A star of three arms: one arm must be travelled twice.
  const std::vector<Polyline> star{{{0, 0}, {10, 0}}, {{0, 0}, {0, 10}}, {{0, 0}, {-10, 0}}};
  const std::vector<Polyline> walks = chainPolylines(star);
  ASSERT_EQ(walks.size(), 1u);
  // From the centre (the first odd node) out along each arm, walking back
  // to the centre after each of the first two.
  EXPECT_EQ(walks[0], (Polyline{{0, 0}, {10, 0}, {0, 0}, {0, 10}, {0, 0}, {-10, 0}}));
  // Separate pieces give separate walks; closed and short lines come last.
  const std::vector<Polyline> mixed{{{0, 0}, {5, 0}}, {{100, 0}, {105, 0}},
                                    {{50, 50}, {60, 50}, {50, 50.1}}, {{7, 7}}};
  const std::vector<Polyline> out = chainPolylines(mixed);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[2], mixed[2]);
  EXPECT_EQ(out[3], mixed[3]);
  EXPECT_TRUE(chainPolylines({}).empty());
  EXPECT_EQ(chainPolylines({{{0, 0}, {1, 0}}}).size(), 1u);
}

TEST(ChainPolylines, NonFiniteEndsStaySeparate) {
  const std::vector<Polyline> lines{{{0, 0}, {NAN, 0}}, {{NAN, 0}, {5, 5}}, {{5, 5}, {9, 9}}};
  const std::vector<Polyline> out = chainPolylines(lines);
  EXPECT_EQ(pointTotal(out), 5u);  // 0 → NaN, and NaN → 5,5 → 9,9 joined
}

TEST(ConnectRunsInside, JoinsRunsWithinMaxTravelOnly) {
  const std::vector<Polyline> rings{rectangleRing(0, 0, 40, 10)};
  const std::vector<Polyline> runs{{{1, 1}, {5, 1}}, {{8, 1}, {12, 1}}, {{30, 1}, {35, 1}}};
  const std::vector<Polyline> out = connectRunsInside(runs, rings, 1, 4);
  ASSERT_EQ(out.size(), 2u);
  // 5 → 8 travelled in 1 mm stitches.
  EXPECT_EQ(out[0], (Polyline{{1, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {12, 1}}));
  EXPECT_EQ(out[1], runs[2]);
}

TEST(ConnectRunsInside, SplicesChainsReversedWhereTheyFit) {
  const std::vector<Polyline> rings{rectangleRing(0, 0, 40, 10)};
  // No two runs follow each other within 4 mm as listed; reversed they
  // chain 25 → 20, 17 → 7, 5 → 1.
  const std::vector<Polyline> runs{{{1, 1}, {5, 1}}, {{20, 1}, {25, 1}}, {{17, 1}, {7, 1}}};
  const std::vector<Polyline> out = connectRunsInside(runs, rings, 10, 4);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].front(), (Point{25, 1}));
  EXPECT_EQ(out[0].back(), (Point{1, 1}));
  // Each link is one step ending on the next run's first point.
  EXPECT_EQ(out[0], (Polyline{{25, 1}, {20, 1}, {17, 1}, {7, 1}, {5, 1}, {1, 1}}));
  EXPECT_EQ(connectRunsInside(runs, rings, 10, 4, std::nullopt, KeepOrder::kYes).size(), 3u);
}

TEST(ConnectRunsInside, TravelStaysInsideAndDegenerateStepsAreBounded) {
  // A wall between the runs: the straight connector leaves the shape.
  const std::vector<Polyline> rings{{{0, 0}, {20, 0}, {20, 10}, {11, 10}, {11, 2}, {9, 2}, {9, 10}, {0, 10}}};
  const std::vector<Polyline> runs{{{5, 8}, {5, 7}}, {{15, 7}, {15, 8}}};
  EXPECT_EQ(connectRunsInside(runs, rings, 2, 12).size(), 2u);  // detour > 12 mm
  const std::vector<Polyline> joined = connectRunsInside(runs, rings, 2, 30);
  ASSERT_EQ(joined.size(), 1u);
  for (Point p : joined[0]) EXPECT_FALSE(p.x > 9.01 && p.x < 10.99 && p.y > 2.01) << p.x << "," << p.y;
  for (double step : {0.0, -1.0, std::nan(""), 1e-12}) {
    const std::vector<Polyline> out = connectRunsInside(runs, rings, step, 30);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_LE(out[0].size(), 4 + 3 * static_cast<std::size_t>(kMaxTravelParts));
  }
  EXPECT_EQ(connectRunsInside({runs[0]}, rings, 2, 30).size(), 1u);
  EXPECT_TRUE(connectRunsInside({}, rings, 2, 30).empty());
}

TEST(ConnectRunsInside, ManyChainsUseNearestCandidates) {
  const std::vector<Polyline> rings{rectangleRing(0, 0, 400, 400)};
  std::vector<Polyline> runs;
  // 150 short runs on a grid, listed out of order so that the first
  // grouping leaves many chains.
  for (int k = 0; k < 150; ++k) {
    const int cell = (k * 37) % 150;
    const double x = 5 + (cell % 15) * 20, y = 5 + (cell / 15) * 20;
    runs.push_back({{x, y}, {x + 1, y}});
  }
  const std::vector<Polyline> out = connectRunsInside(runs, rings, 3, 25);
  EXPECT_LT(out.size(), 40u);
  std::size_t kept = 0;
  for (const Polyline& run : out) kept += run.size();
  EXPECT_GE(kept, 300u);
}

}  // namespace
}  // namespace tsr::geometry

namespace tsr::geometry {
namespace {

// The splicing as first written: every chain, target and position scanned
// afresh after each splice. The indexed search must give the same runs.
using Chain = std::vector<Polyline>;

Chain reversedChainOf(const Chain& chain) {
  Chain out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) out.emplace_back(it->rbegin(), it->rend());
  return out;
}

std::vector<Polyline> referenceConnect(const std::vector<Polyline>& runs, double maxTravel) {
  auto connects = [&](Point a, Point b) { return distance(a, b) <= maxTravel; };
  std::vector<Chain> chains;
  for (const Polyline& run : runs) {
    if (!chains.empty() && connects(chains.back().back().back(), run.front())) {
      chains.back().push_back(run);
    } else {
      chains.push_back({run});
    }
  }
  auto fitsAt = [&](const Chain& target, std::size_t pos, const Chain& piece) {
    if (pos > 0 && !connects(target[pos - 1].back(), piece.front().front())) return false;
    if (pos < target.size() && !connects(piece.back().back(), target[pos].front())) return false;
    return true;
  };
  auto splice = [&](std::size_t a, std::size_t t, std::size_t pos, Chain piece) {
    chains[t].insert(chains[t].begin() + static_cast<std::ptrdiff_t>(pos), piece.begin(), piece.end());
    chains.erase(chains.begin() + static_cast<std::ptrdiff_t>(a));
  };
  while (chains.size() > 1) {
    bool done = false;
    if (chains.size() <= kMaxExhaustiveChains) {
      for (std::size_t a = 0; a < chains.size() && !done; ++a) {
        const Chain reversed = reversedChainOf(chains[a]);
        for (std::size_t t = 0; t < chains.size() && !done; ++t) {
          if (t == a) continue;
          for (std::size_t pos = 0; pos <= chains[t].size() && !done; ++pos) {
            for (const Chain* piece : std::initializer_list<const Chain*>{&chains[a], &reversed}) {
              if (!fitsAt(chains[t], pos, *piece)) continue;
              splice(a, t, pos, *piece);
              done = true;
              break;
            }
          }
        }
      }
    } else {
      struct Candidate {
        double d;
        std::size_t chain, target, pos;
      };
      std::vector<Candidate> all;
      for (std::size_t a = 0; a < chains.size(); ++a) {
        const Point head = chains[a].front().front(), tail = chains[a].back().back();
        std::vector<Candidate> mine;
        for (std::size_t t = 0; t < chains.size(); ++t) {
          if (t == a) continue;
          for (std::size_t pos = 0; pos <= chains[t].size(); ++pos) {
            double d = INFINITY;
            if (pos > 0) d = std::min({d, distance(chains[t][pos - 1].back(), head), distance(chains[t][pos - 1].back(), tail)});
            if (pos < chains[t].size()) d = std::min({d, distance(chains[t][pos].front(), head), distance(chains[t][pos].front(), tail)});
            if (d <= maxTravel) mine.push_back({d, a, t, pos});
          }
        }
        std::stable_sort(mine.begin(), mine.end(), [](const Candidate& x, const Candidate& y) { return x.d < y.d; });
        if (mine.size() > kSpliceCandidates) mine.resize(kSpliceCandidates);
        all.insert(all.end(), mine.begin(), mine.end());
      }
      std::stable_sort(all.begin(), all.end(), [](const Candidate& x, const Candidate& y) { return x.d < y.d; });
      for (const Candidate& k : all) {
        const Chain reversed = reversedChainOf(chains[k.chain]);
        for (const Chain* piece : std::initializer_list<const Chain*>{&chains[k.chain], &reversed}) {
          if (!fitsAt(chains[k.target], k.pos, *piece)) continue;
          splice(k.chain, k.target, k.pos, *piece);
          done = true;
          break;
        }
        if (done) break;
      }
    }
    if (!done) break;
  }
  std::vector<Polyline> out;
  for (const Chain& chain : chains) {
    Polyline joined = chain.front();
    for (std::size_t k = 1; k < chain.size(); ++k) {
      joined.push_back(chain[k].front());  // one straight step per link
      joined.insert(joined.end(), chain[k].begin() + 1, chain[k].end());
    }
    out.push_back(std::move(joined));
  }
  return out;
}

TEST(ConnectRunsInside, IndexedSplicingMatchesTheFullScan) {
  const std::vector<Polyline> rings{rectangleRing(-10, -10, 110, 110)};
  const TravelRouter straight = [](Point a, Point b) -> std::optional<Polyline> { return Polyline{a, b}; };
  // Runs of 1 to 3 mm on a pseudo-random scatter; distances between their
  // ends are all different, so the order of equal candidates plays no part.
  for (int count : {40, 150, 400}) {
    for (double reach : {3.0, 8.0}) {
      std::vector<Polyline> runs;
      unsigned state = 12345u + count;
      auto next = [&] { state = state * 1103515245u + 12345u; return (state >> 8) % 100000 / 1000.0; };
      for (int k = 0; k < count; ++k) {
        const Point a{next(), next()};
        runs.push_back({a, {a.x + 1 + next() / 50, a.y + next() / 100}});
      }
      SCOPED_TRACE(::testing::Message() << count << " runs within " << reach);
      // A step longer than any link keeps each link one straight step.
      EXPECT_EQ(connectRunsInside(runs, rings, 1000, reach, straight), referenceConnect(runs, reach));
    }
  }
}

}  // namespace
}  // namespace tsr::geometry
