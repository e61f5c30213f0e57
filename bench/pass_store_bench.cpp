// What the password store costs a guesser and a login, side by side:
//
//   build/pass_store_bench [passes memoryKiB]   (default: the store's own)
//
// (1) Offline guesses per second on one core against a format 1 file:
//     one guess is the SHA-1 digest of the candidate, Blowfish's key
//     schedule and one block deciphered and compared with the known
//     header, as an attacker with a copy of the file needs.
// (2) The same against a format 2 file: one Argon2id derivation with the
//     file's parameters and one authentication of the cipher text.
// (3) The time of a whole login (the module's login command on a format 2
//     store in a temporary portal folder), best and median of 5: wall
//     time, and the CPU time of the thread, which other work on the
//     machine changes less.
// (4) The peak memory of a login: a child process that only logs in, its
//     resident set before and its maximum after.
// Single-threaded throughout: the figures are those of one core. Run it
// with nothing else on the machine for steady figures.
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file.h"
#include "server/pass/blowfish_cipher.h"
#include "server/pass/crypto_hash.h"
#include "server/pass/pass_system.h"
#include "server/pass/sealed_store.h"

namespace {

// <chrono> does not compile with the Shift-JIS execution character set.
double Now() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

double Seconds(double since) { return Now() - since; }

double CpuNow() {
  struct timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

long ResidentKiB() {
  std::string status;
  if (!platform::ReadWholeFile("/proc/self/status", status)) return -1;
  size_t at = status.find("VmRSS:");
  return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 6);
}

long PeakKiB() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

std::string Candidate(long n) { return "guess-" + std::to_string(n); }

// Format 1: guesses in about two seconds.
double BlowfishGuessesPerSecond(const std::string& file) {
  long guesses = 0;
  double start = Now();
  std::string digest;
  while (Seconds(start) < 2.0) {
    PasswordDigest(Candidate(guesses), digest);
    BlowfishCipher cipher;
    cipher.SetKey(digest.data(), digest.size());
    std::string block = file.substr(0, BlowfishCipher::kBlockSize);
    cipher.DecryptBuffer(block);
    if (block == std::string(kStoreHeader, 8)) std::puts("found");
    ++guesses;
  }
  return guesses / Seconds(start);
}

// Format 2: a few guesses, each a whole derivation and authentication.
double SealedGuessesPerSecond(const std::string& file, int count) {
  SealedHeader header;
  if (!ReadSealedHeader(file, header)) return 0;
  std::string plain;
  double start = Now();
  for (int i = 0; i < count; ++i) {
    StoreKey key;
    if (key.Derive(Candidate(i), header.params, header.salt) && OpenSealedStore(key, file, plain)) std::puts("found");
  }
  return count / Seconds(start);
}

// A store of 200 items written in the given format; its bytes.
std::string MakeStore(PassSystem& pass, int format) {
  pass.storeFormat = format;
  pass.makeDigest("bench-password", pass.rootDigest);
  if (!pass.LoadStore("bench-password")) return std::string();
  for (int i = 0; i < 200; ++i) {
    PassItem item;
    item.Hash = std::to_string(10000000 + i);
    item.ItemName = "item " + std::to_string(i);
    item.ID = "user" + std::to_string(i) + "@example.com";
    item.Password = "p@ss-" + std::to_string(i * 7919);
    item.URL = "https://example.com/" + std::to_string(i);
    item.Memo = "a note\r\nof two lines";
    InsertItemByName(pass.folders[0], item);
  }
  std::string file;
  if (!pass.SaveStore() || !platform::ReadWholeFile(kPassStorePath, file)) return std::string();
  return file;
}

bool Login(PassSystem& pass) {
  RequestInfo request;
  request.method = "POST";
  request.filePath = "index.html";
  return pass.HandleRequest("system=Pass&mode=login&rootpass=bench-password", request) == 1 &&
         pass.cookiePending == 1;
}

// A child that logs in once: its resident set before, its peak after.
bool LoginMemory(PassSystem& pass, long& beforeKiB, long& peakKiB) {
  int channel[2];
  if (pipe(channel) != 0) return false;
  pid_t child = fork();
  if (child == 0) {
    long figures[2] = {ResidentKiB(), 0};
    figures[1] = Login(pass) ? PeakKiB() : -1;
    ssize_t written = write(channel[1], figures, sizeof figures);
    _exit(written == sizeof figures ? 0 : 1);
  }
  close(channel[1]);
  long figures[2] = {-1, -1};
  bool read = ::read(channel[0], figures, sizeof figures) == sizeof figures;
  close(channel[0]);
  waitpid(child, nullptr, 0);
  beforeKiB = figures[0];
  peakKiB = figures[1];
  return read && peakKiB > 0;
}

}  // namespace

int main(int argc, char** argv) {
  StoreKdfParams params = kStoreKdf;
  if (argc == 3) params = {static_cast<uint32_t>(std::atol(argv[1])), static_cast<uint32_t>(std::atol(argv[2]))};
  char folder[] = "/tmp/qb-pass-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr || !platform::ChangeDirectory(folder) || !platform::MakeDirectory("QuintabelleData")) {
    std::perror("temporary folder");
    return 1;
  }
  PassSystem pass;
  pass.Start("[PASS]\r\nInitialRootPassword=bench-password\r\n");
  pass.storeKdf = params;
  std::string format1 = MakeStore(pass, 1);
  platform::RemoveFile(kPassStorePath);
  double f1 = BlowfishGuessesPerSecond(format1);
  std::string format2 = MakeStore(pass, 2);
  if (format1.empty() || format2.empty()) {
    std::fprintf(stderr, "could not write the stores\n");
    return 1;
  }
  long beforeKiB = 0, afterKiB = 0;
  if (!LoginMemory(pass, beforeKiB, afterKiB)) {
    std::fprintf(stderr, "login failed\n");
    return 1;
  }
  std::vector<double> logins, cpu;
  for (int i = 0; i < 5; ++i) {
    double start = Now(), startCpu = CpuNow();
    if (!Login(pass)) {
      std::fprintf(stderr, "login failed\n");
      return 1;
    }
    logins.push_back(Seconds(start));
    cpu.push_back(CpuNow() - startCpu);
  }
  double f2 = SealedGuessesPerSecond(format2, 5);
  std::sort(logins.begin(), logins.end());
  std::sort(cpu.begin(), cpu.end());
  std::printf("Argon2id parameters: %u passes, %u MiB (one lane)\n", params.passes, params.memoryKiB / 1024);
  std::printf("%-44s %14s %14s\n", "", "format 1", "format 2");
  std::printf("%-44s %14.0f %14.2f\n", "offline guesses per second, one core", f1, f2);
  std::printf("%-44s %14s %14.0fx\n", "format 2 slower to guess by", "", f1 / f2);
  std::printf("%-44s %14s %10.3f s\n", "login, best of 5", "", logins.front());
  std::printf("%-44s %14s %10.3f s\n", "login, median of 5", "", logins[2]);
  std::printf("%-44s %14s %10.3f s\n", "login CPU time, best of 5", "", cpu.front());
  std::printf("%-44s %14s %10.3f s\n", "login CPU time, median of 5", "", cpu[2]);
  std::printf("%-44s %14s %10ld KiB\n", "resident before a login (child process)", "", beforeKiB);
  std::printf("%-44s %14s %10ld KiB\n", "peak resident with the login", "", afterKiB);
  double load[1] = {-1};
  getloadavg(load, 1);
  std::printf("(goals: >= 10000x slower to guess, login <= 1 s; load average during the run: %.1f)\n", load[0]);
  platform::RemoveFile(kPassStorePath);
  platform::RemoveFile(kPassStoreBackupPath);
  rmdir((std::string(folder) + "/QuintabelleData").c_str());
  rmdir(folder);
  return 0;
}
