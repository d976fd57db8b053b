/*
 * Resolves numbered records for one call and turns their stored content into plain JSON, paths,
 * object views and project views. Lookups go through entry(), which prefers what the call added
 * over what the table holds. Paths and views are stored on the entry once read, so a later read of
 * the same record reuses them. expand() and value() call each other to put records in place of
 * references, while sameAs() compares an answer with stored content without expanding it. A
 * record's parts should be added before the record itself, because add() works out its height from
 * theirs.
 */
#include "wasm/internal/record_session.h"

#include <algorithm>

#include "geometry/path_json.h"
#include "wasm/buffers.h"

namespace tsr::wasm::internal {

using geometry::PathRef;

namespace {

// True for the reserved wire keys and for escaped design keys alike; add() takes either as a sign
// that the content is not plain.
bool isMarkerKey(const std::string& key) { return !key.empty() && key[0] == '\0'; }

// A design key as it stands in the content: one more U+0000 before a
// U+0000.
std::string wireKeyOf(std::string_view key) {
  // A design key U+0000 r becomes U+0000 U+0000 r, so it cannot be mistaken for the reference key.
  std::string out;
  if (!key.empty() && key[0] == '\0') out.push_back('\0');
  out.append(key);
  return out;
}

// Undoes wireKeyOf by dropping one leading U+0000; other keys come back unchanged.
std::string designKeyOf(const std::string& key) { return isMarkerKey(key) ? key.substr(1) : key; }

// Finds a member by its design key, or gives null when record is no object or lacks it. The
// pointer leads into record and is good only while record stays as it is.
const Json* memberOf(const Json& record, std::string_view key) {
  if (!record.is_object()) return nullptr;
  auto found = record.find(wireKeyOf(key));
  return found == record.end() ? nullptr : &*found;
}

}  // namespace

bool isRef(const Json& value) {
  if (!value.is_object() || value.size() != 1) return false;
  auto found = value.find(kRefKey);
  return found != value.end() && found->is_number_integer();
}

// Call this only after isRef() has said yes, as the lookup result is used without a check.
RecordNumber refNumber(const Json& ref) { return ref.find(kRefKey)->get<RecordNumber>(); }

Json collapse(const Json& wire) {
  if (wire.is_array()) {
    Json out = Json::array();
    for (const Json& item : wire) out.push_back(collapse(item));
    return out;
  }
  if (!wire.is_object()) return wire;
  // The value beside the number is dropped here, so {n: 7, v: …} leaves just {r: 7}. Keys
  // elsewhere keep their wire escapes, which is the form add() expects.
  if (wire.contains(kNumberKey)) return Json{{kRefKey, wire[kNumberKey]}};
  Json out = jsonRecord(wire.size());
  for (const auto& [key, item] : wire.items()) out[key] = collapse(item);
  return out;
}

// ---- the entries ----

Session::Entry* Session::entry(RecordNumber n) const {
  // Added entries come first, so a marked copy hides the table's entry for the rest of the call.
  // The pointer is not const although the method is: the const readers below store what they read
  // in through it.
  if (auto found = added.find(n); found != added.end()) return found->second.get();
  if (auto found = m_records.find(n); found != m_records.end()) return found->second.get();
  return nullptr;
}

void Session::add(RecordNumber n, Json content) {
  auto made = std::make_shared<Entry>();
  // The height and plainness of the content, its records' heights known.
  bool plain = true;
  // Scalars and empty containers have height 0, and a container is one higher than its highest
  // part. With record 5 at height 2, a reference to it counts 3, so {path: ref 5} gets height 4. A
  // reference to an unknown record counts 1. The same walk clears plain at a reference or marker
  // key.
  auto heightOf = [&](const auto& self, const Json& value) -> int {
    if (isRef(value)) {
      plain = false;
      const Entry* child = entry(refNumber(value));
      return 1 + (child ? child->height : 0);
    }
    if (!value.is_object() && !value.is_array()) return 0;
    int height = 0;
    if (value.is_object()) {
      for (const auto& [key, item] : value.items()) {
        plain = plain && !isMarkerKey(key);
        height = std::max(height, 1 + self(self, item));
      }
    } else {
      for (const Json& item : value) height = std::max(height, 1 + self(self, item));
    }
    return height;
  };
  made->height = heightOf(heightOf, content);
  made->plain = plain;
  made->content = std::make_shared<const Json>(std::move(content));
  added[n] = std::move(made);
}

void Session::mark(RecordNumber n, bool Entry::*flag) {
  // An entry this call added is changed in place, while one from the table is copied first. A
  // number found in neither is ignored.
  if (auto found = added.find(n); found != added.end()) {
    found->second.get()->*flag = true;
    return;
  }
  const Entry* kept = entry(n);
  if (!kept) return;
  // Already in the table: a copy carries the flag until the call lands.
  auto copy = std::make_shared<Entry>(*kept);
  // The copy shares the content and the read-in forms through their pointers, so marking reads
  // nothing again.
  copy.get()->*flag = true;
  added[n] = std::move(copy);
}

// ---- reading records in ----

Json Session::expand(const Json& content) const {
  // An unknown number expands to null, because value() answers a null Json for it.
  if (isRef(content)) return *value(refNumber(content));
  if (content.is_array()) {
    Json out = Json::array();
    // nlohmann's json has no reserve of its own, so the array beneath it is asked.
    out.get_ptr<Json::array_t*>()->reserve(content.size());
    for (const Json& item : content) out.push_back(expand(item));
    return out;
  }
  if (!content.is_object()) return content;
  Json out = jsonRecord(content.size());
  for (const auto& [key, item] : content.items()) out[designKeyOf(key)] = expand(item);
  return out;
}

// Takes the cheapest form at hand: plain content as stored, then the record of an object view
// already made, and only then a fresh expansion. That expansion is not kept, so asking again for
// such a record expands it again.
std::shared_ptr<const Json> Session::value(RecordNumber n) const {
  Entry* record = entry(n);
  if (!record) return std::make_shared<const Json>();
  if (record->plain) return record->content;
  if (record->object) return record->object->record();
  return std::make_shared<const Json>(expand(*record->content));
}

Result<PathRef> Session::path(RecordNumber n) const {
  Entry* record = entry(n);
  if (record && record->path) return record->path;
  // A failed read leaves the entry's path empty, so the next request reads the record again and
  // fails in the same way.
  geometry::Path read = TSR_TRY(geometry::pathFromJson(*value(n)));
  PathRef path = std::make_shared<const geometry::Path>(std::move(read));
  if (record) record->path = path;
  return path;
}

model::ObjectViewRef Session::object(RecordNumber n) const {
  Entry* record = entry(n);
  if (record && record->object) return record->object;
  // An object whose path is a record of its own takes that record's path:
  // an edit that keeps the path reads none.
  PathRef known;
  if (record) {
    if (const Json* path = memberOf(*record->content, "path"); path && isRef(*path)) {
      // A path that cannot be read does not fail the object: known stays empty and the view is
      // made from the record alone.
      Result<PathRef> read = this->path(refNumber(*path));
      if (!read.isError()) known = read.releaseValue();
    }
  }
  model::ObjectViewRef view = model::ObjectView::of(value(n), std::move(known));
  if (record) record->object = view;
  return view;
}

std::shared_ptr<const model::ProjectView> Session::project(RecordNumber n) const {
  Entry* record = entry(n);
  if (record && record->project) return record->project;
  auto view = std::make_shared<model::ProjectView>();
  // An unknown number is treated as null content, which gives a view without fields or objects.
  static const Json kNone;
  const Json& content = record ? *record->content : kNone;
  if (content.is_object()) {
    // The project's own members read in; "objects" stays a place holder,
    // the views stand for it.
    Json fields = jsonRecord(content.size());
    for (const auto& [key, item] : content.items()) {
      fields[designKeyOf(key)] = key == "objects" ? Json() : expand(item);
    }
    view->fields = std::make_shared<const Json>(std::move(fields));
    if (const Json* objects = memberOf(content, "objects")) {
      const Json* list = objects;
      // The list may stand inline or be a record of its own. If that record is unknown, or the
      // member is no array, the view has no objects.
      if (isRef(*objects)) {
        const Entry* listed = entry(refNumber(*objects));
        list = listed ? listed->content.get() : nullptr;
      }
      if (list && list->is_array()) {
        view->objects.reserve(list->size());
        for (const Json& item : *list) {
          // A numbered object shares the view kept on its entry; an inline one has no entry, so
          // its view is made anew for this project view.
          view->objects.push_back(isRef(item) ? object(refNumber(item))
                                              : model::ObjectView::of(std::make_shared<const Json>(expand(item))));
        }
      }
    }
  }
  if (record) record->project = view;
  return view;
}

// An unknown number counts as not normalised, so the caller does the work and does not skip it.
bool Session::normalizedProject(RecordNumber n) const {
  const Entry* record = entry(n);
  return record && record->normalizedProject;
}

bool Session::normalizedObject(RecordNumber n) const {
  const Entry* record = entry(n);
  return record && record->normalizedObject;
}

Json Session::decode(const Json& wire) const {
  if (wire.is_array()) {
    Json out = Json::array();
    for (const Json& item : wire) out.push_back(decode(item));
    return out;
  }
  if (!wire.is_object()) return wire;
  // The reserved keys are looked for before the members are copied, since the unescaping at the
  // end would turn them into ordinary keys.
  if (auto marker = wire.find(kBufferKey); marker != wire.end()) {
    return bufferMarker(marker->get<std::size_t>());
  }
  if (auto ref = wire.find(kRefKey); ref != wire.end()) return *value(ref->get<RecordNumber>());
  if (auto number = wire.find(kNumberKey); number != wire.end()) {
    const RecordNumber n = number->get<RecordNumber>();
    // A number already held is answered from its entry and the value sent beside it is not read.
    // Otherwise that value is decoded on the spot, and no record is added here.
    return holds(n) ? *value(n) : decode(wire[kValueKey]);
  }
  Json out = jsonRecord(wire.size());
  for (const auto& [key, item] : wire.items()) out[designKeyOf(key)] = decode(item);
  return out;
}

// ---- answers against records ----

bool Session::sameContent(const Json& a, const Json& b) const {
  // Equal numbers settle the question without a walk. Different numbers may still hold the same
  // content, so the steps below open one side at a time. An unknown record matches nothing but its
  // own number.
  if (isRef(a) && isRef(b) && refNumber(a) == refNumber(b)) return true;
  if (isRef(a)) {
    const Entry* record = entry(refNumber(a));
    return record && sameContent(*record->content, b);
  }
  if (isRef(b)) {
    const Entry* record = entry(refNumber(b));
    return record && sameContent(a, *record->content);
  }
  if (a.is_object() != b.is_object() || a.is_array() != b.is_array()) return false;
  if (a.is_object() || a.is_array()) {
    if (a.size() != b.size()) return false;
    if (a.is_array()) {
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (!sameContent(a[i], b[i])) return false;
      }
      return true;
    }
    // The sizes are known to be equal here, so x can advance along with y without an end check of
    // its own. Both sides are in stored form, so their keys are compared without unescaping.
    auto x = a.items().begin();
    for (auto y = b.items().begin(); y != b.items().end(); ++x, ++y) {
      if (x.key() != y.key() || !sameContent(x.value(), y.value())) return false;
    }
    return true;
  }
  return a == b;
}

bool Session::sameAs(const Json& answer, const Json& content) const {
  // A marker stands for a whole record, so from here both sides are stored content and
  // sameContent() takes over.
  if (isRecordMarker(answer)) {
    const RecordNumber k = recordMarkerNumber(answer);
    if (isRef(content) && refNumber(content) == k) return true;
    const Entry* record = entry(k);
    return record && sameContent(*record->content, content);
  }
  if (isRef(content)) {
    const Entry* record = entry(refNumber(content));
    return record && sameAs(answer, *record->content);
  }
  if (isBufferMarker(answer)) {
    auto index = content.is_object() ? content.find(kBufferKey) : content.end();
    // The marker carries the attachment's index as its binary subtype, and stored content has the
    // same index under the buffer key.
    return content.is_object() && index != content.end() && *index == answer.get_binary().subtype();
  }
  if (answer.is_object()) {
    if (!content.is_object() || content.size() != answer.size()) return false;
    auto c = content.items().begin();
    for (auto a = answer.items().begin(); a != answer.items().end(); ++a, ++c) {
      // Answers use design keys and stored content uses wire keys, so only the content's key is
      // unescaped before the comparison.
      if (designKeyOf(c.key()) != a.key() || !sameAs(a.value(), c.value())) return false;
    }
    return true;
  }
  if (answer.is_array()) {
    if (!content.is_array() || content.size() != answer.size()) return false;
    for (std::size_t i = 0; i < answer.size(); ++i) {
      if (!sameAs(answer[i], content[i])) return false;
    }
    return true;
  }
  // What is left of the answer is a scalar. nlohmann compares numbers by value, so 1 and 1.0 count
  // as the same.
  return !content.is_object() && !content.is_array() && answer == content;
}

// ---- a project read member by member ----

namespace {

// Serves a project's members and objects on request, expanding only the part asked for. It holds
// references to the session and the content, so both must outlive it, and the pointers it hands
// out should not be used after it is gone.
class TableProjectSource final : public model::ProjectSource {
 public:
  TableProjectSource(const Session& session, const Json& content) : m_session(session), m_content(content) {
    if (const Json* objects = memberOf(content, "objects")) {
      m_list = objects;
      if (isRef(*objects)) {
        const Session::Entry* listed = session.find(refNumber(*objects));
        m_list = listed ? listed->content.get() : nullptr;
      }
      // Anything but an array is treated like a missing list, so objectCount() has one case to
      // report.
      if (m_list && !m_list->is_array()) m_list = nullptr;
    }
  }

  bool isRecord() const override { return m_content.is_object(); }

  const Json* member(std::string_view key) const override { return read(memberOf(m_content, key)); }

  // No list gives no count, which differs from a count of 0. The methods that take i index the
  // list unchecked, so they need a count and an i below it.
  std::optional<std::size_t> objectCount() const override {
    return m_list ? std::optional(m_list->size()) : std::nullopt;
  }

  const Json& object(std::size_t i) const override {
    const Json& item = (*m_list)[i];
    if (isRef(item)) return *keep(m_session.value(refNumber(item)));
    return *keep(std::make_shared<const Json>(m_session.expand(item)));
  }

  const Json* objectMember(std::size_t i, std::string_view key) const override {
    const Json& item = (*m_list)[i];
    // For an unknown number the reference itself is searched. Its one key is a reserved key, which
    // an escaped design key cannot equal, so the answer is null.
    const Session::Entry* record = isRef(item) ? m_session.find(refNumber(item)) : nullptr;
    return read(memberOf(record ? *record->content : item, key));
  }

  bool isNormalizedObject(std::size_t i) const override {
    const Json& item = (*m_list)[i];
    return isRef(item) && m_session.normalizedObject(refNumber(item));
  }

  // Only for an object that is a reference, which a true isNormalizedObject(i) guarantees.
  Json keptObject(std::size_t i) const override { return recordMarker(refNumber((*m_list)[i])); }

  // An inline object has no number and answers 0.
  std::int64_t objectIdentity(std::size_t i) const override {
    const Json& item = (*m_list)[i];
    return isRef(item) ? refNumber(item) : 0;
  }

 private:
  // A member as the design has it: a numbered one read in (and kept for
  // the call), a plain one as it stands when it holds no escaped key.
  const Json* read(const Json* raw) const {
    if (!raw) return nullptr;
    if (isRef(*raw)) return keep(m_session.value(refNumber(*raw)));
    // Scalars hold no keys and are handed out in place. An inline object or array is expanded into
    // a copy, even if none of its keys is escaped.
    if (!raw->is_object() && !raw->is_array()) return raw;
    return keep(std::make_shared<const Json>(m_session.expand(*raw)));
  }

  const Json* keep(std::shared_ptr<const Json> value) const {
    // The vector may move its shared pointers as it grows, but the Json values they own stay put,
    // so pointers given out earlier remain good. Reading the same member twice keeps two entries.
    m_kept.push_back(std::move(value));
    return m_kept.back().get();
  }

  const Session& m_session;
  const Json& m_content;
  const Json* m_list = nullptr;
  mutable std::vector<std::shared_ptr<const Json>> m_kept;
};

}  // namespace

std::unique_ptr<model::ProjectSource> Session::projectSource(RecordNumber n) const {
  const Entry* record = entry(n);
  // Static because the source keeps a reference to its content, which has to live on after this
  // method returns.
  static const Json kNone;
  return std::make_unique<TableProjectSource>(*this, record ? *record->content : kNone);
}

}  // namespace tsr::wasm::internal
