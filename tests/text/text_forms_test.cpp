#include "text/text_forms.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using kelvaro::hexForm;
using kelvaro::lastChars;
using kelvaro::strForm;

TEST(StrForm, SpaceTakesThePlaceOfThePlusSign) {
  const struct {
    std::int64_t n;
    const char* expected;
  } cases[] = {{7, " 7"},         {0, " 0"},         {-7, "-7"},
               {480, " 480"},     {65535, " 65535"}, {2147483647, " 2147483647"},
               {-32768, "-32768"}};
  for (const auto& c : cases) EXPECT_EQ(strForm(c.n), c.expected) << c.n;
}

TEST(HexForm, UpperCaseWithoutLeadingZeros) {
  const struct {
    unsigned char byte;
    const char* expected;
  } cases[] = {{0, "0"}, {9, "9"}, {10, "A"}, {15, "F"}, {16, "10"}, {126, "7E"}, {255, "FF"}};
  for (const auto& c : cases) EXPECT_EQ(hexForm(c.byte), c.expected) << int(c.byte);
}

TEST(LastChars, WholeStringWhenShorter) {
  EXPECT_EQ(lastChars("   1000", 3), "000");
  EXPECT_EQ(lastChars("   1", 3), "  1");
  EXPECT_EQ(lastChars("ab", 3), "ab");
  EXPECT_EQ(lastChars("", 6), "");
}

}  // namespace
