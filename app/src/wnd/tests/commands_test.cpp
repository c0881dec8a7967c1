#include "wnd/commands.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "prefs/tests/fake_pref_store.hpp"

namespace zm {
namespace {

using test::FakePrefStore;

std::string describe(const std::optional<Command>& c) {
  return c ? "tag " + std::to_string(c->index()) : std::string("no command");
}

// Every command with its identifier.
struct IdCase {
  Command command;
  std::uint32_t id;
};
const std::vector<IdCase>& id_table() {
  static const std::vector<IdCase> table = {
      {cmd::OpenFolder{}, 1},
      {cmd::SetFolder{}, 2},
      {cmd::Sound{SoundTiming::None}, 20},
      {cmd::Sound{SoundTiming::Before}, 21},
      {cmd::Sound{SoundTiming::After}, 22},
      {cmd::ToggleMouse{}, 3},
      {cmd::ToggleAutocopy{}, 4},
      {cmd::RecordLimit{0}, 40},
      {cmd::RecordLimit{30}, 41},
      {cmd::RecordLimit{60}, 42},
      {cmd::RecordLimit{120}, 43},
      {cmd::RecordLimit{240}, 44},
      {cmd::AnimationRate{10}, 70},
      {cmd::AnimationRate{15}, 71},
      {cmd::AnimationRate{20}, 72},
      {cmd::AreaColour{0x3D84DD}, 80},
      {cmd::AreaColour{0x2E9E5B}, 81},
      {cmd::AreaColour{0x2B2B2B}, 87},
      {cmd::ToggleMouseInRecordings{}, 5},
      {cmd::ToggleAudio{}, 6},
      {cmd::ToggleLog{}, 7},
      {cmd::Language{"en"}, 100},
      {cmd::Language{"ko"}, 104},
      {cmd::Language{"pt-BR"}, 113},
      {cmd::Language{"ru"}, 121},
      {cmd::FileNaming{FileNaming::Sequence1}, 30},
      {cmd::FileNaming{FileNaming::Sequence2}, 31},
      {cmd::FileNaming{FileNaming::DateTime}, 32},
      {cmd::ToggleAutostart{}, 9},
      {cmd::Settings{}, 14},
      {cmd::Reset{}, 15},
      {cmd::About{}, 10},
      {cmd::Quit{}, 11},
      {cmd::CopyColour{}, 12},
      {cmd::ColourFormat{1}, 61},
      {cmd::ColourFormat{4}, 64},
      {cmd::DeleteColour{}, 13},
  };
  return table;
}

TEST(MenuIds, EveryCommandHasItsIdentifierAndComesBack) {
  for (const auto& c : id_table()) {
    EXPECT_EQ(command_to_menu_id(c.command), c.id) << "tag " << c.command.index();
    EXPECT_EQ(menu_id_to_command(c.id), c.command) << "id " << c.id << " gave " << describe(menu_id_to_command(c.id));
  }
}

TEST(MenuIds, TagsFollowTheCommandOrder) {
  EXPECT_EQ(Command(cmd::OpenFolder{}).index(), 0u);
  EXPECT_EQ(Command(cmd::Sound{}).index(), 2u);
  EXPECT_EQ(Command(cmd::Language{}).index(), 11u);
  EXPECT_EQ(Command(cmd::Settings{}).index(), 14u);
  EXPECT_EQ(Command(cmd::Quit{}).index(), 17u);
  EXPECT_EQ(Command(cmd::DeleteColour{}).index(), 20u);
  EXPECT_EQ(std::variant_size_v<Command>, 21u);
}

TEST(MenuIds, DecodingGivesThePayloadAtItsPosition) {
  EXPECT_EQ(menu_id_to_command(22), Command(cmd::Sound{SoundTiming::After}));
  EXPECT_EQ(menu_id_to_command(64), Command(cmd::ColourFormat{4}));
  EXPECT_EQ(menu_id_to_command(121), Command(cmd::Language{"ru"}));
}

TEST(MenuIds, IdentifiersOutsideEveryRangeNameNoCommand) {
  for (std::uint32_t id : {0u, 8u, 16u, 19u, 23u, 29u, 33u, 45u, 60u, 65u, 73u, 88u, 99u, 122u, 0xFFFFFFFFu}) {
    EXPECT_EQ(menu_id_to_command(id), std::nullopt) << "id " << id << " gave " << describe(menu_id_to_command(id));
  }
}

TEST(MenuIds, APayloadOutsideItsListGivesTheListsFirstIdentifier) {
  struct Case {
    Command command;
    std::uint32_t id;
  };
  const Case cases[] = {
      {cmd::RecordLimit{45}, 40},
      {cmd::Sound{static_cast<SoundTiming>(0)}, 20},
      {cmd::Sound{static_cast<SoundTiming>(7)}, 20},
      {cmd::AnimationRate{25}, 70},
      {cmd::AreaColour{0x123456}, 80},
      {cmd::Language{"xx"}, 100},
      {cmd::Language{"EN"}, 100},  // codes are exact
      {cmd::FileNaming{static_cast<FileNaming>(5)}, 30},
      {cmd::ColourFormat{0}, 60},
      {cmd::ColourFormat{5}, 60},
  };
  for (const auto& c : cases) EXPECT_EQ(command_to_menu_id(c.command), c.id) << "tag " << c.command.index();
}

TEST(MenuIds, EveryDecodableIdentifierEncodesBackToItself) {
  int decodable = 0;
  for (std::uint32_t id = 0; id < 200; ++id) {
    if (const auto c = menu_id_to_command(id)) {
      ++decodable;
      EXPECT_EQ(command_to_menu_id(*c), id);
    }
  }
  // 14 plain commands, 3 sounds, 3 namings, 5 limits, 4 formats, 3 rates,
  // 8 colours, 22 languages.
  EXPECT_EQ(decodable, 14 + 3 + 3 + 5 + 4 + 3 + 8 + 22);
}

TEST(PreferenceCommands, ChangeTheFieldAndWriteItsValue) {
  struct Case {
    Command command;
    const char* name;
    std::uint32_t written;
    bool (*changed)(const Prefs&);
  };
  const Case cases[] = {
      {cmd::ToggleMouse{}, "mouse", 0, [](const Prefs& p) { return !p.mouse; }},
      {cmd::ToggleAutocopy{}, "autocopy", 1, [](const Prefs& p) { return p.autocopy; }},
      {cmd::ToggleMouseInRecordings{}, "mouse_rec", 0, [](const Prefs& p) { return !p.mouse_rec; }},
      {cmd::ToggleAudio{}, "audio", 1, [](const Prefs& p) { return p.audio; }},
      {cmd::ToggleLog{}, "ffmpeg_log", 1, [](const Prefs& p) { return p.ffmpeg_log; }},
      {cmd::Sound{SoundTiming::After}, "sound", 3, [](const Prefs& p) { return p.sound == SoundTiming::After; }},
      {cmd::RecordLimit{120}, "record_limit", 120, [](const Prefs& p) { return p.record_limit == 120; }},
      {cmd::AnimationRate{20}, "anim_fps", 20, [](const Prefs& p) { return p.anim_fps == 20; }},
      // Stored 1, 3, 2 for the three namings.
      {cmd::FileNaming{FileNaming::Sequence2}, "append", 3,
       [](const Prefs& p) { return p.append == FileNaming::Sequence2; }},
      {cmd::FileNaming{FileNaming::DateTime}, "append", 2,
       [](const Prefs& p) { return p.append == FileNaming::DateTime; }},
      {cmd::AreaColour{0x7B52D6}, "area_color", 0x7B52D6, [](const Prefs& p) { return p.area_color == 0x7B52D6; }},
      {cmd::ColourFormat{4}, "color_model", 4, [](const Prefs& p) { return p.color_model == 4; }},
  };
  for (const auto& c : cases) {
    Prefs prefs;  // defaults: mouse and mouse_rec on, the rest off
    FakePrefStore store;
    EXPECT_TRUE(apply_preference_command(prefs, store, c.command)) << c.name;
    EXPECT_TRUE(c.changed(prefs)) << c.name;
    EXPECT_EQ(store.changes(), (std::vector<FakePrefStore::Call>{{FakePrefStore::Op::WriteDword,
                                                                   std::string(kPrefsKey), c.name}}))
        << c.name;
    const auto written = store.get(kPrefsKey, c.name);
    ASSERT_TRUE(written) << c.name;
    EXPECT_EQ(written->dword, c.written) << c.name;
  }
}

TEST(PreferenceCommands, ATogglePressedTwiceIsBackWhereItWas) {
  Prefs prefs;
  FakePrefStore store;
  apply_preference_command(prefs, store, cmd::ToggleAudio{});
  apply_preference_command(prefs, store, cmd::ToggleAudio{});
  EXPECT_FALSE(prefs.audio);
  EXPECT_EQ(store.get(kPrefsKey, "audio")->dword, 0u);
}

TEST(PreferenceCommands, OtherCommandsChangeNothing) {
  const Command others[] = {cmd::OpenFolder{}, cmd::SetFolder{}, cmd::Language{"de"}, cmd::ToggleAutostart{},
                            cmd::Settings{},   cmd::Reset{},     cmd::About{},        cmd::Quit{},
                            cmd::CopyColour{}, cmd::DeleteColour{}};
  for (const Command& c : others) {
    Prefs prefs;
    FakePrefStore store;
    EXPECT_FALSE(apply_preference_command(prefs, store, c)) << "tag " << c.index();
    EXPECT_EQ(prefs, Prefs{}) << "tag " << c.index();
    EXPECT_TRUE(store.changes().empty()) << "tag " << c.index();
  }
}

// The standard Windows rules for one quoted argument: 2n backslashes before
// a quote are n backslashes and the quote ends the argument; 2n+1 are n and
// a literal quote; backslashes elsewhere are literal.
std::optional<std::string> parse_argument(const std::string& text) {
  std::string out;
  bool quoted = false;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t slashes = 0;
    while (i < text.size() && text[i] == '\\') ++slashes, ++i;
    if (i < text.size() && text[i] == '"') {
      out.append(slashes / 2, '\\');
      if (slashes % 2) {
        out += '"';
      } else {
        quoted = !quoted;
      }
      ++i;
    } else {
      out.append(slashes, '\\');
      if (i < text.size()) {
        if (text[i] == ' ' && !quoted) return std::nullopt;  // would be two arguments
        out += text[i++];
      }
    }
  }
  if (quoted) return std::nullopt;  // the closing quote was swallowed
  return out;
}

TEST(OpenFolderParameter, ExplorerGetsTheWholeFolderAsOneQuotedArgument) {
  struct Case {
    const char* folder;
    const char* parameter;
    const char* parsed;  // what a reader of the standard rules gets back
  };
  const Case cases[] = {
      {R"(C:\shots, 2024)", R"("C:\shots, 2024")", R"(C:\shots, 2024)"},
      {R"(C:\My Pictures\a b)", R"("C:\My Pictures\a b")", R"(C:\My Pictures\a b)"},
      {R"(C:\shots\)", R"("C:\shots")", R"(C:\shots)"},
      {R"(C:\shots\\)", R"("C:\shots")", R"(C:\shots)"},
      {R"(C:\)", R"("C:\\")", R"(C:\)"},  // the root keeps its backslash
      {R"(\\server\share\)", R"("\\server\share")", R"(\\server\share)"},
      {R"(C:\a,b\c)", R"("C:\a,b\c")", R"(C:\a,b\c)"},
      {"", R"("")", ""},
  };
  for (const auto& c : cases) {
    const std::string parameter = explorer_folder_parameter(c.folder);
    EXPECT_EQ(parameter, c.parameter) << c.folder;
    EXPECT_EQ(parse_argument(parameter), std::optional<std::string>(c.parsed)) << c.folder;
  }
}

}  // namespace
}  // namespace zm
