#include "util/errors.h"

#include <cerrno>
#include <cstring>

#include "util/number_text.h"

namespace laytint {

namespace {

std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  quoted += text;
  quoted += "'";
  return quoted;
}

// "<action> '<path>': <system error>", the error carrying the path and the error number.
LaytintError FileError(std::string_view action, std::string_view path, int errorNumber) {
  std::string message(action);
  message += " ";
  message += Quoted(path);
  message += ": ";
  message += std::strerror(errorNumber);
  return LaytintError(message, ErrorKind::Failed, std::string(path), errorNumber);
}

}  // namespace

LaytintError CannotOpenError(std::string_view path, int errorNumber) {
  return FileError("cannot open", path, errorNumber);
}

LaytintError CannotReadError(std::string_view path, int errorNumber) {
  return FileError("cannot read", path, errorNumber);
}

LaytintError CannotCreateError(std::string_view path, int errorNumber) {
  return FileError("cannot create", path, errorNumber);
}

LaytintError CannotWriteError(std::string_view path, int errorNumber) {
  return FileError("cannot write", path, errorNumber);
}

LaytintError CannotCreateWorkFileInError(std::string_view folder, int errorNumber) {
  return FileError("cannot create a work file in", folder, errorNumber);
}

LaytintError CannotCreateWorkFileError(std::string_view path, int errorNumber) {
  return FileError("cannot create work file", path, errorNumber);
}

LaytintError WorkFileShortError(std::string_view path) {
  return FileError("cannot read work file", path, EIO);
}

LaytintError InterruptedError() {
  return LaytintError("interrupted: nothing written", ErrorKind::Interrupted);
}

LaytintError TextConversionError(std::string_view from, std::string_view to, int errorNumber) {
  return LaytintError("text conversion " + std::string(from) + " -> " + std::string(to) +
                          " is not available: " + std::strerror(errorNumber),
                      ErrorKind::Failed, {}, errorNumber);
}

LaytintError LineTooLongError(std::string_view path, std::uint64_t line, std::size_t limit) {
  return LaytintError(Quoted(path) + " line " + std::to_string(line) + ": longer than " +
                          std::to_string(limit) + " bytes; no design record is near that long",
                      ErrorKind::Failed, std::string(path), 0, line);
}

LaytintError ChangedWhileReadError(std::string_view path, std::uint64_t sizeAtOpen) {
  return LaytintError(Quoted(path) + " changed while it was read (its size was " +
                          std::to_string(sizeAtOpen) + " bytes); nothing written",
                      ErrorKind::Failed, std::string(path));
}

LaytintError NotARegularFileError(std::string_view path) {
  return LaytintError("cannot open " + Quoted(path) + ": not a regular file", ErrorKind::Failed,
                      std::string(path));
}

LaytintError BadSuffixError(std::string_view suffix) {
  std::string shown(suffix);
  for (char& c : shown) {
    if (c == '\0') c = '?';
  }
  return LaytintError("the suffix " + Quoted(shown) +
                          " is not a file name part: it may not be \".\" or \"..\" nor hold \"/\" "
                          "or a NUL; nothing written",
                      ErrorKind::Refused);
}

LaytintError OutputIsDesignError(std::string_view outputPath, std::string_view designPath) {
  return LaytintError("the output " + Quoted(outputPath) + " is the design " + Quoted(designPath) +
                          " itself; nothing written",
                      ErrorKind::Refused, std::string(outputPath));
}

LaytintError PageTooLargeError(std::string_view designPath, double widthPt, double heightPt,
                               double scale, double limitPt) {
  const auto shown = [](double value) {
    return value < 1e15 ? FormatNumber(std::ceil(value)) : std::string("more than 1e15");
  };
  return LaytintError(Quoted(designPath) + " needs a page of " + shown(widthPt) + " x " +
                          shown(heightPt) + " pt at scale " + FormatNumber(scale) +
                          "; PDF readers take at most " + FormatNumber(limitPt) +
                          " pt a side; nothing written",
                      ErrorKind::Failed, std::string(designPath));
}

LaytintError OutputReplacedError(std::string_view outputPath) {
  return LaytintError("cannot write " + Quoted(outputPath) +
                          ": its temporary file was replaced by another program; nothing written",
                      ErrorKind::Failed, std::string(outputPath));
}

LaytintError CompressionError(std::string_view what) {
  return LaytintError("cannot compress the drawing: " + std::string(what), ErrorKind::Failed);
}

}  // namespace laytint
