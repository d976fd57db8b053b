// The source of random ids (UUID version 4, lower-case hyphenated text) for
// every record core creates. It is passed in rather than reached globally so
// that tests get the same ids on every run.
//
//   RandomUuidSource random;           // the program's source
//   SequenceUuidSource fixed;          // tests: ...-4000-8000-000000000001, ...
//   std::string id = random.next();
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>

namespace tsr {

class UuidSource {
 public:
  virtual ~UuidSource() = default;
  virtual std::string next() = 0;
};

// 16 random bytes with the version and variant bits set.
std::string uuidFromBytes(std::array<std::uint8_t, 16> bytes);

// Random bytes from the system's entropy source, seeding a 64-bit generator
// once (std::random_device is slow on some systems when drawn per id).
class RandomUuidSource final : public UuidSource {
 public:
  RandomUuidSource();
  std::string next() override;

 private:
  std::mt19937_64 m_generator;
};

// "00000000-0000-4000-8000-" followed by a 12-digit counter, from 1.
class SequenceUuidSource final : public UuidSource {
 public:
  std::string next() override;

 private:
  std::uint64_t m_count = 0;
};

}  // namespace tsr
