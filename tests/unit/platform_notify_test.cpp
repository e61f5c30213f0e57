// Messages and questions: Shift-JIS to UTF-8 conversion, and the console
// form used when no dialog can be shown.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/charset.h"
#include "platform/notify.h"

namespace {

// In C++20, u8 literals are char8_t arrays, so they are reinterpreted as char to be compared with
// std::string.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// True when text is well-formed UTF-8 (no stray or truncated sequences).
bool IsValidUtf8(const std::string& text) {
  // Walks the text one sequence at a time: the lead byte gives the number of continuation bytes,
  // following the UTF-8 lead-byte ranges, and any other lead byte fails.
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t extra;
    if (c < 0x80) {
      extra = 0;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
    } else {
      return false;
    }
    // Rejects a sequence cut short by the end of the text; for example, "A\xC3" has i = 1 and
    // extra = 1, and 2 >= 2 returns false.
    if (i + extra >= text.size() && extra > 0) return false;
    for (size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}

// ---------------------------------------------------------------- SjisToUtf8

TEST(PlatformNotify, SjisLiteralConvertsToUtf8) {
  // This narrow literal is compiled to Shift-JIS bytes.
  const std::string sjis = "Quintabelleを終了しますか？";
  const std::string utf8 = Utf8(u8"Quintabelleを終了しますか？");
  // When the compiler encodes narrow literals as UTF-8, both strings are the same and the check
  // below would prove nothing, so the test stops here.
  ASSERT_NE(sjis, utf8) << "narrow literals are expected to be Shift-JIS here";
  EXPECT_EQ(platform::SjisToUtf8(sjis), utf8);
}

TEST(PlatformNotify, SjisBytesConvert) {
  struct Case {
    const char* label;
    std::string sjis;
    const char8_t* utf8;
  };
  const Case cases[] = {
      {"ascii unchanged", "Port 8080: ok\r\n", u8"Port 8080: ok\r\n"},
      {"empty", "", u8""},
      {"hiragana", "\x82\xa0\x82\xa2", u8"あい"},
      {"kanji", "\x93\xfa\x96\x7b", u8"日本"},  // second byte 0x7B is '{' in ASCII
      {"backslash-like trail byte", "\x95\x5c", u8"表"},  // 0x5C trail byte
      {"half-width katakana", "\xb1\xba", u8"ｱｺ"},
      {"circled digit", "\x87\x40", u8"①"},
      {"full-width tilde", "\x81\x60", u8"～"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::SjisToUtf8(c.sjis), Utf8(c.utf8)) << c.label;
  // The length is given explicitly so the embedded NUL is part of the input; the conversion must
  // carry it through and keep going past it.
  EXPECT_EQ(platform::SjisToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(PlatformNotify, LongTextConvertsCompletely) {
  // Far more output than one conversion buffer holds.
  std::string sjis, utf8;
  // The input is 3000 × 5 = 15000 bytes; the output is 3000 × 7 = 21000 bytes, since each of the
  // two kanji takes 3 bytes in UTF-8.
  for (int i = 0; i < 3000; ++i) {
    sjis += "\x93\xfa\x96\x7b" "A";
    utf8 += Utf8(u8"日本A");
  }
  EXPECT_EQ(platform::SjisToUtf8(sjis), utf8);
}

TEST(PlatformNotify, InvalidBytesYieldOutputAndKeepTheRest) {
  const std::string inputs[] = {
      "A\xff" "B",        // byte that starts no character
      "A\x81 B",          // lead byte followed by a space
      "AB\x81",           // lead byte cut off at the end
      "\x81",             // nothing but a cut-off lead byte
      "\x82\xa0\x80\x82\xa2",
  };
  // No particular replacement is required for bad bytes; the output only has to be non-empty and
  // well-formed UTF-8.
  for (const std::string& in : inputs) {
    std::string out = platform::SjisToUtf8(in);
    EXPECT_FALSE(out.empty()) << "input of " << in.size() << " bytes";
    EXPECT_TRUE(IsValidUtf8(out)) << out;
  }
  EXPECT_NE(platform::SjisToUtf8("A\xff" "B").find('A'), std::string::npos);
  EXPECT_NE(platform::SjisToUtf8("A\xff" "B").find('B'), std::string::npos);
  // The space after a lone lead byte must survive rather than be eaten as its trail byte.
  EXPECT_NE(platform::SjisToUtf8("A\x81 B").find(" B"), std::string::npos);
  EXPECT_EQ(platform::SjisToUtf8("AB\x81").rfind("AB", 0), 0u);
  std::string around = platform::SjisToUtf8("\x82\xa0\x80\x82\xa2");
  EXPECT_EQ(around.rfind(Utf8(u8"あ"), 0), 0u) << around;
  EXPECT_NE(around.find(Utf8(u8"い")), std::string::npos) << around;

  // A long run of bad bytes after a long valid text is handled too.
  std::string mixed(2000, 'x');
  mixed += std::string(2000, '\xff');
  std::string out = platform::SjisToUtf8(mixed);
  EXPECT_EQ(out.rfind(std::string(2000, 'x'), 0), 0u);
  EXPECT_TRUE(IsValidUtf8(out));
}

// ---------------------------------------------------------------- console messages

// Feeds standard input from /dev/null and collects standard error in a
// temporary file, restoring both afterwards.
class PlatformNotifyConsole : public ::testing::Test {
 protected:
  // DISPLAY and WAYLAND_DISPLAY are saved because AutoWithoutDesktopUsesConsole unsets them.
  // Standard input comes from /dev/null, so it is no terminal and reads hit end of input at once.
  void SetUp() override {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
      const char* v = std::getenv(name);
      savedEnv_.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
    }
    char pattern[] = "/tmp/qb_notify_XXXXXX";
    captureFd_ = ::mkstemp(pattern);
    ASSERT_GE(captureFd_, 0);
    capturePath_ = pattern;

    // Flushing before the redirect keeps earlier stderr output out of the capture file.
    std::fflush(stderr);
    savedStdin_ = ::dup(STDIN_FILENO);
    savedStderr_ = ::dup(STDERR_FILENO);
    ASSERT_GE(savedStdin_, 0);
    ASSERT_GE(savedStderr_, 0);
    int null = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(null, 0);
    ASSERT_GE(::dup2(null, STDIN_FILENO), 0);
    ::close(null);
    ASSERT_GE(::dup2(captureFd_, STDERR_FILENO), 0);
  }

  void TearDown() override {
    std::fflush(stderr);
    if (savedStderr_ >= 0) {
      ::dup2(savedStderr_, STDERR_FILENO);
      ::close(savedStderr_);
    }
    if (savedStdin_ >= 0) {
      ::dup2(savedStdin_, STDIN_FILENO);
      ::close(savedStdin_);
    }
    // stdin's end-of-input flag stays set on the FILE after reading /dev/null, so it is cleared
    // before later tests read from it.
    std::clearerr(stdin);
    if (captureFd_ >= 0) ::close(captureFd_);
    if (!capturePath_.empty()) ::unlink(capturePath_.c_str());
    for (const auto& [name, value] : savedEnv_) {
      if (value) {
        ::setenv(name, value->c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    }
    // Resets the notification options so later tests do not inherit console mode or a default
    // answer.
    platform::ConfigureNotify(platform::NotifyOptions{});
  }

  // Everything written to standard error so far.
  std::string Captured() {
    // pread from offset 0 reads the whole file without moving the offset that stderr shares with
    // captureFd_ through dup2, so later writes still land after earlier ones.
    std::fflush(stderr);
    std::string text;
    char buffer[4096];
    ssize_t n;
    off_t at = 0;
    while ((n = ::pread(captureFd_, buffer, sizeof buffer, at)) > 0) {
      text.append(buffer, static_cast<size_t>(n));
      at += n;
    }
    return text;
  }

  // nullopt records that a variable was unset, so TearDown unsets it rather than setting it to
  // empty.
  std::vector<std::pair<const char*, std::optional<std::string>>> savedEnv_;
  int captureFd_ = -1;
  std::string capturePath_;
  int savedStdin_ = -1;
  int savedStderr_ = -1;
};

TEST_F(PlatformNotifyConsole, AskYesNoWithoutTerminalGivesDefault) {
  const std::string question = "Quintabelleを終了しますか？";
  const std::string shown = "title: " + Utf8(u8"Quintabelleを終了しますか？");
  // Both defaults are tried, so the answer must come from the configuration and not from a fixed
  // value.
  for (bool answer : {true, false}) {
    ASSERT_EQ(::ftruncate(captureFd_, 0), 0);
    platform::ConfigureNotify({platform::NotifyMode::Console, answer, "title"});
    EXPECT_EQ(platform::AskYesNo(question), answer);
    std::string err = Captured();
    EXPECT_NE(err.find(shown), std::string::npos) << err;
    // Only the UTF-8 form may appear; the raw Shift-JIS question must never be written out.
    EXPECT_EQ(err.find(question), std::string::npos) << "Shift-JIS bytes reached the terminal";
  }
}

TEST_F(PlatformNotifyConsole, AskYesNoOnTerminalReadsAnswer) {
  struct Case {
    const char* label;
    const char* typed;
    bool defaultAnswer;
    bool expected;
    int prompts;  // times the question is put
  };
  const Case cases[] = {
      {"y", "y\n", false, true, 1},
      {"Yes", "Yes\n", false, true, 1},
      {"n", "n\n", true, false, 1},
      {"No", "No\n", true, false, 1},
      {"asks again after other text", "maybe\n\nyes\n", false, true, 3},
      {"end of input gives default yes", "\x04", true, true, 1},
      {"end of input gives default no", "\x04", false, false, 1},
  };
  const std::string prompt = "title: " + Utf8(u8"続けますか？") + " [y/n] ";
  for (const Case& c : cases) {
    // A pseudo-terminal makes standard input a real terminal; O_NOCTTY keeps it from becoming the
    // process's controlling terminal.
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const char* slaveName = ::ptsname(master);
    ASSERT_NE(slaveName, nullptr);
    int slave = ::open(slaveName, O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    ASSERT_GE(::dup2(slave, STDIN_FILENO), 0);
    ::close(slave);
    std::clearerr(stdin);
    ASSERT_TRUE(::isatty(STDIN_FILENO));
    std::string typed = c.typed;
    // The answer is written to the master side before the question is asked. "\x04" is the
    // terminal's default end-of-file character, so the read sees end of input.
    ASSERT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));

    ASSERT_EQ(::ftruncate(captureFd_, 0), 0);
    platform::ConfigureNotify({platform::NotifyMode::Console, c.defaultAnswer, "title"});
    ::alarm(20);  // a question that never returns ends the run instead of hanging it
    EXPECT_EQ(platform::AskYesNo("続けますか？"), c.expected) << c.label;
    ::alarm(0);
    std::string err = Captured();
    int prompts = 0;
    // Searching again from at + 1 counts each prompt once.
    for (size_t at = err.find(prompt); at != std::string::npos; at = err.find(prompt, at + 1))
      ++prompts;
    EXPECT_EQ(prompts, c.prompts) << c.label << ": " << err;

    // Standard input goes back to /dev/null before the master is closed, so the next case and
    // TearDown never read from a dead terminal.
    int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, STDIN_FILENO);
    ::close(null);
    std::clearerr(stdin);
    ::close(master);
  }
}

TEST_F(PlatformNotifyConsole, ShowMessageWritesTitleAndUtf8Text) {
  platform::ConfigureNotify({platform::NotifyMode::Console, true, "title"});
  platform::ShowMessage("ポート 8080 は使用中です。\r\n別のポートを指定してください。");
  // "\r\n" becomes "\n", the title and ": " come first, and one newline ends the message.
  EXPECT_EQ(Captured(), "title: " + Utf8(u8"ポート 8080 は使用中です。\n"
                                         u8"別のポートを指定してください。") +
                            "\n");
}

TEST_F(PlatformNotifyConsole, ShowMessageRemovesEveryCarriageReturn) {
  platform::ConfigureNotify({platform::NotifyMode::Console, false, "qb"});
  platform::ShowMessage("a\r\nb\rc\r");
  // A lone "\r" is deleted, not turned into a newline: "b\rc" comes out as "bc".
  EXPECT_EQ(Captured(), "qb: a\nbc\n");
}

TEST_F(PlatformNotifyConsole, AutoWithoutDesktopUsesConsole) {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  platform::ConfigureNotify({platform::NotifyMode::Auto, false, "auto"});
  // With no display set, Auto falls back to the console; standard input is /dev/null, so the
  // default false is returned.
  EXPECT_FALSE(platform::AskYesNo("続けますか？"));
  platform::ShowMessage("完了");
  std::string err = Captured();
  EXPECT_NE(err.find("auto: " + Utf8(u8"続けますか？")), std::string::npos) << err;
  EXPECT_NE(err.find("auto: " + Utf8(u8"完了") + "\n"), std::string::npos) << err;
}

}  // namespace
