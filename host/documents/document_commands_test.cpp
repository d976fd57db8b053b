// The protected-document commands through the dispatcher, with a project
// the program sealed under its own key: what the page receives, and what
// it is refused for a path the user never chose.
#include <gtest/gtest.h>

#include "document-codec/container.h"
#include "documents/document_stores.h"
#include "documents/key_ring_file.h"
#include "documents/known_files.h"
#include "documents/testing/test_data.h"
#include "tests/command_fixture.h"
#include "framework/base64.h"

namespace tsr::documents {
namespace {

namespace fs = std::filesystem;
using Kind = fw::InvokeReply::Kind;

std::string path_body(const fs::path& path) { return nlohmann::json{{"path", path.native()}}.dump(); }

// Gives the application a key ring but no document stores; a test that prepares, publishes or
// writes recovery slots adds the stores itself.
class ProtectedCommandsTest : public testing::CommandTest {
protected:
    ProtectedCommandsTest() {
        // The program's ring, as a first start creates it in its configuration.
        m_app->manage(DocumentKeys{load_key_ring(m_dir / "config")});
    }

    const std::string m_sealed = testing::read_file(fs::path(TSR_DOCUMENTS_TEST_DATA) / "rose-project-2026-01.tsr");
    const std::string m_project = testing::read_file(fs::path(TSR_DOCUMENTS_TEST_DATA) / "rose-project.json");
};

TEST_F(ProtectedCommandsTest, DecodeAnswersTheProjectInEachRequestForm) {
    // Writes each byte as a decimal number and a comma, then turns the last comma into the closing
    // bracket. The unsigned loop variable matters: as a signed char, 0xff would become -1, which
    // the request reader refuses.
    std::string array = "[";
    for (unsigned char c : m_sealed) array += std::to_string(c) + ",";
    array.back() = ']';
    // The `true` sends the body as raw bytes; the others go as JSON text. The last one holds the
    // unsealed project, which must answer the same as the sealed one.
    const std::pair<const char*, fw::InvokeReply> replies[] = {
        {"base64", invoke("document_decode", nlohmann::json{{"data", fw::base64_encode(m_sealed)}}.dump())},
        {"raw", invoke("document_decode", m_sealed, true)},
        {"array", invoke("document_decode", array)},
        {"plain", invoke("document_decode", nlohmann::json{{"data", fw::base64_encode(m_project)}}.dump())},
    };
    for (const auto& [form, reply] : replies) {
        EXPECT_EQ(reply.kind, Kind::Raw) << form << ": " << reply.body;
        EXPECT_EQ(reply.body, m_project) << form;
    }

    std::string tampered = m_sealed;
    tampered[tampered.size() / 2] ^= 0x04;
    // "[256]" already fails as a request; the empty "data" decodes to no bytes and fails only when
    // they are opened, since an empty document has no brace.
    const std::pair<std::string, const char*> failures[] = {
        {nlohmann::json{{"data", fw::base64_encode(tampered)}}.dump(), "documents.authentication"},
        {"[256]", "documents.invalid"},
        {R"({"data": ""})", "documents.invalid"},
        {"not json", "documents.invalid"},
    };
    for (const auto& [body, code] : failures) {
        fw::InvokeReply reply = invoke("document_decode", body);
        EXPECT_EQ(reply.kind, Kind::Error) << body;
        EXPECT_EQ(reply.body, code) << body;
    }
}

TEST_F(ProtectedCommandsTest, PreviewsOnlyForChosenPaths) {
    const fs::path rose = write("Documents/rose.tsr", m_sealed);
    const fs::path plain = write("Documents/plain.tsr", m_project);
    // Both command names are held to the same answers. The file is there and can be opened, so the
    // refusal is about the path alone.
    for (const char* command : {"document_preview", "read_document_preview"}) {
        fw::InvokeReply refused = invoke(command, path_body(rose));
        EXPECT_EQ(refused.kind, Kind::Error) << command;
        EXPECT_EQ(refused.body, kNotChosen) << command;
    }
    // Listed in the Documents folder, so chosen.
    ASSERT_EQ(invoke("list_documents", "{}").kind, Kind::Json);
    for (const char* command : {"document_preview", "read_document_preview"}) {
        fw::InvokeReply sealed = invoke(command, path_body(rose));
        ASSERT_EQ(sealed.kind, Kind::Json) << command << ": " << sealed.body;
        // The reply is a JSON text, so it is parsed before its start is compared; the raw body
        // would begin with a quotation mark.
        const std::string url = nlohmann::json::parse(sealed.body).get<std::string>();
        EXPECT_TRUE(url.starts_with("data:image/png;base64,iVBORw0KGgo")) << command;
        // A plain project has no preview section; that is null and no error.
        EXPECT_EQ(invoke(command, path_body(plain)).body, "null") << command;
        EXPECT_EQ(invoke(command, "{}").body,
                  std::string("invalid args `path` for command `") + command + "`: command " + command +
                      " missing required key path");
    }
}

TEST_F(ProtectedCommandsTest, WithoutAKeyRingDocumentsAnswerTheKeyCode) {
    // An application that was given no DocumentKeys at all. It is swapped in, so that the
    // fixture's own stays alive and can be put back at the end.
    auto app = fw::Builder().build(app_context(fw::AssetTable{}), std::make_unique<tsr::testing::FakeRuntime>());
    std::swap(m_app, app.value());
    EXPECT_EQ(invoke("document_decode", m_sealed, true).body, "documents.key");
    // Chosen first, or the preview would be refused for its path and say nothing about the ring.
    remember_chosen_path(write("rose.tsr", m_sealed));
    EXPECT_EQ(invoke("document_preview", path_body(m_dir / "rose.tsr")).body, "documents.key");
    std::swap(m_app, app.value());
}

// A ring file that gives no ring: every command that seals or opens says
// which file is at fault and why, instead of asking for another program.
TEST_F(ProtectedCommandsTest, ARingFileThatGivesNoRingIsNamedWithItsFault) {
    const fs::path config = m_dir / "damaged-config";
    fs::create_directories(config);
    write("damaged-config/document-keys.json", "{\"currentKeyId\": ");
    auto app = fw::Builder().build(app_context(fw::AssetTable{}), std::make_unique<tsr::testing::FakeRuntime>());
    std::swap(m_app, app.value());
    m_app->manage(read_document_keys(config));
    m_app->manage(make_document_stores(nullptr, m_dir / "local", m_dir / "data"));
    // Three parts, each on its own line: the code, the path of the file and the reason.
    const std::string fault = "documents.keyRing\n" + (config / "document-keys.json").string() +
                              "\nnot a document key ring: the file is not a JSON object";
    remember_chosen_path(write("rose.tsr", m_sealed));
    // Starting a session needs no ring. Its token is used below, so that a recovery_write is not
    // turned away as one of an earlier session.
    const nlohmann::json token = nlohmann::json::parse(invoke("recovery_begin", "{}").body)["token"];
    // The ring's fault comes before a complaint about the document: publishing the unknown id "x"
    // does not answer "documents.invalid". Clearing a slot with a null text fails just like
    // writing one.
    const std::pair<const char*, std::string> calls[] = {
        {"document_decode", nlohmann::json{{"data", fw::base64_encode(m_sealed)}}.dump()},
        {"document_preview", path_body(m_dir / "rose.tsr")},
        {"read_document_preview", path_body(m_dir / "rose.tsr")},
        {"document_prepare", nlohmann::json{{"kind", "project"}, {"json", m_project}, {"preview", nullptr}}.dump()},
        {"document_publish", R"({"documentId": "x", "name": "Rose.tsr"})"},
        {"recovery_write", nlohmann::json{{"slot", "hemforge.autosave"}, {"token", token}, {"revision", 1}, {"text", "t"}}.dump()},
        {"recovery_write", nlohmann::json{{"slot", "hemforge.autosave"}, {"token", token}, {"revision", 2}, {"text", nullptr}}.dump()},
        {"recovery_archive", R"({"slot": "hemforge:recent", "text": "[]"})"},
    };
    for (const auto& [command, body] : calls) {
        fw::InvokeReply reply = invoke(command, body);
        EXPECT_EQ(reply.kind, Kind::Error) << command;
        EXPECT_EQ(reply.body, fault) << command;
    }
    // Nothing to restore, and the start goes on.
    fw::InvokeReply read = invoke("recovery_read", R"({"slot": "hemforge.autosave"})");
    EXPECT_EQ(read.kind, Kind::Raw);
    EXPECT_EQ(read.body, "");
    std::swap(m_app, app.value());
}

TEST_F(ProtectedCommandsTest, ASaveGoesThroughPrepareThePickedFileAndDiscard) {
    // The stores get the address of the ring inside the managed DocumentKeys, so that state must
    // be there first and hold a ring.
    m_app->manage(make_document_stores(&*m_app->state<DocumentKeys>()->ring, m_dir / "local", m_dir / "data"));
    const nlohmann::json prepare = {{"kind", "project"}, {"json", m_project}, {"preview", nullptr}};
    fw::InvokeReply prepared = invoke("document_prepare", prepare.dump());
    ASSERT_EQ(prepared.kind, Kind::Json) << prepared.body;
    const nlohmann::json answer = nlohmann::json::parse(prepared.body);
    EXPECT_EQ(answer["kind"], "project");
    const std::string id = answer["documentId"];

    const fs::path target = m_dir / "Documents" / "Rose.tsr";
    fs::create_directories(target.parent_path());
    // Queued before the command runs, because publish asks the dialog for a target when it is
    // given neither a known path nor a target id.
    m_dialogs->queue_answer(std::optional<std::string>(target.native()));
    const nlohmann::json publish = {{"documentId", id}, {"name", "Rose.tsr"}, {"knownPath", nullptr}, {"targetId", nullptr}};
    fw::InvokeReply published = invoke("document_publish", publish.dump());
    ASSERT_EQ(published.kind, Kind::Json) << published.body;
    EXPECT_EQ(nlohmann::json::parse(published.body), (nlohmann::json{{"path", target.native()}}));
    EXPECT_EQ(invoke("document_decode", testing::read_file(target), true).body.substr(0, 8), m_project.substr(0, 8));

    // Cancelled: null, and nothing written.
    fw::InvokeReply cancelled = invoke("document_publish", publish.dump());
    // No answer is queued for this second publish, which counts as a cancelled dialog. Neither the
    // first save nor the cancel uses up the prepared document; only after the discard is its id
    // refused.
    EXPECT_EQ(cancelled.body, "null");
    EXPECT_EQ(invoke("document_discard", nlohmann::json{{"documentId", id}}.dump()).body, "null");
    EXPECT_EQ(invoke("document_publish", publish.dump()).body, "documents.invalid");
}

TEST_F(ProtectedCommandsTest, RecoveryWritesOfAnEarlierSessionAreRefused) {
    m_app->manage(make_document_stores(&*m_app->state<DocumentKeys>()->ring, m_dir / "local", m_dir / "data"));
    // Each call opens a new session, whose token takes over from the one before.
    auto begin = [&] { return nlohmann::json::parse(invoke("recovery_begin", "{}").body); };
    const nlohmann::json first = begin();
    EXPECT_EQ(first["production"], true);
    // A null text clears the slot instead of storing anything.
    auto write = [&](const nlohmann::json& token, int revision, const nlohmann::json& text) {
        const nlohmann::json body = {{"slot", "hemforge.autosave"}, {"token", token}, {"revision", revision}, {"text", text}};
        return invoke("recovery_write", body.dump()).body;
    };
    EXPECT_EQ(write(first["token"], 1, "first"), "true");
    const nlohmann::json second = begin();
    // A higher revision does not help an outdated token. The refusal is a plain "false", and the
    // slot keeps the text of the first write.
    EXPECT_EQ(write(first["token"], 2, "late"), "false");
    fw::InvokeReply read = invoke("recovery_read", R"({"slot": "hemforge.autosave"})");
    EXPECT_EQ(read.kind, Kind::Raw);
    EXPECT_EQ(read.body, "first");
    // Revisions start again at 1 under the new token, although the first session also used 1.
    EXPECT_EQ(write(second["token"], 1, nullptr), "true");
    EXPECT_EQ(invoke("recovery_read", R"({"slot": "hemforge.autosave"})").body, "");
    EXPECT_TRUE(fs::exists(m_dir / "data" / "recovery-v1"));
    EXPECT_EQ(invoke("recovery_archive", R"({"slot": "hemforge:recent", "text": "[]"})").body, "null");
}

TEST_F(ProtectedCommandsTest, ArgumentsThatAreNotJsonAreSaidToBeSo) {
    // The text breaks off after the colon. The message names `path`, but blames the JSON instead
    // of reporting a missing key.
    fw::InvokeReply reply = invoke("read_opened_file", "{\"path\": ");
    EXPECT_EQ(reply.kind, Kind::Error);
    EXPECT_EQ(reply.body,
              "invalid args `path` for command `read_opened_file`: the arguments of command read_opened_file are not "
              "valid JSON");
}

}  // namespace
}  // namespace tsr::documents
