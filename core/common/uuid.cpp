/*
 * Formats 16 bytes as UUID text and supplies two id sources: one draws its bytes from a seeded
 * generator, the other counts up from 1.
 */
#include "common/uuid.h"

#include <cstdio>

namespace tsr {

std::string uuidFromBytes(std::array<std::uint8_t, 16> bytes) {
  // Byte 6 gets 4 as its high half and byte 8 gets binary 10 as its top two bits, so 0xFF becomes
  // 0x4F and 0xBF.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0xF];
  }
  return text;
}

RandomUuidSource::RandomUuidSource() {
  std::random_device device;
  std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
  m_generator.seed(seed);
}

std::string RandomUuidSource::next() {
  std::array<std::uint8_t, 16> bytes{};
  // Two 64-bit draws fill the 16 bytes, lowest byte of each word first.
  for (std::size_t i = 0; i < bytes.size(); i += 8) {
    std::uint64_t word = m_generator();
    for (std::size_t k = 0; k < 8; ++k, word >>= 8) bytes[i + k] = static_cast<std::uint8_t>(word);
  }
  return uuidFromBytes(bytes);
}

std::string SequenceUuidSource::next() {
  char tail[13];
  // The count is written in hexadecimal, so the tenth id ends in 00000000000a; the buffer's 13th
  // byte holds the terminator.
  std::snprintf(tail, sizeof tail, "%012llx", static_cast<unsigned long long>(++m_count));
  return std::string("00000000-0000-4000-8000-") + tail;
}

}  // namespace tsr
