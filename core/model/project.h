// The project record: the design document every edit, computation and file
// road works on, its normaliser, the record of a new design and the model
// helpers for recent colours and the design name.
//
// Records are JSON values with their fields in a fixed order; the
// normaliser returns them so, with optional fields absent rather than null.
//
//   Json project = TSR_TRY(normalizeProject(raw, "Rose"));
//   Json fresh = newProject(ProjectDefaults::builtIn());
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/js_json.h"
#include "common/result.h"

namespace tsr::model {

inline constexpr std::string_view kNewDesignName = "Neues Design";
// Bounds where the document form is silent; the message names the bound.
inline constexpr std::size_t kMaxObjects = 100'000;
inline constexpr std::size_t kMaxPaletteEntries = 10'000;

// What a new design takes from the settings: the default palette and hoop.
struct ProjectDefaults {
  Json palette;
  Json hoop;
  // The shipped defaults: the twelve default threads and the first hoop.
  static ProjectDefaults builtIn();
};

Json newProject(const ProjectDefaults& defaults);

// Lets a caller that already holds normalised objects (the facade, which
// knows which records it has checked before) skip checking them again.
class KnownObjects {
 public:
  virtual ~KnownObjects() = default;
  virtual bool isNormalizedObject(const Json& raw) const = 0;
};

// A project record read member by member, so that a caller holding its
// parts apart (the facade's record table) need not assemble it: the
// normaliser reads what it checks and keeps the objects known to be
// normalised as they are.
class ProjectSource {
 public:
  virtual ~ProjectSource() = default;
  // Whether the project is a record at all.
  virtual bool isRecord() const = 0;
  // The project's member key (never "objects"), or null.
  virtual const Json* member(std::string_view key) const = 0;
  // The number of objects; none when `objects` is not a list.
  virtual std::optional<std::size_t> objectCount() const = 0;
  // Object i whole, for checking it.
  virtual const Json& object(std::size_t i) const = 0;
  // One member of object i, or null; read of known objects instead of the whole.
  virtual const Json* objectMember(std::size_t i, std::string_view key) const = 0;
  virtual bool isNormalizedObject(std::size_t i) const = 0;
  // What stands for object i in the answer when it is kept as it is.
  virtual Json keptObject(std::size_t i) const = 0;
  // A key that two sources give alike only for the very same record (the
  // record table's number); 0 when the source cannot tell.
  virtual std::int64_t objectIdentity(std::size_t) const { return 0; }
};

// The project's own fields, every object and every palette entry checked,
// the design name rule applied with the fallback name (a file's base name),
// and in-the-hoop references to missing objects removed.
Result<Json> normalizeProject(const Json& raw, std::string_view fallbackName = {},
                              const KnownObjects* known = nullptr);
// The same over a project held in parts. While the project holds an
// in-the-hoop record, kept objects are copied whole (their references may
// need pruning) rather than stood in for.
Result<Json> normalizeProject(const ProjectSource& source, std::string_view fallbackName = {});

// Fails with "position.error.settings".
Result<Json> validatePositionCompensation(const Json& raw);
Json defaultPositionCompensation();

// Fails with "invalid hoop".
Result<Json> validateHoop(const Json& raw);
// A valid background image, or null.
Json normalizeBackgroundImage(const Json* raw);

Json normalizeRecentColors(const Json& list);
Json rememberRecentColors(const Json& before, const Json& after);

std::string designNameFor(const Json* storedName, std::string_view fileBaseName);
std::string fileBaseName(std::string_view path);

}  // namespace tsr::model
