// A test with a folder of its own under /tmp, removed afterwards, and an
// empty chosen-paths allow-list before and after.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/time.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "documents/chosen_paths.h"

namespace tsr::documents::testing {

class FolderTest : public ::testing::Test {
protected:
    FolderTest() {
        reset_chosen_paths_for_test();
        char pattern[] = "/tmp/tsr-documents-XXXXXX";
        m_dir = std::filesystem::path(::mkdtemp(pattern));
    }
    ~FolderTest() override {
        reset_chosen_paths_for_test();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    // A file below the test's folder, last written at `mtime_seconds` (and
    // a quarter second) when that is given.
    std::filesystem::path write(const std::string& name, std::string_view bytes = "x", long mtime_seconds = -1) {
        std::filesystem::path path = m_dir / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        if (mtime_seconds >= 0) {
            struct timeval times[2] = {{mtime_seconds, 0}, {mtime_seconds, 250000}};
            ::utimes(path.c_str(), times);
        }
        return path;
    }

    std::filesystem::path chosen(const std::string& name, std::string_view bytes = "x") {
        std::filesystem::path path = write(name, bytes);
        remember_chosen_path(path);
        return path;
    }

    std::filesystem::path m_dir;
};

}  // namespace tsr::documents::testing
