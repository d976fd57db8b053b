// The documents' stores of one program run, each behind its own lock and
// none held together with another: the save destinations, the prepared
// documents of the save road and the crash-recovery slots. The program
// manages one value of it beside the key ring.
//
//   app.manage(make_document_stores(ring, fw::local_data_dir(id), fw::roaming_data_dir(id)));
//   app.state<DocumentStores>()->recovery->begin();
#pragma once

#include <filesystem>
#include <memory>

#include "documents/destinations.h"
#include "documents/prepared_documents.h"
#include "documents/recovery_slots.h"

namespace tsr::documents {

struct DocumentStores {
    std::shared_ptr<SaveDestinations> destinations;
    std::shared_ptr<PreparedDocuments> prepared;
    std::shared_ptr<RecoverySlots> recovery;
};

// `ring` must outlive the stores; null when the key ring could not be read.
inline DocumentStores make_document_stores(const KeyRing* ring, const std::filesystem::path& local_folder,
                                           const std::filesystem::path& roaming_folder) {
    auto destinations = std::make_shared<SaveDestinations>(ring, roaming_folder);
    auto prepared = std::make_shared<PreparedDocuments>(ring, local_folder, *destinations);
    return {destinations, std::move(prepared), std::make_shared<RecoverySlots>(ring, roaming_folder)};
}

}  // namespace tsr::documents
