// A growable byte buffer for the formats that are built field by field with
// lengths patched in afterwards (VP3, XXX).
//
//   ByteWriter out;
//   out.u16be(0);
//   std::size_t at = out.length();
//   out.u32be(0);          // placeholder
//   ...
//   out.patchU32be(at, static_cast<std::uint32_t>(out.length() - at - 4));
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tsr::machine {

class ByteWriter {
 public:
  void u8(std::uint32_t value) { m_bytes.push_back(static_cast<std::uint8_t>(value & 0xFF)); }
  void u16le(std::uint32_t value) {
    u8(value);
    u8(value >> 8);
  }
  void u16be(std::uint32_t value) {
    u8(value >> 8);
    u8(value);
  }
  void u24be(std::uint32_t value) {
    u8(value >> 16);
    u8(value >> 8);
    u8(value);
  }
  // Values are taken modulo 2^32: a negative number is written in two's complement.
  void u32le(std::int64_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) u8(v >> shift);
  }
  void u32be(std::int64_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8) u8(v >> shift);
  }
  void bytes(std::initializer_list<int> values) {
    for (int v : values) u8(static_cast<std::uint32_t>(v));
  }
  void bytes(std::string_view raw) { m_bytes.insert(m_bytes.end(), raw.begin(), raw.end()); }
  void zeros(std::size_t n) { m_bytes.insert(m_bytes.end(), n, 0); }
  // The low 8 bits of each UTF-16 code unit, no terminator.
  void ascii(std::u16string_view text) {
    for (char16_t unit : text) u8(unit);
  }
  // Each UTF-16 code unit as two big-endian bytes, no terminator.
  void utf16be(std::u16string_view text) {
    for (char16_t unit : text) u16be(unit);
  }
  void patchU32le(std::size_t at, std::int64_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int k = 0; k < 4; ++k) m_bytes[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
  }
  void patchU32be(std::size_t at, std::int64_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int k = 0; k < 4; ++k) m_bytes[at + k] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
  }
  void reserve(std::size_t n) { m_bytes.reserve(n); }
  std::size_t length() const { return m_bytes.size(); }
  std::vector<std::uint8_t> finish() && { return std::move(m_bytes); }

 private:
  std::vector<std::uint8_t> m_bytes;
};

}  // namespace tsr::machine
