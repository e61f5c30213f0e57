// The Windows programs as files: what Explorer, the Startup folder and the
// task manager read from them. Runs when the programs under test are the
// Windows build's (scripts/test-windows.sh).
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "server_fixture.h"

namespace qbtest {
namespace {

constexpr uint16_t kSubsystemWindowsGui = 2;
constexpr uint16_t kSubsystemWindowsConsole = 3;

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

uint32_t Little(const std::string& bytes, size_t at, size_t size) {
  uint32_t value = 0;
  for (size_t i = 0; i < size && at + i < bytes.size(); ++i)
    value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return value;
}

// The optional header's subsystem; 0 when the file is no PE image.
uint16_t Subsystem(const std::string& image) {
  if (image.size() < 0x40 || image.compare(0, 2, "MZ") != 0) return 0;
  size_t pe = Little(image, 0x3C, 4);
  if (image.size() < pe + 24 + 70 || image.compare(pe, 4, std::string("PE\0\0", 4)) != 0) return 0;
  // The signature, the file header (20 bytes), then the subsystem at 68
  // in the optional header of both PE32 and PE32+.
  return static_cast<uint16_t>(Little(image, pe + 24 + 68, 2));
}

// The resource types at the root of the image's resource section.
std::set<uint32_t> ResourceTypes(const std::string& image) {
  std::set<uint32_t> types;
  size_t pe = Little(image, 0x3C, 4);
  size_t sections = Little(image, pe + 6, 2);
  size_t table = pe + 24 + Little(image, pe + 20, 2);
  for (size_t i = 0; i < sections; ++i) {
    size_t header = table + 40 * i;
    if (image.compare(header, 6, std::string(".rsrc\0", 6)) != 0) continue;
    size_t root = Little(image, header + 20, 4);
    size_t named = Little(image, root + 12, 2);
    size_t numbered = Little(image, root + 14, 2);
    for (size_t e = named; e < named + numbered; ++e) types.insert(Little(image, root + 16 + 8 * e, 4));
  }
  return types;
}

constexpr uint32_t kGroupIcon = 14;
constexpr uint32_t kVersion = 16;

// A version resource string: the key and its value in UTF-16, as the
// resource compiler lays them out (the key, padding, the value).
bool HasVersionString(const std::string& image, const std::string& key, const std::string& value) {
  auto wide = [](const std::string& ascii) {
    std::string out;
    for (char c : ascii) out += std::string{c, '\0'};
    return out + std::string(2, '\0');
  };
  size_t at = image.find(wide(key));
  while (at != std::string::npos) {
    size_t after = at + wide(key).size();
    // Up to one padding word to the 32-bit boundary.
    for (size_t pad = 0; pad <= 2; pad += 2)
      if (image.compare(after + pad, wide(value).size(), wide(value)) == 0) return true;
    at = image.find(wide(key), at + 1);
  }
  return false;
}

struct Program {
  const char* name;
  std::string path;
  uint16_t subsystem;
  const char* description;
};

TEST(WindowsProgram, SubsystemIconAndVersionAreThoseExplorerShows) {
  if (!ServerUnderWine()) GTEST_SKIP() << "the programs under test are not the Windows build";
  // The server opens no console window; the settings tool is a command
  // line program too and keeps its console.
  const Program programs[] = {
      {"server", ServerBinary(), kSubsystemWindowsGui, "Quintabelle server"},
      {"settings tool", ConfigBinary(), kSubsystemWindowsConsole, "Quintabelle settings"},
  };
  for (const Program& program : programs) {
    SCOPED_TRACE(program.name);
    std::string image = ReadWhole(program.path);
    ASSERT_FALSE(image.empty()) << program.path;
    EXPECT_EQ(Subsystem(image), program.subsystem);
    EXPECT_TRUE(HasVersionString(image, "ProductName", "Quintabelle"));
    EXPECT_TRUE(HasVersionString(image, "FileDescription", program.description));
    EXPECT_TRUE(HasVersionString(image, "FileVersion", QB_PROJECT_VERSION));
    EXPECT_TRUE(HasVersionString(image, "ProductVersion", QB_PROJECT_VERSION));
    std::set<uint32_t> types = ResourceTypes(image);
    EXPECT_TRUE(types.count(kGroupIcon)) << "no application icon";
    EXPECT_TRUE(types.count(kVersion)) << "no version resource";
  }
}

}  // namespace
}  // namespace qbtest
