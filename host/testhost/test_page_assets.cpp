/*
 * Lays one asset table over another so that the overlay wins where both have a key, and serves the
 * test bundle over the embedded interface this way.
 */
#include "testhost/test_page_assets.h"

#include <algorithm>

#include "lib/embedded_assets.h"

namespace tsr::testhost {

fw::AssetTable overlay_assets(fw::AssetTable base, const fw::AssetTable& overlay) {
    const auto covered = [&](const fw::AssetRow& row) {
        return std::any_of(overlay.rows.begin(), overlay.rows.end(), [&](const fw::AssetRow& o) { return o.key == row.key; });
    };
    // Base rows go before the overlay's are added, so that no key ends up with both versions.
    std::erase_if(base.rows, covered);
    base.rows.insert(base.rows.end(), overlay.rows.begin(), overlay.rows.end());
    // Lookups search the rows by key.
    std::sort(base.rows.begin(), base.rows.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    // Script hashes only accumulate: those of replaced base scripts stay listed.
    base.global_script_hashes.insert(base.global_script_hashes.end(), overlay.global_script_hashes.begin(),
                                     overlay.global_script_hashes.end());
    // A page in both tables takes the overlay's sources whole, not a union.
    for (const auto& [key, sources] : overlay.page_hashes) base.page_hashes[key] = sources;
    return base;
}

fw::AssetTable test_page_assets() { return overlay_assets(embedded_asset_table(), test_bundle_asset_table()); }

}  // namespace tsr::testhost
