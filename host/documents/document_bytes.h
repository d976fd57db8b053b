// Turning the bytes of a document file back into its JSON: the request of
// `document_decode`, in whichever of its three forms it came, and the bytes
// themselves, sealed or plain.
//
//   std::string bytes = TRY(decode_request_bytes(request.body, BodyForm::Json));  // {"data": "VFNS…"}
//   std::string json = TRY(open_document_bytes(&ring, std::move(bytes)));
//
// Failures are the container's codes: "documents.invalid" for what is not a
// document of these kinds, "documents.tooLarge" past the limits below.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "document-codec/container.h"
#include "framework/result.h"

namespace tsr::documents {

// The largest container: a body and a second section at their limits, and
// room for any header.
inline constexpr std::size_t kMaxRequestBytes = 541065472;
inline constexpr std::size_t kMaxRequestBase64 = 721420632;

// How a request body came.
enum class BodyForm {
    Raw,   // the bytes themselves
    Json,  // JSON text: an array of byte values, or an object whose "data" is base64
};

// The limits a request is held to; smaller ones serve tests.
struct RequestLimits {
    std::size_t bytes = kMaxRequestBytes;    // raw bytes, array elements, decoded bytes
    std::size_t base64 = kMaxRequestBase64;  // characters of "data"
};

fw::Result<std::string> decode_request_bytes(std::string_view body, BodyForm form, RequestLimits limits = {});

// A container of a project or a stitch document answers its body; plain
// bytes answer themselves when they are UTF-8 whose first character past
// any byte-order marks and white space is '{'. Without a ring (`ring` is
// null) a container answers "documents.key".
fw::Result<std::string> open_document_bytes(const KeyRing* ring, std::string bytes);

}  // namespace tsr::documents
