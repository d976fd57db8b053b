/*
 * Hands operations their arguments in the form they ask for. The constructors only fill the slots:
 * a plain list supplies values at once, a wire list supplies pointers and record numbers. The
 * accessors then resolve these through the record source, or by decoding, and the slot keeps the
 * JSON value and object view for later use. Slots point into the list without owning it, so the
 * list, and the source if there is one, must outlive this object.
 */
#include "wasm/call_args.h"

#include <cstring>

#include "geometry/path_json.h"

namespace tsr::wasm {
namespace {

// The length is given because the key starts with U+0000, at which a plain C string would end.
const std::string kRefKey("\0r", 2);
const std::string kNumberKey("\0n", 2);

const Json& none() {
  static const Json kNone;
  return kNone;
}

// The number of a wire value that is a record: a reference or a new record.
RecordNumber recordNumberOf(const Json& wire) {
  if (!wire.is_object()) return 0;
  for (const std::string* key : {&kRefKey, &kNumberKey}) {
    auto found = wire.find(*key);
    if (found != wire.end() && found->is_number_integer() && (*key == kNumberKey || wire.size() == 1)) {
      return found->get<RecordNumber>();
    }
  }
  return 0;
}

}  // namespace

CallArgs::CallArgs(const Json& list) {
  if (!list.is_array()) return;
  m_slots.reserve(list.size());
  for (const Json& item : list) {
    Slot slot;
    // No owner: the caller's list outlives the call.
    slot.value = std::shared_ptr<const Json>(std::shared_ptr<const void>(), &item);
    m_slots.push_back(std::move(slot));
  }
}

CallArgs::CallArgs(const Json& wireList, const RecordSource& records) : m_records(&records) {
  if (!wireList.is_array()) return;
  m_slots.reserve(wireList.size());
  for (const Json& wire : wireList) {
    // A number the table does not hold becomes 0, and the argument is then decoded as a plain
    // value.
    const RecordNumber n = recordNumberOf(wire);
    m_slots.push_back(Slot{.wire = &wire, .number = n != 0 && records.holds(n) ? n : 0});
  }
}

const Json& CallArgs::operator[](std::size_t i) const {
  if (i >= m_slots.size()) return none();
  const Slot& slot = m_slots[i];
  // Plain lists had their values set in the constructor, so m_records, null for them, is not
  // reached here.
  if (!slot.value) {
    if (slot.number != 0) {
      // A view made earlier lends its own record, so the JSON and the view share one value.
      slot.value = slot.object ? slot.object->record() : m_records->value(slot.number);
    } else {
      slot.value = std::make_shared<const Json>(m_records->decode(*slot.wire));
    }
  }
  return *slot.value;
}

Result<geometry::PathRef> CallArgs::path(std::size_t i) const {
  if (m_records && number(i) != 0) return m_records->path(number(i));
  // The parsed path is not kept in the slot: each request for a plain argument parses it again.
  geometry::Path path = TSR_TRY(geometry::pathFromJson((*this)[i]));
  return std::make_shared<const geometry::Path>(std::move(path));
}

model::ObjectViewRef CallArgs::object(std::size_t i) const {
  if (i >= m_slots.size()) return model::ObjectView::of(std::make_shared<const Json>());
  const Slot& slot = m_slots[i];
  if (!slot.object) {
    if (m_records && slot.number != 0) {
      slot.object = m_records->object(slot.number);
    } else {
      (void)(*this)[i];
      // Indexing was done for its side effect: it filled slot.value, which the view is built on.
      slot.object = model::ObjectView::of(slot.value);
    }
  }
  return slot.object;
}

std::shared_ptr<const model::ProjectView> CallArgs::project(std::size_t i) const {
  if (m_records && number(i) != 0) return m_records->project(number(i));
  (void)(*this)[i];
  auto view = std::make_shared<model::ProjectView>(model::ProjectView::borrow(*m_slots[i].value));
  // The views borrow the argument: the view keeps it alive with them.
  view->fields = m_slots[i].value;
  return view;
}

namespace {

// A plain argument read whole, nothing known of its objects.
class PlainProjectSource final : public model::ProjectSource {
 public:
  // m_objects points into m_raw, which this object keeps alive. It stays null unless "objects" is
  // a list, and object, objectMember and keptObject may be used only when it is set.
  explicit PlainProjectSource(std::shared_ptr<const Json> raw) : m_raw(std::move(raw)) {
    if (const Json* objects = member("objects"); objects && objects->is_array()) m_objects = objects;
  }
  bool isRecord() const override { return m_raw->is_object(); }
  const Json* member(std::string_view key) const override {
    if (!m_raw->is_object()) return nullptr;
    auto found = m_raw->find(key);
    return found == m_raw->end() ? nullptr : &*found;
  }
  std::optional<std::size_t> objectCount() const override {
    // An empty list counts 0, whereas a missing or malformed one has no count.
    return m_objects ? std::optional(m_objects->size()) : std::nullopt;
  }
  const Json& object(std::size_t i) const override { return (*m_objects)[i]; }
  const Json* objectMember(std::size_t i, std::string_view key) const override {
    const Json& object = (*m_objects)[i];
    if (!object.is_object()) return nullptr;
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
  }
  bool isNormalizedObject(std::size_t) const override { return false; }
  Json keptObject(std::size_t i) const override { return (*m_objects)[i]; }

 private:
  std::shared_ptr<const Json> m_raw;
  const Json* m_objects = nullptr;
};

}  // namespace

std::unique_ptr<model::ProjectSource> CallArgs::projectSource(std::size_t i) const {
  if (m_records && number(i) != 0) return m_records->projectSource(number(i));
  (void)(*this)[i];
  // Past the end the source reads a null value, so isRecord is false.
  return std::make_unique<PlainProjectSource>(i < m_slots.size() ? m_slots[i].value
                                                                   : std::make_shared<const Json>());
}

bool CallArgs::isNormalizedProject(std::size_t i) const {
  return m_records && number(i) != 0 && m_records->normalizedProject(number(i));
}

model::ObjectViewRef CallArgs::recordObject(RecordNumber n) const {
  return m_records && m_records->holds(n) ? m_records->object(n) : nullptr;
}

std::string textArg(const CallArgs& args, std::size_t i) {
  const Json& value = args[i];
  return value.is_string() ? value.get<std::string>() : std::string();
}

// The number's bytes are copied as they lie in memory, and no subtype is set, which keeps the
// marker distinct from an attachment's.
Json recordMarker(RecordNumber n) {
  std::vector<std::uint8_t> bytes(sizeof n);
  std::memcpy(bytes.data(), &n, sizeof n);
  return Json::binary(std::move(bytes));
}

bool isRecordMarker(const Json& value) {
  return value.is_binary() && !value.get_binary().has_subtype() && value.get_binary().size() == sizeof(RecordNumber);
}

// Call this only after isRecordMarker has accepted the value: the copy reads the full size of a
// RecordNumber without checking.
RecordNumber recordMarkerNumber(const Json& marker) {
  RecordNumber n = 0;
  std::memcpy(&n, marker.get_binary().data(), sizeof n);
  return n;
}

}  // namespace tsr::wasm
