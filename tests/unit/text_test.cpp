// Shift-JIS conversion, byte-exact files and the Hosts.txt reader.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/folders.h"
#include "text/files.h"
#include "text/hosts.h"
#include "text/sjis.h"

namespace {

using namespace text::literals;
using namespace std::string_literals;

// Builds a string from byte values, so bytes above 0x7F can be written without escapes.
std::string Bytes(std::initializer_list<unsigned> bytes) {
  std::string s;
  for (unsigned b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

// Writes bytes as upper-case hex pairs separated by spaces, so "ab" gives "61 62"; failures then
// show the bytes.
std::string Hex(std::string_view s) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (!out.empty()) out.push_back(' ');
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Shift-JIS

TEST(SjisTest, ProgramTextsRoundTrip) {
  const char* const kTexts[] = {
      "ホブネスト",
      "マイホーム",
      "閉じてください",
      "ﾎﾌﾞﾈｽﾄ",
      "（21時5分7秒）",
      "～",
      "－",
      "ソ",
      "表",
      "ロック",
      "確認::FindBlankWB",
      "メモリ確保エラー::DoLoadConfigExecute",
      "用メモリの確保に失敗しました。ソフトを終了させてください。",
      "Mirabo公式ガイドブック.hlp",
      "AddIn\\006Quillet\\Quillet.exe",
      "①Ⅰ㈱≒∵",  // NEC special characters
      "髙ⅰ￢",   // IBM extension characters
      "http://hp.hobnest.jp/@someone",
      "",
  };
  // Three checks per text: no replacement '?', a way back to the same UTF-8, and the same bytes
  // again after a second round.
  for (const char* utf8 : kTexts) {
    SCOPED_TRACE(utf8);
    std::string sjis = text::ToSjis(utf8);
    // A Shift-JIS trail byte is 0x40 or more, so 0x3F can never be one, and any '?' byte found
    // here is a replacement.
    EXPECT_EQ(sjis.find('?'), std::string::npos) << Hex(sjis);
    EXPECT_EQ(text::ToUtf8(sjis), utf8);
    EXPECT_EQ(text::ToSjis(text::ToUtf8(sjis)), sjis);
  }
}

TEST(SjisTest, ExactBytes) {
  struct Case {
    const char* utf8;
    std::string sjis;
  };
  const Case kCases[] = {
      {"ロック", Bytes({0x83, 0x8D, 0x83, 0x62, 0x83, 0x4E})},
      {"ソ", Bytes({0x83, 0x5C})},
      {"表", Bytes({0x95, 0x5C})},
      {"～", Bytes({0x81, 0x60})},
      {"－", Bytes({0x81, 0x7C})},
      {"確認", Bytes({0x8A, 0x6D, 0x94, 0x46})},
      {"ﾎﾌﾞ", Bytes({0xCE, 0xCC, 0xDE})},
      {"｡ﾟ", Bytes({0xA1, 0xDF})},
      {"①", Bytes({0x87, 0x40})},
      {"髙", Bytes({0xFB, 0xFC})},
      {"\\~", Bytes({0x5C, 0x7E})},
      {"ソ\\", Bytes({0x83, 0x5C, 0x5C})},
  };
  // Each pair is checked in both directions and compared as hex, so a failure shows the bytes.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Hex(text::ToSjis(c.utf8)), Hex(c.sjis));
    EXPECT_EQ(text::ToUtf8(c.sjis), c.utf8);
  }
}

TEST(SjisTest, LiteralGivesShiftJisBytes) {
  // The literal gives the same bytes as ToSjis and leaves plain ASCII as it is.
  EXPECT_EQ(Hex("ロック"_sj), "83 8D 83 62 83 4E");
  EXPECT_EQ("確認::"_sj, text::ToSjis("確認::"));
  EXPECT_EQ("plain"_sj, "plain");
}

TEST(SjisTest, NecSelectedIbmRowsReadAsIbmRows) {
  // 0xED40 (NEC-selected IBM extension) reads as the character that Windows writes as 0xFA5C.
  EXPECT_EQ(text::ToUtf8(Bytes({0xED, 0x40})), "纊");
  EXPECT_EQ(Hex(text::ToSjis("纊")), "FA 5C");
}

TEST(SjisTest, CharacterWithoutShiftJisFormBecomesOneQuestionMark) {
  struct Case {
    const char* utf8;
    const char* sjis;
  };
  // Each character without a Shift-JIS form gives one '?', whatever its UTF-8 length, and its
  // neighbours convert as usual.
  const Case kCases[] = {
      {"😀", "?"},     {"€", "?"}, {"a😀b", "a?b"}, {"😀😀", "??"},
      {"한국", "??"}, {"é", "?"}, {"A€Z", "A?Z"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(text::ToSjis(c.utf8), c.sjis);
  }
  EXPECT_EQ(text::ToSjis("ホ😀ブ"), "ホ"_sj + "?" + "ブ"_sj);
}

TEST(SjisTest, InvalidUtf8BecomesQuestionMarks) {
  struct Case {
    std::string utf8;
    std::string sjis;
  };
  // A sequence cut short gives one '?', and the byte after it is read again on its own. An
  // overlong form or a surrogate gives one '?' per byte.
  const Case kCases[] = {
      {"\xFF", "?"},
      {"a\xE3\x81", "a?"},  // cut short at the end
      {"\xE3\x81"
       "A",
       "?A"},                   // cut short before an ASCII byte
      {"\xC0\xAF", "??"},       // overlong form
      {"\xED\xA0\x80", "???"},  // a surrogate
      {"\x80x", "?x"},          // a lone continuation byte
      {"\xE3\x83\x9B\xFF\xE3\x83\x96", "ホ"_sj + "?" + "ブ"_sj},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(Hex(c.utf8));
    EXPECT_EQ(Hex(text::ToSjis(c.utf8)), Hex(c.sjis));
  }
}

TEST(SjisTest, InvalidShiftJisBecomesQuestionMarks) {
  struct Case {
    std::string sjis;
    std::string utf8;
  };
  // A lead byte whose next byte cannot follow it gives '?', and that next byte is read anew. A
  // well-formed pair with no character gives one '?'.
  const Case kCases[] = {
      {Bytes({0x81}), "?"},         // lead byte at the end
      {Bytes({0x61, 0x82}), "a?"},  // lead byte at the end after text
      {Bytes({0x81, 0x20}), "? "},  // lead byte before a space: the space stays
      {Bytes({0x85, 0x40}), "?"},   // a well-formed code without a character
      {Bytes({0x80}), "?"},
      {Bytes({0xFD, 0xFE, 0xFF}), "???"},
      {Bytes({0x83, 0x8D, 0xFF, 0x83, 0x62}), "ロ?ッ"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(Hex(c.sjis));
    EXPECT_EQ(text::ToUtf8(c.sjis), c.utf8);
  }
}

TEST(SjisTest, NulBytesPassThrough) {
  // The explicit length keeps both NULs: "a", NUL, the three-byte character, then NUL.
  const std::string utf8("a\0ホ\0", 6);
  const std::string sjis = std::string("a\0", 2) + "ホ"_sj + std::string("\0", 1);
  EXPECT_EQ(Hex(text::ToSjis(utf8)), Hex(sjis));
  EXPECT_EQ(Hex(text::ToUtf8(sjis)), Hex(utf8));
}

TEST(SjisTest, LongTextsConvertWhole) {
  // Longer than any internal buffer, with bad characters scattered through it.
  std::string utf8, sjis;
  // There are 5000 pieces, and i % 997 == 0 holds for 0, 997, 1994, 2991, 3988 and 4985. So six
  // emoji become '?', and they stay '?' on the way back.
  for (int i = 0; i < 5000; ++i) {
    utf8 += i % 997 == 0 ? "😀" : "表ﾎa";
    sjis += i % 997 == 0 ? "?" : "表ﾎa"_sj;
  }
  EXPECT_EQ(text::ToSjis(utf8), sjis);
  std::string back;
  for (int i = 0; i < 5000; ++i) back += i % 997 == 0 ? "?" : "表ﾎa";
  EXPECT_EQ(text::ToUtf8(sjis), back);
}

TEST(SjisTest, ThreadsConvertIndependently) {
  std::vector<std::thread> threads;
  // One counter per thread, so threads never write the same element.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &failures] {
      const std::string utf8 = t % 2 ? "閉じてください" : "ﾎﾌﾞﾈｽﾄ😀";
      const std::string expected = t % 2 ? "閉じてください"_sj : "ﾎﾌﾞﾈｽﾄ"_sj + "?";
      for (int i = 0; i < 2000; ++i) {
        if (text::ToSjis(utf8) != expected) ++failures[t];
        // The conversion back must not come out empty.
        if (text::ToUtf8(expected).empty()) ++failures[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

// ---------------------------------------------------------------------------------------------
// Files and Hosts.txt, each test in a fresh working folder.

class TextFilesTest : public ::testing::Test {
 protected:
  // A fresh folder per test and umask 022, so files created with the default mode come out 0644.
  void SetUp() override {
    folder_ = std::make_unique<testing_support::WorkingFolder>("mirabo-text");
    old_umask_ = ::umask(022);
  }

  // Restores the umask first, then drops the folder.
  void TearDown() override {
    ::umask(old_umask_);
    folder_.reset();
  }

  static void Put(const std::string& path, const std::string& bytes) {
    // The stream is binary and truncating, so the file holds exactly these bytes, NULs and CRs
    // included.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
  }

  static unsigned ModeOf(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return 0;
    // Keeps the permission bits together with setuid, setgid and sticky; gives 0 when stat fails.
    return st.st_mode & 07777;
  }

  // The names in a folder, without "." and "..".
  static std::set<std::string> Listing(const std::string& folder = ".") {
    std::set<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
      while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.insert(name);
      }
      ::closedir(d);
    }
    return names;
  }

  std::unique_ptr<testing_support::WorkingFolder> folder_;
  mode_t old_umask_ = 022;
};

TEST_F(TextFilesTest, ReadHeadCutsAtNulAndAtMaxBytes) {
  Put("nul.txt", std::string("abc\0def", 7));
  Put("long.txt", "abcdef");
  Put("sjis.txt", "ホブネスト\r\n"_sj);
  // Reading stops at the first NUL or at the byte limit, whichever comes first.
  EXPECT_EQ(text::ReadHead("nul.txt", 100), "abc");
  EXPECT_EQ(text::ReadHead("nul.txt", 2), "ab");
  EXPECT_EQ(text::ReadHead("long.txt", 4), "abcd");
  EXPECT_EQ(text::ReadHead("long.txt", 6), "abcdef");
  EXPECT_EQ(text::ReadHead("long.txt", 0), "");
  EXPECT_EQ(text::ReadHead("sjis.txt", 1000), "ホブネスト\r\n"_sj);
  // A missing file and a folder both give nullopt, while a limit of 0 on a real file gives an
  // empty string.
  EXPECT_EQ(text::ReadHead("missing.txt", 100), std::nullopt);
  ::mkdir("folder", 0755);
  EXPECT_EQ(text::ReadHead("folder", 100), std::nullopt);
}

TEST_F(TextFilesTest, ReadAllKeepsEveryByte) {
  std::string big;
  // i * 7 cycles through every byte value, NUL included, over 300000 bytes.
  for (int i = 0; i < 300000; ++i) big.push_back(static_cast<char>(i * 7));
  Put("big.bin", big);
  Put("empty.txt", "");
  EXPECT_EQ(text::ReadAll("big.bin"), big);
  EXPECT_EQ(text::ReadAll("empty.txt"), "");
  EXPECT_EQ(text::ReadAll("missing.txt"), std::nullopt);
}

TEST_F(TextFilesTest, WriteAtomicCreatesAndReplacesWhole) {
  const std::string first = std::string("long old contents\r\n\0tail", 25);
  ASSERT_TRUE(text::WriteAtomic("Teikei.dat", first));
  EXPECT_EQ(text::ReadAll("Teikei.dat"), first);
  // This is the default mode under umask 022.
  EXPECT_EQ(ModeOf("Teikei.dat"), 0644u);

  ASSERT_TRUE(text::WriteAtomic("Teikei.dat", "new\r\n"));
  EXPECT_EQ(text::ReadAll("Teikei.dat"), "new\r\n");  // nothing of the old bytes left behind

  ASSERT_TRUE(text::WriteAtomic("Teikei.dat", ""));
  EXPECT_EQ(text::ReadAll("Teikei.dat"), "");

  EXPECT_EQ(Listing(), std::set<std::string>{"Teikei.dat"});  // no temporary file stays
}

TEST_F(TextFilesTest, WriteAtomicModeOnCreateAndOnReplace) {
  // The mode argument holds on create and on replace, in both directions.
  ASSERT_TRUE(text::WriteAtomic("your.id", "someone\r\n0\r\n", 0600));
  EXPECT_EQ(ModeOf("your.id"), 0600u);

  // A file left world-readable by an earlier version becomes owner-only when rewritten.
  Put("old.id", "someone\r\nsecret\r\n");
  ASSERT_EQ(::chmod("old.id", 0644), 0);
  ASSERT_TRUE(text::WriteAtomic("old.id", "someone\r\nsecret2\r\n", 0600));
  EXPECT_EQ(ModeOf("old.id"), 0600u);
  EXPECT_EQ(text::ReadAll("old.id"), "someone\r\nsecret2\r\n");

  // And the other way: the default mode replaces an owner-only file as an ordinary one.
  ASSERT_TRUE(text::WriteAtomic("your.id", "x", 0644));
  EXPECT_EQ(ModeOf("your.id"), 0644u);
}

TEST_F(TextFilesTest, WriteAtomicWritesIntoSubfolders) {
  ASSERT_EQ(::mkdir("AddIn", 0755), 0);
  ASSERT_TRUE(text::WriteAtomic("AddIn/addin.txt", "a"));
  EXPECT_EQ(text::ReadAll("AddIn/addin.txt"), "a");
  // Neither the subfolder nor the working folder keeps a temporary file.
  EXPECT_EQ(Listing("AddIn"), std::set<std::string>{"addin.txt"});
  EXPECT_EQ(Listing(), std::set<std::string>{"AddIn"});
}

TEST_F(TextFilesTest, WriteAtomicFailureLeavesNothingBehind) {
  // The target's folder does not exist, so nothing is created.
  EXPECT_FALSE(text::WriteAtomic("nofolder/Config.txt", "x"));
  EXPECT_TRUE(Listing().empty());

  // A folder in the way of the target: the rename fails, the temporary file is removed.
  ASSERT_EQ(::mkdir("Config.txt", 0755), 0);
  // The file inside the folder that stands in the way stays untouched.
  Put("Config.txt/inside", "keep");
  EXPECT_FALSE(text::WriteAtomic("Config.txt", "x"));
  EXPECT_EQ(Listing(), std::set<std::string>{"Config.txt"});
  EXPECT_EQ(text::ReadAll("Config.txt/inside"), "keep");

  // An empty path fails and leaves the listing unchanged.
  EXPECT_FALSE(text::WriteAtomic("", "x"));
  EXPECT_EQ(Listing(), std::set<std::string>{"Config.txt"});
}

// Lowers this process's file size limit for its lifetime, with SIGXFSZ ignored, so a write past
// the limit fails with EFBIG. The limit binds root as well, unlike folder permissions.
class FileSizeLimit {
 public:
  // Saves the current limit and handler first, so the destructor can put both back.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process; with the
    // signal ignored, the write fails with EFBIG instead.
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    lowered.rlim_cur = bytes;
    // set_ stays false if the kernel refuses the lower limit, and the tests assert on it before
    // relying on the limit.
    set_ = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, old_handler_);
  }
  bool set() const { return set_; }

 private:
  rlimit saved_{};
  void (*old_handler_)(int) = nullptr;
  bool set_ = false;
};

TEST_F(TextFilesTest, WriteAtomicFailureKeepsOldFile) {
  // The new bytes cannot all be written: the target keeps its old bytes and no temporary file
  // stays, whether they come at once or in pieces.
  ASSERT_EQ(::mkdir("folder", 0755), 0);
  Put("folder/VisitList.txt", "old");
  {
    FileSizeLimit limit(4);
    ASSERT_TRUE(limit.set());
    // "new list" is 8 bytes, against a 4-byte limit.
    EXPECT_FALSE(text::WriteAtomic("folder/VisitList.txt", "new list"));

    text::AtomicFile pieces("folder/VisitList.txt");
    // "new" fits in 3 bytes. " list" would bring the file to 8, so that piece fails, ok() turns
    // false and Commit refuses.
    EXPECT_TRUE(pieces.Write("new"));
    EXPECT_FALSE(pieces.Write(" list"));
    EXPECT_FALSE(pieces.ok());
    EXPECT_FALSE(pieces.Commit());
  }
  // The old contents remain, and no temporary file is left.
  EXPECT_EQ(text::ReadAll("folder/VisitList.txt"), "old");
  EXPECT_EQ(Listing("folder"), std::set<std::string>{"VisitList.txt"});

  // Within the limit the same writes go through.
  FileSizeLimit limit(64);
  ASSERT_TRUE(limit.set());
  EXPECT_TRUE(text::WriteAtomic("folder/VisitList.txt", "new list"));
  EXPECT_EQ(text::ReadAll("folder/VisitList.txt"), "new list");
  EXPECT_EQ(Listing("folder"), std::set<std::string>{"VisitList.txt"});
}

TEST_F(TextFilesTest, ExistsAndRemove) {
  Put("new.tmp", "");
  ::mkdir("Skin", 0755);
  EXPECT_TRUE(text::Exists("new.tmp"));
  EXPECT_FALSE(text::Exists("missing"));
  // Exists is true only for a regular file.
  EXPECT_FALSE(text::Exists("Skin"));  // a folder is not a file

  EXPECT_TRUE(text::Remove("new.tmp"));
  EXPECT_FALSE(text::Exists("new.tmp"));
  // Remove returns false both for a name that is gone and for a folder, and it leaves the folder
  // in place.
  EXPECT_FALSE(text::Remove("new.tmp"));
  EXPECT_FALSE(text::Remove("Skin"));
  EXPECT_TRUE(Listing() == std::set<std::string>{"Skin"});
}

// Names come in a Windows folder's order, by their upper-case letters, whichever order they were
// made in and the file system keeps them in.
TEST_F(TextFilesTest, ListFolderGivesTheNamesInAWindowsFoldersOrder) {
  ASSERT_EQ(::mkdir("AddIn", 0755), 0);
  for (const char* name : {"b", "Z", "007Grabbit", "a2", "006Quillet", "A", "日本", "default.ico"})
    Put(std::string("AddIn/") + name, "");
  // "." and ".." come first. The rest sort by upper-cased bytes, so "a2" follows "A",
  // "default.ico" comes before "Z", digits come before letters and the non-ASCII name is last.
  EXPECT_EQ(text::ListFolder("AddIn"),
            (std::vector<std::string>{".", "..", "006Quillet", "007Grabbit", "A", "a2", "b",
                                      "default.ico", "Z", "日本"}));
  // A missing folder gives nullopt rather than an empty list.
  EXPECT_EQ(text::ListFolder("missing"), std::nullopt);
}

TEST_F(TextFilesTest, LocalPath) {
  ASSERT_EQ(::mkdir("AddIn", 0755), 0);
  ASSERT_EQ(::mkdir("AddIn/006Quillet", 0755), 0);
  ASSERT_EQ(::mkdir("AddIn/Both", 0755), 0);
  ASSERT_EQ(::mkdir("AddIn/Folder", 0755), 0);
  Put("AddIn/006Quillet/Quillet", "");
  Put("AddIn/Both/Tool", "");
  Put("AddIn/Both/Tool.exe", "");
  Put("Only.exe", "");
  Put("Upper", "");
  ASSERT_EQ(::mkdir("AddIn/Folder/Sub", 0755), 0);
  ASSERT_EQ(::mkdir("Skin", 0755), 0);
  ASSERT_EQ(::mkdir("Skin/Yoru", 0755), 0);
  Put("Skin/Yoru/moon.bmp", "");
  Put("Skin/Yoru/Star.bmp", "");
  Put("Skin/Yoru/star.bmp", "");
  Put("Skin/夕焼け.bmp", "");

  struct Case {
    const char* stored;
    const char* local;
  };
  // Backslashes become slashes, and a ".exe" in any case is dropped only when the name without it
  // exists as a regular file. Each part is matched against existing names in any case: the exact
  // spelling first, else the first match in byte order ('S' before 's'). A part with no match
  // stays as written.
  const Case kCases[] = {
      {"AddIn\\006Quillet\\Quillet.exe", "AddIn/006Quillet/Quillet"},  // only "X" exists
      {"AddIn\\Both\\Tool.exe", "AddIn/Both/Tool"},  // both exist: the .exe cannot run here
      {"Only.exe", "Only.exe"},                      // only "X.exe" exists
      {"AddIn\\Missing\\Gone.exe", "AddIn/Missing/Gone.exe"},  // neither exists
      {"Upper.EXE", "Upper"},
      {"AddIn\\Folder\\Sub.exe", "AddIn/Folder/Sub.exe"},  // a folder "X" is not a program
      {"Skin\\Blue.skn", "Skin/Blue.skn"},
      {"AddIn\\default.ico", "AddIn/default.ico"},
      {"AddIn\\.exe", "AddIn/.exe"},
      {"plain.txt", "plain.txt"},
      {"", ""},
      // A Windows folder's names, whatever the case of their letters.
      {"SKIN\\yoru\\Moon.BMP", "Skin/Yoru/moon.bmp"},
      {"Skin\\Yoru\\star.bmp", "Skin/Yoru/star.bmp"},  // as written, where it is there
      {"Skin\\Yoru\\STAR.bmp", "Skin/Yoru/Star.bmp"},  // else the first in byte order
      {"addin\\006quillet\\QUILLET.EXE", "AddIn/006Quillet/Quillet"},
      {"ADDIN\\both\\tool.exe", "AddIn/Both/Tool"},
      {"addin\\missing\\Gone.ico", "AddIn/missing/Gone.ico"},  // the rest stays as written
      {"ONLY.EXE", "Only.exe"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(text::LocalPath(c.stored), c.local);
  }
  // Shift-JIS characters are no letters to fold: the name is found through its ASCII part only.
  EXPECT_EQ(text::LocalPath(text::ToSjis("skin\\夕焼け.BMP")), "Skin/夕焼け.bmp");
}

// Characters whose Shift-JIS form ends in the byte 0x5C, which is also the backslash: a stored
// path is read character by character, so each stays whole, and the file name is UTF-8.
TEST_F(TextFilesTest, LocalPathKeepsCharactersEndingInTheBackslashByte) {
  const char* const kCharacters[] = {"ソ", "表", "能", "十", "予", "構", "申", "暴", "貼", "噂",
                                     "欺", "圭", "蚕", "箪", "―",  "Ы",  "Ⅸ",  "浬", "禄", "兔"};
  for (const char* c : kCharacters) {
    SCOPED_TRACE(c);
    const std::string sj = text::ToSjis(c);
    // Every character in the list has two bytes, the second being the backslash byte.
    ASSERT_EQ(sj.size(), 2u);
    ASSERT_EQ(sj[1], '\\') << "the table holds only characters ending in 0x5C";
    const std::string folder = std::string("AddIn/") + c + "ソフト";
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    Put(folder + "/" + c, "");  // the program, without ".exe"
    Put(folder + "/" + c + ".ico", "");

    // The stored path is Shift-JIS, so splitting at every 0x5C byte would cut these characters in
    // half; the expected paths are UTF-8.
    const std::string stored = "AddIn\\" + sj + text::ToSjis("ソフト") + "\\";
    EXPECT_EQ(text::LocalPath(stored + sj + ".exe"), folder + "/" + c);
    EXPECT_EQ(text::LocalPath(stored + sj + ".ico"), folder + "/" + c + ".ico");
    EXPECT_TRUE(text::Exists(text::LocalPath(stored + sj + ".ico")));
    // A name inside a folder the listing gave (a file name already).
    EXPECT_EQ(text::LocalPath(sj + ".ico", folder), folder + "/" + c + ".ico");
    EXPECT_EQ(text::LocalPath(sj + ".exe", folder), folder + "/" + c);
  }
}

TEST_F(TextFilesTest, LocalPathInsideAFolder) {
  ASSERT_EQ(::mkdir("AddIn", 0755), 0);
  ASSERT_EQ(::mkdir("AddIn/007日本", 0755), 0);
  ASSERT_EQ(::mkdir("AddIn/007日本/絵", 0755), 0);
  Put("AddIn/007日本/道具", "");
  struct Case {
    const char* stored_utf8;  // the stored path, before it becomes Shift-JIS
    const char* local;
  };
  // The stored path is resolved under the given folder. ".." is kept, ".exe" is dropped where the
  // bare name exists, and an empty path gives the folder with a trailing slash.
  const Case kCases[] = {
      {"アイコン.ico", "AddIn/007日本/アイコン.ico"},
      {"絵\\表.ico", "AddIn/007日本/絵/表.ico"},
      {"道具.exe", "AddIn/007日本/道具"},  // only "X" exists
      {"..\\default.ico", "AddIn/007日本/../default.ico"},
      {"", "AddIn/007日本/"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.stored_utf8);
    EXPECT_EQ(text::LocalPath(text::ToSjis(c.stored_utf8), "AddIn/007日本"), c.local);
  }
}

// ---------------------------------------------------------------------------------------------
// Hosts.txt

using HostsFileTest = TextFilesTest;

bool SameHosts(const text::Hosts& a, const text::Hosts& b) {
  // Compares all six fields; Describe prints them for a failure message.
  return a.site == b.site && a.homepage == b.homepage && a.app == b.app && a.board == b.board &&
         a.update == b.update && a.support == b.support;
}

std::string Describe(const text::Hosts& h) {
  return "site=" + h.site + " homepage=" + h.homepage + " app=" + h.app + " board=" + h.board +
         " update=" + h.update + " support=" + h.support;
}

TEST(HostsTest, DefaultsAndUrl) {
  // Without a file, each host role has its default and the support ID has its default.
  text::Hosts h = text::DefaultHosts();
  EXPECT_EQ(h.site, "www.hobnest.jp");
  EXPECT_EQ(h.homepage, "hp.hobnest.jp");
  EXPECT_EQ(h.app, "app.hobnest.jp");
  EXPECT_EQ(h.board, "bbs.hobnest.jp");
  EXPECT_EQ(h.update, "www.mirabo-soft.jp");
  EXPECT_EQ(h.support, "mirabo");
}

TEST(HostsTest, UrlKeepsTheHostsSchemeAndABareHostMeansHttp) {
  struct Case {
    const char* host;
    const char* path;
    const char* url;
  };
  const Case kCases[] = {
      {"hp.hobnest.jp", "/@someone", "http://hp.hobnest.jp/@someone"},
      {"127.0.0.1:8080", "/Software/Mirabo.txt", "http://127.0.0.1:8080/Software/Mirabo.txt"},
      {"[::1]:8080", "/", "http://[::1]:8080/"},
      {"http://app.test", "/logs/logs_insert_e.jsp", "http://app.test/logs/logs_insert_e.jsp"},
      {"https://www.hobnest.jp", "/member/login/login_login_e.jsp",
       "https://www.hobnest.jp/member/login/login_login_e.jsp"},
      {"https://127.0.0.1:8443", "/@taro", "https://127.0.0.1:8443/@taro"},
      {"https://[::1]:8443", "/logs/logs_list.jsp", "https://[::1]:8443/logs/logs_list.jsp"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(text::Hosts::Url(c.host, c.path), c.url);
  }
}

TEST_F(HostsFileTest, EveryHostRoleMayCarryItsScheme) {
  // Each address the program builds comes from one host role; each role keeps its own scheme.
  Put("Hosts.txt",
      "SITE = https://www.hobnest.test\r\nHOMEPAGE = HTTPS://hp.test:8443\r\n"
      "APP = Https://[::1]:8443\r\nBOARD = http://bbs.test\r\nUPDATE = up.test:8000\r\n");
  // With no path given, the hosts are loaded from Hosts.txt in the working folder.
  text::Hosts h = text::LoadHosts();
  EXPECT_EQ(text::Hosts::Url(h.site, "/member/login/login_login_e.jsp"),
            "https://www.hobnest.test/member/login/login_login_e.jsp");
  EXPECT_EQ(text::Hosts::Url(h.homepage, "/@taro"), "https://hp.test:8443/@taro");
  EXPECT_EQ(text::Hosts::Url(h.app, "/logs/logs_insert_e.jsp"),
            "https://[::1]:8443/logs/logs_insert_e.jsp");
  EXPECT_EQ(text::Hosts::Url(h.board, "/bbs/bbs_list.jsp"), "http://bbs.test/bbs/bbs_list.jsp");
  EXPECT_EQ(text::Hosts::Url(h.update, "/Software/Mirabo.txt"),
            "http://up.test:8000/Software/Mirabo.txt");
}

TEST_F(HostsFileTest, MissingOrUnreadableFileGivesDefaults) {
  EXPECT_TRUE(SameHosts(text::LoadHosts(), text::DefaultHosts()));
  // A missing file at a given path also gives the defaults.
  EXPECT_TRUE(SameHosts(text::LoadHosts("elsewhere/Hosts.txt"), text::DefaultHosts()));
  ::mkdir("Hosts.txt", 0755);
  EXPECT_TRUE(SameHosts(text::LoadHosts(), text::DefaultHosts()));
}

TEST_F(HostsFileTest, ParsesLines) {
  struct Case {
    const char* name;
    std::string file;
    void (*change)(text::Hosts&);
  };
  // Each case starts from the defaults, and its change sets the fields the file alters. Keys match
  // in any case, the last valid line wins and a malformed line changes nothing. A BOM is skipped,
  // a scheme is stored in lower case, and values with NUL, spaces or non-ASCII bytes are dropped.
  const Case kCases[] = {
      {"all keys, CR LF",
       "SITE=127.0.0.1:8080\r\nHOMEPAGE=hp.test:8081\r\nAPP=app.test\r\nBOARD=bbs.test:80\r\n"
       "UPDATE=localhost:9000\r\nSUPPORT=helper_01\r\n",
       [](text::Hosts& h) {
         h.site = "127.0.0.1:8080";
         h.homepage = "hp.test:8081";
         h.app = "app.test";
         h.board = "bbs.test:80";
         h.update = "localhost:9000";
         h.support = "helper_01";
       }},
      {"spaces and tabs", "  SITE   =   site.test  \n\tAPP\t=\tapp.test\t\r\n",
       [](text::Hosts& h) {
         h.site = "site.test";
         h.app = "app.test";
       }},
      {"comments", "# SITE = commented.test\n  # APP = also.test\nBOARD = b.test\n",
       [](text::Hosts& h) { h.board = "b.test"; }},
      {"unknown keys and blank lines", "FOO = bar\n\n\r\nSITES = x.test\nSITE = s.test\n",
       [](text::Hosts& h) { h.site = "s.test"; }},
      {"no line end at the end", "UPDATE = up.test:8000",
       [](text::Hosts& h) { h.update = "up.test:8000"; }},
      {"bare CR kept out of the value", "HOMEPAGE=hp.test\r",
       [](text::Hosts& h) { h.homepage = "hp.test"; }},
      {"IPv6 address", "SITE = [::1]:8080\nAPP = [::1]\n",
       [](text::Hosts& h) {
         h.site = "[::1]:8080";
         h.app = "[::1]";
       }},
      {"schemes, in any case, kept in lower case",
       "SITE = https://s.test\nHOMEPAGE = HTTPS://hp.test:8443\nAPP = Http://[::1]:81\n",
       [](text::Hosts& h) {
         h.site = "https://s.test";
         h.homepage = "https://hp.test:8443";
         h.app = "http://[::1]:81";
       }},
      {"key in any case", "site = lower.test\n", [](text::Hosts& h) { h.site = "lower.test"; }},
      {"later line wins", "SITE = one.test\nSITE = two.test\n",
       [](text::Hosts& h) { h.site = "two.test"; }},
      {"later malformed line ignored", "SITE = one.test\nSITE = bad value\n",
       [](text::Hosts& h) { h.site = "one.test"; }},
      {"UTF-8 byte order mark", "\xEF\xBB\xBFSITE = bom.test\n",
       [](text::Hosts& h) { h.site = "bom.test"; }},
      {"no equals sign or no key", "SITE site.test\n= x.test\nSITE\n", [](text::Hosts&) {}},
      {"NUL bytes", "SITE=a\0b.test\nAPP=app.test\n\0\0\0\n"s,
       [](text::Hosts& h) { h.app = "app.test"; }},
      {"invalid Shift-JIS", "SITE=\x81\nBOARD=\x83\x5C.test\nAPP=\xFF\xFE\n", [](text::Hosts&) {}},
      {"no line breaks", "SITE=a.test APP=b.test UPDATE=c.test", [](text::Hosts&) {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Put("Hosts.txt", c.file);
    text::Hosts expected = text::DefaultHosts();
    // The change lambda turns the defaults into the expected result.
    c.change(expected);
    text::Hosts got = text::LoadHosts();
    EXPECT_TRUE(SameHosts(got, expected)) << Describe(got);
  }
}

TEST_F(HostsFileTest, MalformedValueKeepsDefault) {
  // Each value, given to both SITE and UPDATE, must leave both at their defaults. Spaces, quotes,
  // paths, empty or out-of-range ports, a leading dash or dot, user parts, unclosed brackets and
  // non-ASCII are refused. A scheme passes only as http or https before a bare host and port.
  const char* const kHosts[] = {
      "",
      "a b.test",
      "x.test/",
      "\"x.test\"",
      "'x.test'",
      "<x.test>",
      "x.test:",
      "x.test:0",
      "x.test:65536",
      "x.test:8a",
      "x.test:80:81",
      ":8080",
      "-x.test",
      ".x.test",
      "x@y.test",
      "[::1",
      "[::1]8080",
      "[zz]",
      "x\\y",
      "x;y",
      "ホスト.test",
      // Only a scheme of the web, and only before a host and port.
      "https://",
      "https://x.test/",
      "https://x.test/path",
      "https:/x.test",
      "https:x.test",
      "https//x.test",
      "https://https://x.test",
      "https://user@x.test",
      "https://x.test:0",
      "ftp://x.test",
      "file:///x.test",
      "//x.test",
      " https ://x.test",
  };
  for (const char* value : kHosts) {
    SCOPED_TRACE(value);
    Put("Hosts.txt", std::string("SITE = ") + value + "\r\nUPDATE=" + value + "\r\n");
    text::Hosts got = text::LoadHosts();
    EXPECT_TRUE(SameHosts(got, text::DefaultHosts())) << Describe(got);
  }
  // A member ID goes into a query: no host and port, no characters with a meaning there.
  const char* const kMemberIds[] = {"",    "a b", "a/b",   "a:80", "a&b",
                                    "a?b", "a#b", "\"a\"", "<a>",  "ホ"};
  // The support ID must be non-empty ASCII, without space, slash, colon, quotes, angle brackets or
  // the query characters &, ? and #.
  for (const char* value : kMemberIds) {
    SCOPED_TRACE(value);
    Put("Hosts.txt", std::string("SUPPORT = ") + value + "\n");
    EXPECT_EQ(text::LoadHosts().support, "mirabo");
  }
}

TEST_F(HostsFileTest, ReadsOnlyTheFirst64KiB) {
  // A valid line after the limit is not read.
  std::string file;
  while (file.size() < 70 * 1024) file += "# padding padding padding padding padding\r\n";
  // The padding runs past 70 KiB, so the SITE line starts beyond the 64 KiB limit.
  Put("Hosts.txt", "APP = early.test\r\n" + file + "SITE = late.test\r\n");
  text::Hosts got = text::LoadHosts();
  EXPECT_EQ(got.app, "early.test");
  EXPECT_EQ(got.site, "www.hobnest.jp");

  // A line cut by the limit is not taken in part.
  std::string padded = std::string(64 * 1024 - 12, '#') + "\n";
  // The padding is 65524 '#' and an LF, 65525 bytes in all. The 22-byte SITE line would end at
  // 65547, past 65536, so it is dropped whole.
  Put("Hosts.txt", padded + "SITE=cut.example.test\n");
  EXPECT_EQ(text::LoadHosts().site, "www.hobnest.jp");

  // A last line ending right at the limit is whole.
  std::string exact = std::string(64 * 1024 - 13, '#') + "\nSITE=x.test\n";
  // 65523 '#', an LF and the 12-byte SITE line make exactly 65536 bytes, so the line's LF is the
  // last byte read and "more" lies beyond it.
  ASSERT_EQ(exact.size(), 64u * 1024);
  Put("Hosts.txt", exact + "more");
  EXPECT_EQ(text::LoadHosts().site, "x.test");
}

TEST_F(HostsFileTest, MegabyteOfJunkGivesDefaults) {
  std::string junk(1024 * 1024, '\0');
  // A linear congruential generator with a fixed seed makes the junk the same on every run; each
  // byte is the top byte of the state.
  std::uint32_t state = 12345;
  for (char& c : junk) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  Put("Hosts.txt", junk);
  EXPECT_TRUE(SameHosts(text::LoadHosts(), text::DefaultHosts()));

  // A megabyte with no line break and no '=' gives the defaults.
  Put("Hosts.txt", std::string(1024 * 1024, 'A'));
  EXPECT_TRUE(SameHosts(text::LoadHosts(), text::DefaultHosts()));

  Put("Hosts.txt", "SITE = s.test\n" + std::string(1024 * 1024, '='));
  // A valid first line is taken even though the rest of the file is one long line of '='.
  EXPECT_EQ(text::LoadHosts().site, "s.test");
}

}  // namespace
