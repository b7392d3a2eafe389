#pragma once
// Files and commands for the tests that work on real files: whole-file reads and writes,
// CR LF lines, and running a command through the shell with its output captured.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace laytint::testing {

// The whole file; empty when it cannot be read.
inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Everything under a folder by relative path: a file as its bytes, a symlink as where it
// points, a folder as "folder", anything else as "special file" (a FIFO: reading it would
// block). Two snapshots are equal when nothing under the folder changed.
using Snapshot = std::map<std::string, std::string>;

inline Snapshot TakeSnapshot(const std::string& root) {
  namespace fs = std::filesystem;
  Snapshot snapshot;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).string();
    if (entry.is_symlink()) {
      snapshot[name] = "symlink to " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      snapshot[name] = "folder";
    } else if (entry.is_regular_file()) {
      snapshot[name] = ReadBytes(entry.path().string());
    } else {
      snapshot[name] = "special file";
    }
  }
  return snapshot;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Lines joined with CR LF, each one terminated.
inline std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Splits at CR LF; a trailing CR LF gives no empty last element.
inline std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

inline std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

struct CommandResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs `command` through /bin/sh with stdin empty and stdout and stderr captured.
inline CommandResult RunCommand(const std::string& command) {
  ScratchDir capture;
  const std::string outPath = capture.Path("out");
  const std::string errPath = capture.Path("err");
  const std::string full =
      "(" + command + ") </dev/null >" + Quote(outPath) + " 2>" + Quote(errPath);
  const int status = std::system(full.c_str());
  CommandResult result;
  if (status != -1 && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.out = ReadBytes(outPath);
  result.err = ReadBytes(errPath);
  return result;
}

#ifdef LAYTINT_PLOT_EXE
// laytint-plot, as built beside the tests, run with `arguments` (shell words).
inline CommandResult Plot(const std::string& arguments) {
  return RunCommand(Quote(LAYTINT_PLOT_EXE) + " " + arguments);
}

// Writes a generated board of about `size` bytes ("6M") to `path` (laytint-gen-design, built
// beside laytint-plot); the command's result, exit code 0 when it was written.
inline CommandResult GenerateBoard(const std::string& size, const std::string& path) {
  const std::filesystem::path generator =
      std::filesystem::path(LAYTINT_PLOT_EXE).parent_path() / "tools" / "laytint-gen-design";
  return RunCommand(Quote(generator.string()) + " --size " + size + " --seed 1 -o " + Quote(path));
}
#endif

}  // namespace laytint::testing
