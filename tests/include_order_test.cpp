// The folders of src/ depend one way: a file includes from its own folder and from folders
// below its own, never from a folder above it or beside it. The order is written once, in the
// README's developer section, between the lines "```include-order" and "```": one line per
// level, lowest first, folders of one level side by side.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace laytint {
namespace {

namespace fs = std::filesystem;

// Folder -> level, from the README.
std::map<std::string, int> ReadLevels(const std::string& readmePath) {
  std::ifstream readme(readmePath);
  std::map<std::string, int> levels;
  std::string line;
  bool inBlock = false;
  int level = 0;
  while (std::getline(readme, line)) {
    line.erase(0, line.find_first_not_of(' '));  // the block may be indented in a list
    if (!inBlock) {
      inBlock = line == "```include-order";
      continue;
    }
    if (line == "```") break;
    std::istringstream folders(line);
    for (std::string folder; folders >> folder;) levels[folder] = level;
    ++level;
  }
  return levels;
}

// The folder a path under src/ belongs to: its first component, or its first two for the
// front ends under app/.
std::string FolderOf(const std::string& relative, const std::map<std::string, int>& levels) {
  const std::size_t first = relative.find('/');
  if (first == std::string::npos) return {};
  const std::size_t second = relative.find('/', first + 1);
  if (second != std::string::npos) {
    const std::string two = relative.substr(0, second);
    if (levels.count(two) != 0) return two;
  }
  return relative.substr(0, first);
}

struct Violation {
  std::string file;
  int line;
  std::string text;
};

// Every include of the project's own headers that points up or sideways.
std::vector<Violation> CheckIncludes(const fs::path& src, const std::map<std::string, int>& levels,
                                     std::vector<std::string>& unplaced) {
  std::vector<Violation> violations;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    const std::string relative = fs::relative(entry.path(), src).generic_string();
    const std::string from = FolderOf(relative, levels);
    if (levels.count(from) == 0) {
      unplaced.push_back(relative);
      continue;
    }
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      const std::string directive = "#include \"";
      if (line.rfind(directive, 0) != 0) continue;
      const std::string target = line.substr(directive.size(), line.find('"', directive.size()) -
                                                                   directive.size());
      const std::string to = FolderOf(target, levels);
      if (levels.count(to) == 0) continue;  // not one of ours (a generated or library header)
      const bool down = levels.at(to) < levels.at(from);
      if (to != from && !down) violations.push_back({relative, number, line});
    }
  }
  return violations;
}

TEST(IncludeOrder, NoFolderIncludesFromAboveOrBesideItself) {
  const std::map<std::string, int> levels =
      ReadLevels(std::string(LAYTINT_SOURCE_DIR) + "/README.md");
  ASSERT_GE(levels.size(), 8u) << "no include-order block in the README";
  std::vector<std::string> unplaced;
  const std::vector<Violation> violations =
      CheckIncludes(fs::path(LAYTINT_SOURCE_DIR) / "src", levels, unplaced);
  for (const Violation& v : violations) {
    ADD_FAILURE() << "src/" << v.file << ":" << v.line << ": " << v.text;
  }
  EXPECT_EQ(unplaced, std::vector<std::string>{}) << "folders missing from the README's order";
}

// The check can fail: a tree where the lowest folder includes the highest is reported with
// its file and line.
TEST(IncludeOrder, AnUpwardIncludeIsReportedWithFileAndLine) {
  const fs::path root = fs::temp_directory_path() / ("laytint-include-order-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(root);
  fs::create_directories(root / "util");
  fs::create_directories(root / "app");
  std::ofstream(root / "util" / "bad.h") << "#pragma once\n#include <string>\n#include \"app/job.h\"\n";
  std::ofstream(root / "app" / "job.h") << "#pragma once\n#include \"util/bad.h\"\n";
  std::vector<std::string> unplaced;
  const std::vector<Violation> violations =
      CheckIncludes(root, {{"util", 0}, {"app", 1}}, unplaced);
  fs::remove_all(root);
  ASSERT_EQ(violations.size(), 1u);
  EXPECT_EQ(violations[0].file, "util/bad.h");
  EXPECT_EQ(violations[0].line, 3);
}

}  // namespace
}  // namespace laytint
