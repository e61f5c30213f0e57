// Search benchmark, run from the repository root:
//
//   bash bench/search.sh
//
// Fills a temporary portal with ten years of diaries (120 month files, a
// paragraph every day), 1,000 memos of 4 KiB and 500 ToDo entries, then
// times whole search commands as the server runs them (the dispatcher, the
// reading of every file, the matching and the results page) for a few
// kinds of query, and prints the median and the slowest of the runs
// against the target of 30 ms. Every search reads all files afresh (from
// the system's file cache); the folded forms the server keeps between
// searches are made by the first search after the start, timed on its own,
// and used while the texts' bytes stay the same. Last, the peak memory of
// the process with all texts kept.
//
// This is a benchmark, not a test: it measures and prints.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/notify.h"
#include "server/calendar/month_diary.h"
#include "server/portal/portal.h"
#include "server/todo/todo_store.h"

namespace {

constexpr int kYears = 10;
constexpr int kFirstYear = 2016;
constexpr int kMemos = 1000;
constexpr size_t kMemoBytes = 4096;
constexpr int kToDoEntries = 500;
constexpr int kRuns = 30;
constexpr double kTargetMs = 30.0;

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

void MakeMemos() {
  for (int i = 0; i < kMemos; ++i) WriteFile("メモ" + std::to_string(i) + ".txt", Paragraph(kMemoBytes));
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

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Query {
  const char* what;
  std::string body;
};

}  // namespace

int main() {
  platform::NotifyOptions notify;
  notify.mode = platform::NotifyMode::Console;
  platform::ConfigureNotify(notify);
  char folder[] = "/tmp/qb-search-bench-XXXXXX";
  if (::mkdtemp(folder) == nullptr || !platform::ChangeDirectory(folder)) return 1;
  platform::MakeDirectory("QuintabelleData");
  WriteFile("index.html", "<!--qb-->\r\n<html><head><title>bench</title></head>\r\n<body>\r\n</body></html>\r\n");
  WriteFile("Quintabelle.ini", "[CUSTOMTAG]\r\nQUINTABELLE=<!--qb-->\r\n");
  MakeDiaries();
  MakeMemos();
  MakeToDo();

  Portal portal;
  portal.Init("Quintabelle.ini");
  size_t firstBytes = 0;
  Timing first = TimeSearch(portal, "system=Search&query=%8B%9E%93s", firstBytes);
  const Query queries[] = {
      {"one rare word (1 hit)", "system=Search&query=%8B%9E%93s"},                        // 京都
      {"word in almost every text", "system=Search&query=%8D%A1%93%FA%82%CD"},          // 今日は
      {"two words, half-width katakana", "system=Search&query=%CC%DF%DB%BC%DE%AA%B8%C4+review"},  // ﾌﾟﾛｼﾞｪｸﾄ review
      {"full-width letters (case-blind)", "system=Search&query=%82o%82%92%82%8F%82%8A%82%85%82%83%82%94"},  // Ｐｒｏｊｅｃｔ
      {"no hit", "system=Search&query=%91%B6%8D%DD%82%B5%82%C8%82%A2"},                  // 存在しない
  };
  std::printf("search benchmark: %d month files, %d memos of %zu bytes, %d ToDo entries; %d runs each\n",
              kYears * 12, kMemos, kMemoBytes, kToDoEntries, kRuns);
  std::printf("  %-34s        %6.2f ms (cpu %6.2f ms)\n", "first search (folds every text)", first.wallMs,
              first.cpuMs);
  double worstMedian = 0;
  for (const Query& query : queries) {
    std::vector<double> wall;
    std::vector<double> cpu;
    size_t pageBytes = 0;
    TimeSearch(portal, query.body, pageBytes);  // warms the file cache
    for (int run = 0; run < kRuns; ++run) {
      Timing timing = TimeSearch(portal, query.body, pageBytes);
      wall.push_back(timing.wallMs);
      cpu.push_back(timing.cpuMs);
    }
    double median = Median(wall);
    worstMedian = std::max(worstMedian, median);
    std::printf("  %-34s median %6.2f ms (cpu %6.2f ms), slowest %6.2f ms, page %zu bytes\n", query.what, median,
                Median(cpu), *std::max_element(wall.begin(), wall.end()), pageBytes);
  }
  std::printf("slowest median %.2f ms: %s the target of %.0f ms\n", worstMedian,
              worstMedian < kTargetMs ? "within" : "OVER", kTargetMs);
  std::printf("(wall-clock times; a busy machine adds to them, the cpu figures show the search's own work)\n");
  std::printf("peak memory %s\n", PeakMemory().c_str());
  std::string cleanup = std::string("rm -rf '") + folder + "'";
  return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
