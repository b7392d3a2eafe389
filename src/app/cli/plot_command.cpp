/*
 * Turns laytint-plot's argv into a PlotCommand in three stages. First, CLI11 declares the options
 * and checks their form as it parses; most go into local text or flags, some straight into the
 * job's fields. Then the rules between options that CLI11 does not express are tested in turn;
 * each refusal is printed by Fail and its code stored through `exitCode`. Last, the local values
 * are converted into PlotOptions and the job. Any refusal returns std::nullopt, and only the first
 * one met is reported.
 */
#include "app/cli/plot_command.h"

#include <unistd.h>

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdio>
#include <string_view>

#include "app/plot_job.h"
#include "layers/layer_table.h"
#include "util/errors.h"
#include "util/messages.h"
#include "util/number_text.h"

namespace laytint::cli {

namespace {

// A CLI11 validator: an empty string means the text passes, and any other string is the message
// CLI11 reports.
std::string CheckPlainDecimal(const std::string& text) {
  return IsPlainDecimal(text) ? std::string() : "'" + text + "' is not a plain decimal number";
}

// The form is tested first, so "abc" gets the plain-decimal message rather than the range one. The
// negated range test also refuses a value that compares false both ways, such as NaN.
std::string CheckScale(const std::string& text) {
  if (!IsPlainDecimal(text)) return CheckPlainDecimal(text);
  const double scale = ReadDecimal(text);
  if (!(scale > 0 && scale <= kMaxScale)) return "the scale must be above 0 and at most 10";
  return {};
}

// std::from_chars into an unsigned 64-bit value takes digits only. "-1", "+1" and " 7" fail at
// their first character, "7x" stops short of the end, and a value above the type's maximum gives
// result_out_of_range. An empty text fails as well.
std::string CheckSeed(const std::string& text) {
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
    return "'" + text + "' is not a whole number from 0 to 18446744073709551615";
  }
  return {};
}

// Prints the message and the --help hint to standard error, then returns kExitBadArguments, so
// each caller stores the code and returns in one step.
int Fail(const std::string& message) {
  std::fprintf(stderr, "laytint-plot: %s\nRun with --help for more information.\n",
               message.c_str());
  return kExitBadArguments;
}

}  // namespace

std::optional<PlotCommand> ParsePlotCommand(int argc, char** argv, int& exitCode) {
  CLI::App app{"Plots the chosen layers of ORVAL design files (.ORV) into PDF (or SVG) files: "
               "one page, or a page for each layer.",
               "laytint-plot"};
  app.set_version_flag("--version", std::string("laytint-plot ") + LAYTINT_VERSION);

  PlotCommand command;
  // The options are kept as text and converted only after parsing, so the validators and
  // ReadDecimal alone decide what counts as a number. Each default is the text that an omitted
  // option leaves.
  std::string layers = "OUTLB";
  std::string holes = "all";
  std::string scale = "1";
  std::string width = "0.0001";
  std::string seed;
  std::string format;
  std::string pages = "single";
  bool solid = false;
  bool outline = false;
  bool mirror = false;
  bool netColours = false;
  bool layerColours = false;
  bool noMetalCheck = false;
  bool noTitle = false;

  app.add_option("--layers", layers,
                 "comma-separated layer identifiers (TOP1, BOT1, SILK1A, P角度A, RATSB, ...); "
                 "drawn in the fixed order whatever order is given")
      ->capture_default_str();
  auto* solidFlag = app.add_flag("--solid", solid, "solid display (default)");
  auto* outlineFlag = app.add_flag("--outline", outline, "wide tracks drawn as outlines");
  // CLI11 makes giving both flags a parse error, so at most one of the two is set.
  solidFlag->excludes(outlineFlag);
  app.add_flag("--mirror", mirror, "mirror image, bottom view");
  auto* netFlag = app.add_flag("--net-colours", netColours, "net colours");
  auto* layerFlag = app.add_flag("--layer-colours", layerColours, "each layer in its own colour");
  // Likewise at most one colouring flag can be set, so the order of the colouring test below never
  // has to choose between two.
  netFlag->excludes(layerFlag);
  app.add_option("--holes", holes, "holes drawn after the layers")
      ->check(CLI::IsMember({"none", "all", "by-layer"}))
      ->capture_default_str();
  app.add_flag("--density", command.job.options.densityMap, "draw the rats density map");
  app.add_flag("--no-metal-check", noMetalCheck, "leave out the metal-mask check crosses");
  app.add_flag("--no-title", noTitle, "no title block");
  app.add_flag("--ruler", command.job.options.ruler,
               "a scale bar of 10, 20, 50 or 100 mm in the lower right corner");
  app.add_flag("--legend", command.job.options.legend,
               "a key of the colours (with --layer-colours or --net-colours) in the lower left, "
               "else where it covers nothing drawn");
  // The text is checked here during parsing, and is read with ReadDecimal only after every later
  // check has passed.
  app.add_option("--scale", scale, "scale of the drawing, above 0 and at most 10")
      ->check(CLI::Validator(CheckScale, "NUMBER", "scale"))
      ->capture_default_str();
  app.add_flag("--exact-scale", command.job.options.exactScale,
               "1 mm of board maps to 72/25.4 points, so that a print at 100 % measures true "
               "(default: the drawing's own 2.84 points per mm, 0.19 % larger)");
  app.add_option("--width", width, "single-line width in mm (outline display)")
      ->check(CLI::Validator(CheckPlainDecimal, "NUMBER", "width"))
      ->capture_default_str();
  app.add_option("--suffix", command.job.options.nameSuffix,
                 "output name suffix, also in the title block (UTF-8 for SVG)")
      ->capture_default_str();
  app.add_option("--format", format,
                 "output format: pdf (default), svg, or html (one page to view in a browser, its "
                 "layers switched on and off there); an output named *.svg or *.html implies it")
      ->check(CLI::IsMember({"pdf", "svg", "html"}));
  app.add_option("--pages", pages,
                 "single: every layer on one page; per-layer: a page for each layer (OUTLB "
                 "framing each), with bookmarks; SVG: a file for each, <name>_<LAYER>.svg")
      ->check(CLI::IsMember({"single", "per-layer"}))
      ->capture_default_str();
  app.add_flag("--compress", command.job.compress,
               "PDF content streams compressed (FlateDecode); not for SVG");
  app.add_flag("--embed-fonts", command.job.embedFonts,
               "the glyphs of the text (title block, key, scale bar) embedded, a subset of a "
               "Japanese font that fontconfig finds, so that every reader draws the same; an HTML "
               "page embeds one unasked where its text is Japanese");
  auto* fontOption = app.add_option(
      "--font", command.job.fontFile,
      "the font file to embed the glyphs from (TrueType outlines); implies --embed-fonts");
  // Values outside 0 to 256 are a parse error; 0 is passed on in the job as given.
  app.add_option("--threads", command.job.threads,
                 "threads (default 0: as many as cores, for a design of 4 MiB or more); the output is the same for any")
      ->check(CLI::Range(0u, 256u));
  // The option is kept so that the checks below can tell "-o ''" (given, empty) from no -o at all.
  auto* outputOption = app.add_option(
      "-o,--output", command.job.outputPath,
      "write here instead of <folder><base>_<suffix>.PDF (.svg) (one design only); '-': to "
      "standard output (a pipe or a file, not a terminal), sent once complete. A symlink is "
      "written at its target; in a folder others may write to, only a link of yours or of the "
      "folder's owner is followed. An output that is no regular file (a FIFO, a device) is "
      "refused");
  app.add_option("--seed", seed, "seed of the density stars' shapes (default: the clock)")
      ->check(CLI::Validator(CheckSeed, "N", "seed"));
  app.add_flag("--info", command.info, "print the scan results instead of plotting");
  app.add_flag("-q,--quiet", command.quiet, "no progress bar");
  app.add_option("DESIGN", command.designs, "design files")->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // app.exit prints the help, the version or the error and returns CLI11's code, which is 0 for
    // help and version; any other code becomes kExitBadArguments.
    const int code = app.exit(error);
    exitCode = code == 0 ? 0 : kExitBadArguments;
    return std::nullopt;
  }

  std::string bad;
  // ParseLayerList fills options.layers. On failure, `bad` holds the item it refused, which goes
  // into the message.
  if (!ParseLayerList(layers, command.job.options.layers, bad)) {
    exitCode = Fail("--layers: '" + bad + "' is not a layer that a window box selects");
    return std::nullopt;
  }
  // An empty layer list leaves nothing to plot, but --info only scans, so it is let through there.
  if (command.job.options.layers.empty() && !command.info) {
    exitCode = Fail(std::string("--layers: ") + kMessageNoLayer);
    return std::nullopt;
  }
  if (!IsValidSuffix(command.job.options.nameSuffix)) {
    exitCode = Fail(std::string("--suffix: ") + BadSuffixError(command.job.options.nameSuffix).what());
    return std::nullopt;
  }
  // An empty outputPath means "next to the design", so an explicitly empty -o must be refused
  // rather than silently taking that meaning; count() tells the two apart.
  if (outputOption->count() > 0 && command.job.outputPath.empty()) {
    exitCode = Fail(std::string("--output: ") + EmptyOutputNameError().what());
    return std::nullopt;
  }
  // Checked before "-" is translated, so "-o -" with two designs is refused too.
  if (!command.job.outputPath.empty() && command.designs.size() > 1) {
    exitCode = Fail("--output takes one design only");
    return std::nullopt;
  }
  // "-" becomes standard output's descriptor with an empty path; main ignores SIGPIPE whenever
  // this descriptor is set.
  if (command.job.outputPath == kStandardOutputArgument) {
    command.job.outputPath.clear();
    command.job.outputDescriptor = STDOUT_FILENO;
  }

  PlotOptions& options = command.job.options;
  // Outline only when --outline was given; otherwise Solid, with or without --solid.
  options.display = outline ? Display::Outline : Display::Solid;
  options.mirror = mirror;
  options.colouring = netColours     ? Colouring::NetColours
                      : layerColours ? Colouring::LayerColours
                                     : Colouring::Black;
  // IsMember has already limited holes to three words, so the last branch is "none".
  options.holes = holes == "all"        ? HoleMarks::All
                  : holes == "by-layer" ? HoleMarks::ByFirstLayer
                                        : HoleMarks::None;
  options.metalMaskCheck = !noMetalCheck;
  options.titleBlock = !noTitle;
  // Both texts passed their validators, so ReadDecimal reads a plain decimal here, e.g. the
  // default "0.0001" for the width.
  options.scale = ReadDecimal(scale);
  options.singleLineWidthMm = ReadDecimal(width);
  // This runs after "-" has been cleared, so the name of standard output plays no part in the
  // format. An empty format means --format was not given.
  command.job.format = ChosenFormat(format, command.job.outputPath);
  options.pages = pages == "per-layer" ? Pages::PerLayer : Pages::Single;
  // Needs the format chosen just above. fontOption->count() says whether --font was given at all,
  // apart from the file it names.
  if (const auto refused =
          RefusedOutputOptions(command.job.format, command.job.compress, fontOption->count() > 0,
                               command.job.fontFile, command.job.embedFonts)) {
    exitCode = Fail(*refused);
    return std::nullopt;
  }
  // pages defaults to "single", so only an explicit "--pages per-layer" together with HTML reaches
  // this refusal.
  if (command.job.format == OutputFormat::Html && options.pages == Pages::PerLayer) {
    exitCode = Fail(HtmlPerLayerError().what());
    return std::nullopt;
  }
  // seed is empty only when --seed was not given, since CheckSeed refuses empty text. Its digits
  // were checked there, so the result of from_chars is not tested again. Otherwise job.seed is
  // left as PlotJob sets it.
  if (!seed.empty()) {
    std::uint64_t value = 0;
    std::from_chars(seed.data(), seed.data() + seed.size(), value);
    command.job.seed = value;
  }
  // Success leaves kExitWritten in exitCode, the value main also starts from.
  exitCode = kExitWritten;
  return command;
}

}  // namespace laytint::cli
