#include "wasm/internal/arguments.h"

#include <cmath>

#include "geometry/path_json.h"
#include "model/symmetry_registry.h"

namespace tsr::wasm::internal {

using geometry::Affine;
using geometry::Point;

Error argumentFault(std::string message) { return Error{.message = std::move(message), .stage = "facade"}; }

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
  for (double v : m) out.push_back(v + 0.0);
  return out;
}

Result<Point> pointArg(const Json& raw) {
  if (!raw.is_object() || !raw.contains("x") || !raw.contains("y") || !raw["x"].is_number() ||
      !raw["y"].is_number()) {
    return argumentFault("a point is {x, y} with numbers");
  }
  return Point{raw["x"].get<double>(), raw["y"].get<double>()};
}

Json pointJson(Point p) { return Json{{"x", p.x + 0.0}, {"y", p.y + 0.0}}; }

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
