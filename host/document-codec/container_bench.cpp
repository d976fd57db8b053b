// Sealing and opening a project of 10 MB with a preview of 64 KiB: the
// throughput of the save road's and the open road's cipher work, in bytes
// of the project per second.
#include <benchmark/benchmark.h>

#include <string>

#include "document-codec/container.h"
#include "document-codec/testing/test_bytes.h"

namespace {

using namespace tsr::documents;

constexpr std::size_t kProjectBytes = 10'000'000;
constexpr std::size_t kPreviewBytes = 64 * 1024;

const std::string& project() {
    static const std::string bytes = testing::test_bytes(kProjectBytes, 10);
    return bytes;
}

const std::string& preview() {
    static const std::string bytes = testing::test_bytes(kPreviewBytes, 11);
    return bytes;
}

// Made once, outside the figures of time and heap.
const std::string& sealed_project() {
    static const std::string bytes =
        encode_document(test_key_ring(), Kind::Project, project(), std::string_view(preview())).release_value();
    return bytes;
}

void BM_SealProject10MB(benchmark::State& state) {
    const KeyRing ring = test_key_ring();
    const std::string& body = project();
    const std::string_view second = preview();
    for (auto _ : state) {
        auto sealed = encode_document(ring, Kind::Project, body, second);
        if (!sealed) state.SkipWithError(sealed.error().text().c_str());
        benchmark::DoNotOptimize(sealed);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kProjectBytes));
}
BENCHMARK(BM_SealProject10MB)->Unit(benchmark::kMillisecond);

void BM_OpenProject10MB(benchmark::State& state) {
    const KeyRing ring = test_key_ring();
    const std::string& sealed = sealed_project();
    for (auto _ : state) {
        auto document = decode_document(ring, sealed);
        if (!document) state.SkipWithError(document.error().text().c_str());
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kProjectBytes));
}
BENCHMARK(BM_OpenProject10MB)->Unit(benchmark::kMillisecond);

}  // namespace
