/*
 * Turns the JSON arguments of an operation into engine values and engine values back into JSON. A
 * reader tests the JSON type before it takes the value and answers a wrong one with an error in
 * its Result, so a malformed argument does not surface as an exception from the JSON library.
 * Composite readers stop at the first fault, and paths and axes are handed on to the geometry and
 * model readers. The writers build lists from the single-point writer, so points look the same
 * wherever they appear.
 */
#include "wasm/internal/arguments.h"

#include <cmath>

#include "geometry/path_json.h"
#include "model/symmetry_registry.h"

namespace tsr::wasm::internal {

using geometry::Affine;
using geometry::Point;

Error argumentFault(std::string message) { return Error{.message = std::move(message), .stage = "facade"}; }

Error requestFault(std::string message) { return Error{.message = std::move(message)}; }

const Json& memberOf(const Json& record, const char* key) {
  // One shared null that outlives the call, so a missing member can be returned by reference like
  // a found one. A found member lives only as long as the record, so the record must not be a
  // temporary if the reference is kept.
  static const Json kNone;
  if (!record.is_object()) return kNone;
  const auto it = record.find(key);
  return it == record.end() ? kNone : *it;
}

Result<double> finiteArg(const Json& value, const std::string& what) {
  // The type is tested first because reading a number from a JSON text or list throws; NaN and the
  // infinities then fail the second test.
  if (!value.is_number() || !std::isfinite(value.get<double>())) return argumentFault(what + " must be a finite number");
  return value.get<double>();
}

Result<double> finiteMember(const Json& record, const char* key, const std::string& what) {
  // A missing member arrives as null, so absent, null and non-numeric values share one message:
  // for "box" and "minX" it reads "box must have a finite minX".
  const Json& value = memberOf(record, key);
  if (!value.is_number() || !std::isfinite(value.get<double>())) return argumentFault(what + " must have a finite " + key);
  return value.get<double>();
}

Result<geometry::Box> boxArg(const Json& raw, const std::string& what) {
  // Finiteness is checked, not order: a minX of 5 with a maxX of 1 comes through.
  geometry::Box box;
  box.minX = TSR_TRY(finiteMember(raw, "minX", what));
  box.minY = TSR_TRY(finiteMember(raw, "minY", what));
  box.maxX = TSR_TRY(finiteMember(raw, "maxX", what));
  box.maxY = TSR_TRY(finiteMember(raw, "maxY", what));
  return box;
}

Result<std::vector<std::string>> idList(const Json& list) {
  if (!list.is_array()) return argumentFault("ids must be a list of strings");
  std::vector<std::string> ids;
  for (const Json& id : list) {
    if (!id.is_string()) return argumentFault("ids must be a list of strings");
    ids.push_back(id.get<std::string>());
  }
  return ids;
}

Result<Affine> affineArg(const Json& raw) {
  if (!raw.is_array() || raw.size() != 6) return argumentFault("an affine is a list of six finite numbers");
  Affine m{};
  for (std::size_t i = 0; i < 6; ++i) {
    if (!raw[i].is_number() || !std::isfinite(raw[i].get<double>())) {
      return argumentFault("an affine is a list of six finite numbers");
    }
    m[i] = raw[i].get<double>();
  }
  return m;
}

Json affineJson(const Affine& m) {
  Json out = Json::array();
  // Adding 0.0 turns -0.0 into 0.0 and leaves other values as they are.
  for (double v : m) out.push_back(v + 0.0);
  return out;
}

Result<Point> pointArg(const Json& raw) {
  // Presence is tested before indexing, because indexing a const JSON object by a missing key is
  // undefined.
  if (!raw.is_object() || !raw.contains("x") || !raw.contains("y") || !raw["x"].is_number() ||
      !raw["y"].is_number()) {
    return argumentFault("a point is {x, y} with numbers");
  }
  return Point{raw["x"].get<double>(), raw["y"].get<double>()};
}

Json pointJson(Point p) { return Json{{"x", p.x + 0.0}, {"y", p.y + 0.0}}; }

Json pointsJson(const geometry::Polyline& points) {
  Json out = Json::array();
  for (Point p : points) out.push_back(pointJson(p));
  return out;
}

Json pointListsJson(const std::vector<geometry::Polyline>& lists) {
  Json out = Json::array();
  for (const geometry::Polyline& list : lists) out.push_back(pointsJson(list));
  return out;
}

Json boxJson(const geometry::Box& b) {
  return Json{{"minX", b.minX}, {"minY", b.minY}, {"maxX", b.maxX}, {"maxY", b.maxY}};
}

Result<geometry::Path> pathArg(const Json& raw) { return geometry::pathFromJson(raw); }

Result<std::optional<model::SatinStyle>> satinStyleArg(const Json& raw) {
  if (raw.is_null()) return std::optional<model::SatinStyle>{};
  // A fault of the parameters rather than of the crossing: it carries no stage.
  if (!raw.is_string()) return Error{.message = "satin style must be a text"};
  const std::string& style = raw.get_ref<const std::string&>();
  if (style == "contour") return std::optional<model::SatinStyle>(model::SatinStyle::kContour);
  if (style == "centerline") return std::optional<model::SatinStyle>(model::SatinStyle::kCenterline);
  return std::optional<model::SatinStyle>{};
}

Result<int> sectorArg(const Json& raw) {
  // 3.0 and -2 pass; 2.5 fails because trunc gives 2. NaN is unequal even to its own trunc, and
  // infinity passes that test but exceeds the bound. The bound, 1e6 itself included, keeps the
  // cast below within the range of int.
  if (!raw.is_number() || std::trunc(raw.get<double>()) != raw.get<double>() || std::abs(raw.get<double>()) > 1e6) {
    return argumentFault("a sector is a whole number");
  }
  return static_cast<int>(raw.get<double>());
}

// The sector of a joined symmetry: anything but a whole number is the key the
// editor shows for a working region out of range.
Result<int> joinedSectorArg(const Json& raw) {
  if (!raw.is_number() || std::trunc(raw.get<double>()) != raw.get<double>() || std::abs(raw.get<double>()) > 1e6) {
    return Error{.message = "symmetry.joined.invalidRegion", .stage = "symmetry"};
  }
  return static_cast<int>(raw.get<double>());
}

Result<geometry::SymmetryAxis> axisArg(const Json& raw) {
  if (!raw.is_object()) return argumentFault("an axis is {center, angleDeg, count}");
  return model::symmetryAxisOf(raw);
}

Result<std::optional<geometry::WidthProfile>> profileArg(const Json& raw) {
  // Null means no profile at all, while an empty list gives a profile without points.
  if (raw.is_null()) return std::optional<geometry::WidthProfile>();
  if (!raw.is_array()) return argumentFault("a width profile is a list of {position, widthMm}");
  geometry::WidthProfile out;
  for (const Json& p : raw) {
    if (!p.is_object() || !p.contains("position") || !p.contains("widthMm") || !p["position"].is_number() ||
        !p["widthMm"].is_number()) {
      return argumentFault("a width profile is a list of {position, widthMm}");
    }
    out.push_back({p["position"].get<double>(), p["widthMm"].get<double>()});
  }
  return std::optional<geometry::WidthProfile>(std::move(out));
}

Json profileJson(const geometry::WidthProfile& profile) {
  Json out = Json::array();
  for (const geometry::WidthProfilePoint& p : profile)
    out.push_back(Json{{"position", p.position + 0.0}, {"widthMm", p.widthMm + 0.0}});
  return out;
}

}  // namespace tsr::wasm::internal
