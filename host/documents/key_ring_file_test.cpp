// The document key ring read from the configuration: created when missing,
// read as it stands otherwise, refused without a word of its keys, and the
// program's own key still opens the files sealed with it.
#include "documents/key_ring_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <fstream>
#include <functional>

#include "framework/log_sink.h"

#include "documents/testing/folder_test.h"
#include "documents/testing/test_data.h"

namespace tsr::documents {
namespace {

namespace fs = std::filesystem;

using KeyRingFileTest = testing::FolderTest;

// Starts from a folder whose parent is missing too, so the load has to create both levels, the
// file and its ring in a single call.
TEST_F(KeyRingFileTest, AMissingFileIsCreatedPrivateWithTheProgramsRing) {
    const fs::path folder = m_dir / "config" / "com.fernwaldstudio.tessaryn";
    auto ring = load_key_ring(folder);
    ASSERT_TRUE(ring) << ring.error().text();
    EXPECT_TRUE(ring->production);
    EXPECT_EQ(ring->current_key_id, "project-2026-01");
    ASSERT_EQ(ring->keys.size(), 1u);
    // Comparing with builtin_key_ring() shows that the key came through base64 and JSON unchanged.
    EXPECT_EQ(ring->keys[0].key, builtin_key_ring().keys[0].key);

    struct stat file {}, dir {};
    ASSERT_EQ(::stat((folder / kKeyRingFileName).c_str(), &file), 0);
    ASSERT_EQ(::stat(folder.c_str(), &dir), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_EQ(dir.st_mode & 0777, 0700u);
    // Exactly one entry means that the temporary file written before the rename is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    // Read again as it stands, not written a second time.
    const std::string text = testing::read_file(folder / kKeyRingFileName);
    EXPECT_EQ(parse_key_ring(text)->keys[0].key, ring->keys[0].key);
    // The second load finds the file and must not go through creation again; the next line
    // compares the whole text to show it.
    ASSERT_TRUE(load_key_ring(folder));
    EXPECT_EQ(testing::read_file(folder / kKeyRingFileName), text);
}

// Puts a second key after the ring's own and makes neither id the default current one by accident:
// the current id must come from the file, and the keys must keep the file's order.
TEST_F(KeyRingFileTest, ARingOfItsOwnIsUsedAsItStands) {
    KeyRing own = test_key_ring();
    own.keys.push_back(builtin_key_ring().keys[0]);
    std::ofstream(m_dir / kKeyRingFileName) << key_ring_text(own);
    auto ring = load_key_ring(m_dir);
    ASSERT_TRUE(ring) << ring.error().text();
    EXPECT_EQ(ring->current_key_id, "test-key-1");
    ASSERT_EQ(ring->keys.size(), 2u);
    EXPECT_EQ(ring->keys[0].key, own.keys[0].key);
    EXPECT_EQ(ring->keys[1].id, "project-2026-01");
}

TEST_F(KeyRingFileTest, AMalformedRingIsRefusedWithoutItsBytes) {
    // Four characters of base64 carry three bytes, so 44 characters with one '=' at the end give
    // 33 - 1 = 32 bytes, the length key_of_text accepts.
    const std::string key = "oKGio6SlpqeoqaqrrK2ur7CxsrO0tba3uLm6u7y9vr8=";  // 32 bytes
    // The same 44 characters in length but with two '=' give 33 - 2 = 31 bytes. It is valid base64
    // and fails on its length alone.
    const std::string secret = "c2MpxzL4FYwjrN6nFr8cGB1vmMNfla9pTWLyAKR3Aa==";  // 31 bytes
    struct Case {
        const char* name;
        std::string text;
        // Only a part of the expected message, so a case can name the reason without the full
        // wording.
        const char* what;
    } cases[] = {
        {"not JSON", "{" + secret, "the file is not a JSON object"},
        {"a list", "[]", "the file is not a JSON object"},
        {"no current id", R"({"keys": []})", "currentKeyId is not"},
        {"a current id with a space", R"({"currentKeyId": "a b", "keys": []})", "currentKeyId is not"},
        {"no keys", R"({"currentKeyId": "k"})", "keys is not a list"},
        {"a key of 31 bytes", R"({"currentKeyId": "k", "keys": [{"id": "k", "key": ")" + secret + "\"}]}",
         "the key of k is not the base64 text of 32 bytes"},
        {"a key that is no base64", R"({"currentKeyId": "k", "keys": [{"id": "k", "key": "ab!d"}]})", "the key of k is not"},
        {"a key id too long",
         R"({"currentKeyId": "k", "keys": [{"id": ")" + std::string(65, 'k') + R"(", "key": ")" + key + "\"}]}",
         "a key id is not"},
        {"the current key missing", R"({"currentKeyId": "k", "keys": [{"id": "j", "key": ")" + key + "\"}]}",
         "no key has the id k"},
        {"a ring nested in another object",
         R"({"ring": {"currentKeyId": "k", "keys": [{"id": "k", "key": ")" + key + "\"}]}}", "currentKeyId is not"},
        {"a key nested in a list", R"({"currentKeyId": "k", "keys": [[{"id": "k", "key": ")" + key + "\"}]]}",
         "a key is not an object"},
    };
    // The cases follow the order of the parser's tests: the object, the current id, the list, each
    // key, and last the match of the two. Each text is sound up to the point it is meant to fail
    // at; the id of 65 characters, for instance, is one over the limit and has a good key beside
    // it.
    for (const Case& c : cases) {
        std::ofstream(m_dir / kKeyRingFileName, std::ios::trunc) << c.text;
        auto ring = load_key_ring(m_dir);
        ASSERT_FALSE(ring) << c.name;
        const std::string& text = ring.error().text();
        // The expected start joins two layers: load_key_ring adds the file's name, and malformed()
        // adds the words after it. A failure from reading the file would lack the second part.
        EXPECT_NE(text.find("document key ring " + (m_dir / kKeyRingFileName).string() + ": not a document key ring: "),
                  std::string::npos)
            << c.name << ": " << text;
        EXPECT_NE(text.find(c.what), std::string::npos) << c.name << ": " << text;
        // Sixteen characters are enough to notice a message that quotes just the start of a key.
        // Both texts are looked for in every case, whichever of them the file holds.
        EXPECT_EQ(text.find(secret.substr(0, 16)), std::string::npos) << c.name;
        EXPECT_EQ(text.find(key.substr(0, 16)), std::string::npos) << c.name;
    }
    // A folder where the file should be.
    fs::remove(m_dir / kKeyRingFileName);
    // Opening a folder for reading succeeds, so the refusal comes from the file type found by
    // fstat and not from open.
    fs::create_directory(m_dir / kKeyRingFileName);
    EXPECT_FALSE(load_key_ring(m_dir));
}

// What stands where the ring should be is looked at before a byte is read:
// a pipe would hold the start for ever, a link to a device would read
// without end. Each refusal answers the file and the reason, and the log
// says the same without a byte of the file.
TEST_F(KeyRingFileTest, OnlyARegularFileOfBoundedSizeIsReadAsTheRing) {
    // Each case puts one thing at this same path, which lets the expected answers be built from a
    // single name.
    const fs::path file = m_dir / kKeyRingFileName;
    const std::string secret = "c2MpxzL4FYwjrN6nFr8cGB1vmMNfla9pTWLyAKR3Aa==";
    struct Case {
        const char* name;
        // Run just before the read, when the path has been cleared, so a case does not depend on
        // what the one before it left.
        std::function<void()> make;
        // The whole reason, as it is compared for equality below and not searched for.
        const char* reason;
    } cases[] = {
        {"an empty file", [&] { std::ofstream(file, std::ios::trunc); }, "the file is empty"},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "not a regular file"},
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", file); }, "a symbolic link, not a regular file"},
        {"a link to a good ring",
         [&] {
             // The target is a ring that would load by itself, so the refusal can only be due to
             // the link.
             std::ofstream(m_dir / "elsewhere.json") << key_ring_text(test_key_ring());
             fs::create_symlink(m_dir / "elsewhere.json", file);
         },
         "a symbolic link, not a regular file"},
        {"a folder", [&] { fs::create_directory(file); }, "not a regular file"},
        {"a file over 64 KiB", [&] { std::ofstream(file) << "{\"k\": \"" << secret << std::string(kMaxKeyRingFileSize, ' ') << "\"}"; },
         "larger than 64 KiB"},
        {"a file its owner may not read",
         [&] {
             // The text starts with the secret, so a message that quoted the content would be
             // caught below. The mode is taken away after the write because it would otherwise
             // stop the write itself.
             std::ofstream(file) << "{" << secret;
             fs::permissions(file, fs::perms::none);
         },
         "Permission denied"},
    };
    // The log stands in a subfolder beside the ring's file, so clearing the ring's path between
    // cases leaves it alone.
    const fs::path log = m_dir / "log" / "tessaryn.log";
    fs::create_directories(log.parent_path());
    ASSERT_TRUE(fw::install_log_sink({.file = log, .to_stdout = false}));
    for (const Case& c : cases) {
        // The system's own user reads whatever the mode says.
        if (std::string_view(c.reason) == "Permission denied" && ::geteuid() == 0) continue;
        // A case may have left a file, a pipe, a link or a folder. remove_all handles them all,
        // and for a link it removes the link and not its target.
        fs::remove_all(file);
        c.make();
        DocumentKeys keys = read_document_keys(m_dir);
        ASSERT_FALSE(keys.ring) << c.name;
        // Three parts, one to a line: the code the page knows, the path and the bare reason. The
        // path must not appear a second time inside the reason.
        EXPECT_EQ(keys.unusable().text(), "documents.keyRing\n" + file.string() + "\n" + c.reason) << c.name;
        const std::string logged = testing::read_file(log);
        EXPECT_NE(logged.find("document key ring " + file.string() + " cannot be used: " + c.reason), std::string::npos)
            << c.name << ": " << logged;
        EXPECT_EQ(logged.find(secret.substr(0, 16)), std::string::npos) << c.name;
        // Loads the same file through the other entry. It must give the same reason, here behind
        // the file's name on one line. This also shows that the first attempt did not repair or
        // replace what it refused.
        EXPECT_EQ(load_key_ring(m_dir).error().text(), "document key ring " + file.string() + ": " + c.reason) << c.name;
    }
    // The sink was installed by a plain call and not by the fixture, so the test takes it down
    // itself before its folder is no longer of use.
    fw::uninstall_log_sink();
}

// A ring that others may read is made the owner's alone before it is used.
TEST_F(KeyRingFileTest, ARingOthersMayReadIsMadePrivateAndLogged) {
    const fs::path file = m_dir / kKeyRingFileName;
    const fs::path log = m_dir / "log" / "tessaryn.log";
    fs::create_directories(log.parent_path());
    ASSERT_TRUE(fw::install_log_sink({.file = log, .to_stdout = false}));
    // Three ways to be too open: readable by group and others, writable by them as well, and
    // readable by the group alone. In the last, 0640 & 077 is 040, which is still not zero.
    for (const auto& [mode, text] : {std::pair{0644u, "0644"}, std::pair{0666u, "0666"}, std::pair{0640u, "0640"}}) {
        // A new file for each round, since the load before has already set the old one to 0600. In
        // the first round there is nothing to remove, which is no error.
        fs::remove(file);
        // The stream is a temporary, so it is closed and its text is written out by the end of
        // this statement, before the mode is changed.
        std::ofstream(file) << key_ring_text(test_key_ring());
        // chmod sets the exact mode, whereas the mode a new file gets depends on the umask.
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        DocumentKeys keys = read_document_keys(m_dir);
        ASSERT_TRUE(keys.ring) << text << ": " << keys.ring.error().text();
        EXPECT_EQ(keys.ring->current_key_id, "test-key-1");
        // Compares all permission bits, so 0600 exactly is required; a ring that merely lost its
        // read bits for others would fail.
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write) << text;
        // The log keeps the lines of earlier rounds, so the mode within the searched text is what
        // ties the match to this round.
        EXPECT_NE(testing::read_file(log).find("document key ring " + file.string() + " was readable by others (mode " +
                                               text + "); made private (0600)"),
                  std::string::npos)
            << text;
    }
    fw::uninstall_log_sink();
}

// A project sealed by the program under its own key when that key was
// chosen: it must open as long as the program reads files.
TEST_F(KeyRingFileTest, FilesSealedWithTheProgramsKeyStillOpen) {
    const std::string sealed = testing::read_file(fs::path(TSR_DOCUMENTS_TEST_DATA) / "rose-project-2026-01.tsr");
    // The folder holds no ring yet, so this load creates the default file, and the key used below
    // has been through the disk.
    auto ring = load_key_ring(m_dir);
    ASSERT_TRUE(ring) << ring.error().text();
    auto document = decode_document(*ring, sealed);
    ASSERT_TRUE(document) << document.error().text();
    EXPECT_EQ(document->kind, 1);
    // The 29 characters end just after the "v that opens the next field's name, so the test fixes
    // the kind of document without depending on what follows.
    EXPECT_EQ(document->body.substr(0, 29), R"({"kind":"tessaryn-project","v)");
    ASSERT_TRUE(document->second);
    // A PNG file starts with one byte that is not text, followed by the letters PNG, hence the
    // offset of 1.
    EXPECT_EQ(document->second->substr(1, 3), "PNG");
    // The same bytes with another ring must fail, which shows that the success above depends on
    // the program's key.
    EXPECT_EQ(decode_document(test_key_ring(), sealed).error().text(), "documents.key");
}

}  // namespace
}  // namespace tsr::documents
