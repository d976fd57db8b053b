// A folder of its own and an application whose dispatcher serves the
// program's commands, for the tests of the document commands: each call
// comes back with the answer the page would receive.
#pragma once

#include <stdlib.h>

#include <future>
#include <memory>
#include <string>

#include "documents/testing/folder_test.h"
#include "framework/dialogs.h"
#include "lib/context.h"
#include "lib/dispatcher.h"
#include "tests/fake_runtime.h"

namespace tsr::documents::testing {

class CommandTest : public FolderTest {
protected:
    CommandTest() {
        fw::Builder builder;
        builder.plugin(std::make_unique<fw::DialogPlugin>([this](fw::App&) {
            auto dialogs = std::make_unique<fw::ScriptedDialogs>();
            m_dialogs = dialogs.get();
            return dialogs;
        }));
        m_app = builder.build(app_context(fw::AssetTable{}), std::make_unique<tsr::testing::FakeRuntime>())
                    .release_value();
        ::setenv("XDG_DOCUMENTS_DIR", (m_dir / "Documents").c_str(), 1);
        // The dialogs remember their folders in the local data; a test's stay in its folder.
        ::setenv("XDG_STATE_HOME", (m_dir / "state").c_str(), 1);
    }
    ~CommandTest() override {
        ::unsetenv("XDG_DOCUMENTS_DIR");
        ::unsetenv("XDG_STATE_HOME");
    }

    fw::InvokeReply invoke(std::string command, std::string body, bool raw = false) {
        fw::InvokeRequest request;
        request.command = std::move(command);
        request.body = std::move(body);
        request.raw_body = raw;
        request.window = "main";
        auto promise = std::make_shared<std::promise<fw::InvokeReply>>();
        auto once = std::make_shared<std::once_flag>();
        auto future = promise->get_future();
        invoke_handler(*m_app, std::move(request), [promise, once](fw::InvokeReply reply) {
            std::call_once(*once, [&] { promise->set_value(std::move(reply)); });
        });
        return future.get();
    }

    std::unique_ptr<fw::App> m_app;
    fw::ScriptedDialogs* m_dialogs = nullptr;
};

}  // namespace tsr::documents::testing
