/*
 * Writes a project as DXF text: a flat run of pairs, a numeric group code on one line and its
 * value on the next. Visible objects and their layer names are collected first in two parallel
 * lists, because the layer table stands ahead of the entities that refer to it by name. Header,
 * table and entities then pass through one writer, whose text is moved out at the end.
 */
#include "vector/dxf_export.h"

#include <set>
#include <vector>

#include "vector/path_data.h"

namespace tsr::vector {

using model::ObjectViewRef;

namespace {

// UTF-8 second bytes after 0xC3 and their spelling.
struct Umlaut {
  unsigned char second;
  const char* spelled;
};
constexpr Umlaut kUmlauts[] = {{0xA4, "ae"}, {0xB6, "oe"}, {0xBC, "ue"}, {0x84, "Ae"},
                               {0x96, "Oe"}, {0x9C, "Ue"}, {0x9F, "ss"}};

const char* umlautAt(std::string_view text, std::size_t i) {
  // The cast is needed where char is signed: there the lead byte would be negative and never equal
  // 0xC3.
  if (i + 1 >= text.size() || static_cast<unsigned char>(text[i]) != 0xC3) return nullptr;
  for (const Umlaut& u : kUmlauts) {
    if (static_cast<unsigned char>(text[i + 1]) == u.second) return u.spelled;
  }
  return nullptr;
}

bool isLayerCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

class GroupWriter {
 public:
  void code(int group, std::string_view value) {
    m_out += std::to_string(group);
    m_out += '\n';
    m_out += value;
    m_out += '\n';
  }
  void number(int group, double value) {
    m_out += std::to_string(group);
    m_out += '\n';
    appendVectorNumber(m_out, value);
    m_out += '\n';
  }
  // Callable on an rvalue only, since it takes the text out of the writer.
  std::string finish() && { return std::move(m_out); }

 private:
  std::string m_out;
};

void writeHeader(GroupWriter& out) {
  out.code(0, "SECTION");
  out.code(2, "HEADER");
  out.code(9, "$ACADVER");
  out.code(1, "AC1015");
  out.code(9, "$INSUNITS");
  // Unit code 4 stands for millimetres, so coordinates go out unscaled.
  out.code(70, "4");
  out.code(0, "ENDSEC");
}

void writeLayers(GroupWriter& out, const std::vector<std::string>& layers) {
  out.code(0, "SECTION");
  out.code(2, "TABLES");
  out.code(0, "TABLE");
  out.code(2, "LAYER");
  // The count stays objects + 1 even when names repeat: readers take it as
  // a hint for the table's size, not as its length.
  out.code(70, std::to_string(layers.size() + 1));
  std::set<std::string> written;
  auto layer = [&](const std::string& name) {
    // Objects with equal names share one layer, which may be defined only once. An object named
    // "0" likewise falls in with the layer written first.
    if (!written.insert(name).second) return;
    out.code(0, "LAYER");
    out.code(2, name);
    out.code(70, "0");
    out.code(62, "7");
    out.code(6, "CONTINUOUS");
  };
  layer("0");
  for (const std::string& name : layers) layer(name);
  out.code(0, "ENDTAB");
  out.code(0, "ENDSEC");
}

void writeObject(GroupWriter& out, const ObjectViewRef& object, const std::string& layer) {
  if (!object->path()) return;
  for (const geometry::Subpath& subpath : object->path()->subpaths) {
    if (subpath.anchors.empty()) continue;
    const geometry::Polyline points = geometry::subpathPolyline(subpath, kDxfFlattenToleranceMm);
    if (points.size() < 2) continue;
    out.code(0, "LWPOLYLINE");
    out.code(8, layer);
    out.code(90, std::to_string(points.size()));
    // Flag 1 makes the reader draw the closing edge, so the first point need not be repeated at
    // the end.
    out.code(70, subpath.closed ? "1" : "0");
    for (const geometry::Point& p : points) {
      out.number(10, p.x);
      // The drawing's y axis points up, the design's down.
      out.number(20, -p.y);
    }
  }
}

}  // namespace

std::string dxfLayerName(std::string_view name, std::size_t index) {
  std::string out;
  bool inRun = false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (const char* spelled = umlautAt(name, i)) {
      out += spelled;
      // Skips the umlaut's second byte, which would otherwise add an underscore.
      ++i;
      inRun = false;
    } else if (isLayerCharacter(name[i])) {
      out += name[i];
      inRun = false;
    } else if (!inRun) {
      // Works on bytes: a space, the three bytes of "♥" and another space make one "_". An
      // underscore already in the name does not count towards the run, so "a_ b" becomes "a__b".
      out += '_';
      inRun = true;
    }
  }
  const std::size_t first = out.find_first_not_of('_');
  if (first == std::string::npos) return "OBJEKT_" + std::to_string(index + 1);
  return out.substr(first, out.find_last_not_of('_') - first + 1);
}

std::string exportDxf(const model::ProjectView& project) {
  std::vector<ObjectViewRef> objects;
  std::vector<std::string> layers;
  for (const ObjectViewRef& object : project.objects) {
    if (!object->visible()) continue;
    // The size before the push is the object's position among the visible ones; hidden objects use
    // up no number. Both lists must grow together, as they are read by the same index below.
    layers.push_back(dxfLayerName(object->name(), objects.size()));
    objects.push_back(object);
  }
  GroupWriter out;
  writeHeader(out);
  writeLayers(out, layers);
  out.code(0, "SECTION");
  out.code(2, "ENTITIES");
  for (std::size_t i = 0; i < objects.size(); ++i) writeObject(out, objects[i], layers[i]);
  out.code(0, "ENDSEC");
  out.code(0, "EOF");
  return std::move(out).finish();
}

}  // namespace tsr::vector
