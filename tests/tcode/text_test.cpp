// String values that share their bytes: copies, growth at both ends into unclaimed
// room, and changes in place that never reach another value.
#include "tcode/text.h"

#include <gtest/gtest.h>

#include <string>

using tola::tcode::Text;

TEST(Text, CopiesShareAndGrowApart) {
  Text a("AB");
  a.append("C");  // a buffer with room behind
  Text b = a;
  EXPECT_EQ(b.view().data(), a.view().data());  // nothing copied
  const char* end = a.view().data() + a.size();
  b.append("X");  // the room behind is unclaimed: in place
  EXPECT_EQ(b.view().data() + 3, end);
  a.append("Y");  // b claims that byte now: a moves
  EXPECT_EQ(a.view(), "ABCY");
  EXPECT_EQ(b.view(), "ABCX");
  Text c = b;
  c.prepend("<");
  b.prepend(">");
  EXPECT_EQ(b.view(), ">ABCX");
  EXPECT_EQ(c.view(), "<ABCX");
  EXPECT_EQ(a.view(), "ABCY");
}

TEST(Text, PrependingMovesNothingOnceThereIsRoom) {
  Text s("Z");
  s.prepend("Y");
  const char* end = s.view().data() + s.size();
  std::string expected = "YZ";
  for (char ch = 'X'; expected.size() < 2 * 16; ch = ch == 'A' ? 'Z' : static_cast<char>(ch - 1)) {
    const char* before = s.view().data();
    s.prepend(std::string(1, ch));
    expected.insert(expected.begin(), ch);
    ASSERT_EQ(s.view(), expected);
    if (s.view().data() + s.size() != end) {  // a new buffer: room in front again
      end = s.view().data() + s.size();
      continue;
    }
    EXPECT_EQ(s.view().data(), before - 1);
  }
}

TEST(Text, WritingInPlaceLeavesCopiesAlone) {
  Text a("ABC");
  Text b = a;
  b.writable()[0] = 'x';
  EXPECT_EQ(a.view(), "ABC");
  EXPECT_EQ(b.view(), "xBC");
  a.writable()[2] = 'z';  // the only value in its buffer: no copy
  EXPECT_EQ(a.view(), "ABz");
  EXPECT_EQ(b.view(), "xBC");
}

TEST(Text, ReadsItsOwnBytes) {
  Text a("ABCDEF");
  a.assign(a.view().substr(2));
  EXPECT_EQ(a.view(), "CDEF");
  Text b = a;
  for (int i = 0; i < 4; ++i) a.append(a.view());  // in place and through new buffers
  EXPECT_EQ(a.size(), 64u);
  EXPECT_EQ(a.view().substr(60), "CDEF");
  b.prepend(b.view());
  b.prepend(b.view());
  EXPECT_EQ(b.view(), "CDEFCDEFCDEFCDEF");
  Text c = b;
  c.assign(b.view().substr(4, 4));  // a view of a buffer c shares
  EXPECT_EQ(c.view(), "CDEF");
  EXPECT_EQ(b.view(), "CDEFCDEFCDEFCDEF");
}
