/*
 * Writes a project as SVG text in one pass over its drawable objects. exportSvg first selects the
 * objects, then measures them, because the opening tag already needs the frame, and only then
 * writes one path element per object in project order. Each object becomes a filled outline, a
 * filled area or a stroked line, depending on its stitch mode and satin parameters. Missing or
 * mistyped JSON members fall back to plain defaults instead of failing the export.
 */
#include "vector/svg_export.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "model/satin_outline.h"
#include "model/satin_params.h"
#include "model/stitch_params.h"
#include "satin/satin_style.h"
#include "vector/path_data.h"

namespace tsr::vector {

using geometry::Box;
using model::ObjectViewRef;
using model::StitchMode;

namespace {

const char* const kBlack = "#000000";

// The pointer refers into the record and must not outlive it; a record that is no object has no
// fields.
const Json* field(const Json& record, const char* key) {
  if (!record.is_object()) return nullptr;
  const auto it = record.find(key);
  return it == record.end() ? nullptr : &*it;
}

std::string textField(const Json& record, const char* key) {
  const Json* value = field(record, key);
  return value && value->is_string() ? value->get<std::string>() : std::string();
}

double numberField(const Json& record, const char* key) {
  const Json* value = field(record, key);
  return value && value->is_number() ? value->get<double>() : 0;
}

std::vector<ObjectViewRef> drawnObjects(const model::ProjectView& project) {
  std::vector<ObjectViewRef> out;
  for (const ObjectViewRef& object : project.objects) {
    // The test for a path lets exportSvg dereference path() without asking again.
    if (object->visible() && object->mode() != StitchMode::kNone && object->path()) out.push_back(object);
  }
  return out;
}

std::string colourOf(const model::ProjectView& project, const std::string& colorId) {
  for (const Json& entry : project.palette()) {
    if (textField(entry, "id") != colorId) continue;
    const Json* hex = field(entry, "hex");
    // The first entry with the id decides: without a usable hex it gives black, and later entries
    // are not tried.
    return hex && hex->is_string() ? hex->get<std::string>() : kBlack;
  }
  return kBlack;
}

bool carriesWidthProfile(const ObjectViewRef& object) {
  const Json* profile = field(object->paramsRecord(), "widthProfile");
  return profile && !profile->is_null();
}

void growBox(Box& box, const Box& add, double by) {
  // Growing by an empty box would mix its meaningless corners into the frame.
  if (geometry::isEmptyBox(add)) return;
  box.minX = std::min(box.minX, add.minX - by);
  box.minY = std::min(box.minY, add.minY - by);
  box.maxX = std::max(box.maxX, add.maxX + by);
  box.maxY = std::max(box.maxY, add.maxY + by);
}

Box drawingBox(const model::ProjectView& project, const std::vector<ObjectViewRef>& objects) {
  Box box;
  for (const ObjectViewRef& object : objects) {
    // Only a satin with a width profile widens the frame. With a reach of 2, a line from x = -10
    // to 10 takes up -12 to 12.
    const bool profiled = object->mode() == StitchMode::kSatin && carriesWidthProfile(object);
    growBox(box, geometry::pathBox(object->path()), profiled ? model::satinReach(object->paramsRecord()) : 0);
  }
  // No objects, or just a vertical line, leave no width and fall through to the hoop, centred on
  // the origin: 100 by 80 gives -50, -40, 50, 40. A horizontal line has width and keeps its own
  // box.
  if (box.maxX - box.minX > 0) return box;
  const Json* hoop = project.member("hoop");
  const double w = hoop ? numberField(*hoop, "widthMm") : 0;
  const double h = hoop ? numberField(*hoop, "heightMm") : 0;
  return Box{-w / 2, -h / 2, w / 2, h / 2};
}

// A satin drawn along its path as a line of its width rather than as an area.
bool satinDrawnAsLine(const ObjectViewRef& object) {
  const model::SatinParams params = model::satinParamsFrom(object->paramsRecord());
  std::optional<model::SatinStyle> requested = params.style;
  // The centerline role overrides whatever style the parameters ask for.
  if (params.profile.pathRole == "centerline") requested = model::SatinStyle::kContour;
  return satin::resolveSatinStyle(object->path(), requested) == satin::ResolvedSatinStyle::kContour;
}

void appendAttribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  out += value;
  out += '"';
}

std::string objectElement(const ObjectViewRef& object, const std::string& d, const std::string& colour) {
  std::string out = "  <path";
  const bool satin = object->mode() == StitchMode::kSatin;
  std::optional<std::string> outline;
  // The outline is tried first; without one, the satin is drawn from its path, filled or stroked
  // as satinDrawnAsLine decides.
  if (satin) outline = model::satinOutlinePathText(object->raw()["path"], object->paramsRecord());
  if (outline) {
    appendAttribute(out, "d", *outline);
    appendAttribute(out, "fill", colour);
  } else if (object->mode() == StitchMode::kFill || object->mode() == StitchMode::kApplique ||
             (satin && !satinDrawnAsLine(object))) {
    appendAttribute(out, "d", d);
    appendAttribute(out, "fill", colour);
    appendAttribute(out, "fill-rule", "evenodd");
  } else {
    appendAttribute(out, "d", d);
    appendAttribute(out, "fill", "none");
    appendAttribute(out, "stroke", colour);
    const double width = satin ? numberField(object->paramsRecord(), "widthMm") : kSvgLineWidthMm;
    appendAttribute(out, "stroke-width", vectorNumber(width));
    appendAttribute(out, "stroke-linecap", "round");
    appendAttribute(out, "stroke-linejoin", "round");
  }
  appendAttribute(out, "data-name", escapeSvgText(object->name()));
  out += "/>";
  return out;
}

}  // namespace

std::string escapeSvgText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Each source character is replaced once, so the ampersand of an entity just written is not
  // escaped again.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string exportSvg(const model::ProjectView& project) {
  const std::vector<ObjectViewRef> objects = drawnObjects(project);
  const Box box = drawingBox(project, objects);
  const double w = box.maxX - box.minX + 2 * kSvgMarginMm;
  const double h = box.maxY - box.minY + 2 * kSvgMarginMm;
  std::string out = "<svg";
  appendAttribute(out, "xmlns", "http://www.w3.org/2000/svg");
  appendAttribute(out, "width", vectorNumber(w) + "mm");
  appendAttribute(out, "height", vectorNumber(h) + "mm");
  // The viewBox repeats the width and height given in mm, so one drawing unit is one millimetre
  // and path coordinates need no scaling.
  appendAttribute(out, "viewBox", vectorNumber(box.minX - kSvgMarginMm) + ' ' + vectorNumber(box.minY - kSvgMarginMm) +
                                      ' ' + vectorNumber(w) + ' ' + vectorNumber(h));
  out += ">\n  <title>";
  out += escapeSvgText(textField(*project.fields, "designName"));
  out += "</title>\n";
  for (const ObjectViewRef& object : objects) {
    const std::string d = pathData(*object->path());
    // A path whose subpaths are all empty gives no data and gets no element, although it was among
    // the selected objects.
    if (d.empty()) continue;
    out += objectElement(object, d, colourOf(project, object->colorId()));
    out += '\n';
  }
  out += "</svg>\n";
  return out;
}

}  // namespace tsr::vector
