// Characters a file name from the page may not hold because they change how
// the name reads rather than what it is: control characters (C0, DEL, C1;
// a NUL would also end the name early for the system), the bidirectional
// controls that reorder its letters on screen (so "rose\u202Eexe.tsr"
// shows another extension than it has), and the line and paragraph
// separators that break it across lines in a dialog or a log.
//
//   if (has_hidden_character(name)) return fw::Error::from_text(kInvalidName);
//
// The name is taken as UTF-8 bytes; a byte sequence that is not UTF-8 is
// judged byte by byte and passes unless it holds one of these encodings.
#pragma once

#include <string_view>

namespace tsr::documents {

bool has_hidden_character(std::string_view name);

}  // namespace tsr::documents
