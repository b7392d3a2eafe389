#include "app/command_line.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace laytint {

namespace {

std::vector<std::string_view> SplitAtSpaces(std::string_view text) {
  std::vector<std::string_view> tokens;
  for (;;) {
    const std::size_t space = text.find(' ');
    tokens.push_back(text.substr(0, space));
    if (space == std::string_view::npos) return tokens;
    text.remove_prefix(space + 1);
  }
}

std::size_t QuoteCount(std::string_view token) {
  return static_cast<std::size_t>(std::count(token.begin(), token.end(), '"'));
}

}  // namespace

std::string CleanCommandLine(std::string_view argumentText) {
  const std::vector<std::string_view> tokens = SplitAtSpaces(argumentText);
  std::string result;
  bool firstItem = true;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (!firstItem) result += ',';
    firstItem = false;
    const std::string_view token = tokens[i];
    if (QuoteCount(token) == 0) {
      result += token;
      continue;
    }
    // A quoted run: this token and the following ones, one space between each two, up to
    // and including the next token with a double quote, less its first and last characters.
    // A token holding two quotes ("C:\x.ORV") closes its own run; a run that no token
    // closes takes the rest of the text and loses only its opening character.
    std::string run(token);
    bool closed = QuoteCount(token) >= 2;
    while (!closed && i + 1 < tokens.size()) {
      ++i;
      run += ' ';
      run += tokens[i];
      closed = QuoteCount(tokens[i]) > 0;
    }
    if (closed) {
      result.append(run, 1, run.size() >= 2 ? run.size() - 2 : 0);
    } else {
      result.append(run, 1);
    }
  }
  return result;
}

std::string DesignPathFromCommandLine(std::string_view argumentText) {
  std::string items = CleanCommandLine(argumentText);
  const std::size_t comma = items.find(',');
  if (comma != std::string::npos) items.resize(comma);
  return items;
}

}  // namespace laytint
