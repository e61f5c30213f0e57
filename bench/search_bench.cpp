// Search benchmark, run from the repository root:
//
//   bash bench/search.sh
//
// Fills a temporary portal with one of two data sets, waits until the
// files count as settled (as a server's start finds them), then times
// whole search commands as the server runs them (the dispatcher, the look
// at every file, the matching and the results page) for a few kinds of
// query, and prints each median against the goal of 10 ms:
//   standard: ten years of diaries (120 month files, a paragraph every
//             day), 1,000 memos of 4 KiB and 500 ToDo entries;
//   memos:    2,000 memos of 4 KiB.
// The first search after the start (it reads and folds every text) is
// timed on its own against 50 ms. Beside each query, the time ripgrep
// (rg -i, as the anchor of a plain scan) takes over the same files for
// the query's first word in Shift-JIS bytes, and the ratio. Last, what the search keeps between searches
// against the bytes of the files it covers, and the process's peak memory.
//
// Usage: search_bench standard|memos [folder to keep each page in]
//
// This is a benchmark, not a test: it measures and prints.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/charset.h"
#include "platform/file.h"
#include "platform/notify.h"
#include "server/calendar/month_diary.h"
#include "server/portal/portal.h"
#include "server/todo/todo_store.h"

namespace {

constexpr int kYears = 10;
constexpr int kFirstYear = 2016;
constexpr size_t kMemoBytes = 4096;
constexpr int kToDoEntries = 500;
constexpr int kRuns = 30;
constexpr int kAnchorRuns = 5;
constexpr double kGoalMs = 10.0;
constexpr double kFirstGoalMs = 50.0;
// Files changed less than this long ago are read again by every search.
constexpr unsigned kSettleWaitSeconds = 4;

// Words the texts are made of, so every text differs and a query word
// occurs where the generator put it.
const char* const kWords[] = {
    "今日は", "朝から", "雨が", "降っていた。", "会議で", "新しい", "企画の", "話を", "した。", "昼は",
    "駅前の", "食堂で", "定食を", "食べた。", "夕方", "図書館に", "寄って", "本を", "借りた。", "明日は",
    "早く", "起きる", "つもり。", "Project", "review", "meeting", "at", "10:00", "with", "the",
    "team", "プロジェクト", "レビュー", "資料", "確認", "メール", "返信", "買い物", "牛乳", "パン",
};
constexpr size_t kWordCount = sizeof(kWords) / sizeof(kWords[0]);

// A small fixed generator, so every run searches the same texts.
unsigned next = 12345;
size_t Pick(size_t n) {
  next = next * 1103515245u + 12345u;
  return (next >> 16) % n;
}

std::string Paragraph(size_t bytes) {
  std::string text;
  while (text.size() < bytes) {
    text.append(kWords[Pick(kWordCount)]);
    text.push_back(Pick(4) == 0 ? ' ' : '\0');
    if (text.back() == '\0') text.pop_back();
    if (Pick(12) == 0) text.append("\r\n");
  }
  return text;
}

void WriteFile(const std::string& path, const std::string& content) {
  platform::File file = platform::File::Create(path);
  if (!file.IsOpen() || !file.Write(content)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

void MakeDiaries() {
  for (int year = kFirstYear; year < kFirstYear + kYears; ++year) {
    for (int month = 1; month <= 12; ++month) {
      std::string content = "\r\n";
      for (int day = 1; day <= 28; ++day) {
        std::string text = Paragraph(300);
        // One day in all ten years holds the rare word.
        if (year == kFirstYear + 4 && month == 7 && day == 14) text.append("京都へ旅行");
        content = WithDaySaved(content, day, text);
      }
      WriteFile(MonthFileName(year, month), content);
    }
  }
}

// Memo times one minute apart from a fixed start, so the order of the
// hits is the same in every run.
void MakeMemos(int count) {
  constexpr time_t kFirstMemoTime = 1767225600;  // 2026-01-01 00:00 UTC
  for (int i = 0; i < count; ++i) {
    std::string name = "メモ" + std::to_string(i) + ".txt";
    WriteFile(name, Paragraph(kMemoBytes));
    timespec times[2] = {{kFirstMemoTime + 60 * i, 0}, {kFirstMemoTime + 60 * i, 0}};
    ::utimensat(AT_FDCWD, platform::Utf8FormOf(name).c_str(), times, 0);
  }
}

void MakeToDo() {
  std::vector<ToDoEntry> entries;
  for (int i = 0; i < kToDoEntries; ++i) {
    ToDoEntry entry;
    entry.hash = std::to_string(10000000 + i);
    entry.color = "000000";
    entry.table = "WRITE1";
    entry.date = "26/01/01(Thu) 12:00:00";
    entry.comment = Paragraph(120);
    entries.push_back(entry);
  }
  WriteFile(kToDoStorePath, FormatToDoStore(entries));
}

// <chrono> does not compile with the code-page flag.
double NowMs(clockid_t clock) {
  timespec now{};
  ::clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Timing {
  double wallMs = 0;
  double cpuMs = 0;  // the process's own time: what a busy machine's other work does not add
};

Timing TimeSearch(Portal& portal, const std::string& body, size_t& pageBytes) {
  RequestInfo request;
  request.method = "POST";
  request.SetFilePath("index.html");
  double wall = NowMs(CLOCK_MONOTONIC);
  double cpu = NowMs(CLOCK_PROCESS_CPUTIME_ID);
  portal.Dispatch(body, request);
  Timing timing{NowMs(CLOCK_MONOTONIC) - wall, NowMs(CLOCK_PROCESS_CPUTIME_ID) - cpu};
  pageBytes = request.generatedPage.size();
  return timing;
}

// VmHWM of /proc/self/status.
std::string PeakMemory() {
  std::string status;
  platform::ReadWholeFile("/proc/self/status", status);
  size_t at = status.find("VmHWM:");
  if (at == std::string::npos) return "unknown";
  size_t end = status.find('\n', at);
  std::string line = status.substr(at + 6, end - at - 6);
  return line.substr(line.find_first_not_of(" \t"));
}

double ChildrenCpuMs() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Query {
  const char* what;
  std::string body;
  // The query's first word in Shift-JIS, for ripgrep.
  std::string word;
};

const Query kQueries[] = {
    {"one rare word (1 hit)", "system=Search&query=%8B%9E%93s", "京都"},
    {"word in almost every text", "system=Search&query=%8D%A1%93%FA%82%CD", "今日は"},
    {"two words, half-width katakana", "system=Search&query=%CC%DF%DB%BC%DE%AA%B8%C4+review", "ﾌﾟﾛｼﾞｪｸﾄ"},
    {"full-width letters (case-blind)", "system=Search&query=%82o%82%92%82%8F%82%8A%82%85%82%83%82%94",
     "Ｐｒｏｊｅｃｔ"},
    {"no hit", "system=Search&query=%91%B6%8D%DD%82%B5%82%C8%82%A2", "存在しない"},
};

// rg over the portal folder with word, in the Shift-JIS bytes that stand
// in the files. rg takes no pattern that is no UTF-8 as a fixed string
// (-F), so the word goes as a pattern of escaped bytes with Unicode off,
// which rg searches as the same literal. The median wall time and the
// median of its CPU time (rg runs threads) of a few runs.
Timing TimeRipgrep(const std::string& word) {
  std::string pattern = "(?-u)";
  for (unsigned char c : word) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
    pattern += escaped;
  }
  std::string command = "rg --no-config -i -c -e '" + pattern + "' . >/dev/null 2>&1";
  std::vector<double> wall;
  std::vector<double> cpu;
  for (int run = 0; run < kAnchorRuns; ++run) {
    double startWall = NowMs(CLOCK_MONOTONIC);
    double startCpu = ChildrenCpuMs();
    int status = std::system(command.c_str());
    if (status == -1 || WEXITSTATUS(status) > 1) return Timing{-1, -1};
    wall.push_back(NowMs(CLOCK_MONOTONIC) - startWall);
    cpu.push_back(ChildrenCpuMs() - startCpu);
  }
  return Timing{Median(wall), Median(cpu)};
}

const char* Verdict(double value, double goal) { return value <= goal ? "within" : "OVER"; }

}  // namespace

int main(int argc, char** argv) {
  std::string set = argc > 1 ? argv[1] : "standard";
  bool standard = set == "standard";
  if (!standard && set != "memos") {
    std::fprintf(stderr, "usage: search_bench standard|memos [page folder]\n");
    return 2;
  }
  std::string pageFolder = argc > 2 ? platform::AbsolutePath(argv[2]) : std::string();
  platform::NotifyOptions notify;
  notify.mode = platform::NotifyMode::Console;
  platform::ConfigureNotify(notify);
  char folder[] = "/tmp/qb-search-bench-XXXXXX";
  if (::mkdtemp(folder) == nullptr || !platform::ChangeDirectory(folder)) return 1;
  platform::MakeDirectory("QuintabelleData");
  WriteFile("index.html", "<!--qb-->\r\n<html><head><title>bench</title></head>\r\n<body>\r\n</body></html>\r\n");
  WriteFile("Quintabelle.ini", "[CUSTOMTAG]\r\nQUINTABELLE=<!--qb-->\r\n");
  int memos = standard ? 1000 : 2000;
  if (standard) {
    MakeDiaries();
    MakeToDo();
  }
  MakeMemos(memos);
  // A server's start finds files written long before.
  ::sleep(kSettleWaitSeconds);

  Portal portal;
  portal.Init("Quintabelle.ini");
  size_t firstBytes = 0;
  Timing first = TimeSearch(portal, kQueries[0].body, firstBytes);
  if (standard)
    std::printf("search benchmark, standard data: %d month files, %d memos of %zu bytes, %d ToDo entries; "
                "%d runs each\n",
                kYears * 12, memos, kMemoBytes, kToDoEntries, kRuns);
  else
    std::printf("search benchmark, memos only: %d memos of %zu bytes; %d runs each\n", memos, kMemoBytes, kRuns);
  std::printf("  %-34s        %6.2f ms (cpu %6.2f ms)   goal 50 ms: %s\n", "first search (reads every file)",
              first.wallMs, first.cpuMs, Verdict(first.cpuMs, kFirstGoalMs));
  double worstCpu = 0;
  int queryNumber = 0;
  for (const Query& query : kQueries) {
    std::vector<double> wall;
    std::vector<double> cpu;
    size_t pageBytes = 0;
    for (int run = 0; run < kRuns; ++run) {
      Timing timing = TimeSearch(portal, query.body, pageBytes);
      wall.push_back(timing.wallMs);
      cpu.push_back(timing.cpuMs);
    }
    if (!pageFolder.empty()) {
      RequestInfo request;
      request.method = "POST";
      request.SetFilePath("index.html");
      portal.Dispatch(query.body, request);
      platform::WriteFileAtomic(pageFolder + "/" + set + "-" + std::to_string(++queryNumber) + ".html",
                                request.generatedPage);
    }
    double medianCpu = Median(cpu);
    worstCpu = std::max(worstCpu, medianCpu);
    Timing rg = TimeRipgrep(query.word);
    std::printf("  %-34s median %6.2f ms (cpu %6.2f ms), slowest %6.2f ms, page %zu bytes   goal 10 ms: %s\n",
                query.what, Median(wall), medianCpu, *std::max_element(wall.begin(), wall.end()), pageBytes,
                Verdict(medianCpu, kGoalMs));
    if (rg.wallMs < 0)
      std::printf("      rg -i: could not run\n");
    else
      std::printf("      rg -i, the first word           %6.2f ms (cpu %6.2f ms)   search/rg: %.2f (wall), %.2f (cpu)\n",
                  rg.wallMs, rg.cpuMs, Median(wall) / rg.wallMs, medianCpu / rg.cpuMs);
  }
  std::printf("slowest median (cpu) %.2f ms: %s the goal of %.0f ms\n", worstCpu, Verdict(worstCpu, kGoalMs),
              kGoalMs);
  std::printf("(verdicts by the cpu figures: a busy machine adds to the wall-clock times, not to them)\n");
  // Kept between searches: the folded forms and the folders' listings.
  const search::TextIndex& index = portal.search.Index();
  size_t kept = index.HeldBytes() + portal.memoFolder.HeldBytes() + portal.dataFolder.HeldBytes();
  double share = static_cast<double>(kept) / static_cast<double>(index.FileBytes());
  std::printf("kept between searches %zu bytes (index %zu, listings %zu) for %zu bytes of files: %.2f of them   "
              "goal at most 1: %s\n",
              kept, index.HeldBytes(), kept - index.HeldBytes(), index.FileBytes(), share, Verdict(share, 1.0));
  std::printf("peak memory (VmHWM) %s\n", PeakMemory().c_str());
  std::string cleanup = std::string("rm -rf '") + folder + "'";
  return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
