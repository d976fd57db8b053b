// A cursor over the bytes of a machine file that never reads past their end:
// a read beyond it answers 0 and marks the cursor as run out, so a reader
// walks damaged files with the same code as whole ones and stops where the
// damage begins.
//
//   ByteReader in(bytes, 6);
//   in.skip(in.u16be());          // a counted text
//   const std::int32_t x = in.i32be();
//   if (in.ranOut()) return out;  // cut off: keep what was read before
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "machine/machine_encoding.h"

namespace tsr::machine::internal {

class ByteReader {
 public:
  explicit ByteReader(const Bytes& bytes, std::size_t at = 0) : m_bytes(bytes), m_at(at) {}

  std::size_t at() const { return m_at; }
  std::size_t left() const { return m_at < m_bytes.size() ? m_bytes.size() - m_at : 0; }
  bool ranOut() const { return m_ranOut; }
  bool has(std::size_t n) const { return n <= left(); }

  void skip(std::size_t n) {
    if (!has(n)) {
      m_ranOut = true;
      m_at = m_bytes.size();
      return;
    }
    m_at += n;
  }
  // 64 bits, so that an offset and a length read from the file add up without wrapping.
  void seek(std::uint64_t at) {
    if (at > m_bytes.size()) m_ranOut = true;
    m_at = static_cast<std::size_t>(std::min<std::uint64_t>(at, m_bytes.size()));
  }

  std::uint32_t u8() { return take(1) ? m_bytes[m_at - 1] : 0; }
  std::uint32_t u16be() { return take(2) ? (m_bytes[m_at - 2] << 8) | m_bytes[m_at - 1] : 0; }
  std::uint32_t u24be() { return take(3) ? (m_bytes[m_at - 3] << 16) | (m_bytes[m_at - 2] << 8) | m_bytes[m_at - 1] : 0; }
  std::uint32_t u32be() {
    const std::uint32_t high = u16be();
    return (high << 16) | u16be();
  }
  std::int32_t i32be() { return static_cast<std::int32_t>(u32be()); }
  std::int16_t i16be() { return static_cast<std::int16_t>(u16be()); }
  std::int16_t i16le() { return take(2) ? static_cast<std::int16_t>(m_bytes[m_at - 2] | (m_bytes[m_at - 1] << 8)) : 0; }
  int s8() { return signedByte(static_cast<std::uint8_t>(u8())); }
  // The next byte without moving; 0 at the end.
  std::uint32_t peek(std::size_t ahead = 0) const { return ahead < left() ? m_bytes[m_at + ahead] : 0; }

  std::string text(std::size_t n) {
    if (!take(n)) return {};
    return std::string(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at - n), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at));
  }

 private:
  bool take(std::size_t n) {
    if (!has(n)) {
      m_ranOut = true;
      m_at = m_bytes.size();
      return false;
    }
    m_at += n;
    return true;
  }

  const Bytes& m_bytes;
  std::size_t m_at;
  bool m_ranOut = false;
};

}  // namespace tsr::machine::internal
