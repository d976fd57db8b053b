#include "wasm/record_wire.h"

#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>

#include "geometry/path_json.h"
#include "wasm/internal/record_session.h"
#include "wasm/operations.h"

namespace tsr::wasm {

using internal::Records;
using internal::Session;
using internal::wireError;

namespace {

bool isMarkerKey(const std::string& key) { return !key.empty() && key[0] == '\0'; }

std::optional<RecordNumber> numberIn(const Json& value) {
  if (!value.is_number_integer()) return std::nullopt;
  return value.get<RecordNumber>();
}

// The container of an object or list: a Json value moves when its parent
// is built, its container does not.
const void* nodeOf(const Json& value) {
  if (value.is_object()) return value.get_ptr<const Json::object_t*>();
  if (value.is_array()) return value.get_ptr<const Json::array_t*>();
  return nullptr;
}

// Depth counts wire levels, references included, so a chain of records
// that refer to each other cannot recurse without bound.
constexpr int kMaxDecodeDepth = 256;

Result<void> checkBufferMarker(const Json& index, std::size_t members, Session& session) {
  auto n = numberIn(index);
  if (!n || *n < 0 || members != 1) return wireError("invalid attachment marker " + index.dump());
  if (static_cast<std::uint64_t>(*n) >= session.bufferCount) {
    return wireError("attachment " + std::to_string(*n) + " is out of range: the request brought " +
                     std::to_string(session.bufferCount));
  }
  ++session.requestMarkers;
  return {};
}

Result<void> intern(const Json& wire, Session& session, int depth);

Result<void> internObject(const Json& wire, Session& session, int depth) {
  if (auto marker = wire.find(internal::kBufferKey); marker != wire.end()) {
    return checkBufferMarker(*marker, wire.size(), session);
  }
  if (auto ref = wire.find(internal::kRefKey); ref != wire.end()) {
    auto n = numberIn(*ref);
    const Session::Entry* entry = n ? session.find(*n) : nullptr;
    if (!entry || wire.size() != 1) return wireError("unknown record number " + ref->dump());
    if (depth + 1 + entry->height > kMaxDecodeDepth) return wireError("records nest too deeply");
    return {};
  }
  if (auto number = wire.find(internal::kNumberKey); number != wire.end()) {
    auto n = numberIn(*number);
    auto content = wire.find(internal::kValueKey);
    if (!n || *n <= 0 || content == wire.end() || wire.size() != 2 || session.find(*n)) {
      return wireError("invalid new record " + number->dump());
    }
    const std::size_t markersBefore = session.requestMarkers;
    TSR_TRY(intern(*content, session, depth + 1));
    if (session.requestMarkers != markersBefore) return wireError("a numbered record cannot hold an attachment");
    if (content->is_object() || content->is_array()) session.add(*n, internal::collapse(*content));
    return {};
  }
  for (const auto& [key, item] : wire.items()) {
    if (isMarkerKey(key) && (key.size() < 2 || key[1] != '\0')) return wireError("unknown marker in record");
    TSR_TRY(intern(item, session, depth + 1));
  }
  return {};
}

// Checks a request value and takes in the records it brings.
Result<void> intern(const Json& wire, Session& session, int depth) {
  if (depth > kMaxDecodeDepth) return wireError("records nest too deeply");
  if (wire.is_object()) return internObject(wire, session, depth);
  if (wire.is_array()) {
    for (const Json& item : wire) TSR_TRY(intern(item, session, depth + 1));
  }
  return {};
}

// ---- answers ----

Json refTo(RecordNumber n) { return Json{{internal::kRefKey, n}}; }

// An attachment of the answer as it stands in wire text.
Json wireBufferMarker(const Json& marker, Session& session) {
  ++session.answerMarkers;
  return Json{{internal::kBufferKey, marker.get_binary().subtype()}};
}

std::string wireKey(const std::string& key) { return isMarkerKey(key) ? std::string(1, '\0') + key : key; }

// A plain value in wire form: member keys that begin with U+0000 escaped.
Json escapeKeys(const Json& value, Session& session) {
  if (isBufferMarker(value)) return wireBufferMarker(value, session);
  if (isRecordMarker(value)) return refTo(recordMarkerNumber(value));
  if (value.is_array()) {
    Json out = Json::array();
    for (const Json& item : value) out.push_back(escapeKeys(item, session));
    return out;
  }
  if (!value.is_object()) return value;
  Json out = jsonRecord(value.size());
  for (const auto& [key, item] : value.items()) out[wireKey(key)] = escapeKeys(item, session);
  return out;
}

// The input's content at the answer's place: the member of the same key, or
// the item of the same index.
const Json* counterpart(const Json* input, const std::string* key, std::size_t index) {
  if (!input) return nullptr;
  if (key) {
    if (!input->is_object()) return nullptr;
    auto found = input->find(wireKey(*key));
    return found == input->end() ? nullptr : &*found;
  }
  return input->is_array() && index < input->size() ? &(*input)[index] : nullptr;
}

// The "id" of a record of the input, read through its number when it is one.
const std::string* idOf(const Json& item, const Session& session) {
  const Json* record = &item;
  if (internal::isRef(item)) {
    const Session::Entry* entry = session.find(internal::refNumber(item));
    if (!entry) return nullptr;
    record = entry->content.get();
  }
  if (!record->is_object()) return nullptr;
  auto found = record->find("id");
  return found != record->end() && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
}

// The input's list items by their ids, for answers whose items moved: an
// edit that inserts or removes objects shifts every object after it, and
// those are still the records the interface sent.
class ListPlaces {
 public:
  ListPlaces(const Json* input, const Session& session) : m_input(input), m_session(session) {}

  const Json* counterpartOf(const Json& item, std::size_t index) {
    const Json* same = counterpart(m_input, nullptr, index);
    const std::string* id = item.is_object() ? idOf(item, m_session) : nullptr;
    if (!id || !m_input || !m_input->is_array()) return same;
    if (same) {
      const std::string* sameId = idOf(*same, m_session);
      if (sameId && *sameId == *id) return same;
    }
    if (!m_built) build();
    auto found = m_byId.find(*id);
    return found == m_byId.end() ? same : &(*m_input)[found->second];
  }

 private:
  void build() {
    m_built = true;
    for (std::size_t i = 0; i < m_input->size(); ++i) {
      if (const std::string* id = idOf((*m_input)[i], m_session)) m_byId.emplace(*id, i);
    }
  }

  const Json* m_input;
  const Session& m_session;
  bool m_built = false;
  std::unordered_map<std::string, std::size_t> m_byId;
};

// The number of an answer node registered as a record of the table: a
// record marker, or a node met as the same as an input record.
void registerSame(const Json& answer, const Json& content, int depth, Session& session) {
  if (depth > kNumberedDepth) return;
  const Json* input = &content;
  if (internal::isRef(content)) {
    const RecordNumber m = internal::refNumber(content);
    if (const void* node = nodeOf(answer)) session.answerNumbers[node] = m;
    const Session::Entry* entry = session.find(m);
    if (!entry) return;
    input = entry->content.get();
  }
  if (answer.is_array() && input->is_array()) {
    for (std::size_t i = 0; i < answer.size() && i < input->size(); ++i) {
      registerSame(answer[i], (*input)[i], depth + 1, session);
    }
  } else if (answer.is_object() && input->is_object()) {
    for (const auto& [key, item] : answer.items()) {
      if (const Json* found = counterpart(input, &key, 0)) registerSame(item, *found, depth + 1, session);
    }
  }
}

// The answer in wire form: a record equal to its counterpart in the
// argument (same place) is that record's number, so is a record marker;
// any other record down to kNumberedDepth is new under a fresh number,
// unless it holds an attachment.
Json encode(const Json& answer, const Json* input, int depth, Session& session) {
  if (isBufferMarker(answer)) return wireBufferMarker(answer, session);
  if (isRecordMarker(answer)) return refTo(recordMarkerNumber(answer));
  const void* node = nodeOf(answer);
  if (!node || depth > kNumberedDepth) return escapeKeys(answer, session);
  if (input && internal::isRef(*input)) {
    const RecordNumber m = internal::refNumber(*input);
    const Session::Entry* entry = session.find(m);
    if (entry && session.sameAs(answer, *entry->content)) {
      registerSame(answer, *input, depth, session);
      return refTo(m);
    }
    input = entry ? entry->content.get() : nullptr;
  }
  const std::size_t markersBefore = session.answerMarkers;
  Json content;
  if (answer.is_array()) {
    content = Json::array();
    ListPlaces places(input, session);
    for (std::size_t i = 0; i < answer.size(); ++i) {
      content.push_back(encode(answer[i], places.counterpartOf(answer[i], i), depth + 1, session));
    }
  } else {
    content = jsonRecord(answer.size());
    for (const auto& [key, item] : answer.items()) {
      content[wireKey(key)] = encode(item, counterpart(input, &key, 0), depth + 1, session);
    }
  }
  if (session.answerMarkers != markersBefore) return content;
  const RecordNumber n = session.nextNumber--;
  session.answerNumbers[node] = n;
  session.add(n, internal::collapse(content));
  return Json{{internal::kNumberKey, n}, {internal::kValueKey, std::move(content)}};
}

std::optional<RecordNumber> answerNumberOf(const Json& record, const Session& session) {
  if (isRecordMarker(record)) return recordMarkerNumber(record);
  auto found = session.answerNumbers.find(nodeOf(record));
  if (found == session.answerNumbers.end()) return std::nullopt;
  return found->second;
}

void markAnswerRecords(const Operation& op, const Json& answer, Session& session) {
  auto mark = [&](const Json& record, bool Session::Entry::*flag) {
    if (auto n = answerNumberOf(record, session)) session.mark(*n, flag);
  };
  if (op.records == AnswerRecords::kDesignObject) mark(answer, &Session::Entry::normalizedObject);
  if (op.records == AnswerRecords::kProjectObjects && answer.is_object() && answer.contains("objects")) {
    mark(answer, &Session::Entry::normalizedProject);
    for (const Json& object : answer["objects"]) mark(object, &Session::Entry::normalizedObject);
  }
}

// A normaliser asked about a record it returned before answers "same"
// without reading it. normalizeProject only without a fallback name: the
// name rule may replace a stored "Neues Design" by the file's name.
std::optional<RecordNumber> sameWithoutWork(const Operation& op, const Json& wireArgs, const Records& records) {
  if (wireArgs.empty() || !wireArgs[0].is_object() || wireArgs[0].size() != 1) return std::nullopt;
  auto ref = wireArgs[0].find(internal::kRefKey);
  if (ref == wireArgs[0].end()) return std::nullopt;
  auto n = numberIn(*ref);
  auto stored = n ? records.find(*n) : records.end();
  if (stored == records.end()) return std::nullopt;
  if (op.name == "normalizeProject" && stored->second->normalizedProject) {
    const bool noFallback = wireArgs.size() < 2 || wireArgs[1].is_null() ||
                            (wireArgs[1].is_string() && wireArgs[1].get<std::string>().empty());
    if (noFallback) return n;
  }
  if (op.name == "validateDesignObject" && stored->second->normalizedObject) return n;
  return std::nullopt;
}

}  // namespace

RecordTable::RecordTable(std::unique_ptr<UuidSource> uuids) : m_uuids(std::move(uuids)) {}

geometry::PathRef RecordTable::keptPath(RecordNumber number) const {
  auto found = m_records.find(number);
  return found == m_records.end() ? nullptr : found->second->path;
}

CallAnswer RecordTable::call(std::string_view opName, std::string_view requestText, RequestBuffers* buffers) {
  CallAnswer answer;
  Result<Json> request = readJsonText(requestText);
  if (request.isError()) {
    answer.error = wireError(request.error().message);
    return answer;
  }
  const Json& req = request.value();
  const Operation* op = findOperation(opName);
  const Json* wireArgs = req.is_object() && req.contains("args") ? &req["args"] : nullptr;
  if (req.is_object() && req.contains("release") && req["release"].is_array()) {
    for (const Json& n : req["release"]) {
      if (auto number = numberIn(n)) m_records.erase(*number);
    }
  }
  if (!op || !wireArgs || !wireArgs->is_array()) {
    answer.error = wireError(op ? "arguments must be a list" : "unknown operation " + std::string(opName));
    return answer;
  }
  if (auto same = sameWithoutWork(*op, *wireArgs, m_records)) {
    answer.ok = true;
    answer.text = toJsonText(refTo(*same));
    return answer;
  }
  Session session(m_records, m_nextNumber);
  session.bufferCount = buffers ? buffers->count() : 0;
  for (const Json& wire : *wireArgs) {
    if (Result<void> taken = intern(wire, session, 0); taken.isError()) {
      answer.error = taken.releaseError();
      return answer;
    }
  }
  const CallArgs args(*wireArgs, session);
  OperationContext context{*m_uuids, CallBuffers(buffers), this};
  Result<Json> result = op->run(args, context);
  if (result.isError()) {
    answer.error = result.releaseError();
    return answer;
  }
  std::optional<Json> mirrored;
  if (op->mirrorsArgument >= 0 && static_cast<std::size_t>(op->mirrorsArgument) < wireArgs->size()) {
    mirrored = internal::collapse((*wireArgs)[static_cast<std::size_t>(op->mirrorsArgument)]);
  }
  const Json wire = encode(result.value(), mirrored ? &*mirrored : nullptr, 0, session);
  markAnswerRecords(*op, result.value(), session);
  answer.text = toJsonText(wire);
  answer.buffers = context.buffers.takeAnswer();
  // Only now, with nothing left that can fail, does the table change.
  for (auto& [number, entry] : session.added) m_records[number] = std::move(entry);
  m_nextNumber = session.nextNumber;
  answer.ok = true;
  return answer;
}

}  // namespace tsr::wasm
