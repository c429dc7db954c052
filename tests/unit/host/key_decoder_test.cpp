// The terminal key decoder: real xterm, rxvt and Linux console byte sequences to PC key codes,
// split reads, the bare Esc wait, and mouse reports that never leak out as keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/host_key_decoder.h"
#include "platform/key_codes.h"

namespace kivo {
namespace {

// Takes the scan number itself, for expectations that the tables give by number, such as F5 as 63
// or Alt+Q as 16.
std::string Ext(int scan) {
  return ExtendedKey(scan);
}
std::string Code(int16_t keyCode) {
  return KeyTextOf(keyCode);
}

// Everything the decoder gives for the bytes once the wait has run out; mouse reports are
// written as "M<action><button>@<column>,<row>".
std::vector<std::string> DecodeAll(KeyDecoder& d, std::string_view bytes, bool expire = true) {
  // The decoder is the caller's, so bytes left unfinished by an earlier call are still in front of
  // these.
  d.Feed(bytes);
  std::vector<std::string> out;
  // Run once before and once after the wait expires, into the same list, so the order of keys and
  // reports is kept.
  auto drain = [&] {
    // Next gives nothing both when the input is used up and when the rest is still an unfinished
    // sequence, so the loop ends in either case.
    while (auto in = d.Next()) {
      if (in->kind == DecodedInput::Kind::Key) {
        out.push_back(in->key);
      } else {
        // Indexed by the numeric value of the action: 0 is P, 1 is R, 2 is M and 3 is W. A
        // reordered or added enumerator needs the same change here, or the letters go wrong or the
        // index runs off the string.
        static const char* kActions = "PRMW";
        out.push_back("M" + std::string(1, kActions[static_cast<int>(in->mouse.action)]) +
                      std::to_string(in->mouse.button) + "@" + std::to_string(in->mouse.column) +
                      "," + std::to_string(in->mouse.row));
      }
    }
  };
  drain();
  // With expire false an unfinished sequence stays in the decoder, which shows what it settles
  // without the timeout.
  if (expire) {
    d.Expire();
    drain();
  }
  return out;
}

struct KeyCase {
  // Becomes the last part of the test's name, so it has to be unique within the table and made of
  // letters and digits.
  const char* name;
  // A std::string and not a C string, since the CtrlSpace case is a single zero byte, which would
  // end a C string at length 0.
  std::string bytes;
  std::vector<std::string> keys;
};

class KeySequences : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeySequences, DecodeToPcCodes) {
  // True turns UTF-8 input on. The table needs it: C3h A9h must become one character, while a lone
  // E5h must still fall back to Alt+E.
  KeyDecoder d(true);
  EXPECT_EQ(DecodeAll(d, GetParam().bytes), GetParam().keys);
  // Checked for the dropped sequences too: after the timeout no bytes may be left to swallow the
  // start of the next key.
  EXPECT_FALSE(d.Waiting());
}

// Some literals are split because a hex escape takes in every hex digit after it: "\x1b" "e"
// written as one would be a single escape 1BE. In the modified forms the second parameter is 1
// plus Shift 1, Alt 2 and Ctrl 4, so ESC [1;5D is Ctrl+Left and ESC [24;3~ is Alt+F12.
const KeyCase kKeyCases[] = {
    // Cursor and editing keys, normal and application mode.
    {"Up", "\x1b[A", {Code(kKeyUp)}},
    {"Down", "\x1b[B", {Code(kKeyDown)}},
    {"Right", "\x1b[C", {Code(kKeyRight)}},
    {"Left", "\x1b[D", {Code(kKeyLeft)}},
    {"UpApp", "\x1bOA", {Code(kKeyUp)}},
    {"LeftApp", "\x1bOD", {Code(kKeyLeft)}},
    {"Home", "\x1b[H", {Code(kKeyHome)}},
    {"End", "\x1b[F", {Code(kKeyEnd)}},
    {"HomeApp", "\x1bOH", {Code(kKeyHome)}},
    {"EndApp", "\x1bOF", {Code(kKeyEnd)}},
    {"HomeVt", "\x1b[1~", {Code(kKeyHome)}},
    {"EndVt", "\x1b[4~", {Code(kKeyEnd)}},
    {"HomeRxvt", "\x1b[7~", {Code(kKeyHome)}},
    {"EndRxvt", "\x1b[8~", {Code(kKeyEnd)}},
    {"Ins", "\x1b[2~", {Code(kKeyIns)}},
    {"Del", "\x1b[3~", {Code(kKeyDel)}},
    {"PgUp", "\x1b[5~", {Code(kKeyPgUp)}},
    {"PgDn", "\x1b[6~", {Code(kKeyPgDn)}},
    // Modified keys.
    {"CtrlLeft", "\x1b[1;5D", {Code(kKeyCtrlLeft)}},
    {"CtrlRight", "\x1b[1;5C", {Code(kKeyCtrlRight)}},
    {"CtrlPgDn", "\x1b[6;5~", {Code(kKeyCtrlPgDn)}},
    {"CtrlPgUp", "\x1b[5;5~", {Code(kKeyCtrlPgUp)}},
    {"CtrlPgUpRxvt", "\x1b[5^", {Code(kKeyCtrlPgUp)}},
    {"CtrlPgDnRxvt", "\x1b[6^", {Code(kKeyCtrlPgDn)}},
    {"CtrlLeftRxvt", "\x1bOd", {Code(kKeyCtrlLeft)}},
    {"CtrlRightRxvt", "\x1bOc", {Code(kKeyCtrlRight)}},
    {"CtrlLeftSs3Modifier", "\x1bO5D", {Code(kKeyCtrlLeft)}},
    {"ShiftUpIsUp", "\x1b[1;2A", {Code(kKeyUp)}},
    {"AltUp", "\x1b[1;3A", {Ext(152)}},
    {"ShiftTab", "\x1b[Z", {Code(kKeyShiftTab)}},
    // Function keys in the xterm, vt220 and Linux console forms.
    {"F1", "\x1bOP", {Code(kKeyF1)}},
    {"F2", "\x1bOQ", {Code(kKeyF2)}},
    {"F3", "\x1bOR", {Code(kKeyF3)}},
    {"F4", "\x1bOS", {Code(kKeyF4)}},
    {"F1Vt", "\x1b[11~", {Code(kKeyF1)}},
    {"F5", "\x1b[15~", {Ext(63)}},
    {"F6", "\x1b[17~", {Ext(64)}},
    {"F7", "\x1b[18~", {Ext(65)}},
    {"F8", "\x1b[19~", {Ext(66)}},
    {"F9", "\x1b[20~", {Ext(67)}},
    {"F10", "\x1b[21~", {Ext(68)}},
    {"F11", "\x1b[23~", {Ext(133)}},
    {"F12", "\x1b[24~", {Ext(134)}},
    {"F1Linux", "\x1b[[A", {Code(kKeyF1)}},
    {"F5Linux", "\x1b[[E", {Ext(63)}},
    {"CtrlF1", "\x1b[1;5P", {Ext(94)}},
    {"ShiftF10", "\x1b[21;2~", {Ext(93)}},
    {"AltF12", "\x1b[24;3~", {Ext(140)}},
    // Alt keys, with Esc first or with the meta bit.
    {"AltE",
     "\x1b"
     "e",
     {Code(kKeyAltE)}},
    {"AltM", "\x1bm", {Code(kKeyAltM)}},
    {"AltShiftM", "\x1bM", {Code(kKeyAltM)}},
    {"AltB",
     "\x1b"
     "b",
     {Code(kKeyAltB)}},
    {"AltD",
     "\x1b"
     "d",
     {Code(kKeyAltD)}},
    {"AltJ", "\x1bj", {Code(kKeyAltJ)}},
    {"AltG", "\x1bg", {Code(kKeyAltG)}},
    {"AltQ", "\x1bq", {Ext(16)}},
    {"AltZ", "\x1bz", {Code(kKeyAltZ)}},
    {"AltO", "\x1bo", {Ext(24)}},
    {"Alt1",
     "\x1b"
     "1",
     {Code(kKeyAlt1)}},
    {"Alt0",
     "\x1b"
     "0",
     {Ext(129)}},
    {"MetaBitE", "\xe5", {Code(kKeyAltE)}},  // 'e' + 80h, not followed by UTF-8 continuations
    {"MetaBitMThenKey", "\xedx", {Code(kKeyAltM), "x"}},
    // Plain and control characters.
    {"Letters", "aZ/", {"a", "Z", "/"}},
    {"EnterCr", "\r", {"\r"}},
    {"EnterLf", "\n", {"\r"}},
    {"BackspaceDel", "\x7f", {"\x08"}},
    {"BackspaceBs", "\x08", {"\x08"}},
    {"Tab", "\t", {"\t"}},
    {"CtrlF", "\x06", {"\x06"}},
    {"CtrlP", "\x10", {"\x10"}},
    {"CtrlC", "\x03", {"\x03"}},
    {"CtrlSpace", std::string(1, '\0'), {Ext(3)}},
    // UTF-8 characters arrive as their code page 437 bytes.
    {"Utf8EAcute", "\xc3\xa9", {"\x82"}},
    {"Utf8UUmlaut", "\xc3\xbc", {"\x81"}},
    {"Utf8NoGlyphDropped",
     "\xe2\x82\xac"
     "a",
     {"a"}},  // the euro sign has no glyph
    // Sequences of several keys in one read.
    {"KeysInARow", "\x1b[A\x1b[Bq", {Code(kKeyUp), Code(kKeyDown), "q"}},
    {"EscEscIsTwoEsc", "\x1b\x1b", {"\x1b", "\x1b"}},
    {"EscThenBracketSequence", "\x1b\x1b[A", {"\x1b", Code(kKeyUp)}},
    {"EscThenPunctuation", "\x1b/", {"\x1b", "/"}},
    // Unknown sequences are dropped whole, the keys around them kept.
    {"UnknownCsi", "a\x1b[99~b", {"a", "b"}},
    {"FocusReport", "\x1b[I\x1b[O", {}},
    {"PrivateCsi", "\x1b[?1;2c", {}},
    {"KeypadFive", "\x1b[E", {}},
    {"BrokenCsiKeepsNextKey", "\x1b[1;\x1b[A", {Code(kKeyUp)}},
    {"LoneCsiAfterWaitDropped", "\x1b[", {}},
    {"LoneSs3AfterWaitIsAltO", "\x1bO", {Ext(24)}},
    {"BareEscAfterWait", "\x1b", {"\x1b"}},
};

INSTANTIATE_TEST_SUITE_P(Xterm, KeySequences, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyDecoderAltLetters, EveryLetterHasItsQwertyScanCode) {
  const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  // Scan codes of q, a and z. The codes run on along a row, so e is 16 + 2 = 18 and m is 44 + 6 =
  // 50.
  const int starts[] = {16, 30, 44};
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; rows[r][i] != '\0'; ++i) {
      KeyDecoder d;
      std::string esc = std::string("\x1b") + rows[r][i];
      EXPECT_EQ(DecodeAll(d, esc), std::vector<std::string>{Ext(starts[r] + i)}) << rows[r][i];
      // UTF-8 is off here, so a high byte stands alone and is not taken for the lead of a longer
      // character.
      KeyDecoder meta(false);
      // The meta bit form of the letter: e is 65h and becomes E5h.
      std::string high(1, static_cast<char>(rows[r][i] | 0x80));
      EXPECT_EQ(DecodeAll(meta, high), std::vector<std::string>{Ext(starts[r] + i)}) << rows[r][i];
    }
  }
}

TEST(KeyDecoderWait, BareEscWaitsUntilTheTimeout) {
  KeyDecoder d;
  d.Feed("\x1b");
  EXPECT_FALSE(d.Next());
  EXPECT_TRUE(d.Waiting());
  // The decoder does not time the wait itself: its user calls Expire, and the Esc then comes out
  // of the following Next.
  d.Expire();
  auto in = d.Next();
  ASSERT_TRUE(in);
  EXPECT_EQ(in->key, "\x1b");
  EXPECT_FALSE(d.Waiting());
  EXPECT_FALSE(d.Next());
}

TEST(KeyDecoderWait, SequenceSplitAcrossReadsIsOneKey) {
  // Each split point of each sequence: the first part waits, the whole gives one key.
  const std::pair<std::string, std::string> cases[] = {
      {"\x1b[1;5D", Code(kKeyCtrlLeft)},
      {"\x1b[24~", Ext(134)},
      {"\x1bOP", Code(kKeyF1)},
      {"\x1b[[B", Code(kKeyF2)},
      {"\xc3\xa9", "\x82"},
      {"\x1b"
       "e",
       Code(kKeyAltE)},
  };
  for (const auto& [bytes, key] : cases) {
    // From 1 to size - 1, so both parts hold at least one byte; a fresh decoder for each cut keeps
    // the splits independent.
    for (size_t cut = 1; cut < bytes.size(); ++cut) {
      KeyDecoder d;
      d.Feed(bytes.substr(0, cut));
      // The first part may look like a key of its own: ESC alone is Esc and ESC O is Alt+O after
      // the timeout, yet neither may be given while more bytes can still come.
      EXPECT_FALSE(d.Next()) << cut;
      EXPECT_TRUE(d.Waiting()) << cut;
      d.Feed(bytes.substr(cut));
      auto in = d.Next();
      ASSERT_TRUE(in) << cut;
      EXPECT_EQ(in->key, key) << cut;
      EXPECT_FALSE(d.Next());
      EXPECT_FALSE(d.Waiting());
    }
  }
}

TEST(KeyDecoderWait, UnfinishedSequenceIsDroppedAtTimeoutNotLeaked) {
  KeyDecoder d;
  // One decoder serves all three calls, so a byte left over from a dropped sequence would show up
  // in the next result or spoil the x.
  EXPECT_EQ(DecodeAll(d, "\x1b[1;5"), std::vector<std::string>{});
  EXPECT_EQ(DecodeAll(d, "\x1b[<0;12"), std::vector<std::string>{});
  EXPECT_EQ(DecodeAll(d, "x"), std::vector<std::string>{"x"});
}

TEST(KeyDecoderWait, MetaLeadByteWithoutContinuationIsAltAfterTimeout) {
  KeyDecoder d(true);
  d.Feed("\xe5");  // could start a UTF-8 character
  EXPECT_FALSE(d.Next());
  EXPECT_TRUE(d.Waiting());
  // E5h opens a three-byte UTF-8 character, so only the timeout settles it as 65h, the letter e,
  // with the meta bit.
  d.Expire();
  auto in = d.Next();
  ASSERT_TRUE(in);
  EXPECT_EQ(in->key, Code(kKeyAltE));
}

TEST(KeyDecoderWait, OverlongRunawaySequenceIsDropped) {
  KeyDecoder d;
  std::string junk = "\x1b[" + std::string(200, '1');
  // No expiry here: the decoder has to give the sequence up by its length alone. The final A
  // belongs to the dropped run and must come out neither as Up nor as a letter, while the k after
  // it is kept.
  EXPECT_EQ(DecodeAll(d, junk + "A" + "k", false), std::vector<std::string>{"k"});
}

TEST(KeyDecoderTerminfo, AddedSequenceIsDecodedAndItsPrefixWaits) {
  KeyDecoder d;
  d.AddSequence("\x1b[201z", Ext(68));  // an odd terminal's F10
  // Also the start of the built-in F9, ESC [20~, so the decoder has to hold both possibilities
  // open until the next bytes.
  d.Feed("\x1b[20");
  EXPECT_FALSE(d.Next());
  d.Feed("1z");
  auto in = d.Next();
  ASSERT_TRUE(in);
  EXPECT_EQ(in->key, Ext(68));
}

struct MouseCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> events;
};

class MouseReports : public ::testing::TestWithParam<MouseCase> {};

TEST_P(MouseReports, DecodeToMouseEvents) {
  KeyDecoder d;
  EXPECT_EQ(DecodeAll(d, GetParam().bytes), GetParam().events);
}

// Buttons are renumbered: the report's 0, 1, 2 (left, middle, right) come out as 0, 2, 1. In the
// report's number 16 is Ctrl, 32 motion and 64 the wheel, so 35 is 32 + 3, motion with no button,
// given as -1. The X10 form adds 32 to each value: in "#%&" the 35 is 3, a release of no named
// button, and 37 and 38 are column 5 and row 6. Positions count from 1, so a column of 0 is
// refused.
const MouseCase kMouseCases[] = {
    {"LeftPress", "\x1b[<0;5;1M", {"MP0@5,1"}},
    {"LeftRelease", "\x1b[<0;5;1m", {"MR0@5,1"}},
    {"RightPress", "\x1b[<2;80;25M", {"MP1@80,25"}},
    {"MiddlePress", "\x1b[<1;3;4M", {"MP2@3,4"}},
    {"MotionNoButton", "\x1b[<35;40;12M", {"MM-1@40,12"}},
    {"DragLeft", "\x1b[<32;41;12M", {"MM0@41,12"}},
    {"WheelUp", "\x1b[<64;10;10M", {"MW0@10,10"}},
    {"WheelDown", "\x1b[<65;10;10M", {"MW1@10,10"}},
    {"CtrlClickStillAPress", "\x1b[<16;2;2M", {"MP0@2,2"}},
    {"WideColumns", "\x1b[<0;300;120M", {"MP0@300,120"}},
    {"X10Press", "\x1b[M !!", {"MP0@1,1"}},
    {"X10Release", "\x1b[M#%&", {"MR-1@5,6"}},
    {"ReportBetweenKeys", "a\x1b[<0;5;1Mb", {"a", "MP0@5,1", "b"}},
    {"BadSgrDropped", "\x1b[<0;0;1M\x1b[<0;1Mz", {"z"}},
};

INSTANTIATE_TEST_SUITE_P(Sgr, MouseReports, ::testing::ValuesIn(kMouseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyDecoderMouse, ReportSplitAcrossReadsNeverLeaksAsKeys) {
  const std::string report = "\x1b[<0;12;7M";
  // The ten bytes are cut at 1 to 9; at 9 only the final M comes with the second read, and it must
  // not pass for a typed letter.
  for (size_t cut = 1; cut < report.size(); ++cut) {
    KeyDecoder d;
    d.Feed(report.substr(0, cut));
    EXPECT_FALSE(d.Next());
    d.Feed(report.substr(cut));
    auto in = d.Next();
    ASSERT_TRUE(in);
    EXPECT_EQ(in->kind, DecodedInput::Kind::Mouse);
    EXPECT_EQ(in->mouse.column, 12);
    EXPECT_EQ(in->mouse.row, 7);
    // Nothing may follow the report, such as digits of its coordinates given as keys.
    EXPECT_FALSE(d.Next());
  }
}

TEST(KeyDecoderLatin1, NonUtf8HighBytesAreLatin1OrMeta) {
  KeyDecoder d(false);
  // 0xFC is meta-'|' (not a letter), so it is the Latin-1 u-umlaut, code page 437 81h.
  EXPECT_EQ(DecodeAll(d, "\xfc"), std::vector<std::string>{"\x81"});
  // In Latin-1 E4h would be the a-umlaut, but without the high bit it is 64h, a letter, and for
  // letters the Alt reading wins.
  EXPECT_EQ(DecodeAll(d, "\xe4"), std::vector<std::string>{Code(kKeyAltD)});  // meta-d
}

}  // namespace
}  // namespace kivo
