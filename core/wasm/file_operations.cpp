// The project files, stitch documents, in-the-hoop expansion, shapes, generators and symmetry operations the
// interface calls by name.
#include <array>
#include <cmath>

#include "geometry/joined_symmetry.h"
#include "geometry/path_json.h"
#include "geometry/symmetry.h"
#include "ith/ith_containment.h"
#include "ith/ith_expansion.h"
#include "model/generators.h"
#include "model/glyph_alias.h"
#include "model/project_file.h"
#include "model/shape.h"
#include "model/stitch_doc.h"
#include "model/stitch_font.h"
#include "model/symmetry_registry.h"
#include "wasm/operations.h"

namespace tsr::wasm {
namespace {

// Marks a refusal raised by this file's own argument checks with the stage facade. Only a bad
// joined sector is reported differently, under symmetry; errors from the geometry, model and ith
// calls pass through with whatever stage they carry.
Error failure(std::string message) { return Error{.message = std::move(message), .stage = "facade"}; }




// One entry that is not a string refuses the whole list, so a caller gets either every id or none.
// An empty list is accepted, and order and duplicates are kept as given.
Result<std::vector<std::string>> idList(const Json& list) {
  if (!list.is_array()) return failure("ids must be a list of strings");
  std::vector<std::string> ids;
  for (const Json& id : list) {
    if (!id.is_string()) return failure("ids must be a list of strings");
    ids.push_back(id.get<std::string>());
  }
  return ids;
}

// The six numbers are the images of the two unit vectors followed by the translation, the same
// order runPlaceStitchGlyph writes. For example [1, 0, 0, 1, 5, 0] leaves the shape as it is and
// moves it by 5 along x.
Result<Affine> affineArg(const Json& raw) {
  if (!raw.is_array() || raw.size() != 6) return failure("an affine is a list of six finite numbers");
  Affine m{};
  for (std::size_t i = 0; i < 6; ++i) {
    // The type test has to come first, because the conversion to double is only valid on a JSON
    // number; the finiteness test then sees a real value.
    if (!raw[i].is_number() || !std::isfinite(raw[i].get<double>())) {
      return failure("an affine is a list of six finite numbers");
    }
    m[i] = raw[i].get<double>();
  }
  return m;
}

Json affineJson(const Affine& m) {
  Json out = Json::array();
  // Adding 0.0 turns a negative zero into a plain zero and changes no other value. Without it a
  // rotation or mirror could hand the interface a -0 that prints and compares differently from 0.
  // The point, profile and stroke writers below do the same.
  for (double v : m) out.push_back(v + 0.0);
  return out;
}

Result<Point> pointArg(const Json& raw) {
  // Each contains test guards the subscript that follows it: reading a missing key from a const
  // JSON object is undefined, so the order of these conditions must stay. Members other than x and
  // y are ignored.
  if (!raw.is_object() || !raw.contains("x") || !raw.contains("y") || !raw["x"].is_number() ||
      !raw["y"].is_number()) {
    return failure("a point is {x, y} with numbers");
  }
  return Point{raw["x"].get<double>(), raw["y"].get<double>()};
}

Json pointJson(Point p) { return Json{{"x", p.x + 0.0}, {"y", p.y + 0.0}}; }

Result<Path> pathArg(const Json& raw) { return pathFromJson(toPlainJson(raw)); }

Result<int> sectorArg(const Json& raw) {
  // Comparing a number with its truncated value lets 3 and 3.0 through and refuses 2.5. NaN is
  // refused too, since it differs from itself. Infinity equals its own truncation, so only the
  // limit of 1e6 stops it; that limit also keeps the cast to int below within range. Negative
  // whole numbers pass.
  if (!raw.is_number() || std::trunc(raw.get<double>()) != raw.get<double>() || std::abs(raw.get<double>()) > 1e6) {
    return failure("a sector is a whole number");
  }
  return static_cast<int>(raw.get<double>());
}

// The sector of a joined symmetry: anything but a whole number is the key the
// editor shows for a working region out of range.
Result<int> joinedSectorArg(const Json& raw) {
  // Accepts exactly the same numbers as sectorArg and differs only in the error. Merging the two
  // would change the message and stage that reach the editor for joined symmetry.
  if (!raw.is_number() || std::trunc(raw.get<double>()) != raw.get<double>() || std::abs(raw.get<double>()) > 1e6) {
    return Error{.message = "symmetry.joined.invalidRegion", .stage = "symmetry"};
  }
  return static_cast<int>(raw.get<double>());
}

// Only the outer record is tested here; reading center, angleDeg and count out of it is the work
// of symmetryAxisOf.
Result<SymmetryAxis> axisArg(const Json& raw) {
  if (!raw.is_object()) return failure("an axis is {center, angleDeg, count}");
  return model::symmetryAxisOf(raw);
}

// ---- project and stitch-document files ----

Result<Json> runParseProject(const Json& a, OperationContext&) {
  // The test must precede get_ref, which hands out a reference to the stored string without a copy
  // and works on nothing but a JSON string.
  if (!arg(a, 0).is_string()) return failure("the project text must be a string");
  return model::parseProject(arg(a, 0).get_ref<const std::string&>(), textArg(a, 1));
}
Result<Json> runSerializeProject(const Json& a, OperationContext&) {
  const Json& preview = arg(a, 1);
  // The view borrows the string held by the call's arguments, which outlive this call, so a large
  // preview is not copied. Anything but a string leaves the optional empty and the project is
  // written without a preview address.
  std::optional<std::string_view> url;
  if (preview.is_string()) url = preview.get_ref<const std::string&>();
  return Json(TSR_TRY(model::serializeProject(arg(a, 0), url)));
}
Result<Json> runProjectFileVersion(const Json& a, OperationContext&) {
  return Json(model::projectFileVersion(arg(a, 0)));
}
Result<Json> runIsProjectFileName(const Json& a, OperationContext&) {
  return Json(model::isProjectFileName(textArg(a, 0)));
}
// In this file the context serves only as the source of uuids, handed to those model functions
// that take one. Operations that leave the parameter unnamed depend on their arguments alone.
Result<Json> runParseStitchDoc(const Json& a, OperationContext& c) {
  if (!arg(a, 0).is_string()) return failure("the stitch document text must be a string");
  return model::parseStitchDoc(arg(a, 0).get_ref<const std::string&>(), c.uuids);
}
Result<Json> runSerializeStitchDoc(const Json& a, OperationContext&) {
  return Json(model::serializeStitchDoc(arg(a, 0)));
}
Result<Json> runStitchDocFileVersion(const Json& a, OperationContext&) {
  return Json(model::stitchDocFileVersion(arg(a, 0)));
}
Result<Json> runIsStitchDocFileName(const Json& a, OperationContext&) {
  return Json(model::isStitchDocFileName(textArg(a, 0)));
}

// ---- in-the-hoop projects ----

Result<Json> runExpandIthProject(const Json& a, OperationContext&) {
  // The expansion is a local value, so its project can be moved into the answer at the end instead
  // of being copied. Owners become a record keyed by id, while issues stay a list in the order the
  // expansion gave them.
  ith::IthExpansion expansion = ith::expandIthProject(arg(a, 0));
  Json owners = Json::object();
  for (const auto& [id, owner] : expansion.owners) owners[id] = owner;
  Json issues = Json::array();
  for (const ith::IthIssue& issue : expansion.issues) issues.push_back(ith::ithIssueToJson(issue));
  Json out = jsonRecord(3);
  out["project"] = std::move(expansion.project);
  out["owners"] = std::move(owners);
  out["issues"] = std::move(issues);
  return out;
}
Result<Json> runIthContainment(const Json& a, OperationContext&) {
  // The two paths are parsed in separate statements, so when both are unreadable the error is the
  // one for the object. The object comes first and the outline second; swapping them asks a
  // different question.
  const Path object = TSR_TRY(pathArg(arg(a, 0)));
  const Path outline = TSR_TRY(pathArg(arg(a, 1)));
  return Json(ith::containmentName(TSR_TRY(ith::ithContainment(object, outline))));
}

// ---- generators and stitch fonts ----

Result<Json> runReadGenerator(const Json& a, OperationContext&) {
  // Two outcomes stay apart here: a failed read is passed on as an error, while a successful read
  // that yields no generator becomes null.
  return TSR_TRY(model::readGenerator(arg(a, 0))).value_or(Json());
}
Result<Json> runIsPrivateGlyphCharacter(const Json& a, OperationContext&) {
  return Json(model::isPrivateGlyphCharacter(textArg(a, 0)));
}
Result<Json> runDissolveRetiredStitchBuilds(const Json& a, OperationContext&) {
  const Json& version = arg(a, 1);
  // A version that is missing or not a number becomes NaN rather than 0, so it cannot be mistaken
  // for a real version. Every ordered comparison with NaN is false, which the callee has to reckon
  // with.
  return model::dissolveRetiredStitchBuilds(arg(a, 0), version.is_number() ? version.get<double>() : NAN);
}
Result<Json> runValidateStitchGlyph(const Json& a, OperationContext&) { return model::validateStitchGlyph(arg(a, 0)); }
Result<Json> runValidateStitchFont(const Json& a, OperationContext&) { return model::validateStitchFont(arg(a, 0)); }
Result<Json> runValidateStitchSource(const Json& a, OperationContext&) {
  const Json& count = arg(a, 1);
  // The test is on how the number is stored, not just on its value: 0 and 3 pass, while -1, 2.5
  // and a count held as floating point, such as 3.0, are refused. The conversion to size_t
  // therefore cannot wrap a negative number.
  if (!count.is_number_unsigned()) return failure("the subpath count must be a whole number");
  return model::validateStitchSource(arg(a, 0), count.get<std::size_t>());
}
Result<Json> runStitchSourceColors(const Json& a, OperationContext&) {
  return Json(model::stitchSourceColors(arg(a, 0)));
}
// The pose as the affine it is: x' = ux·x + vx·y + e, y' = uy·x + vy·y + f.
Result<Json> runPlaceStitchGlyph(const Json& a, OperationContext&) {
  const model::GlyphPose pose = TSR_TRY(model::placeStitchGlyph(arg(a, 0)));
  // Mapping the origin leaves only the translation, because both linear terms vanish at (0, 0);
  // that is how e and f are obtained. The list follows the order affineArg reads, so the answer
  // can be passed back as an affine argument.
  return affineJson({pose.ux, pose.uy, pose.vx, pose.vy, pose.mapX(0, 0), pose.mapY(0, 0)});
}

Result<Json> runAllocateGlyphAlias(const Json& a, OperationContext&) {
  const model::GlyphAlias alias = TSR_TRY(model::allocateGlyphAlias(arg(a, 0), arg(a, 1), arg(a, 2), textArg(a, 3)));
  return Json{{"character", alias.character}, {"aliases", alias.aliases}};
}
Result<Json> runFontGlyphList(const Json& a, OperationContext&) { return model::fontGlyphList(arg(a, 0)); }
Result<Json> runGlyphIndexFor(const Json& a, OperationContext&) {
  const Json& alias = arg(a, 2);
  // A null pointer stands for no alias, so an absent, null or otherwise unfit third argument is
  // treated alike. The pointer refers into the call's arguments and is good only while this call
  // runs.
  return Json(model::glyphIndexFor(arg(a, 0), textArg(a, 1), alias.is_object() ? &alias : nullptr));
}

// ---- shapes ----

Result<Json> runReadShapeSpec(const Json& a, OperationContext&) {
  // An unreadable spec is an ordinary answer here and comes back as null. runShapePath and
  // runShapeObject use the same reader but refuse such a spec, as they have nothing to build from.
  return model::readShapeSpec(arg(a, 0)).value_or(Json());
}
Result<Json> runBuildShape(const Json& a, OperationContext&) {
  const Json& box = arg(a, 1);
  // NaN marks a member that is missing or not a number, so the single finiteness test below covers
  // absent, mistyped and infinite values together. A box of {x: 0, y: 0, w: 10} gets NaN for h and
  // is refused.
  auto num = [&](const char* key) {
    return box.is_object() && box.contains(key) && box[key].is_number() ? box[key].get<double>() : NAN;
  };
  const model::ShapeBox b{num("x"), num("y"), num("w"), num("h")};
  if (!std::isfinite(b.x) || !std::isfinite(b.y) || !std::isfinite(b.w) || !std::isfinite(b.h)) {
    return failure("a box is {x, y, w, h} with finite numbers");
  }
  // The name is checked before building, so buildShape is only called with a name the model knows.
  // The refused name is quoted in the message to show the caller which one it was.
  if (!model::isShapeName(textArg(a, 0))) return failure("unknown shape '" + textArg(a, 0) + "'");
  return Json(pathToJson(model::buildShape(textArg(a, 0), b, arg(a, 2))));
}
Result<Json> runShapePath(const Json& a, OperationContext&) {
  // The builders receive the spec as the reader returned it, not the raw argument, so they work on
  // the form readShapeSpec vouches for.
  std::optional<Json> spec = model::readShapeSpec(arg(a, 0));
  if (!spec) return failure("not a shape spec");
  return Json(pathToJson(model::shapePath(*spec)));
}
Result<Json> runShapeObject(const Json& a, OperationContext& c) {
  std::optional<Json> spec = model::readShapeSpec(arg(a, 0));
  if (!spec) return failure("not a shape spec");
  // The object to be replaced is optional: only a record is passed on, and any other value means
  // the shape is made without one.
  const Json& existing = arg(a, 2);
  return model::shapeObject(*spec, textArg(a, 1), existing.is_object() ? &existing : nullptr, c.uuids);
}
Result<Json> runPathTransform(const Json& a, OperationContext&) {
  const Path from = TSR_TRY(pathArg(arg(a, 0)));
  const Path to = TSR_TRY(pathArg(arg(a, 1)));
  auto m = model::pathTransform(from, to);
  // Finding no transform between two readable paths is not an error, so the answer is null. Errors
  // come only from a path that cannot be parsed.
  return m ? affineJson(*m) : Json();
}
Result<Json> runShapeRatio(const Json& a, OperationContext&) { return Json(model::shapeRatio(textArg(a, 0))); }
Result<Json> runTrapezoidAngleBound(const Json& a, OperationContext&) {
  const Json& w = arg(a, 0);
  const Json& h = arg(a, 1);
  // Each side has its own default, so one may be given without the other: a width of 3 with no
  // height is worked out as 3 by 1, and no arguments at all as 1.5 by 1.
  return Json(model::trapezoidAngleBound(w.is_number() ? w.get<double>() : 1.5, h.is_number() ? h.get<double>() : 1));
}
Result<Json> runUsesNewerShapes(const Json& a, OperationContext&) {
  return Json(model::generatorUsesNewerShapes(arg(a, 0)));
}

// ---- symmetry transforms ----

Result<Json> runSymmetryTransforms(const Json& a, OperationContext&) {
  // The inner TSR_TRY leaves with the axis error before symmetryTransforms is called; the outer
  // one passes on a refusal by symmetryTransforms itself.
  const std::vector<Affine> list = TSR_TRY(symmetryTransforms(TSR_TRY(axisArg(arg(a, 0)))));
  Json out = Json::array();
  for (const Affine& m : list) out.push_back(affineJson(m));
  return out;
}
Result<Json> runTransformStitchParams(const Json& a, OperationContext&) {
  return transformStitchParams(arg(a, 0), TSR_TRY(affineArg(arg(a, 1))));
}
Result<Json> runTransformObject(const Json& a, OperationContext&) {
  return transformObject(arg(a, 0), TSR_TRY(affineArg(arg(a, 1))));
}
Result<Json> runSectorSides(const Json& a, OperationContext&) {
  // C++ does not fix the order in which call arguments are evaluated, so with several bad
  // arguments any one of their errors may be returned. Where the first error matters, parse into
  // locals in separate statements, as runIthContainment does.
  return Json(sectorSides(TSR_TRY(axisArg(arg(a, 0))), TSR_TRY(sectorArg(arg(a, 1))), TSR_TRY(pointArg(arg(a, 2)))));
}
Result<Json> runInSector(const Json& a, OperationContext&) {
  return Json(inSector(TSR_TRY(axisArg(arg(a, 0))), TSR_TRY(sectorArg(arg(a, 1))), TSR_TRY(pointArg(arg(a, 2)))));
}
Result<Json> runClampToSector(const Json& a, OperationContext&) {
  // The distance is optional, and a value that is not a number counts as 0 instead of being
  // refused. runClampStrokeToSector reads its fourth argument by the same rule.
  const Json& minDist = arg(a, 3);
  return pointJson(clampToSector(TSR_TRY(axisArg(arg(a, 0))), TSR_TRY(sectorArg(arg(a, 1))),
                                 TSR_TRY(pointArg(arg(a, 2))), minDist.is_number() ? minDist.get<double>() : 0));
}
Result<Json> runOnSameBoundary(const Json& a, OperationContext&) {
  return Json(onSameBoundary(TSR_TRY(axisArg(arg(a, 0))), TSR_TRY(sectorArg(arg(a, 1))), TSR_TRY(pointArg(arg(a, 2))),
                             TSR_TRY(pointArg(arg(a, 3)))));
}
Result<Json> runSymmetrySector(const Json& a, OperationContext&) {
  return Json(symmetrySector(TSR_TRY(axisArg(arg(a, 0))), TSR_TRY(pointArg(arg(a, 1)))));
}

// Null and an empty list mean different things: null succeeds with an empty optional, that is no
// profile, while [] succeeds with a profile that has no points. The nested type is needed to keep
// both apart from a refusal.
Result<std::optional<WidthProfile>> profileArg(const Json& raw) {
  if (raw.is_null()) return std::optional<WidthProfile>();
  if (!raw.is_array()) return failure("a width profile is a list of {position, widthMm}");
  WidthProfile out;
  for (const Json& p : raw) {
    if (!p.is_object() || !p.contains("position") || !p.contains("widthMm") || !p["position"].is_number() ||
        !p["widthMm"].is_number()) {
      return failure("a width profile is a list of {position, widthMm}");
    }
    // Points keep the order of the list; positions are neither sorted nor limited to a range here.
    out.push_back({p["position"].get<double>(), p["widthMm"].get<double>()});
  }
  return std::optional<WidthProfile>(std::move(out));
}

Json profileJson(const WidthProfile& profile) {
  Json out = Json::array();
  for (const WidthProfilePoint& p : profile) out.push_back(Json{{"position", p.position + 0.0}, {"widthMm", p.widthMm + 0.0}});
  return out;
}

Result<Json> runClipToSector(const Json& a, OperationContext&) {
  const Path path = TSR_TRY(pathArg(arg(a, 0)));
  // The sector goes through joinedSectorArg, not sectorArg, so a bad region is reported with the
  // key the editor shows.
  return Json(pathToJson(TSR_TRY(clipToSector(path, TSR_TRY(axisArg(arg(a, 1))), TSR_TRY(joinedSectorArg(arg(a, 2)))))));
}
Result<Json> runJoinedSymmetry(const Json& a, OperationContext&) {
  const Path path = TSR_TRY(pathArg(arg(a, 0)));
  // The width is optional and falls back to 2 when it is not a number. It is handed over along
  // with the profile, which may be absent at the same time.
  const Json& width = arg(a, 4);
  const JoinedResult joined =
      TSR_TRY(joinedSymmetry(path, TSR_TRY(axisArg(arg(a, 1))), TSR_TRY(joinedSectorArg(arg(a, 2))),
                             TSR_TRY(profileArg(arg(a, 3))), width.is_number() ? width.get<double>() : 2));
  Json components = Json::array();
  for (const JoinedComponent& c : joined.components) {
    // The count of five includes profiles, which is written only when the component has them. A
    // reader must therefore test for the member, as it is left out and not set to null.
    Json out = jsonRecord(5);
    out["key"] = c.key;
    out["variants"] = Json(c.variants);
    out["path"] = pathToJson(c.path);
    out["centerline"] = c.centerline;
    if (c.profiles) {
      Json profiles = Json::array();
      for (const WidthProfile& p : *c.profiles) profiles.push_back(profileJson(p));
      out["profiles"] = std::move(profiles);
    }
    components.push_back(std::move(out));
  }
  return Json{{"source", pathToJson(joined.source)}, {"components", std::move(components)}};
}

// ---- the symmetry registry ----

bool isText(const Json& record, const char* key) { return record.contains(key) && record[key].is_string(); }
// On a value that is not an object, contains answers false and the short circuit skips the
// subscript. These three helpers can thus be used on a nested value before its type is known, and
// a missing key is simply a no.
bool isNumber(const Json& record, const char* key) { return record.contains(key) && record[key].is_number(); }
bool isObjectAt(const Json& record, const char* key) { return record.contains(key) && record[key].is_object(); }

// The registry operations walk the project's records as core makes them; a
// record of another shape is refused here rather than read blindly.
Result<Json> checkedProject(const Json& raw) {
  if (!raw.is_object() || !raw.contains("objects") || !raw["objects"].is_array()) {
    return failure("a project with an objects list is needed");
  }
  for (const Json& object : raw["objects"]) {
    // The path only has to be there; its content is not looked at in this pass. The order matters:
    // id, params and path are asked for only once the entry is known to be a record.
    if (!object.is_object() || !isText(object, "id") || !isObjectAt(object, "params") || !object.contains("path")) {
      return failure("every object needs a string id, a path and params");
    }
    if (object.contains("symmetry")) {
      const Json& s = object["symmetry"];
      // An object without a symmetry member belongs to no link and passes. One that has it must
      // carry all three parts, since the registry looks links and sources up by these ids.
      if (!s.is_object() || !isText(s, "linkId") || !isText(s, "sourceId") || !isNumber(s, "variant")) {
        return failure("an object's symmetry reference is {linkId, sourceId, variant}");
      }
    }
  }
  if (raw.contains("symmetryAxes")) {
    if (!raw["symmetryAxes"].is_object()) return failure("symmetryAxes must be a record");
    for (const auto& [id, axis] : raw["symmetryAxes"].items()) {
      if (!axis.is_object() || !isObjectAt(axis, "center") || !isNumber(axis["center"], "x") ||
          !isNumber(axis["center"], "y") || !isNumber(axis, "angleDeg") || !isNumber(axis, "count")) {
        return failure("an axis is {center, angleDeg, count}");
      }
    }
  }
  if (raw.contains("symmetryLinks")) {
    if (!raw["symmetryLinks"].is_object()) return failure("symmetryLinks must be a record");
    for (const auto& [id, link] : raw["symmetryLinks"].items()) {
      bool valid = link.is_object() && isText(link, "id") && isText(link, "axisId") && link.contains("sourceIds") &&
                   link["sourceIds"].is_array();
      // Testing valid in the loop condition does two jobs: it keeps sourceIds from being read when
      // it is missing or not a list, and it stops at the first id that is not a string. An empty
      // list passes.
      for (std::size_t i = 0; valid && i < link["sourceIds"].size(); ++i) valid = link["sourceIds"][i].is_string();
      if (valid && link.contains("joined")) {
        const Json& joined = link["joined"];
        // The source is confirmed to be a record before its id, params and path are asked for. It
        // needs the same members as an entry of objects, and componentIds may be left out but must
        // be a record when given.
        valid = joined.is_object() && isObjectAt(joined, "source") && isText(joined["source"], "id") &&
                isObjectAt(joined["source"], "params") && joined["source"].contains("path") &&
                isNumber(joined, "sector") && isNumber(joined, "axisCount") &&
                (!joined.contains("componentIds") || joined["componentIds"].is_object());
      }
      if (!valid) return failure("a link is {id, axisId, sourceIds, joined?}");
    }
  }
  if (raw.contains("generators") && !raw["generators"].is_object()) return failure("generators must be a record");
  // The result is a copy, so the model functions work on a project of their own and the caller's
  // argument stays unchanged.
  return raw;
}

Result<Json> runLinkSymmetry(const Json& a, OperationContext& c) {
  // Checked in its own statement, so a malformed project is reported before a malformed id list.
  const Json project = TSR_TRY(checkedProject(arg(a, 0)));
  return model::linkSymmetry(project, textArg(a, 1), TSR_TRY(idList(arg(a, 2))), c.uuids);
}
Result<Json> runRegenerateCopyLink(const Json& a, OperationContext& c) {
  const Json project = TSR_TRY(checkedProject(arg(a, 0)));
  const Json& link = arg(a, 1);
  // The link arrives as a separate argument and need not be one of the project's own links, so
  // checkedProject has not covered it and its members are tested here.
  if (!link.is_object() || !link.contains("id") || !link["id"].is_string() || !link.contains("sourceIds") ||
      !link["sourceIds"].is_array() || !link.contains("axisId") || !link["axisId"].is_string()) {
    return failure("a link is {id, axisId, sourceIds}");
  }
  return model::regenerateCopyLink(project, link, c.uuids);
}
Result<Json> runUnlinkSymmetry(const Json& a, OperationContext&) {
  return model::unlinkSymmetry(TSR_TRY(checkedProject(arg(a, 0))), TSR_TRY(idList(arg(a, 1))));
}
Result<Json> runRetainSymmetrySelection(const Json& a, OperationContext&) {
  return model::retainSymmetrySelection(TSR_TRY(checkedProject(arg(a, 0))), TSR_TRY(idList(arg(a, 1))));
}
Result<Json> runEditSymmetryAxis(const Json& a, OperationContext&) {
  // The change to the axis is forwarded as it came; only the project is checked before the call.
  return model::editSymmetryAxis(TSR_TRY(checkedProject(arg(a, 0))), textArg(a, 1), arg(a, 2));
}
Result<Json> runDeleteSymmetryAxis(const Json& a, OperationContext&) {
  return model::deleteSymmetryAxis(TSR_TRY(checkedProject(arg(a, 0))), textArg(a, 1));
}
Result<Json> runSyncSymmetryOfGradientPartners(const Json& a, OperationContext&) {
  return model::syncSymmetryOfGradientPartners(TSR_TRY(checkedProject(arg(a, 0))));
}
Result<Json> runSymmetrySelection(const Json& a, OperationContext&) {
  return Json(model::symmetrySelection(TSR_TRY(checkedProject(arg(a, 0))), TSR_TRY(idList(arg(a, 1)))));
}
Result<Json> runPropagateSymmetry(const Json& a, OperationContext& c) {
  // Both states of the project must pass the same check, the one before the edit first. The model
  // needs the pair to tell what the edit changed.
  const Json before = TSR_TRY(checkedProject(arg(a, 0)));
  return model::propagateSymmetry(before, TSR_TRY(checkedProject(arg(a, 1))), c.uuids);
}
Result<Json> runCreateJoinedSymmetry(const Json& a, OperationContext& c) {
  return model::createJoinedSymmetry(TSR_TRY(checkedProject(arg(a, 0))), textArg(a, 1), TSR_TRY(idList(arg(a, 2))),
                                     TSR_TRY(joinedSectorArg(arg(a, 3))), c.uuids);
}
Result<Json> runRebuildJoinedLink(const Json& a, OperationContext& c) {
  const Json project = TSR_TRY(checkedProject(arg(a, 0)));
  const Json& link = arg(a, 1);
  if (!link.is_object() || !link.contains("joined") || !link["joined"].is_object() || !link.contains("id") ||
      !link["id"].is_string() || !link.contains("axisId") || !link["axisId"].is_string()) {
    return failure("a joined link is {id, axisId, sourceIds, joined}");
  }
  const Json& joined = link["joined"];
  // A null pointer stands for a missing source, which lets the condition below test it first and
  // leave before any member is read through it.
  const Json* source = joined.contains("source") ? &joined["source"] : nullptr;
  if (!source || !source->is_object() || !source->contains("id") || !(*source)["id"].is_string() ||
      !source->contains("path") || !source->contains("params") || !(*source)["params"].is_object() ||
      !joined.contains("sector") || !joined["sector"].is_number()) {
    return failure("a joined link is {id, axisId, sourceIds, joined}");
  }
  return model::rebuildJoinedLink(project, link, c.uuids);
}
Result<Json> runJoinedPreviewObjects(const Json& a, OperationContext&) {
  const Json& object = arg(a, 0);
  // This works on a single object and an axis without any project, so the object's record is
  // tested here and, unlike in checkedProject, no id is asked for.
  if (!object.is_object() || !object.contains("path") || !object.contains("params") || !object["params"].is_object()) {
    return failure("a design object is needed");
  }
  return model::joinedPreviewObjects(object, TSR_TRY(axisArg(arg(a, 1))), TSR_TRY(joinedSectorArg(arg(a, 2))));
}
Result<Json> runEditJoinedSource(const Json& a, OperationContext& c) {
  return model::editJoinedSource(TSR_TRY(checkedProject(arg(a, 0))), textArg(a, 1), arg(a, 2), c.uuids);
}
// A stroke crosses as [x0, y0, x1, y1, …].
Result<Json> runClampStrokeToSector(const Json& a, OperationContext&) {
  const Json& flat = arg(a, 0);
  // The even length is what makes reading flat[i + 1] valid in every step of the loop. [0, 0, 5,
  // 3] gives the points (0, 0) and (5, 3); an empty list is accepted as a stroke without points.
  if (!flat.is_array() || flat.size() % 2 != 0) return failure("a stroke is a flat list of coordinates");
  std::vector<Point> points;
  for (std::size_t i = 0; i < flat.size(); i += 2) {
    if (!flat[i].is_number() || !flat[i + 1].is_number()) return failure("a stroke is a flat list of coordinates");
    points.push_back({flat[i].get<double>(), flat[i + 1].get<double>()});
  }
  const Json& minDist = arg(a, 3);
  Json out = Json::array();
  for (Point p : model::clampStrokeToSector(points, TSR_TRY(axisArg(arg(a, 1))), TSR_TRY(sectorArg(arg(a, 2))),
                                            minDist.is_number() ? minDist.get<double>() : 0)) {
    out.push_back(p.x + 0.0);
    out.push_back(p.y + 0.0);
  }
  return out;
}

constexpr auto kProjectObjects = AnswerRecords::kProjectObjects;
constexpr auto kDesignObject = AnswerRecords::kDesignObject;

// The functions above have internal linkage, so an entry in this table is what makes one of them
// reachable, under the name given here. The array's length is deduced from the list and needs no
// upkeep.
const std::array kOperations = {
    Operation{"parseProject", runParseProject, -1, kProjectObjects},
    Operation{"serializeProject", runSerializeProject},
    Operation{"projectFileVersion", runProjectFileVersion},
    Operation{"isProjectFileName", runIsProjectFileName},
    Operation{"parseStitchDoc", runParseStitchDoc},
    Operation{"serializeStitchDoc", runSerializeStitchDoc},
    Operation{"stitchDocFileVersion", runStitchDocFileVersion},
    Operation{"isStitchDocFileName", runIsStitchDocFileName},
    Operation{"expandIthProject", runExpandIthProject},
    Operation{"ithContainment", runIthContainment},
    Operation{"readGenerator", runReadGenerator, 0},
    Operation{"isPrivateGlyphCharacter", runIsPrivateGlyphCharacter},
    Operation{"dissolveRetiredStitchBuilds", runDissolveRetiredStitchBuilds, 0},
    Operation{"validateStitchGlyph", runValidateStitchGlyph, 0},
    Operation{"validateStitchFont", runValidateStitchFont, 0},
    Operation{"validateStitchSource", runValidateStitchSource, 0},
    Operation{"stitchSourceColors", runStitchSourceColors},
    Operation{"placeStitchGlyph", runPlaceStitchGlyph},
    Operation{"allocateGlyphAlias", runAllocateGlyphAlias},
    Operation{"glyphIndexFor", runGlyphIndexFor},
    Operation{"fontGlyphList", runFontGlyphList},
    Operation{"readShapeSpec", runReadShapeSpec, 0},
    Operation{"buildShape", runBuildShape},
    Operation{"shapePath", runShapePath},
    Operation{"shapeObject", runShapeObject, 2, kDesignObject},
    Operation{"pathTransform", runPathTransform},
    Operation{"shapeRatio", runShapeRatio},
    Operation{"trapezoidAngleBound", runTrapezoidAngleBound},
    Operation{"usesNewerShapes", runUsesNewerShapes},
    Operation{"symmetryTransforms", runSymmetryTransforms},
    Operation{"transformStitchParams", runTransformStitchParams, 0},
    Operation{"transformObject", runTransformObject, 0},
    Operation{"sectorSides", runSectorSides},
    Operation{"inSector", runInSector},
    Operation{"clampToSector", runClampToSector},
    Operation{"onSameBoundary", runOnSameBoundary},
    Operation{"symmetrySector", runSymmetrySector},
    Operation{"linkSymmetry", runLinkSymmetry, 0, kProjectObjects},
    Operation{"regenerateCopyLink", runRegenerateCopyLink, 0, kProjectObjects},
    Operation{"unlinkSymmetry", runUnlinkSymmetry, 0, kProjectObjects},
    Operation{"retainSymmetrySelection", runRetainSymmetrySelection, 0, kProjectObjects},
    Operation{"editSymmetryAxis", runEditSymmetryAxis, 0, kProjectObjects},
    Operation{"deleteSymmetryAxis", runDeleteSymmetryAxis, 0, kProjectObjects},
    Operation{"syncSymmetryOfGradientPartners", runSyncSymmetryOfGradientPartners, 0, kProjectObjects},
    Operation{"symmetrySelection", runSymmetrySelection},
    Operation{"propagateSymmetry", runPropagateSymmetry, 1, kProjectObjects},
    Operation{"clampStrokeToSector", runClampStrokeToSector},
    Operation{"clipToSector", runClipToSector},
    Operation{"joinedSymmetry", runJoinedSymmetry},
    Operation{"createJoinedSymmetry", runCreateJoinedSymmetry, 0, kProjectObjects},
    Operation{"rebuildJoinedLink", runRebuildJoinedLink, 0, kProjectObjects},
    Operation{"editJoinedSource", runEditJoinedSource, 0, kProjectObjects},
    Operation{"joinedPreviewObjects", runJoinedPreviewObjects},
};

}  // namespace

// The span refers to a table that lives as long as the program, so callers may keep it and own
// nothing.
std::span<const Operation> fileOperations() { return kOperations; }

}  // namespace tsr::wasm
