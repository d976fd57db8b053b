// Pictures of rail and rung satin and of the planned columns (see
// tests/support/satin_picture.h).
#include <cmath>
#include <numbers>

#include "common/js_math.h"
#include "satin/column_planner.h"
#include "satin/internal/test_shapes.h"
#include "satin/rails.h"
#include "tests/satin_letters.h"
#include "tests/support/satin_picture.h"

namespace tsr::satin {
namespace {

using geometry::Point;
using geometry::Polyline;
using tsr::testing::registerSatinPicture;
using tsr::testing::SatinPicture;

// The points start at (c.x + r, c.y) and the last stops one step short of the first, so none is
// repeated. Discs of one centre start at the same angle and turn the same way, which lets the O
// pictures give them to railsSatin without railPairs.
Polyline disc(Point c, double r, int n = 96) {
  Polyline ring;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    ring.push_back({c.x + r * jsCos(a), c.y + r * jsSin(a)});
  }
  return ring;
}

// A band bent through half a turn between two straight legs.
Polyline smoothU(double inner, double outer, double leg) {
  // Up the right leg, over the outer arc, down the left leg and across the first cap, then back
  // along the inside: smoothU(5, 8, 12) gives a band 3 wide with its caps at y = -12.
  Polyline ring{{outer, -leg}};
  for (int i = 0; i <= 60; ++i) {
    const double a = std::numbers::pi * i / 60;
    ring.push_back({outer * jsCos(a), outer * jsSin(a)});
  }
  ring.push_back({-outer, -leg});
  ring.push_back({-inner, -leg});
  for (int i = 60; i >= 0; --i) {
    const double a = std::numbers::pi * i / 60;
    ring.push_back({inner * jsCos(a), inner * jsSin(a)});
  }
  // The edge that closes the ring from here back to the first point is the second cap.
  ring.push_back({inner, -leg});
  return ring;
}

SatinPicture ribbonPicture(const char* title, const Polyline& ring) {
  SatinPicture picture{.title = title, .rings = {ring}};
  // When no ribbon is found the picture keeps just the outline, without rails or stitches.
  if (std::optional<Ribbon> ribbon = ribbonRails(testing::ringsShape({ring}))) {
    picture.guides = {ribbon->pair.a, ribbon->pair.b};
    picture.cover = {rungSatin(ribbon->pair, 0.4).run};
  }
  return picture;
}

SatinPicture plannedPicture(const std::string& title, const geometry::Path& path,
                            model::SatinUnderlay underlay = model::SatinUnderlay::kNone) {
  model::SatinParams params;
  params.underlay = underlay;
  SatinPicture picture{.title = title};
  if (std::optional<PlannerResult> planned = satinColumnPlanner(path, params, 0.4, 8, {})) {
    picture.rings = planned->rings;
    picture.underlay = planned->underlay;
    picture.cover = planned->cover;
  } else {
    picture.rings = geometry::pathPolylines(path, 0.05);
  }
  return picture;
}

// Initialising this constant runs the lambda for its side effect, the registrations; the returned
// value only gives the initialiser something to hold.
const bool registered = [] {
  registerSatinPicture("rails-o", [] {
    const RailPair pair{disc({0, 0}, 10), disc({0, 0}, 6)};
    return SatinPicture{.title = "Rails of an O, 0.4 mm", .rings = {pair.outer, pair.inner},
                        .cover = {railsSatin(pair, 0.4).run}};
  });
  registerSatinPicture("rails-o-crowded", [] {
    // The rails average (37.7 + 12.6) / 2 = 25.1 mm, about 126 steps of 0.2 mm, so the inner ring
    // takes some 63 penetrations only 0.2 mm apart.
    const RailPair pair{disc({0, 0}, 6), disc({0, 0}, 2)};
    return SatinPicture{.title = "Rails of a small O, 0.2 mm: the inner rail staggers",
                        .rings = {pair.outer, pair.inner}, .cover = {railsSatin(pair, 0.2).run}};
  });
  registerSatinPicture("ribbon-square-u", [] { return ribbonPicture("Ribbon of a square U, rung satin", testing::squareU(3, 10, 20)); });
  registerSatinPicture("ribbon-smooth-u", [] { return ribbonPicture("Ribbon of a round U, rung satin", smoothU(5, 8, 12)); });
  registerSatinPicture("open-rails-with-rung", [] {
    // The rung line overshoots both sides and slants: it crosses the first near x = 24 and the
    // second near x = 15, so the stitches have to lean between them.
    const geometry::Path path = testing::openLines({{{0, 0}, {20, -2}, {40, 0}}, {{0, 4}, {40, 4}}, {{25, -2}, {15, 4.2}}});
    SatinPicture picture{.title = "Open rails and a rung line"};
    if (std::optional<RungPair> pair = openRailPair(path)) {
      picture.guides = {pair->a, pair->b};
      picture.cover = {rungSatin(*pair, 0.4).run};
    }
    return picture;
  });
  registerSatinPicture("planned-u-bend", [] {
    return plannedPicture("Planned round U, zigzag underlay", testing::ringsShape({smoothU(5, 8, 12)}),
                          model::SatinUnderlay::kZigzag);
  });
  for (const char* letter : {"C", "S", "J", "U", "Y"}) {
    const std::string name = letter;
    // The builder captures the name by value, since the loop's string is gone after each round.
    registerSatinPicture("planned-letter-" + name, [name] {
      return plannedPicture("Planned " + name + ", centre zigzag underlay", *tsr::testing::satinShape(name),
                            model::SatinUnderlay::kCenterZigzag);
    });
  }
  registerSatinPicture("planned-s-band", [] {
    return plannedPicture("Planned S band", *tsr::testing::satinShape("s band 4"));
  });
  return true;
}();

}  // namespace
}  // namespace tsr::satin
