/*
 * Lists the fonts fontconfig knows and hands out the bytes of a single one, with both limited to
 * fontconfig's own folders. Each public call takes the lock and compares marks of the font folders
 * with those of the last build; a difference reloads the configuration and rebuilds the list. A
 * rebuild resolves the folders, collects the registered files, and opens each to read its names,
 * reusing cached names where size and time still match. Reading a file resolves its path, checks
 * it against the same folders, and checks again once the file is open.
 */
#include "fonts/system_fonts.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <span>
#include <tuple>

#include "fonts/name_table.h"
#include "framework/system.h"

namespace tsr::fonts {
namespace {

namespace fs = std::filesystem;
namespace sys = fw::system;

// What a folder looked like when the list was made: a file added, removed
// or renamed in it moves its modification time.
struct FolderMark {
    std::string path;
    // A folder that cannot be examined still gets a mark, so its later appearance changes the
    // comparison and triggers a rebuild.
    bool exists = false;
    std::int64_t mtime_ns = 0;
    // Tells apart a folder that was swapped for another one carrying the same modification time.
    ino_t inode = 0;
    auto key() const { return std::tie(path, exists, mtime_ns, inode); }
    bool operator==(const FolderMark& other) const { return key() == other.key(); }
};

// Names cached for one file, valid while size and time both match. An empty `names` is cached too,
// so a file without a usable table is not read again at each rebuild.
struct FileMark {
    std::uint64_t size = 0;
    std::int64_t mtime_ns = 0;
    std::optional<FontNames> names;
};

// Nanoseconds in one 64-bit number, which reaches to the year 2262.
std::int64_t mtime_ns(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

// Takes over the list and frees it. The strings are copied first because they belong to the list;
// a null list gives an empty result.
std::vector<std::string> string_list(FcStrList* list) {
    std::vector<std::string> out;
    if (!list) return out;
    while (FcChar8* item = FcStrListNext(list)) out.emplace_back(reinterpret_cast<const char*>(item));
    FcStrListDone(list);
    return out;
}

// Valid UTF-8, with U+FFFD for every byte that does not start a character.
std::string valid_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        FcChar32 c = 0;
        // At most six bytes are offered, the longest form fontconfig decodes, which also keeps the
        // cast to `int` in range for long texts.
        const int n = FcUtf8ToUcs4(reinterpret_cast<const FcChar8*>(text.data() + at), &c,
                                   static_cast<int>(std::min<std::size_t>(text.size() - at, 6)));
        // fontconfig's decoder also takes five- and six-byte forms and surrogate values, which are
        // not valid UTF-8, so these are turned down here. In "caf\xE9.ttf" the byte E9 announces a
        // longer character but a dot follows: it becomes one U+FFFD, and stepping on by a single
        // byte keeps ".ttf" intact.
        if (n <= 0 || n > 4 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            out += "\xEF\xBF\xBD";
            ++at;
        } else {
            out.append(text.substr(at, static_cast<std::size_t>(n)));
            at += static_cast<std::size_t>(n);
        }
    }
    return out;
}

// Compares whole path components, so /a/fonts-more is not inside /a/fonts, while a folder counts
// as inside itself. Nothing is looked up on disk: links and ".." must be resolved beforehand for
// the answer to hold for the real file.
bool lies_inside(const fs::path& path, const fs::path& folder) {
    auto [folder_end, path_end] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return folder_end == folder.end();
}

bool inside_any(const fs::path& path, const std::vector<fs::path>& folders) {
    return std::any_of(folders.begin(), folders.end(), [&](const fs::path& f) { return lies_inside(path, f); });
}

// The extension is compared without regard to case. Collections (.ttc) are left out by it.
bool is_font_file_name(std::string_view path) {
    if (path.size() <= 4) return false;
    std::string ext(path.substr(path.size() - 4));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".ttf" || ext == ".otf";
}

// Returns fewer bytes than asked when the file ends early, so a caller that needs the full length
// must compare sizes. An interrupted call is repeated, and a short read continues where it
// stopped.
fw::Result<std::string> pread_exactly(const sys::FileDescriptor& fd, std::uint64_t offset, std::size_t length) {
    std::string bytes(length, '\0');
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd.get(), bytes.data() + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fw::Error::from_errno("pread", errno);
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

std::span<const std::uint8_t> as_bytes(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// Only the head and the `name` table are read: the rest of the file, often
// most of it, plays no part in the list.
std::optional<FontNames> read_names(const sys::FileDescriptor& fd, std::uint64_t size) {
    auto head = pread_exactly(fd, 0, static_cast<std::size_t>(std::min<std::uint64_t>(size, kFontHeadBytes)));
    if (!head) return std::nullopt;
    auto span = find_name_table(as_bytes(*head), size);
    if (!span) return std::nullopt;
    auto table = pread_exactly(fd, span->offset, span->length);
    // The file may have shrunk since its size was taken; a partial table is not decoded.
    if (!table || table->size() != span->length) return std::nullopt;
    return decode_name_table(as_bytes(*table));
}

// Prefers the typographic family over the plain one. With typographic family "Sans", family "Sans
// Light" and no full name, both name and family become "Sans". A full name without any family is
// not used: the fallback then serves for both.
SystemFont named(const std::optional<FontNames>& names, std::string fallback, std::string path) {
    if (names) {
        const std::optional<std::string>& family = names->typographic_family ? names->typographic_family : names->family;
        if (family) return {names->full_name.value_or(*family), *family, std::move(path)};
    }
    return {fallback, fallback, std::move(path)};
}

}  // namespace

// Everything the registry caches, reached under its mutex. `config` is owned and stays null until
// a load succeeds; `files` is keyed by the path as fontconfig gave it and outlives a rebuild,
// which is what lets names be reused.
struct SystemFontRegistry::State {
    FcConfig* config = nullptr;
    std::vector<FolderMark> marks;
    std::vector<fs::path> folders;
    std::vector<SystemFont> fonts;
    std::map<std::string, FileMark> files;

    ~State() {
        if (config) FcConfigDestroy(config);
    }

    // The folders come from the loaded configuration, not from a new scan. A new subfolder is
    // noticed all the same, because creating it changes its parent's modification time. Sorting
    // keeps mere differences in order from looking like a change.
    std::vector<FolderMark> current_marks() const {
        std::vector<std::string> paths = string_list(FcConfigGetFontDirs(config));
        std::sort(paths.begin(), paths.end());
        std::vector<FolderMark> marks;
        for (std::string& path : paths) {
            FolderMark mark{std::move(path)};
            struct stat st {};
            if (::stat(mark.path.c_str(), &st) == 0) {
                mark.exists = true;
                mark.mtime_ns = mtime_ns(st);
                mark.inode = st.st_ino;
            }
            marks.push_back(std::move(mark));
        }
        return marks;
    }

    // fontconfig names its configured folders together with every folder it
    // found below them, by the path it reached them on; only the configured
    // ones count, or a linked folder below one would let its target in.
    std::vector<fs::path> resolved_folders() const {
        const std::vector<std::string> dirs = string_list(FcConfigGetFontDirs(config));
        std::vector<fs::path> out;
        // With /f, /f/a and /g reported, only /f and /g remain.
        for (const std::string& dir : dirs) {
            const bool below_another = std::any_of(dirs.begin(), dirs.end(), [&](const std::string& other) {
                return other != dir && lies_inside(fs::path(dir).lexically_normal(), fs::path(other).lexically_normal());
            });
            if (below_another) continue;
            if (auto real = sys::real_path(dir)) out.push_back(*real);
        }
        return out;
    }

    // The reference points into `files` and holds only until that entry is replaced or dropped, so
    // use it before the next rebuild.
    const std::optional<FontNames>& names_of(const std::string& path, std::uint64_t size, std::int64_t mtime,
                                             const sys::FileDescriptor& fd) {
        auto found = files.find(path);
        if (found == files.end() || found->second.size != size || found->second.mtime_ns != mtime)
            found = files.insert_or_assign(path, FileMark{size, mtime, read_names(fd, size)}).first;
        return found->second.names;
    }

    // One registration: kept only when it is a TrueType or OpenType file
    // that `read` would hand out.
    std::optional<SystemFont> entry(const std::string& path, const std::string& fallback) {
        if (!is_font_file_name(path)) return std::nullopt;
        auto real = sys::real_path(path);
        if (!real || !inside_any(*real, folders)) return std::nullopt;
        // O_NONBLOCK keeps the open from hanging on a named pipe. Type, size and time are then
        // taken from the descriptor, so they describe the very file the names are read from.
        auto fd = sys::open(*real, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (!fd) return std::nullopt;
        auto st = sys::fstat(*fd);
        if (!st || !S_ISREG(st->st_mode)) return std::nullopt;
        const auto& names = names_of(path, static_cast<std::uint64_t>(st->st_size), mtime_ns(*st), *fd);
        // Only the listed text is made valid UTF-8; the cache key and the path that was opened
        // keep their raw bytes.
        return named(names, valid_utf8(fallback), valid_utf8(path));
    }

    void build() {
        // Has to come first, since `entry` tests each file against `folders`.
        folders = resolved_folders();
        std::vector<std::pair<std::string, std::string>> registered;  // path, fontconfig's family
        FcPattern* pattern = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, nullptr);
        // The empty pattern matches every font. A failed allocation leaves `set` null, and the
        // list simply ends up empty.
        FcFontSet* set = pattern && objects ? FcFontList(config, pattern, objects) : nullptr;
        for (int i = 0; set && i < set->nfont; ++i) {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
            // Later faces of a collection and the named instances of a variable font share the file.
            if (FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index) == FcResultMatch && index != 0) continue;
            FcChar8* family = nullptr;
            // Copied now because the strings belong to the pattern, which is freed together with
            // the set below.
            std::string path(reinterpret_cast<const char*>(file));
            std::string fallback = FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch
                                       ? std::string(reinterpret_cast<const char*>(family))
                                       : fs::path(path).stem().string();
            registered.emplace_back(std::move(path), std::move(fallback));
        }
        if (set) FcFontSetDestroy(set);
        if (objects) FcObjectSetDestroy(objects);
        if (pattern) FcPatternDestroy(pattern);

        // Pairs sort by path and then by family, so a path registered twice keeps its
        // alphabetically first family, whatever order fontconfig reported.
        std::sort(registered.begin(), registered.end());
        registered.erase(std::unique(registered.begin(), registered.end(),
                                     [](const auto& a, const auto& b) { return a.first == b.first; }),
                         registered.end());
        fonts.clear();
        std::map<std::string, FileMark> kept;
        for (const auto& [path, fallback] : registered) {
            if (auto font = entry(path, fallback)) fonts.push_back(std::move(*font));
            // Looked up after `entry`, which may just have added or renewed the names. Files no
            // longer registered are left behind, so the cache does not grow without end.
            if (auto found = files.find(path); found != files.end()) kept.insert(*found);
        }
        files = std::move(kept);
    }
};

SystemFontRegistry::SystemFontRegistry() : m_state(std::make_unique<State>()) {}
SystemFontRegistry::~SystemFontRegistry() = default;

// The caller must hold `m_mutex`.
void SystemFontRegistry::bring_up_to_date() {
    if (m_state->config && m_state->current_marks() == m_state->marks) return;
    if (m_state->config) FcConfigDestroy(m_state->config);
    m_state->config = FcInitLoadConfigAndFonts();
    // With `config` null, the next call tries to load again.
    if (!m_state->config) {
        m_state->marks.clear();
        m_state->folders.clear();
        m_state->fonts.clear();
        return;
    }
    // The marks are taken before the files are read, so a folder that changes during the build
    // differs at the next call.
    m_state->marks = m_state->current_marks();
    m_state->build();
    ++m_builds;
}

std::vector<SystemFont> SystemFontRegistry::list() {
    std::lock_guard lock(m_mutex);
    bring_up_to_date();
    return m_state->fonts;
}

std::vector<fs::path> SystemFontRegistry::font_folders() {
    std::lock_guard lock(m_mutex);
    bring_up_to_date();
    return m_state->folders;
}

// The lock is held only inside `font_folders`, which returns a copy; the file itself is read
// without blocking other callers.
fw::Result<std::string> SystemFontRegistry::read(const fs::path& path) {
    const fs::path real = TRY(sys::real_path(path));
    const std::vector<fs::path> folders = font_folders();
    if (!inside_any(real, folders)) return fw::Error::from_text(std::string(kOutsideFontFolders));
    // The resolved path holds no link, and O_NOFOLLOW keeps one put in its
    // place meanwhile from being followed; where the opened file really is
    // is checked once more below.
    sys::FileDescriptor fd = TRY(sys::open(real, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    // O_NOFOLLOW covers just the last component of a path, and a folder higher up could have been
    // swapped. This link names the file that was really opened.
    const fs::path opened = TRY(sys::real_path("/proc/self/fd/" + std::to_string(fd.get())));
    if (!inside_any(opened, folders)) return fw::Error::from_text(std::string(kOutsideFontFolders));
    const struct stat st = TRY(sys::fstat(fd));
    if (!S_ISREG(st.st_mode)) return fw::Error::from_text("not a regular file");
    if (static_cast<std::uint64_t>(st.st_size) > kMaxSystemFontBytes)
        return fw::Error::from_text("font file larger than 32 MiB");
    // Asking for one byte beyond the limit reveals a file that grew after its size was checked.
    std::string bytes = TRY(sys::read_up_to(fd, kMaxSystemFontBytes + 1));
    if (bytes.size() > kMaxSystemFontBytes) return fw::Error::from_text("font file larger than 32 MiB");
    return bytes;
}

SystemFontRegistry& system_fonts() {
    static SystemFontRegistry registry;
    return registry;
}

}  // namespace tsr::fonts
