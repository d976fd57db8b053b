/*
 * Builds errors from errno values and rewords them; a prefix changes only the text, so the call's
 * name and code survive.
 */
#include "framework/result.h"

#include <system_error>

namespace tsr::fw {

Error Error::from_errno(std::string_view call, int code) {
    return Error(std::generic_category().message(code), std::string(call), code);
}

Error Error::prefixed(std::string_view what) const {
    return Error(std::string(what) + ": " + m_text, m_call, m_code);
}

std::string Error::describe() const { return m_call.empty() ? m_text : m_call + ": " + m_text; }

}  // namespace tsr::fw
