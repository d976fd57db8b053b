// Reading PES: the PEC stitch stream, with thread colours from a version-6
// header when there is one and from the PEC palette indices otherwise.
#include <optional>

#include "machine/pes.h"
#include "machine/internal/pes_internal.h"

namespace tsr::machine {

using plan::StitchCmd;

namespace {

// The stitch stream follows the 512-byte label block and 16 fixed bytes.
constexpr std::size_t kPecStream = 528;

// A cursor that answers nothing instead of reading past the end.
class PesCursor {
 public:
  PesCursor(const Bytes& bytes, std::size_t at, std::size_t end) : m_bytes(bytes), m_at(at), m_end(end) {}
  // Reads a length byte and then that many bytes. The position stays put when the text would run
  // past the end.
  std::optional<std::string> string() {
    if (m_at >= m_end) return std::nullopt;
    const std::size_t length = m_bytes[m_at];
    if (m_at + 1 + length > m_end) return std::nullopt;
    std::string out(m_bytes.begin() + m_at + 1, m_bytes.begin() + m_at + 1 + length);
    m_at += 1 + length;
    return out;
  }
  // The subtraction is unsigned, so this and u16() rely on the position not lying beyond the end.
  bool skip(std::size_t n) {
    if (m_end - m_at < n) return false;
    m_at += n;
    return true;
  }
  std::optional<unsigned> u16() {
    if (m_end - m_at < 2) return std::nullopt;
    const unsigned value = m_bytes[m_at] | (m_bytes[m_at + 1] << 8);
    m_at += 2;
    return value;
  }
  std::size_t at() const { return m_at; }

 private:
  const Bytes& m_bytes;
  std::size_t m_at;
  std::size_t m_end;
};

// The id counts from 0 and the default name from 1, so k = 1 gives "file-1" and "Faden 2".
Json fileThread(std::size_t k, Rgb colour) {
  Json entry = jsonRecord(3);
  entry["id"] = "file-" + std::to_string(k);
  entry["hex"] = hexText(colour);
  entry["name"] = "Faden " + std::to_string(k + 1);
  return entry;
}

std::optional<Json> readHeaderThread(PesCursor& cursor, const Bytes& bytes, std::size_t k) {
  auto code = cursor.string();
  if (!code) return std::nullopt;
  const std::size_t colourAt = cursor.at();
  // Skipping the eight bytes first proves they exist, so the three colour bytes at their start can
  // be read directly further down.
  if (!cursor.skip(8)) return std::nullopt;
  auto name = cursor.string();
  // Each text is read after the previous one succeeded, so testing the last one covers all three.
  auto manufacturer = name ? cursor.string() : std::nullopt;
  auto series = manufacturer ? cursor.string() : std::nullopt;
  if (!series) return std::nullopt;
  Json entry = fileThread(k, {bytes[colourAt], bytes[colourAt + 1], bytes[colourAt + 2]});
  if (!name->empty()) entry["name"] = *name;
  // The catalogue reference is added when its three parts are present. A partly filled one is left
  // out, and the entry keeps its name and colour.
  if (!manufacturer->empty() && !series->empty() && !code->empty()) {
    entry["thread"] = Json{{"manufacturer", *manufacturer}, {"series", *series}, {"code", *code}};
  }
  return entry;
}

MachineRecords readStream(const Bytes& bytes, std::size_t at) {
  MachineRecords read;
  std::vector<MachineRecord>& out = read.records;
  // An estimate based on two bytes for the shortest move. The inner minimum keeps a start beyond
  // the file from wrapping the subtraction.
  out.reserve((bytes.size() - std::min(at, bytes.size())) / 2);
  while (at < bytes.size()) {
    if (bytes[at] == 0xFF) {
      out.push_back({StitchCmd::kEnd, 0, 0});
      read.end = RecordsEnd::kEndRecord;
      return read;
    }
    if (bytes[at] == 0xFE) {
      // Recorded before the length check, so a colour change cut off at the end of the file still
      // counts.
      out.push_back({StitchCmd::kColorChange, 0, 0});
      if (bytes.size() - at < 3) {
        read.end = RecordsEnd::kCutRecord;
        return read;
      }
      at += 3;
      continue;
    }
    int flags = 0;
    auto x = internal::readPecValue(bytes, at, flags);
    auto y = x ? internal::readPecValue(bytes, at, flags) : std::nullopt;
    // A move with a missing or cut second value is dropped whole.
    if (!y) {
      read.end = RecordsEnd::kCutRecord;
      return read;
    }
    // The trim flag alone yields a trim followed by the jump itself. The encoder's zero move for a
    // trim therefore reads back as a trim and a jump of (0, 0).
    if ((flags & 0x20) && !(flags & 0x10)) out.push_back({StitchCmd::kTrim, 0, 0});
    out.push_back({flags ? StitchCmd::kJump : StitchCmd::kStitch, *x, *y});
  }
  return read;
}

}  // namespace

std::vector<Json> readPesThreadHeader(const Bytes& bytes, std::size_t pecOffset) {
  static constexpr std::string_view kMagic = "#PES0060";
  if (bytes.size() < kMagic.size() || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) return {};
  // The end may lie before offset 16. The first string() call then fails, so skip() and u16() are
  // never reached with the position past the end.
  PesCursor cursor(bytes, 16, std::min(pecOffset, bytes.size()));
  // The order is fixed: five texts, 36 bytes, a text, 24 bytes, three counts that must be zero,
  // then the thread count. Variable text lengths rule out fixed offsets.
  for (int k = 0; k < 5; ++k) {
    if (!cursor.string()) return {};
  }
  if (!cursor.skip(36) || !cursor.string() || !cursor.skip(24)) return {};
  for (int k = 0; k < 3; ++k) {
    // A missing value also differs from 0, so a header cut off here is rejected by the same test.
    if (cursor.u16() != 0u) return {};
  }
  auto count = cursor.u16();
  if (!count || *count > 256) return {};
  std::vector<Json> out;
  for (std::size_t k = 0; k < *count; ++k) {
    auto thread = readHeaderThread(cursor, bytes, k);
    if (!thread) return {};  // a truncated header gives no threads at all
    out.push_back(std::move(*thread));
  }
  return out;
}

PesFile readPes(const Bytes& bytes) {
  PesFile out;
  if (bytes.size() < 12) return out;
  const std::size_t pec = readU32le(bytes, 8);
  const std::vector<Json> header = readPesThreadHeader(bytes, pec);
  // The 64-bit sum can't wrap for a huge offset. The 49 bytes reach up to and including the colour
  // count at offset 48.
  if (std::uint64_t{pec} + 49 > bytes.size()) return out;
  const int c = bytes[pec + 48];
  // The byte stores the count less one. 255 is ambiguous: it is read as 256 colours when the
  // header lists 256 threads, and as none otherwise.
  const std::size_t colours = (c == 255 && header.size() != 256) ? 0 : std::min(c + 1, 256);
  std::vector<int> givenTo(header.size(), -1);  // the PEC index each header thread went to
  std::size_t nextUnused = 0;
  for (std::size_t h = 0; h < colours; ++h) {
    // The remainder keeps a damaged index inside the 65-entry palette, and an index past the end
    // of the file counts as 0.
    const int d = pec + 49 + h < bytes.size() ? bytes[pec + 49 + h] % 65 : 0;
    // With enough header threads, they are matched to blocks by position and the PEC indices play
    // no part.
    if (header.size() >= colours) {
      out.threads.push_back(header[h]);
      continue;
    }
    // With fewer header threads than blocks, a repeated PEC index reuses the thread it was first
    // given. Threads A and B with indices 5, 5, 28 yield A, A, B. When the header runs out, the
    // palette colour is used.
    std::optional<std::size_t> chosen;
    for (std::size_t t = 0; t < nextUnused && !chosen; ++t) {
      if (givenTo[t] == d) chosen = t;
    }
    if (!chosen && nextUnused < header.size()) {
      givenTo[nextUnused] = d;
      chosen = nextUnused++;
    }
    if (chosen) {
      Json thread = header[*chosen];
      // A reused thread takes the number of its block, so ids don't repeat.
      thread["id"] = "file-" + std::to_string(h);
      out.threads.push_back(std::move(thread));
    } else {
      out.threads.push_back(fileThread(h, pecPalette()[d]));
    }
  }
  MachineRecords read = readStream(bytes, pec + kPecStream);
  out.records = std::move(read.records);
  out.end = read.end;
  return out;
}

}  // namespace tsr::machine
