/*
 * Runs the font registry against real files in a temporary folder with a fontconfig configuration
 * of its own. The fixture points FONTCONFIG_FILE there before the registry is first used and
 * restores the variable afterwards. The tests write fonts, links and damaged files, then check
 * three things: which files are listed and under what names, when the list is rebuilt, and which
 * paths can be read.
 */
#include "fonts/system_fonts.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "fonts/name_table.h"

namespace tsr::fonts {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, not an error.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The stream is a temporary, so the file is written and closed by the end of the statement and the
// registry can read it straight away.
void spill(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A font whose records of the names the listing uses all point past the
// table's storage, and whose other records stay as they were.
std::string with_names_outside(std::string font) {
    // `data` stays valid while bytes are changed below, because overwriting characters in place
    // does not move the string's buffer.
    const auto* data = reinterpret_cast<const std::uint8_t*>(font.data());
    auto span = find_name_table({data, std::min(font.size(), kFontHeadBytes)}, font.size());
    if (!span) return font;
    const std::size_t table = span->offset;
    // Font files store numbers big-endian.
    auto at16 = [&](std::size_t at) { return static_cast<unsigned>(data[at] << 8 | data[at + 1]); };
    const unsigned count = at16(table + 2);
    for (unsigned i = 0; i < count; ++i) {
        // Records follow a 6-byte header and take 12 bytes each, with the ID at 6, the length at 8
        // and the offset at 10. Record 2 therefore starts 30 bytes into the table.
        const std::size_t record = table + 6 + 12 * i;
        const unsigned id = at16(record + 6);
        if (id == 1 || id == 4 || id == 16) {
            // Replacing the high byte makes the length at least 0x7F00, or 32,512 bytes, and the
            // offset becomes 0xFFF0, or 65,520. The rest of the font is untouched, so fontconfig
            // can still register it.
            font[record + 8] = '\x7F';  // length
            font[record + 10] = '\xFF';  // offset
            font[record + 11] = '\xF0';
        }
    }
    return font;
}

// fontconfig over a folder of the test's own, with its cache beside it,
// so that neither the machine's fonts nor its cache change an answer.
class SystemFontsTest : public ::testing::Test {
protected:
    SystemFontsTest() {
        // `mkdtemp` writes the chosen name over the X characters, so it needs an array it can
        // modify.
        char pattern[] = "/tmp/tsr-fonts-XXXXXX";
        m_dir = fs::path(::mkdtemp(pattern));
        m_fonts = m_dir / "fonts";
        fs::create_directories(m_fonts);
        fs::create_directories(m_dir / "outside");
        // The second folder is never created: a configured folder that does not exist must not
        // disturb the listing.
        std::ostringstream conf;
        conf << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
             << "  <dir>" << m_fonts.native() << "</dir>\n  <dir>" << (m_dir / "missing").native() << "</dir>\n"
             << "  <cachedir>" << (m_dir / "cache").native() << "</cachedir>\n</fontconfig>\n";
        spill(m_dir / "fonts.conf", conf.str());
        if (const char* previous = ::getenv("FONTCONFIG_FILE")) m_previous = previous;
        ::setenv("FONTCONFIG_FILE", (m_dir / "fonts.conf").c_str(), 1);
    }
    ~SystemFontsTest() override {
        // The environment belongs to the whole process, so it is put back for whatever runs next.
        // A variable that was unset is removed again, not left empty.
        if (m_previous) ::setenv("FONTCONFIG_FILE", m_previous->c_str(), 1);
        else ::unsetenv("FONTCONFIG_FILE");
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    static std::string dejavu(const char* name) { return slurp(fs::path(TSR_TEST_FONT_DIR) / name); }

    fs::path m_dir;
    fs::path m_fonts;
    std::optional<std::string> m_previous;
    // Built before the constructor's body sets FONTCONFIG_FILE, which works because the
    // configuration is loaded on first use only.
    SystemFontRegistry m_registry;
};

// Covers the listing in one folder tree: names from the table, the fallback when the table gives
// none, and files that must be left out.
TEST_F(SystemFontsTest, ListsEachRegisteredFileByTheNamesInItsOwnTable) {
    spill(m_fonts / "DejaVuSans.ttf", dejavu("DejaVuSans.ttf"));
    spill(m_fonts / "bold/DejaVuSans-Bold.ttf", dejavu("DejaVuSans-Bold.ttf"));
    // The same font again, under another name with its extension in capitals.
    spill(m_fonts / "copies/SANS.TTF", dejavu("DejaVuSans.ttf"));
    // A file name that is not UTF-8 reaches the page with U+FFFD in its place.
    spill(m_fonts / "caf\xE9.ttf", dejavu("DejaVuSansMono.ttf"));
    // fontconfig accepts this file, but its table names nothing we read.
    spill(m_fonts / "odd.ttf", with_names_outside(dejavu("DejaVuSerif.ttf")));
    // Not listed: cut short, not a font, a collection's extension, and
    // links out of the font folders.
    spill(m_fonts / "damaged.ttf", dejavu("DejaVuSansMono.ttf").substr(0, 3000));
    spill(m_fonts / "notes.ttf", "not a font at all, only named like one");
    spill(m_dir / "outside/DejaVuSansMono.ttf", dejavu("DejaVuSansMono.ttf"));
    // fontconfig can reach both links from its folder, but their targets resolve to places outside
    // it.
    fs::create_symlink(m_dir / "outside/DejaVuSansMono.ttf", m_fonts / "escape.ttf");
    fs::create_symlink(m_dir / "outside", m_fonts / "escaped-folder");
    // A link that stays inside is listed under its own path.
    fs::create_symlink(m_fonts / "bold/DejaVuSans-Bold.ttf", m_fonts / "linked.ttf");

    struct Expected {
        fs::path path;
        const char* name;
        const char* family;
    };
    // In the order of the raw path bytes, where capitals come before small letters:
    // "DejaVuSans.ttf", then "bold", "caf", "copies", "linked" and "odd".
    const std::vector<Expected> expected = {
        {m_fonts / "DejaVuSans.ttf", "DejaVu Sans", "DejaVu Sans"},
        {m_fonts / "bold/DejaVuSans-Bold.ttf", "DejaVu Sans Bold", "DejaVu Sans"},
        {m_fonts / "caf\uFFFD.ttf", "DejaVu Sans Mono", "DejaVu Sans Mono"},
        {m_fonts / "copies/SANS.TTF", "DejaVu Sans", "DejaVu Sans"},
        {m_fonts / "linked.ttf", "DejaVu Sans Bold", "DejaVu Sans"},
        // fontconfig's own family name stands in.
        {m_fonts / "odd.ttf", "odd", "odd"},
    };
    const std::vector<SystemFont> fonts = m_registry.list();
    // Stops the test on a different count, since the loop indexes both lists together.
    ASSERT_EQ(fonts.size(), expected.size());
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        EXPECT_EQ(fonts[i].path, expected[i].path.native()) << i;
        EXPECT_EQ(fonts[i].name, expected[i].name) << fonts[i].path;
        EXPECT_EQ(fonts[i].family, expected[i].family) << fonts[i].path;
    }
}

// `builds` tells a cached answer from a rebuilt one, which the returned fonts alone could not
// show.
TEST_F(SystemFontsTest, AnswersFromTheCacheUntilAFontFolderChanges) {
    spill(m_fonts / "DejaVuSans.ttf", dejavu("DejaVuSans.ttf"));
    ASSERT_EQ(m_registry.list().size(), 1u);
    EXPECT_EQ(m_registry.list().size(), 1u);
    EXPECT_EQ(m_registry.builds(), 1);

    // Creating "deeper" changes the modification time of the configured folder, and that is what
    // gives the new file away.
    spill(m_fonts / "deeper/DejaVuSerif.ttf", dejavu("DejaVuSerif.ttf"));
    auto fonts = m_registry.list();
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(fonts[1].name, "DejaVu Serif");
    EXPECT_EQ(m_registry.builds(), 2);

    // A new file in a folder found below a configured one.
    spill(m_fonts / "deeper/DejaVuSans-Bold.ttf", dejavu("DejaVuSans-Bold.ttf"));
    EXPECT_EQ(m_registry.list().size(), 3u);
    fs::remove(m_fonts / "DejaVuSans.ttf");
    EXPECT_EQ(m_registry.list().size(), 2u);
    // One build each for the first listing, the new folder, the file added inside it and the
    // removal.
    EXPECT_EQ(m_registry.builds(), 4);
}

TEST_F(SystemFontsTest, ReadsOnlyRegularFilesInsideTheFontFolders) {
    const std::string sans = dejavu("DejaVuSans.ttf");
    spill(m_fonts / "DejaVuSans.ttf", sans);
    spill(m_dir / "outside/DejaVuSans.ttf", sans);
    // Shares its beginning with the font folder's name but is a different folder, so a plain
    // string prefix test would wrongly accept it.
    spill(m_dir / "fonts-more/DejaVuSans.ttf", sans);
    fs::create_symlink(m_dir / "outside/DejaVuSans.ttf", m_fonts / "escape.ttf");
    fs::create_symlink(m_dir / "outside", m_fonts / "escaped-folder");
    // The reverse of the links above: it lies outside but leads to a file inside, and is readable
    // because the resolved path decides.
    fs::create_symlink(m_fonts / "DejaVuSans.ttf", m_dir / "outside/back-in.ttf");
    fs::create_directories(m_fonts / "folder.ttf");
    {
        std::ofstream big(m_fonts / "big.ttf", std::ios::binary);
        // Seeking to the limit and writing one byte gives a size of 32 MiB plus one, the smallest
        // that is refused, without writing all that data.
        big.seekp(static_cast<std::streamoff>(kMaxSystemFontBytes));
        big.put('x');
    }

    const std::string outside(kOutsideFontFolders);
    struct Case {
        fs::path path;
        std::string answer;  // the bytes' first four, or the failure
    };
    // The font folder itself passes the folder check, as a folder counts as inside itself, and is
    // turned down only for not being a regular file.
    const std::vector<Case> cases = {
        {m_fonts / "DejaVuSans.ttf", sans.substr(0, 4)},
        {m_dir / "outside/../fonts/./DejaVuSans.ttf", sans.substr(0, 4)},
        {m_dir / "outside/back-in.ttf", sans.substr(0, 4)},
        {m_dir / "outside/DejaVuSans.ttf", outside},
        {m_dir / "fonts-more/DejaVuSans.ttf", outside},
        {m_fonts / "../outside/DejaVuSans.ttf", outside},
        {m_fonts / "escape.ttf", outside},
        {m_fonts / "escaped-folder/DejaVuSans.ttf", outside},
        {"/etc/passwd", outside},
        {"/proc/self/environ", outside},
        {m_fonts / "missing.ttf", "No such file or directory"},
        {m_dir / "missing/x.ttf", "No such file or directory"},
        {m_fonts / "folder.ttf", "not a regular file"},
        {m_fonts, "not a regular file"},
        {m_fonts / "big.ttf", "font file larger than 32 MiB"},
    };
    for (const Case& c : cases) {
        auto read = m_registry.read(c.path);
        const std::string answer = read ? read->substr(0, 4) : read.error().text();
        EXPECT_EQ(answer, c.answer) << c.path;
        // The first four bytes alone would not show a shortened read. Each readable path here
        // leads to the same font, so the full contents can be compared.
        if (read) EXPECT_EQ(*read, sans) << c.path;
    }
}

}  // namespace
}  // namespace tsr::fonts
