// The files documents were saved to, remembered across runs. A Save to a
// file the tab already has writes without asking only when the user chose
// that file: in this run the chosen-paths allow-list proves it, in a later
// run this list does. Every target a publish wrote to is added to it, by
// its canonical path; nothing is ever taken out.
//
//   SaveDestinations destinations(&ring, fw::roaming_data_dir(kAppIdentifier));
//   TRY(destinations.remember("/home/a/Documents/rose.tsr"));
//   bool known = TRY(destinations.is_known("/home/a/Documents/rose.tsr"));   // true, also next run
//
// The list is one sealed file ("document-destinations.protected", or
// "document-destinations.test.protected" under a test ring) of kind
// "recent": a JSON array of paths in the order first remembered. A file
// that cannot be opened is never repaired: every remember then fails with
// its code, although the document was written.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "document-codec/container.h"
#include "framework/result.h"

namespace tsr::documents {

inline constexpr const char* kDestinationsFileName = "document-destinations.protected";
inline constexpr const char* kTestDestinationsFileName = "document-destinations.test.protected";

class SaveDestinations {
public:
    // Without a ring (`ring` null) every operation that needs the file fails
    // with "documents.key". The data folder is created on first use.
    SaveDestinations(const KeyRing* ring, std::filesystem::path data_folder);

    fw::Result<std::filesystem::path> file_path() const;
    fw::Result<std::vector<std::string>> read();
    // The canonical form of `path` is added unless an equal path is there.
    fw::Result<void> remember(const std::filesystem::path& path);
    // A path chosen in this run is known at once; any other must resolve
    // ("documents.access" when it does not) to a remembered path.
    fw::Result<bool> is_known(const std::filesystem::path& path);

private:
    fw::Result<std::vector<std::string>> read_locked();

    const KeyRing* m_ring;
    std::filesystem::path m_data_folder;
    std::mutex m_mutex;  // every read and rewrite of the file
};

}  // namespace tsr::documents
