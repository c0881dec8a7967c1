#include "wnd/copydata.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "text/utf16.hpp"

namespace zm {
namespace {

RemoteCommand send(std::u16string text, std::uint64_t dw = kCopyDataJson, std::size_t extra_bytes = 0) {
  std::vector<unsigned char> bytes(text.size() * 2 + extra_bytes, 0x41);
  std::memcpy(bytes.data(), text.data(), text.size() * 2);
  return decode_copydata(dw, bytes.data(), bytes.size());
}

TEST(DecodeCopyData, RecognisesCommandsAndRejectsEverythingElse) {
  struct Case { std::u16string text; RemoteCommand want; };
  const Case cases[] = {
      {u"{\"command\":\"capture\"}", RemoteCommand::Capture},
      {u"{\"command\":\"about\"}", RemoteCommand::About},
      {u"  {\"x\":1, \"command\" : \"capture\"}  ", RemoteCommand::Capture},
      {std::u16string(u"{\"command\":\"about\"}\0garbage after the NUL", 39), RemoteCommand::About},
      {u"{\"command\":\"Capture\"}", RemoteCommand::None},
      {u"{\"command\":\"quit\"}", RemoteCommand::None},
      {u"{\"command\":1}", RemoteCommand::None},
      {u"{\"cmd\":\"capture\"}", RemoteCommand::None},
      {u"[\"capture\"]", RemoteCommand::None},
      {u"\"capture\"", RemoteCommand::None},
      {u"capture", RemoteCommand::None},
      {u"{\"command\":\"capture\"", RemoteCommand::None},
      {u"", RemoteCommand::None},
      {std::u16string(u"\0{\"command\":\"capture\"}", 22), RemoteCommand::None},
      {u"{\"command\":\"capture\",\"x\":\"" + std::u16string(1, char16_t(0xD800)) + u"\"}", RemoteCommand::None},
  };
  for (const auto& c : cases) EXPECT_EQ(send(c.text), c.want) << utf16_to_utf8(c.text);
}

TEST(DecodeCopyData, RejectsMalformedEnvelopes) {
  const std::u16string ok = u"{\"command\":\"capture\"}";
  EXPECT_EQ(send(ok, 2), RemoteCommand::None) << "other dwData";
  EXPECT_EQ(send(ok, 0), RemoteCommand::None);
  EXPECT_EQ(send(ok, kCopyDataJson, 1), RemoteCommand::None) << "odd byte count";
  EXPECT_EQ(decode_copydata(kCopyDataJson, nullptr, 10), RemoteCommand::None);
  EXPECT_EQ(decode_copydata(kCopyDataJson, ok.data(), 0), RemoteCommand::None);
}

TEST(DecodeCopyData, RejectsSeveralMegabytesWithoutParsing) {
  std::u16string big = u"{\"command\":\"capture\",\"pad\":\"";
  big.append(3 * 1024 * 1024, u'a');
  big += u"\"}";
  EXPECT_EQ(send(big), RemoteCommand::None);
}

}  // namespace
}  // namespace zm
