// How long listing a hundred installed fonts takes: cold (a fresh registry,
// which loads fontconfig's configuration, with its cache files already
// written, and reads every name table), uncached (fontconfig's cache gone
// as well) and warm (the cached answer, after the folder check). The fonts are copies of the tests' font in a private
// folder that fontconfig is told to use alone.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fonts/system_fonts.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
    fs::path dir;
    Folder() {
        char pattern[] = "/tmp/tsr-fonts-bench-XXXXXX";
        dir = fs::path(::mkdtemp(pattern));
        fs::create_directories(dir / "fonts");
        std::ifstream in(fs::path(TSR_TEST_FONT_DIR) / "DejaVuSans.ttf", std::ios::binary);
        const std::string font{std::istreambuf_iterator<char>(in), {}};
        for (int i = 0; i < 100; ++i)
            std::ofstream(dir / "fonts" / ("font-" + std::to_string(i) + ".ttf"), std::ios::binary) << font;
        std::ofstream(dir / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << (dir / "fonts").native()
                                          << "</dir><cachedir>" << (dir / "cache").native()
                                          << "</cachedir></fontconfig>\n";
        ::setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1);
        tsr::fonts::SystemFontRegistry first;  // writes fontconfig's cache
        first.list();
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

Folder& folder() {
    static Folder f;
    return f;
}

void HundredFontsCold(benchmark::State& state) {
    folder();
    for (auto _ : state) {
        tsr::fonts::SystemFontRegistry registry;
        benchmark::DoNotOptimize(registry.list());
    }
}
BENCHMARK(HundredFontsCold)->Unit(benchmark::kMillisecond);

// As on a machine whose fontconfig cache is missing or stale: fontconfig
// scans every file itself before the names are read.
void HundredFontsUncached(benchmark::State& state) {
    Folder& f = folder();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(f.dir / "cache");
        state.ResumeTiming();
        tsr::fonts::SystemFontRegistry registry;
        benchmark::DoNotOptimize(registry.list());
    }
}
BENCHMARK(HundredFontsUncached)->Unit(benchmark::kMillisecond);

void HundredFontsWarm(benchmark::State& state) {
    folder();
    tsr::fonts::SystemFontRegistry registry;
    registry.list();
    for (auto _ : state) benchmark::DoNotOptimize(registry.list());
}
BENCHMARK(HundredFontsWarm)->Unit(benchmark::kMicrosecond);

}  // namespace
