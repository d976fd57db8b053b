// The TrueType and OpenType fonts fontconfig has registered, each named from
// its own `name` table, and the bytes of one of them, handed out only from
// fontconfig's font folders.
//
// The listing is cached: a call answers the cached list unless one of
// fontconfig's font folders (a configured folder or any folder it found
// below one) has changed since it was made, was added or went away. Then the
// configuration is loaded afresh, which rescans the folders, and only files
// whose size or modification time changed have their names read again.
// A file replaced in place under the same size and time keeps its old names
// until its folder changes.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/result.h"

namespace tsr::fonts {

struct SystemFont {
    std::string name;    // the full name
    std::string family;  // the family used for grouping
    std::string path;    // the file as fontconfig found it, not resolved
};

// A font file larger than this is not handed out.
inline constexpr std::uint64_t kMaxSystemFontBytes = 32ull << 20;

inline constexpr std::string_view kOutsideFontFolders = "path outside the system font directories";

class SystemFontRegistry {
public:
    // fontconfig's configuration is read on first use, as the environment
    // names it (FONTCONFIG_FILE included).
    SystemFontRegistry();
    ~SystemFontRegistry();
    SystemFontRegistry(const SystemFontRegistry&) = delete;
    SystemFontRegistry& operator=(const SystemFontRegistry&) = delete;

    // Never fails: what cannot be read is passed over or keeps fontconfig's
    // own family name. One entry per registered file, ordered by path; a
    // file reached through a link that leaves the font folders is left out,
    // since `read` would refuse it.
    std::vector<SystemFont> list();

    // The whole file, when it resolves to a regular file inside one of the
    // font folders and is at most kMaxSystemFontBytes; else the system's
    // error text, or kOutsideFontFolders.
    fw::Result<std::string> read(const std::filesystem::path& path);

    // How many times the list was built rather than answered from the cache.
    int builds() const { return m_builds; }

    // The font folders, resolved; those that do not resolve are left out.
    std::vector<std::filesystem::path> font_folders();

private:
    struct State;
    void bring_up_to_date();

    std::mutex m_mutex;
    std::unique_ptr<State> m_state;
    int m_builds = 0;
};

// The one registry the commands share.
SystemFontRegistry& system_fonts();

}  // namespace tsr::fonts
