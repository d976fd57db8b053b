// The starting records of in-the-hoop objects and the edits of their
// geometry: the default parameters and steps of each kind, the automatic
// turning opening on the longest straight stretch low on the outline, the
// drag of an opening's edge on the canvas, and the openings, envelope split
// line, zip and attachments carried along when the outline changes.
//
//   Json params = defaultIthParams(path, "turn-flat");
//   params = remapIthGeometry(oldPath, newPath, params);
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/js_json.h"
#include "geometry/affine.h"
#include "geometry/path.h"
#include "model/ith_params.h"

namespace tsr::ith {

inline constexpr double kPreferredOpeningMm = 30;

// The record of the kind (every field of the stored record, keys in their
// order); a kind the engine does not know is read as "turn-flat".
Json defaultIthParams(const geometry::PathRef& path, const std::string& kind = "turn-flat");

// The split line across the middle of the path's box, with an overlap of a
// third of its height (at most 20 mm, at least 1) and a 10 mm hem.
Json defaultEnvelope(const geometry::Path& path);

// At most one turning opening of about `preferredMm` on an outer ring:
// shorter ones are tried while no stretch is straight enough.
std::vector<model::IthOpening> autoOpening(const geometry::Path& path, double preferredMm = kPreferredOpeningMm);
Json openingToJson(const model::IthOpening& opening);

// The record with the automatic opening when it has none and its kind is
// turned through one.
Json withAutoOpening(const geometry::Path& path, const Json& params);

enum class OpeningEdge {
  kStart,   // the edge before the position moves, the end stays
  kEnd,     // the edge after the position moves, the start stays
  kCenter,  // the whole opening moves
};

// The opening with one edge (or its centre) dragged to `position` along a
// ring of the given length; it keeps at least 0.1 mm open and sewn.
model::IthOpening moveOpeningEdge(const model::IthOpening& opening, OpeningEdge edge, double position,
                                  double ringLength);

// The record after the outline changed from oldPath to newPath: points
// mapped by `pointMap`, else by the affine that carries the old outline onto
// the new one, else kept; openings moved to the nearest place on their new
// ring. Records without openings, envelope, zip or attachments come back
// unchanged.
Json remapIthGeometry(const geometry::Path& oldPath, const geometry::Path& newPath, const Json& params,
                      const std::optional<geometry::Affine>& pointMap = std::nullopt);

// The object after an edit of its path: its in-the-hoop record and the one
// it remembers for the mode, each when the edit kept it.
Json remapIthObject(const Json& oldObject, const Json& newObject,
                    const std::optional<geometry::Affine>& pointMap = std::nullopt);

}  // namespace tsr::ith
