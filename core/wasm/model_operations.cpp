// The model's operations the interface calls by name: records, palette,
// stitch parameters and in-the-hoop references; project files and stitch
// documents; generators, stitch fonts and shapes; the symmetry registry.
#include <array>
#include <cmath>
#include <map>
#include <set>

#include "geometry/path_json.h"
#include "lettering/glyph_alias.h"
#include "model/commit_upkeep.h"
#include "model/design_object.h"
#include "model/edit_transforms.h"
#include "model/generators.h"
#include "model/object_edits.h"
#include "model/ith_params.h"
#include "model/palette.h"
#include "model/project_file.h"
#include "model/satin_outline.h"
#include "model/shape.h"
#include "model/shape_params.h"
#include "model/stitch_doc.h"
#include "model/stitch_font.h"
#include "model/stitch_params.h"
#include "model/symmetry_registry.h"
#include "common/calculation_error.h"
#include "wasm/internal/arguments.h"
#include "wasm/operations.h"
#include "wasm/record_wire.h"

namespace tsr::wasm {
namespace {

using internal::affineJson;
using internal::argumentFault;
using internal::axisArg;
using internal::idList;
using internal::pathArg;
using internal::pointJson;
using internal::joinedSectorArg;
using internal::sectorArg;

using internal::requestFault;

// Reads a list of ids into a sorted set: repeats collapse and the list's order is lost, so a
// caller that needs either must go back to the list. One entry that is not a string refuses the
// whole list; an empty list gives an empty set.
Result<std::set<std::string>> idSet(const Json& list) {
  if (!list.is_array()) return requestFault("ids must be a list of strings");
  std::set<std::string> ids;
  for (const Json& id : list) {
    if (!id.is_string()) return requestFault("ids must be a list of strings");
    ids.insert(id.get<std::string>());
  }
  return ids;
}

Result<Json> runValidateStitchParams(const CallArgs& a, OperationContext&) {
  return model::validateStitchParams(arg(a, 0), textArg(a, 1));
}
Result<Json> runValidateThreadColor(const CallArgs& a, OperationContext&) {
  // Only text counts as a fallback; a null, a number or a record is passed on as no fallback at
  // all.
  const Json& fallback = arg(a, 1);
  return model::validateThreadColor(
      arg(a, 0), fallback.is_string() ? std::optional(fallback.get<std::string>()) : std::nullopt);
}
Result<Json> runValidateIthParams(const CallArgs& a, OperationContext&) {
  return model::validateIthParams(arg(a, 0));
}
Result<Json> runValidateDesignObject(const CallArgs& a, OperationContext&) {
  const Json& index = arg(a, 1);
  // A value that is not a number becomes -1, which the range test below refuses with the same
  // message.
  const double value = index.is_number() ? index.get<double>() : -1;
  // Written as a negated "all of these hold" so that NaN, which fails every comparison, is refused
  // too. 2.5 fails the trunc test, while 0 and kMaxObjects themselves pass.
  if (!(value >= 0 && value <= model::kMaxObjects && value == std::trunc(value))) {
    return requestFault("object index must be a whole number from 0 to " + std::to_string(model::kMaxObjects));
  }
  // The cast is exact, because the test above has left only whole numbers from 0 up.
  return model::validateDesignObject(arg(a, 0), static_cast<std::size_t>(value));
}
// Objects the table knows normalised stand in the answer as their records.
Result<Json> runNormalizeProject(const CallArgs& a, OperationContext&) {
  // The project is read through projectSource and not through arg, since reading it whole would
  // copy every object out of the table.
  return model::normalizeProject(*a.projectSource(0), textArg(a, 1));
}
Result<Json> runNewProject(const CallArgs& a, OperationContext&) {
  // Starts from the built-in defaults and replaces them one by one, so settings that are missing,
  // or not a record, still give a complete project.
  model::ProjectDefaults defaults = model::ProjectDefaults::builtIn();
  if (const Json& settings = arg(a, 0); settings.is_object()) {
    // An empty palette list is passed over and the built-in palette stays, so the new project does
    // not lose its colours to a blank setting.
    if (auto palette = settings.find("defaultPalette"); palette != settings.end() && palette->is_array() &&
                                                         !palette->empty()) {
      defaults.palette = *palette;
    }
    // Any record is taken as the hoop, even an empty one; its fields are not looked at here.
    if (auto hoop = settings.find("defaultHoop"); hoop != settings.end() && hoop->is_object()) {
      defaults.hoop = *hoop;
    }
  }
  return model::newProject(defaults);
}
Result<Json> runNormalizeRecentColors(const CallArgs& a, OperationContext&) {
  return model::normalizeRecentColors(arg(a, 0));
}
// (previous, next, {trackRotations, rememberColors}): an edit that needs no
// upkeep answers the very record it came as.
Result<Json> runCommitUpkeep(const CallArgs& a, OperationContext&) {
  const Json& options = arg(a, 2);
  // Upkeep is on unless it is switched off: no options record, or a record without the key, both
  // give true. {trackRotations: false} therefore turns off the rotations and leaves the colours
  // on.
  auto flag = [&](const char* key) { return !options.is_object() || options.value(key, true); };
  const model::CommitUpkeepOptions chosen{
      .rotations = flag("trackRotations") ? model::TrackRotations::kYes : model::TrackRotations::kNo,
      .colors = flag("rememberColors") ? model::RememberColors::kYes : model::RememberColors::kNo,
  };
  // Reading a project whole copies every object out of the table; most
  // edits need no upkeep, which the parts the table holds already tell.
  if (a.number(0) != 0 && a.number(1) != 0 &&
      model::commitUpkeepIdle(*a.projectSource(0), *a.projectSource(1), chosen)) {
    // A number of 0 means the argument did not come as a table record, so this short way needs
    // both projects in the table. The answer is then only the marker of next, and no object is
    // copied.
    return recordMarker(a.number(1));
  }
  // The full way, for projects that need upkeep or did not come from the table. Here both are read
  // whole, and a fault in either ends the call.
  model::CommitUpkeep done = TSR_TRY(model::commitUpkeep(arg(a, 0), arg(a, 1), chosen));
  if (done.changed) return std::move(done.project);
  // Nothing changed after all, so next goes back as its marker, just as on the short way. Only a
  // next that came as plain JSON is written out in full.
  if (a.number(1) != 0) return recordMarker(a.number(1));
  return arg(a, 1);
}
Result<Json> runReverseObject(const CallArgs& a, OperationContext&) { return model::reverseObject(arg(a, 0)); }

// (map, objects, points) → {objects, points, affine, similarity | null}: the
// selection's objects after an edit map, with the points the caller carries
// along (text origins, pivots) and what the map is.
Result<Json> runMapForEdit(const CallArgs& a, OperationContext&) {
  // The map is read before the lists, so a bad map is reported even when the lists are wrong as
  // well.
  const model::EditMap map = TSR_TRY(model::editMapFromJson(arg(a, 0)));
  if (!arg(a, 1).is_array()) return requestFault("objects must be a list of design objects");
  if (!arg(a, 2).is_array()) return requestFault("points must be a list of {x, y}");
  Json objects = Json::array();
  // Objects keep their order and number, so the caller can match them by index. The first one that
  // cannot be mapped ends the call, and no partial list is answered.
  for (const Json& object : arg(a, 1)) objects.push_back(TSR_TRY(model::mapObjectForEdit(object, map)));
  Json points = Json::array();
  for (const Json& p : arg(a, 2)) {
    // A missing key reads as null here, so an absent coordinate and one of the wrong type are
    // refused by the same test.
    if (!p.is_object() || !p.value("x", Json()).is_number() || !p.value("y", Json()).is_number()) {
      return requestFault("points must be a list of {x, y}");
    }
    const geometry::Point mapped = model::mapEditPoint(map, geometry::Point{p["x"].get<double>(), p["y"].get<double>()});
    points.push_back(pointJson(mapped));
  }
  Json out = jsonRecord(4);
  out["objects"] = std::move(objects);
  out["points"] = std::move(points);
  out["affine"] = affineJson(model::editMapAffine(map));
  // Not every map has a similarity, and null says so; the affine above is filled in for each map.
  // A caller must test for null before it reads scale or reflects.
  const std::optional<model::Similarity> similarity = model::editMapSimilarity(map);
  out["similarity"] = similarity ? Json{{"scale", similarity->scale}, {"reflects", similarity->reflects}} : Json(nullptr);
  return out;
}

Result<Json> runShapeSpecAfterEdit(const CallArgs& a, OperationContext&) {
  const model::EditMap map = TSR_TRY(model::editMapFromJson(arg(a, 2)));
  // No spec after the edit is a regular outcome, answered as null and not as an error; only an
  // unreadable map is an error here.
  std::optional<Json> spec = model::shapeSpecAfterEdit(arg(a, 0), arg(a, 1), map);
  return spec ? std::move(*spec) : Json(nullptr);
}
Result<Json> runReversedShapeSpec(const CallArgs& a, OperationContext&) {
  return model::reversedShapeSpec(arg(a, 0), arg(a, 1));
}

Result<int> indexArg(const Json& raw, const char* what) {
  if (!raw.is_number() || raw.get<double>() != static_cast<double>(static_cast<int>(raw.get<double>()))) {
    return requestFault(std::string(what) + " must be a whole number");
  }
  return static_cast<int>(raw.get<double>());
}
// (object, subpath, anchor) → the object started at that anchor.
Result<Json> runStartObjectAt(const CallArgs& a, OperationContext&) {
  // Both indexes are read before the object is touched, the subpath first, so its fault is the one
  // reported when both are wrong.
  const int sub = TSR_TRY(indexArg(arg(a, 1), "subpath"));
  const int anchor = TSR_TRY(indexArg(arg(a, 2), "anchor"));
  return model::startObjectAt(arg(a, 0), sub, anchor);
}
Result<Json> runStartedShapeSpec(const CallArgs& a, OperationContext&) {
  // The subpath is the third argument here, after two records, and not the second as in
  // startObjectAt.
  const int sub = TSR_TRY(indexArg(arg(a, 2), "subpath"));
  return model::startedShapeSpec(arg(a, 0), arg(a, 1), sub);
}
Result<Json> runRememberRecentColors(const CallArgs& a, OperationContext&) {
  return model::rememberRecentColors(arg(a, 0), arg(a, 1));
}
Result<Json> runDesignNameFor(const CallArgs& a, OperationContext&) {
  return Json(model::designNameFor(&arg(a, 0), textArg(a, 1)));
}
Result<Json> runFileBaseName(const CallArgs& a, OperationContext&) {
  return Json(model::fileBaseName(textArg(a, 0)));
}
Result<Json> runObjectDisplayColor(const CallArgs& a, OperationContext&) {
  return Json(model::objectDisplayColor(arg(a, 0), arg(a, 1)));
}
Result<Json> runColorIdentityKey(const CallArgs& a, OperationContext&) {
  return Json(model::colorIdentityKey(arg(a, 0)));
}
Result<Json> runSameColor(const CallArgs& a, OperationContext&) {
  return Json(model::sameColor(arg(a, 0), arg(a, 1)));
}
Result<Json> runThreadLabel(const CallArgs& a, OperationContext&) {
  return Json(model::threadLabel(arg(a, 0)));
}
Result<Json> runHasThreadIdentity(const CallArgs& a, OperationContext&) {
  return Json(model::hasThreadIdentity(arg(a, 0)));
}
// Takes the call's id source, so any id the merge hands out is predictable while the counting
// source is in use.
Result<Json> runMergePalette(const CallArgs& a, OperationContext& c) {
  return model::mergePalette(arg(a, 0), arg(a, 1), c.uuids);
}
Result<Json> runUsedColorIds(const CallArgs& a, OperationContext&) {
  return Json(model::usedColorIds(arg(a, 0)));
}
Result<Json> runReplacePalette(const CallArgs& a, OperationContext&) {
  const Json& replacements = arg(a, 2);
  // A null stands for "no replacements" and becomes an empty record, so replacePalette is never
  // given a null for its last argument.
  return model::replacePalette(arg(a, 0), arg(a, 1),
                               replacements.is_null() ? Json::object() : replacements);
}
Result<Json> runRelativeLuminance(const CallArgs& a, OperationContext&) {
  auto value = model::relativeLuminance(textArg(a, 0));
  // Null means the text gave no luminance, which keeps it apart from a true luminance of 0.
  return value ? Json(*value) : Json();
}
Result<Json> runContrastVariant(const CallArgs& a, OperationContext&) {
  return Json(model::contrastVariant(textArg(a, 0), textArg(a, 1)));
}
Result<Json> runReverseWidthProfile(const CallArgs& a, OperationContext&) {
  return model::reverseWidthProfile(arg(a, 0));
}
Result<Json> runSatinReach(const CallArgs& a, OperationContext&) {
  return Json(model::satinReach(arg(a, 0)));
}
Result<Json> runSatinOutlinePathText(const CallArgs& a, OperationContext&) {
  auto text = model::satinOutlinePathText(arg(a, 0), arg(a, 1));
  // Null when there is no outline text to give; the caller has to tell it from a string.
  return text ? Json(*text) : Json();
}
Result<Json> runClampSatinWidth(const CallArgs& a, OperationContext&) {
  const Json& width = arg(a, 0);
  // A width that is not a number goes on as NaN, so clampSatinWidth decides what it becomes and
  // this wrapper adds no default of its own.
  return Json(model::clampSatinWidth(width.is_number() ? width.get<double>() : NAN));
}
Result<Json> runDefaultStitchParams(const CallArgs& a, OperationContext&) {
  auto params = model::defaultStitchParams(textArg(a, 0));
  // An unknown mode is an error and not a null answer, so the caller cannot take missing defaults
  // for real ones.
  if (!params) return requestFault("no default stitch params for mode '" + textArg(a, 0) + "'");
  return *params;
}
Result<Json> runIsRetiredTurnStyle(const CallArgs& a, OperationContext&) {
  const Json& value = arg(a, 0);
  // A null crosses as a null pointer, so "no value given" stays distinct from a value that is
  // merely not a turn style.
  return Json(model::isRetiredTurnStyle(value.is_null() ? nullptr : &value));
}
Result<Json> runWithoutTurnStyle(const CallArgs& a, OperationContext&) {
  return model::withoutTurnStyle(arg(a, 0));
}
Result<Json> runValidatePositionCompensation(const CallArgs& a, OperationContext&) {
  return model::validatePositionCompensation(arg(a, 0));
}
Result<Json> runPruneIthReferences(const CallArgs& a, OperationContext&) {
  return model::pruneIthReferences(arg(a, 0));
}
Result<Json> runRemoveIthReferences(const CallArgs& a, OperationContext&) {
  // Only membership matters for the ids to remove, so the order and the repeats that idSet drops
  // make no difference.
  return model::removeIthReferences(arg(a, 0), TSR_TRY(idSet(arg(a, 1))));
}
Result<Json> runDropIthReferencesOfRemovedObjects(const CallArgs& a, OperationContext&) {
  return model::dropIthReferencesOfRemovedObjects(arg(a, 0), arg(a, 1));
}
Result<Json> runRemapIthReferences(const CallArgs& a, OperationContext&) {
  const Json& map = arg(a, 1);
  // The whole map is read and checked before any reference is touched: one target that is not a
  // string refuses the call, and an empty map is accepted.
  if (!map.is_object()) return requestFault("id map must be a record of strings");
  std::map<std::string, std::string> ids;
  for (const auto& [from, to] : map.items()) {
    if (!to.is_string()) return requestFault("id map must be a record of strings");
    ids.emplace(from, to.get<std::string>());
  }
  return model::remapIthReferences(arg(a, 0), ids);
}
Result<Json> runExpandIthMotifReferences(const CallArgs& a, OperationContext&) {
  const Json& map = arg(a, 1);
  if (!map.is_object()) return requestFault("split map must be a record of id lists");
  std::map<std::string, std::vector<std::string>> split;
  for (const auto& [from, to] : map.items()) {
    // idSet is called only for its check that this is a list of strings. Its set cannot serve as
    // the pieces, because it would sort them and drop repeats: ["b", "a", "b"] would come out as
    // a, b.
    std::set<std::string> check = TSR_TRY(idSet(to));
    (void)check;
    std::vector<std::string> pieces;
    // Read from the list itself, so the pieces keep the order in which the caller gave them.
    for (const Json& id : to) pieces.push_back(id.get<std::string>());
    split.emplace(from, std::move(pieces));
  }
  return model::expandIthMotifReferences(arg(a, 0), split);
}
Result<Json> runObjectGradient(const CallArgs& a, OperationContext&) {
  // An object without a gradient answers null.
  return model::objectGradient(arg(a, 0)).value_or(Json());
}
Result<Json> runIsGradientPrimary(const CallArgs& a, OperationContext&) {
  return Json(model::isGradientPrimary(arg(a, 0)));
}
Result<Json> runIsGradientPartner(const CallArgs& a, OperationContext&) {
  return Json(model::isGradientPartner(arg(a, 0)));
}
Result<Json> runWithoutGradient(const CallArgs& a, OperationContext&) {
  return model::withoutGradient(arg(a, 0));
}
Result<Json> runMakeGradientPartner(const CallArgs& a, OperationContext&) {
  // Anything but a record counts as "no partner yet" and is passed as a null pointer. The answer
  // itself is null when no partner can be made.
  const Json& existing = arg(a, 1);
  return model::makeGradientPartner(arg(a, 0), existing.is_object() ? &existing : nullptr).value_or(Json());
}
Result<Json> runSanitizeDiagnostic(const CallArgs& a, OperationContext&) {
  // The diagnostic is read into its own type and written out again, so the answer is built from
  // what was understood and not from the raw input. Input that cannot be read gives null, not an
  // error.
  auto diagnostic = diagnosticFromJson(arg(a, 0));
  return diagnostic ? diagnosticToJson(*diagnostic) : Json();
}
// Takes the next id from the source that mergePalette, shapeObject and the symmetry operations
// draw on too. While a counting source is in use, a call here therefore shifts the ids handed out
// after it.
Result<Json> runRandomUuid(const CallArgs&, OperationContext& c) { return Json(c.uuids.next()); }
// Tests ask for the counting source so that new ids are known in advance;
// "random" restores the system's source.
Result<Json> runUseUuidSource(const CallArgs& a, OperationContext& c) {
  const std::string kind = textArg(a, 0);
  // The kind is checked before the table, so an unknown word is reported as such even in a call
  // that has no table.
  if (kind != "sequence" && kind != "random") return argumentFault("unknown id source " + kind);
  // The source belongs to the table and lasts beyond this call; without a table there is nowhere
  // to keep the choice.
  if (!c.table) return argumentFault("ids are chosen for a record table, and this call came through none");
  if (kind == "sequence") {
    // The table takes ownership of the new source. Asking for "sequence" again installs a new
    // counter, which is how a test can start its ids afresh.
    c.table->setUuidSource(std::make_unique<SequenceUuidSource>());
  } else {
    c.table->setUuidSource(std::make_unique<RandomUuidSource>());
  }
  return Json(true);
}

// ---- project and stitch-document files ----

Result<Json> runParseProject(const CallArgs& a, OperationContext&) {
  // The type is tested first because get_ref on a value that is not a string would fail instead of
  // giving an answer.
  if (!arg(a, 0).is_string()) return argumentFault("the project text must be a string");
  // Borrows the text from the argument, so a large project file is not copied before it is parsed.
  return model::parseProject(arg(a, 0).get_ref<const std::string&>(), textArg(a, 1));
}
Result<Json> runSerializeProject(const CallArgs& a, OperationContext&) {
  const Json& preview = arg(a, 1);
  // Only a view into the argument's string, which is enough because it is used within this call. A
  // preview that is not text is left out, and the project is still written.
  std::optional<std::string_view> url;
  if (preview.is_string()) url = preview.get_ref<const std::string&>();
  return Json(TSR_TRY(model::serializeProject(arg(a, 0), url)));
}
Result<Json> runProjectFileVersion(const CallArgs& a, OperationContext&) {
  return Json(model::projectFileVersion(arg(a, 0)));
}
Result<Json> runIsProjectFileName(const CallArgs& a, OperationContext&) {
  return Json(model::isProjectFileName(textArg(a, 0)));
}
Result<Json> runParseStitchDoc(const CallArgs& a, OperationContext& c) {
  if (!arg(a, 0).is_string()) return argumentFault("the stitch document text must be a string");
  // Unlike parseProject, this needs the call's id source, so parsing the same text twice need not
  // give the same ids.
  return model::parseStitchDoc(arg(a, 0).get_ref<const std::string&>(), c.uuids);
}
Result<Json> runSerializeStitchDoc(const CallArgs& a, OperationContext&) {
  // Two steps: the document is first put in its file form and then turned into readable text. Only
  // the second step can fail here, and its error becomes the answer of the call.
  return Json(TSR_TRY(model::readableStitchDocText(model::serializeStitchDoc(arg(a, 0)))));
}
Result<Json> runStitchDocFileVersion(const CallArgs& a, OperationContext&) {
  return Json(model::stitchDocFileVersion(arg(a, 0)));
}
Result<Json> runIsStitchDocFileName(const CallArgs& a, OperationContext&) {
  return Json(model::isStitchDocFileName(textArg(a, 0)));
}

// ---- generators and stitch fonts ----

Result<Json> runReadGenerator(const CallArgs& a, OperationContext&) {
  // There are two ways to get no generator: TSR_TRY passes on an error, while a reading that
  // succeeds but finds none answers null. Callers have to handle both.
  return TSR_TRY(model::readGenerator(arg(a, 0))).value_or(Json());
}
Result<Json> runIsPrivateGlyphCharacter(const CallArgs& a, OperationContext&) {
  return Json(model::isPrivateGlyphCharacter(textArg(a, 0)));
}
Result<Json> runDissolveRetiredStitchBuilds(const CallArgs& a, OperationContext&) {
  const Json& version = arg(a, 1);
  // A missing version goes on as NaN, which cannot be mistaken for a real version number as 0
  // could.
  return model::dissolveRetiredStitchBuilds(arg(a, 0), version.is_number() ? version.get<double>() : NAN);
}
Result<Json> runValidateStitchGlyph(const CallArgs& a, OperationContext&) { return model::validateStitchGlyph(arg(a, 0)); }
Result<Json> runValidateStitchFont(const CallArgs& a, OperationContext&) { return model::validateStitchFont(arg(a, 0)); }
Result<Json> runValidateStitchSource(const CallArgs& a, OperationContext&) {
  const Json& count = arg(a, 1);
  // Stricter than indexArg: the number must be held as an unsigned integer, so -1, 2.5 and a 3.0
  // held as floating point are all refused. This keeps the conversion to size_t exact.
  if (!count.is_number_unsigned()) return argumentFault("the subpath count must be a whole number");
  return model::validateStitchSource(arg(a, 0), count.get<std::size_t>());
}
Result<Json> runStitchSourceColors(const CallArgs& a, OperationContext&) {
  return Json(model::stitchSourceColors(arg(a, 0)));
}
// The pose as the affine it is: x' = ux·x + vx·y + e, y' = uy·x + vy·y + f.
Result<Json> runPlaceStitchGlyph(const CallArgs& a, OperationContext&) {
  const model::GlyphPose pose = TSR_TRY(model::placeStitchGlyph(arg(a, 0)));
  // Mapping the origin leaves only the shift, so mapX(0, 0) is e and mapY(0, 0) is f. The six go
  // axis by axis, uy before vx. With ux = vy = 2, uy = vx = 0 and the origin landing on (5, 7),
  // the answer is 2, 0, 0, 2, 5, 7, and (1, 1) lands on (7, 9).
  return affineJson({pose.ux, pose.uy, pose.vx, pose.vy, pose.mapX(0, 0), pose.mapY(0, 0)});
}

Result<Json> runAllocateGlyphAlias(const CallArgs& a, OperationContext&) {
  const lettering::GlyphAlias alias =
      TSR_TRY(lettering::allocateGlyphAlias(arg(a, 0), arg(a, 1), arg(a, 2), textArg(a, 3)));
  return Json{{"character", alias.character}, {"aliases", alias.aliases}};
}
Result<Json> runFontGlyphList(const CallArgs& a, OperationContext&) { return lettering::fontGlyphList(arg(a, 0)); }
Result<Json> runGlyphIndexFor(const CallArgs& a, OperationContext&) {
  const Json& alias = arg(a, 2);
  // An alias record is optional: anything that is not a record is passed as a null pointer,
  // meaning the character is looked up without one.
  return Json(lettering::glyphIndexFor(arg(a, 0), textArg(a, 1), alias.is_object() ? &alias : nullptr));
}

// ---- shapes ----

Result<model::ShapeBox> shapeBoxArg(const Json& box) {
  // Gives NaN when the box is no record, the key is missing or the value is not a number, so a
  // single finiteness test below covers every one of these cases.
  auto num = [&](const char* key) {
    return box.is_object() && box.contains(key) && box[key].is_number() ? box[key].get<double>() : NAN;
  };
  const model::ShapeBox b{num("x"), num("y"), num("w"), num("h")};
  // Only finiteness is required: {x: 0, y: 0, w: 0, h: 1} passes, while a box without h is refused
  // because its h is NaN.
  if (!std::isfinite(b.x) || !std::isfinite(b.y) || !std::isfinite(b.w) || !std::isfinite(b.h)) {
    return argumentFault("a box is {x, y, w, h} with finite numbers");
  }
  return b;
}

Result<Json> runReadShapeSpec(const CallArgs& a, OperationContext&) {
  // A spec that cannot be read answers null here, so this call can serve as a test. shapePath,
  // shapeObject and the spec handles turn the same outcome into an error.
  return model::readShapeSpec(arg(a, 0)).value_or(Json());
}
Result<Json> runBuildShape(const CallArgs& a, OperationContext&) {
  // The box is read before the name, so a call with both wrong reports the box.
  const model::ShapeBox b = TSR_TRY(shapeBoxArg(arg(a, 1)));
  // Stops unknown names before buildShape, which is then called only with a name that isShapeName
  // accepts.
  if (!model::isShapeName(textArg(a, 0))) return argumentFault("unknown shape '" + textArg(a, 0) + "'");
  return Json(pathToJson(model::buildShape(textArg(a, 0), b, arg(a, 2))));
}
Result<Json> runShapePath(const CallArgs& a, OperationContext&) {
  std::optional<Json> spec = model::readShapeSpec(arg(a, 0));
  if (!spec) return argumentFault("not a shape spec");
  // The path is built from the spec that readShapeSpec gave back, not from the raw argument.
  return Json(pathToJson(model::shapePath(*spec)));
}
Result<Json> runShapeObject(const CallArgs& a, OperationContext& c) {
  std::optional<Json> spec = model::readShapeSpec(arg(a, 0));
  if (!spec) return argumentFault("not a shape spec");
  const Json& existing = arg(a, 2);
  // With an existing record the shape is made with that object at hand; anything else is passed as
  // a null pointer. New ids come from the call's source.
  return model::shapeObject(*spec, textArg(a, 1), existing.is_object() ? &existing : nullptr, c.uuids);
}
Result<Json> runPathTransform(const CallArgs& a, OperationContext&) {
  const geometry::Path from = TSR_TRY(pathArg(arg(a, 0)));
  const geometry::Path to = TSR_TRY(pathArg(arg(a, 1)));
  auto m = model::pathTransform(from, to);
  // Null when pathTransform finds no affine from the first path to the second; a path that cannot
  // be read is an error instead.
  return m ? affineJson(*m) : Json();
}
Result<Json> runShapeRatio(const CallArgs& a, OperationContext&) { return Json(model::shapeRatio(textArg(a, 0))); }
Result<Json> runTrapezoidAngleBound(const CallArgs& a, OperationContext&) {
  const Json& w = arg(a, 0);
  const Json& h = arg(a, 1);
  // Each side falls back by itself, to the same 1.5 by 1 that shapeParams takes without a box. A
  // call with only a width of 3 is answered for 3 by 1.
  return Json(model::trapezoidAngleBound(w.is_number() ? w.get<double>() : 1.5, h.is_number() ? h.get<double>() : 1));
}
Result<Json> runUsesNewerShapes(const CallArgs& a, OperationContext&) {
  return Json(model::generatorUsesNewerShapes(arg(a, 0)));
}

// Writes grips for both handle operations, so a grip looks the same whether it was asked for by
// shape and box or by spec. No grips give an empty list.
Json gripsJson(const std::vector<model::ShapeGrip>& grips, std::string_view shape) {
  Json out = Json::array();
  for (const model::ShapeGrip& g : grips) {
    Json grip = jsonRecord(5);
    grip["key"] = g.key;
    // The label is looked up by shape and key together, which is why the caller must pass the
    // shape along with the grips.
    grip["label"] = model::shapeParamLabel(shape, g.key);
    grip["p"] = pointJson(g.p);
    grip["axis"] = std::string(model::gripAxisName(g.axis));
    // The one optional field: a grip without a guide line lacks the key altogether, it does not
    // carry a null. With one, it is the two end points in order.
    if (g.guide) grip["guide"] = Json::array({pointJson(g.guide->first), pointJson(g.guide->second)});
    out.push_back(std::move(grip));
  }
  return out;
}

Result<Json> runShapeParams(const CallArgs& a, OperationContext&) {
  const std::string shape = textArg(a, 0);
  if (!model::isShapeName(shape)) return argumentFault("unknown shape '" + shape + "'");
  // Without a box the panels take one of 1.5 by 1.
  const Json& rawBox = arg(a, 1);
  // Only null selects the default box. A box that is given but malformed is an error and does not
  // fall back quietly.
  const model::ShapeBox box = rawBox.is_null() ? model::ShapeBox{0, 0, 1.5, 1} : TSR_TRY(shapeBoxArg(rawBox));
  Json out = Json::array();
  // The rows are worked out for this very box, so a caller with a box of its own should pass it
  // and not rely on the default.
  for (const model::ShapeParam& p : model::shapeParams(shape, box)) {
    Json row = jsonRecord(6);
    row["key"] = std::string(p.key);
    row["label"] = model::shapeParamLabel(shape, p.key);
    row["default"] = p.fallback;
    row["min"] = p.min;
    row["max"] = p.max;
    row["unit"] = std::string(model::shapeParamUnitName(p.unit));
    out.push_back(std::move(row));
  }
  return out;
}
Result<Json> runShapeHandles(const CallArgs& a, OperationContext&) {
  const std::string shape = textArg(a, 0);
  // The name is checked first, so an unknown shape is reported before a bad box.
  if (!model::isShapeName(shape)) return argumentFault("unknown shape '" + shape + "'");
  const model::ShapeBox box = TSR_TRY(shapeBoxArg(arg(a, 1)));
  return gripsJson(model::shapeHandles(shape, box, arg(a, 2)), shape);
}
Result<Json> runShapeParamFromHandle(const CallArgs& a, OperationContext&) {
  const std::string shape = textArg(a, 0);
  if (!model::isShapeName(shape)) return argumentFault("unknown shape '" + shape + "'");
  const model::ShapeBox box = TSR_TRY(shapeBoxArg(arg(a, 1)));
  const geometry::Point pointer = TSR_TRY(internal::pointArg(arg(a, 3)));
  const Json& previous = arg(a, 4);
  // The key is argument 2 and the pointer argument 3. A previous value that is not a number goes
  // on as NaN, meaning there is none to go by.
  std::optional<double> value =
      model::shapeParamFromHandle(shape, box, textArg(a, 2), pointer, previous.is_number() ? previous.get<double>() : NAN);
  // Null when the handle gives no value for this pointer, so the caller can keep what it had.
  return value ? Json(*value) : Json();
}
Result<Json> runShapeSpecHandles(const CallArgs& a, OperationContext&) {
  std::optional<Json> spec = model::readShapeSpec(arg(a, 0));
  if (!spec) return argumentFault("not a shape spec");
  // The shape name comes from the spec as readShapeSpec returned it; gripsJson needs it to find
  // the labels.
  return gripsJson(model::shapeSpecHandles(*spec), (*spec)["shape"].get<std::string>());
}
Result<Json> runShapeSpecParamFromHandle(const CallArgs& a, OperationContext&) {
  std::optional<Json> spec = model::readShapeSpec(arg(a, 0));
  if (!spec) return argumentFault("not a shape spec");
  const geometry::Point pointer = TSR_TRY(internal::pointArg(arg(a, 2)));
  // The spec takes the place of the shape name and the box, and no previous value is passed,
  // unlike in shapeParamFromHandle.
  std::optional<double> value = model::shapeSpecParamFromHandle(*spec, textArg(a, 1), pointer);
  return value ? Json(*value) : Json();
}

// ---- the symmetry registry ----

bool isText(const Json& record, const char* key) { return record.contains(key) && record[key].is_string(); }
bool isNumber(const Json& record, const char* key) { return record.contains(key) && record[key].is_number(); }
bool isObjectAt(const Json& record, const char* key) { return record.contains(key) && record[key].is_object(); }

// The registry operations walk the project's records as core makes them; a
// record of another shape is refused here rather than read blindly.
Result<Json> checkedProject(const Json& raw) {
  // The order of the tests matters: each one makes the next lookup valid. An empty objects list
  // passes.
  if (!raw.is_object() || !raw.contains("objects") || !raw["objects"].is_array()) {
    return argumentFault("a project with an objects list is needed");
  }
  for (const Json& object : raw["objects"]) {
    // The path only has to be present; its form is not examined here. The params must be a record,
    // though it may be empty.
    if (!object.is_object() || !isText(object, "id") || !isObjectAt(object, "params") || !object.contains("path")) {
      return argumentFault("every object needs a string id, a path and params");
    }
    // The reference is optional, but once the key is there it must be complete; a null under
    // "symmetry" is refused as well.
    if (object.contains("symmetry")) {
      const Json& s = object["symmetry"];
      if (!s.is_object() || !isText(s, "linkId") || !isText(s, "sourceId") || !isNumber(s, "variant")) {
        return argumentFault("an object's symmetry reference is {linkId, sourceId, variant}");
      }
    }
  }
  if (raw.contains("symmetryAxes")) {
    if (!raw["symmetryAxes"].is_object()) return argumentFault("symmetryAxes must be a record");
    for (const auto& [id, axis] : raw["symmetryAxes"].items()) {
      // isObjectAt(axis, "center") must stand before the lookups inside the centre, which rely on
      // it. The count may be any number as far as this check goes.
      if (!axis.is_object() || !isObjectAt(axis, "center") || !isNumber(axis["center"], "x") ||
          !isNumber(axis["center"], "y") || !isNumber(axis, "angleDeg") || !isNumber(axis, "count")) {
        return argumentFault("an axis is {center, angleDeg, count}");
      }
    }
  }
  if (raw.contains("symmetryLinks")) {
    if (!raw["symmetryLinks"].is_object()) return argumentFault("symmetryLinks must be a record");
    for (const auto& [id, link] : raw["symmetryLinks"].items()) {
      // The result is kept in a flag so that the later steps run only on a link that has passed so
      // far, and one message serves for every fault.
      bool valid = link.is_object() && isText(link, "id") && isText(link, "axisId") && link.contains("sourceIds") &&
                   link["sourceIds"].is_array();
      // Testing valid in the loop condition does two jobs: sourceIds is not indexed unless it is
      // known to be a list, and the loop ends at the first id that is not a string. An empty list
      // passes.
      for (std::size_t i = 0; valid && i < link["sourceIds"].size(); ++i) valid = link["sourceIds"][i].is_string();
      if (valid && link.contains("joined")) {
        const Json& joined = link["joined"];
        // A joined link carries its source object with it, so that source is held to the same
        // needs as a project's object: string id, params record and a path. componentIds may be
        // absent but, if given, must be a record.
        valid = joined.is_object() && isObjectAt(joined, "source") && isText(joined["source"], "id") &&
                isObjectAt(joined["source"], "params") && joined["source"].contains("path") &&
                isNumber(joined, "sector") && isNumber(joined, "axisCount") &&
                (!joined.contains("componentIds") || joined["componentIds"].is_object());
      }
      if (!valid) return argumentFault("a link is {id, axisId, sourceIds, joined?}");
    }
  }
  // Only the outer form is checked; the generators inside are not looked at.
  if (raw.contains("generators") && !raw["generators"].is_object()) return argumentFault("generators must be a record");
  // Answers a copy of the project, unchanged and with nothing filled in, so callers hold a value
  // of their own.
  return raw;
}

Result<Json> runLinkSymmetry(const CallArgs& a, OperationContext& c) {
  // The project is checked before the ids are read, so its fault is reported first.
  const Json project = TSR_TRY(checkedProject(arg(a, 0)));
  return model::linkSymmetry(project, textArg(a, 1), TSR_TRY(idList(arg(a, 2))), c.uuids);
}
// (project, symmetryData, [{original, copyId}], linkCopies)
Result<Json> runRelinkSymmetryCopies(const CallArgs& a, OperationContext& c) {
  const Json project = TSR_TRY(checkedProject(arg(a, 0)));
  if (!arg(a, 2).is_array()) return requestFault("copies must be a list of {original, copyId}");
  std::vector<model::CopiedObject> copies;
  for (const Json& item : arg(a, 2)) {
    if (!item.is_object() || !item.value("original", Json()).is_object() || !item.value("copyId", Json()).is_string()) {
      return requestFault("copies must be a list of {original, copyId}");
    }
    // Carries the original as a whole record, not just its id, beside the id of its copy. Pairs
    // keep the caller's order.
    copies.push_back({item["original"], item["copyId"].get<std::string>()});
  }
  // Only a JSON true links the copies; a missing value, 1 or "true" leave them unlinked. This is
  // the reverse of commitUpkeep's options, which are on unless switched off.
  const model::LinkCopies link = arg(a, 3) == true ? model::LinkCopies::kYes : model::LinkCopies::kNo;
  return model::relinkSymmetryCopies(project, arg(a, 1), copies, link, c.uuids);
}
Result<Json> runRegenerateCopyLink(const CallArgs& a, OperationContext& c) {
  const Json project = TSR_TRY(checkedProject(arg(a, 0)));
  const Json& link = arg(a, 1);
  // The link comes as an argument of its own and need not be among the project's links, so
  // checkedProject has not vouched for it and its fields are tested here.
  if (!link.is_object() || !link.contains("id") || !link["id"].is_string() || !link.contains("sourceIds") ||
      !link["sourceIds"].is_array() || !link.contains("axisId") || !link["axisId"].is_string()) {
    return argumentFault("a link is {id, axisId, sourceIds}");
  }
  return model::regenerateCopyLink(project, link, c.uuids);
}
Result<Json> runUnlinkSymmetry(const CallArgs& a, OperationContext&) {
  return model::unlinkSymmetry(TSR_TRY(checkedProject(arg(a, 0))), TSR_TRY(idList(arg(a, 1))));
}
Result<Json> runRetainSymmetrySelection(const CallArgs& a, OperationContext&) {
  return model::retainSymmetrySelection(TSR_TRY(checkedProject(arg(a, 0))), TSR_TRY(idList(arg(a, 1))));
}
Result<Json> runEditSymmetryAxis(const CallArgs& a, OperationContext&) {
  return model::editSymmetryAxis(TSR_TRY(checkedProject(arg(a, 0))), textArg(a, 1), arg(a, 2));
}
Result<Json> runDeleteSymmetryAxis(const CallArgs& a, OperationContext&) {
  return model::deleteSymmetryAxis(TSR_TRY(checkedProject(arg(a, 0))), textArg(a, 1));
}
Result<Json> runSyncSymmetryOfGradientPartners(const CallArgs& a, OperationContext&) {
  return model::syncSymmetryOfGradientPartners(TSR_TRY(checkedProject(arg(a, 0))));
}
Result<Json> runSymmetrySelection(const CallArgs& a, OperationContext&) {
  // Answers a selection and not a project, so its entry in the table carries no project tag.
  return Json(model::symmetrySelection(TSR_TRY(checkedProject(arg(a, 0))), TSR_TRY(idList(arg(a, 1)))));
}
Result<Json> runPropagateSymmetry(const CallArgs& a, OperationContext& c) {
  // Both states of the project pass the full check, the earlier one first, since the propagation
  // reads the two side by side.
  const Json before = TSR_TRY(checkedProject(arg(a, 0)));
  return model::propagateSymmetry(before, TSR_TRY(checkedProject(arg(a, 1))), c.uuids);
}
Result<Json> runCreateJoinedSymmetry(const CallArgs& a, OperationContext& c) {
  return model::createJoinedSymmetry(TSR_TRY(checkedProject(arg(a, 0))), textArg(a, 1), TSR_TRY(idList(arg(a, 2))),
                                     TSR_TRY(joinedSectorArg(arg(a, 3))), c.uuids);
}
Result<Json> runRebuildJoinedLink(const CallArgs& a, OperationContext& c) {
  const Json project = TSR_TRY(checkedProject(arg(a, 0)));
  const Json& link = arg(a, 1);
  // As in regenerateCopyLink, the link is an argument of its own and has to be checked apart from
  // the project. "joined" must be known to be a record before the lines below look into it.
  if (!link.is_object() || !link.contains("joined") || !link["joined"].is_object() || !link.contains("id") ||
      !link["id"].is_string() || !link.contains("axisId") || !link["axisId"].is_string()) {
    return argumentFault("a joined link is {id, axisId, sourceIds, joined}");
  }
  const Json& joined = link["joined"];
  // A missing source becomes a null pointer, so the test below can refuse an absent and a
  // malformed source together.
  const Json* source = joined.contains("source") ? &joined["source"] : nullptr;
  if (!source || !source->is_object() || !source->contains("id") || !(*source)["id"].is_string() ||
      !source->contains("path") || !source->contains("params") || !(*source)["params"].is_object() ||
      !joined.contains("sector") || !joined["sector"].is_number()) {
    return argumentFault("a joined link is {id, axisId, sourceIds, joined}");
  }
  return model::rebuildJoinedLink(project, link, c.uuids);
}
Result<Json> runJoinedPreviewObjects(const CallArgs& a, OperationContext&) {
  const Json& object = arg(a, 0);
  // No id is asked for, unlike for the objects of a project: the preview works from the path and
  // the params and needs no project around them.
  if (!object.is_object() || !object.contains("path") || !object.contains("params") || !object["params"].is_object()) {
    return argumentFault("a design object is needed");
  }
  return model::joinedPreviewObjects(object, TSR_TRY(axisArg(arg(a, 1))), TSR_TRY(joinedSectorArg(arg(a, 2))));
}
Result<Json> runEditJoinedSource(const CallArgs& a, OperationContext& c) {
  return model::editJoinedSource(TSR_TRY(checkedProject(arg(a, 0))), textArg(a, 1), arg(a, 2), c.uuids);
}
// A stroke crosses as [x0, y0, x1, y1, …].
Result<Json> runClampStrokeToSector(const CallArgs& a, OperationContext&) {
  const Json& flat = arg(a, 0);
  // The list test comes first, so the size is that of a list. An odd count would leave an x
  // without its y and is refused; an empty stroke passes and gives no points.
  if (!flat.is_array() || flat.size() % 2 != 0) return argumentFault("a stroke is a flat list of coordinates");
  std::vector<geometry::Point> points;
  // Steps by pairs: [0, 0, 3, 4] becomes the points (0, 0) and (3, 4). The even count checked
  // above keeps i + 1 inside the list.
  for (std::size_t i = 0; i < flat.size(); i += 2) {
    if (!flat[i].is_number() || !flat[i + 1].is_number()) return argumentFault("a stroke is a flat list of coordinates");
    points.push_back({flat[i].get<double>(), flat[i + 1].get<double>()});
  }
  // Without a number for the minimum distance, 0 is used.
  const Json& minDist = arg(a, 3);
  Json out = Json::array();
  for (geometry::Point p :
       model::clampStrokeToSector(points, TSR_TRY(axisArg(arg(a, 1))), TSR_TRY(sectorArg(arg(a, 2))),
                                  minDist.is_number() ? minDist.get<double>() : 0)) {
    // Adding 0.0 turns a negative zero into a plain 0 and leaves every other value as it is, so no
    // -0 reaches the caller.
    out.push_back(p.x + 0.0);
    out.push_back(p.y + 0.0);
  }
  return out;
}

// Tags an answer that is a project, as newProject, parseProject and the symmetry edits give it.
// commitUpkeep goes without the tag; it may answer a bare record marker.
constexpr auto kProjectObjects = AnswerRecords::kProjectObjects;
// Tags an answer that is one design object, as validateDesignObject and shapeObject give it.
constexpr auto kDesignObject = AnswerRecords::kDesignObject;

// Ties each name the interface calls to its function. The number follows the argument the answer
// derives from: 0 for most edits, 1 where the second argument is the newer state, as in
// commitUpkeep and propagateSymmetry, 2 for the existing object of shapeObject, and -1 for
// newProject and parseProject, which build a project afresh. When an argument moves, its number
// here has to move with it.
const std::array kOperations = {
    Operation{"validateStitchParams", runValidateStitchParams, 0},
    Operation{"validateThreadColor", runValidateThreadColor, 0},
    Operation{"validateIthParams", runValidateIthParams, 0},
    Operation{"validateDesignObject", runValidateDesignObject, 0, kDesignObject},
    Operation{"normalizeProject", runNormalizeProject, 0, kProjectObjects},
    Operation{"newProject", runNewProject, -1, kProjectObjects},
    Operation{"normalizeRecentColors", runNormalizeRecentColors, 0},
    Operation{"rememberRecentColors", runRememberRecentColors, 1},
    Operation{"commitUpkeep", runCommitUpkeep, 1},
    Operation{"reverseObject", runReverseObject, 0},
    Operation{"reversedShapeSpec", runReversedShapeSpec, 0},
    Operation{"startObjectAt", runStartObjectAt, 0},
    Operation{"startedShapeSpec", runStartedShapeSpec, 0},
    Operation{"mapForEdit", runMapForEdit},
    Operation{"shapeSpecAfterEdit", runShapeSpecAfterEdit},
    Operation{"designNameFor", runDesignNameFor},
    Operation{"fileBaseName", runFileBaseName},
    Operation{"objectDisplayColor", runObjectDisplayColor},
    Operation{"colorIdentityKey", runColorIdentityKey},
    Operation{"sameColor", runSameColor},
    Operation{"threadLabel", runThreadLabel},
    Operation{"hasThreadIdentity", runHasThreadIdentity},
    Operation{"mergePalette", runMergePalette, 0},
    Operation{"usedColorIds", runUsedColorIds},
    Operation{"replacePalette", runReplacePalette, 0},
    Operation{"relativeLuminance", runRelativeLuminance},
    Operation{"contrastVariant", runContrastVariant},
    Operation{"reverseWidthProfile", runReverseWidthProfile, 0},
    Operation{"satinReach", runSatinReach},
    Operation{"satinOutlinePathText", runSatinOutlinePathText},
    Operation{"clampSatinWidth", runClampSatinWidth},
    Operation{"defaultStitchParams", runDefaultStitchParams},
    Operation{"isRetiredTurnStyle", runIsRetiredTurnStyle},
    Operation{"withoutTurnStyle", runWithoutTurnStyle, 0},
    Operation{"validatePositionCompensation", runValidatePositionCompensation, 0},
    Operation{"pruneIthReferences", runPruneIthReferences, 0},
    Operation{"removeIthReferences", runRemoveIthReferences, 0},
    Operation{"dropIthReferencesOfRemovedObjects", runDropIthReferencesOfRemovedObjects, 1},
    Operation{"remapIthReferences", runRemapIthReferences, 0},
    Operation{"expandIthMotifReferences", runExpandIthMotifReferences, 0},
    Operation{"objectGradient", runObjectGradient},
    Operation{"isGradientPrimary", runIsGradientPrimary},
    Operation{"isGradientPartner", runIsGradientPartner},
    Operation{"withoutGradient", runWithoutGradient, 0},
    Operation{"makeGradientPartner", runMakeGradientPartner},
    Operation{"sanitizeDiagnostic", runSanitizeDiagnostic},
    Operation{"randomUuid", runRandomUuid},
    Operation{"useUuidSource", runUseUuidSource},
    Operation{"parseProject", runParseProject, -1, kProjectObjects},
    Operation{"serializeProject", runSerializeProject},
    Operation{"projectFileVersion", runProjectFileVersion},
    Operation{"isProjectFileName", runIsProjectFileName},
    Operation{"parseStitchDoc", runParseStitchDoc},
    Operation{"serializeStitchDoc", runSerializeStitchDoc},
    Operation{"stitchDocFileVersion", runStitchDocFileVersion},
    Operation{"isStitchDocFileName", runIsStitchDocFileName},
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
    Operation{"shapeParams", runShapeParams},
    Operation{"shapeHandles", runShapeHandles},
    Operation{"shapeParamFromHandle", runShapeParamFromHandle},
    Operation{"shapeSpecHandles", runShapeSpecHandles},
    Operation{"shapeSpecParamFromHandle", runShapeSpecParamFromHandle},
    Operation{"linkSymmetry", runLinkSymmetry, 0, kProjectObjects},
    Operation{"relinkSymmetryCopies", runRelinkSymmetryCopies, 0, kProjectObjects},
    Operation{"regenerateCopyLink", runRegenerateCopyLink, 0, kProjectObjects},
    Operation{"unlinkSymmetry", runUnlinkSymmetry, 0, kProjectObjects},
    Operation{"retainSymmetrySelection", runRetainSymmetrySelection, 0, kProjectObjects},
    Operation{"editSymmetryAxis", runEditSymmetryAxis, 0, kProjectObjects},
    Operation{"deleteSymmetryAxis", runDeleteSymmetryAxis, 0, kProjectObjects},
    Operation{"syncSymmetryOfGradientPartners", runSyncSymmetryOfGradientPartners, 0, kProjectObjects},
    Operation{"symmetrySelection", runSymmetrySelection},
    Operation{"propagateSymmetry", runPropagateSymmetry, 1, kProjectObjects},
    Operation{"clampStrokeToSector", runClampStrokeToSector},
    Operation{"createJoinedSymmetry", runCreateJoinedSymmetry, 0, kProjectObjects},
    Operation{"rebuildJoinedLink", runRebuildJoinedLink, 0, kProjectObjects},
    Operation{"editJoinedSource", runEditJoinedSource, 0, kProjectObjects},
    Operation{"joinedPreviewObjects", runJoinedPreviewObjects},
};

}  // namespace

// A view of the constant table above, which lives as long as the program, so the caller may keep
// it and nothing is copied.
std::span<const Operation> modelOperations() { return kOperations; }

}  // namespace tsr::wasm
