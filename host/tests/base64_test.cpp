// Base64 in the standard alphabet: the texts of RFC 4648 and the texts that
// are refused because no encoder writes them.
#include "framework/base64.h"

#include <gtest/gtest.h>

namespace tsr::fw {
namespace {

TEST(Base64, RoundTripsTheRfcVectorsAndEveryByte) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(base64_encode(bytes), text);
        EXPECT_EQ(base64_decode(text), std::optional<std::string>(bytes)) << text;
    }
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    EXPECT_EQ(base64_encode(all).substr(0, 8), "AAECAwQF");
    EXPECT_EQ(base64_encode(all).substr(332), "+fr7/P3+/w==");
    EXPECT_EQ(base64_decode(base64_encode(all)), all);
    EXPECT_EQ(base64_encoded_length(4u << 20), 5592408u);
}

TEST(Base64, OnlyCanonicalTextsDecode) {
    for (const char* text : {"Zg=", "Zg", "Zm9", "Zg==Zg==", "Z===", "====", "Zh==", "Zm9=", "Zm-v", "Zm_v", "Zm9v\n",
                             " Zm9v", "Zm 9v", "Zg=a"})
        EXPECT_FALSE(base64_decode(text)) << text;
}

}  // namespace
}  // namespace tsr::fw
