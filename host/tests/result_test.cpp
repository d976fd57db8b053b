/*
 * Shows how results and errors pass between functions. Small helpers chain through TRY, which
 * unwraps a value or returns the error from the enclosing function, and the tests check the value,
 * the error and how far the work got. The rest covers move-only values and the details an error
 * keeps.
 */
#include "framework/result.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

namespace tsr::fw {
namespace {

Result<int> parse_digit(char c) {
    if (c < '0' || c > '9') return Error::from_text("not a digit");
    return c - '0';
}

// Stops at the first failure: the steps after it never run.
Result<int> sum_of_digits(std::string_view text, int& steps) {
    int sum = 0;
    for (char c : text) {
        ++steps;
        // On an error this leaves the function at once. The step was counted before, so steps
        // includes the digit that failed.
        sum += TRY(parse_digit(c));
    }
    return sum;
}

Result<void> check_all(std::string_view text) {
    int steps = 0;
    // The value is dropped, but an error still passes through, although the two functions return
    // different result types.
    TRY(sum_of_digits(text, steps));
    return {};
}

TEST(HostResult, TryYieldsTheValueOrReturnsTheFirstErrorAtOnce) {
    int steps = 0;
    auto sum = sum_of_digits("123", steps);
    ASSERT_TRUE(sum);
    EXPECT_EQ(*sum, 6);

    steps = 0;
    auto failed = sum_of_digits("1x3y", steps);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().text(), "not a digit");
    // '1' is step one and 'x' fails in step two, so '3' and 'y' are never looked at.
    EXPECT_EQ(steps, 2);

    EXPECT_TRUE(check_all("42"));
    auto refused = check_all("4z");
    ASSERT_TRUE(refused.is_error());
    EXPECT_EQ(refused.error().text(), "not a digit");
    // An error made from text alone has no system call and the code 0.
    EXPECT_EQ(refused.error().call(), "");
    EXPECT_EQ(refused.error().code(), 0);
}

TEST(HostResult, MoveOnlyValuesAndTextsThatConvert) {
    Result<std::unique_ptr<int>> owned = std::make_unique<int>(7);
    ASSERT_TRUE(owned);
    // Moves the pointer out, since a unique_ptr cannot be copied.
    std::unique_ptr<int> taken = owned.release_value();
    EXPECT_EQ(*taken, 7);
    // A string value from a literal, not an error.
    Result<std::string> text = "documents.io";
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "documents.io");
}

TEST(HostResult, ASystemFailureKeepsItsCallAndErrnoBesideTheSystemText) {
    Error error = Error::from_errno("rename", ENOENT);
    EXPECT_EQ(error.text(), "No such file or directory");
    EXPECT_EQ(error.call(), "rename");
    EXPECT_EQ(error.code(), ENOENT);
    EXPECT_EQ(error.describe(), "rename: No such file or directory");

    // Only the text gains the prefix; the call and code stay, so a caller can still tell the cause
    // by its number.
    Error explained = error.prefixed("cannot replace /d/x.tsr");
    EXPECT_EQ(explained.text(), "cannot replace /d/x.tsr: No such file or directory");
    EXPECT_EQ(explained.call(), "rename");
    EXPECT_EQ(explained.code(), ENOENT);
    // Without a call there is nothing to put in front, so the description is the bare text.
    EXPECT_EQ(Error::from_text("documents.io").describe(), "documents.io");
}

}  // namespace
}  // namespace tsr::fw
