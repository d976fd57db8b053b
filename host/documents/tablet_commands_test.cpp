// The tablet build's document commands as this platform serves them: the
// same refusals for bad input, staging where the tablet would stage, and
// "iOS only" where its document system would take over.
#include <gtest/gtest.h>

#include "documents/tablet_staging.h"
#include "documents/testing/export_json.h"
#include "documents/testing/test_data.h"
#include "tests/command_fixture.h"

namespace tsr::documents {
namespace {

namespace fs = std::filesystem;
using Kind = fw::InvokeReply::Kind;
using json = nlohmann::json;

using testing::bytes_json;
using testing::named_json;

constexpr const char* kUuid = "0b7c7f7e-3c55-4b8c-9d52-2f3a6c1e9a10";
// Starts with the JPEG signature FF D8 FF, so the content check takes it under a .jpg name and
// refuses it under .png.
const std::string kJpeg = "\xff\xd8\xff\xe0 jpeg";

class TabletCommandsTest : public testing::CommandTest {
protected:
    // Points the state folder into the test's own folder, so that what the commands stage lands
    // there and goes away with it. The variable belongs to the whole process, so the destructor
    // has to clear it for later tests.
    TabletCommandsTest() { ::setenv("XDG_STATE_HOME", (m_dir / "state").c_str(), 1); }
    ~TabletCommandsTest() override { ::unsetenv("XDG_STATE_HOME"); }

    fs::path staging() const { return m_dir / "state" / kAppIdentifier / kStagingFolder; }
    // A staging folder that was never created counts as empty; the iterator would throw on it.
    // Zero therefore covers both "nothing was staged" and "all of it was removed".
    std::size_t staged_folders() const {
        if (!fs::exists(staging())) return 0;
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(staging()), fs::directory_iterator()));
    }
};

TEST_F(TabletCommandsTest, StageMediaKeepsTheCopyAndAnswersItsPath) {
    const fw::InvokeReply reply = invoke("ios_stage_media", json{{"name", "photo.JPG"}, {"data", bytes_json(kJpeg)}}.dump());
    ASSERT_EQ(reply.kind, Kind::Json) << reply.body;
    const fs::path staged = json::parse(reply.body).get<std::string>();
    EXPECT_EQ(staged.filename(), "photo.JPG");
    // Exactly one folder, the call's own, lies between the staging folder and the file.
    EXPECT_EQ(staged.parent_path().parent_path(), staging());
    EXPECT_EQ(testing::read_file(staged), kJpeg);

    // The bytes are a good JPEG in every row, so each refusal comes from the name: an extension
    // that is not on the list, one that does not fit the content, or a name that is not a plain
    // file name.
    const std::pair<json, const char*> refused[] = {
        {{{"name", "clip.mov"}, {"data", bytes_json(kJpeg)}}, "publication.invalid"},
        {{{"name", "photo.png"}, {"data", bytes_json(kJpeg)}}, "publication.invalid"},
        {{{"name", "../photo.jpg"}, {"data", bytes_json(kJpeg)}}, "iosDocuments.error.name"},
        {{{"name", ".."}, {"data", bytes_json(kJpeg)}}, "iosDocuments.error.name"},
    };
    for (const auto& [body, code] : refused) EXPECT_EQ(invoke("ios_stage_media", body.dump()).body, code) << body;
    // Only the first call left a folder, because the refused ones fail before anything is staged.
    EXPECT_EQ(staged_folders(), 1u);
}

TEST_F(TabletCommandsTest, SaveFilesChecksStagesAndLeavesNothingBehind) {
    const json pdf = named_json("sheet.pdf", "%PDF-1.4");
    struct Case {
        std::string target;
        json files;
        const char* answer;
    };
    json with_sidecar = named_json("rose.exp", "1");
    with_sidecar["sidecars"] = json::array({{{"ext", "inf"}, {"data", bytes_json("I")}}});
    // The rows stop at different depths. The empty list, the sidecar and the false PDF are refused
    // before staging. The repeated name fails while the files are being written, and the target
    // "x" only at the publish step, so those two also test the removal of a folder that already
    // exists.
    const Case cases[] = {
        {kUuid, json::array({pdf}), "iOS only"},
        {"x", json::array({pdf}), "iosDocuments.error.access"},
        {kUuid, json::array(), "iosDocuments.error.name"},
        {kUuid, json::array({pdf, pdf}), "iosDocuments.error.name"},
        {kUuid, json::array({with_sidecar}), "publication.invalid"},
        {kUuid, json::array({named_json("sheet.pdf", "PDF")}), "publication.invalid"},
    };
    for (const Case& c : cases) {
        const fw::InvokeReply reply = invoke("ios_save_files", json{{"targetId", c.target}, {"files", c.files}}.dump());
        // Even the first row, whose input is all valid, is answered as an error: this command has
        // no successful outcome here.
        EXPECT_EQ(reply.kind, Kind::Error);
        EXPECT_EQ(reply.body, c.answer) << c.files;
    }
    EXPECT_EQ(staged_folders(), 0u);
}

TEST_F(TabletCommandsTest, AdoptDocumentTakesOnlyAChosenDocumentByItsExtension) {
    // `chosen` writes a file and puts it on the allow-list, while `write` only writes it, so the
    // last row fails despite its good extension. Case does not matter, only the last extension
    // counts, and a bare ".tsr" does not count as having one.
    const std::pair<std::string, const char*> cases[] = {
        {chosen("rose.TSR").string(), "iOS only"},
        {chosen("rose.tsrstitch").string(), "iOS only"},
        {chosen("rose.tsr.bak").string(), "iosDocuments.error.access"},
        {chosen(".tsr").string(), "iosDocuments.error.access"},
        {write("unchosen.tsr").string(), "iosDocuments.error.access"},
    };
    for (const auto& [path, answer] : cases) {
        EXPECT_EQ(invoke("ios_adopt_document", json{{"path", path}}.dump()).body, answer) << path;
    }
}

}  // namespace
}  // namespace tsr::documents
