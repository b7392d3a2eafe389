/*
 * Turns laytint-diff's argv into a DiffCommand. CLI11 declares and parses the options, writing
 * several straight into the job's drawing. The rules CLI11 does not check are then tested in turn;
 * each refusal is printed by Fail, with kExitTrouble stored through `exitCode`. Last, the
 * remaining texts are converted into the job. The holes item of --layers is taken out before the
 * layer list is parsed and put back at its end.
 */
#include "app/diff/diff_command.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string_view>
#include <vector>

#include "diff/drawn_elements.h"
#include "layers/layer_table.h"
#include "util/errors.h"
#include "util/messages.h"
#include "util/number_text.h"

namespace laytint::diffcli {

namespace {

// Prints the message and the --help hint, then returns kExitTrouble for the caller to store.
int Fail(const std::string& message) {
  std::fprintf(stderr, "laytint-diff: %s\nRun with --help for more information.\n",
               message.c_str());
  return kExitTrouble;
}

// `list` without its items that name the holes (kHolesPassName), which no window box selects;
// `holes` tells whether there was one.
std::string WithoutHoles(std::string_view list, bool& holes) {
  // Items are cut at every comma, empty ones included: because the loop runs while at <= size, ""
  // gives one empty item, and "TOP1," gives "TOP1" followed by an empty item that is kept.
  std::string layers;
  std::size_t at = 0;
  while (at <= list.size()) {
    std::size_t comma = list.find(',', at);
    if (comma == std::string_view::npos) comma = list.size();
    const std::string_view item = list.substr(at, comma - at);
    at = comma + 1;
    // Spaces and tabs are trimmed only for the comparison: a kept item goes on with its own
    // blanks, and an item of blanks alone is kept.
    const std::size_t first = item.find_first_not_of(" \t");
    if (first != std::string_view::npos &&
        item.substr(first, item.find_last_not_of(" \t") - first + 1) == kHolesPassName) {
      holes = true;
      continue;
    }
    // A comma goes in only once something has been written, so a removed item leaves no stray
    // comma; the holes item followed by TOP1 gives "TOP1".
    if (!layers.empty()) layers += ',';
    layers += item;
  }
  return layers;
}

}  // namespace

std::optional<DiffCommand> ParseDiffCommand(int argc, char** argv, int& exitCode) {
  CLI::App app{
      "Compares two revisions of an ORVAL design (.ORV): for each layer, the elements "
      "its plot draws, added, removed, or reassigned to another net. Exit status 0: no "
      "drawing changed; 1: changes found; 2: trouble.",
      "laytint-diff"};
  app.set_version_flag("--version", std::string("laytint-diff ") + LAYTINT_VERSION);

  DiffCommand command;
  // Starts empty, unlike laytint-plot's default; empty text leaves job.layers empty, which the
  // check after parsing lets through.
  std::string layers;
  std::string align = "none";
  app.add_option("OLD", command.oldName, "the earlier revision")->required();
  app.add_option("NEW", command.newName, "the later revision")->required();
  app.add_option("--layers", layers,
                 "comma-separated layer identifiers (TOP1, BOT1, SILK1A, RATSB, ...) and holes "
                 "(the holes drawn after the layers) to compare (default: every layer and the "
                 "holes)");
  app.add_option("--align", align,
                 "none: compare where the designs lie; outline: move OLD by the translation that "
                 "maps its outline (OUTLB) onto NEW's, and print it")
      ->check(CLI::IsMember({"none", "outline"}))
      ->capture_default_str();
  app.add_option("--json", command.jsonPath,
                 "write the summary as JSON to this file, which takes its name with the "
                 "drawing's files once all are complete ('-': standard output, instead of the "
                 "lines per layer; the drawing is still written, beside NEW unless -o names "
                 "its file: --summary-only draws nothing)");
  app.add_flag("--summary-only", command.summaryOnly,
               "print the summary only (or its JSON), draw nothing");
  app.add_flag("--list", command.list,
               "after the lines per layer, a line for each cluster of changes (nearby changed "
               "elements of one layer and class): its layer, class, elements, nets and box in mm");
  // A reference, so the options below write straight into command.job.drawing.
  DiffDrawing& drawing = command.job.drawing;
  std::string format;
  // per-layer is the default here; the HTML check after parsing looks at whether --pages was
  // given, so this default is never refused.
  std::string pages = "per-layer";
  std::string palette = "standard";
  std::string scale = "1";
  app.add_option("-o,--output", drawing.outputPath,
                 "write the drawing here instead of <NEW folder><NEW base>_DIFF.PDF (.svg, "
                 ".html); where it went is said on standard error");
  app.add_option("--format", format,
                 "pdf (default), svg (a file for each page) or html (one page to view, with the "
                 "old design, the new one and the changes switched on and off); an output named "
                 "*.svg or *.html implies its format")
      ->check(CLI::IsMember({"pdf", "svg", "html"}));
  app.add_option("--pages", pages,
                 "per-layer: a summary page, then a page for each changed layer; single: the "
                 "summary, then every chosen layer on one page")
      ->check(CLI::IsMember({"per-layer", "single"}))
      ->capture_default_str();
  app.add_option("--palette", palette,
                 "standard: unchanged light grey, removed red, added green, reassigned violet; "
                 "colour-blind: removed orange, added blue, reassigned reddish purple")
      ->check(CLI::IsMember({"standard", "colour-blind"}))
      ->capture_default_str();
  app.add_flag("--ruler", drawing.options.ruler,
               "a scale bar in the lower right corner of each layer page");
  app.add_flag("--compress", drawing.compress, "PDF content streams compressed (FlateDecode)");
  app.add_flag("--mirror", drawing.options.mirror, "mirror image, bottom view");
  // No validator here: the scale text is checked after parsing, with its own message.
  app.add_option("--scale", scale, "scale of the drawing, above 0 and at most 10")
      ->capture_default_str();
  app.add_flag("--exact-scale", drawing.options.exactScale,
               "1 mm of board maps to 72/25.4 points, so that a print at 100 % measures true "
               "(default: the drawing's own 2.84 points per mm, 0.19 % larger)");
  app.add_flag("--embed-fonts", drawing.embedFonts,
               "the glyphs of the text (title blocks, summary, key, scale bar) embedded, a subset "
               "of a Japanese font that fontconfig finds, so that every reader draws the same; "
               "an HTML page embeds one unasked where its text is Japanese");
  auto* fontOption = app.add_option(
      "--font", drawing.fontFile,
      "the font file to embed the glyphs from (TrueType outlines); implies --embed-fonts");
  app.add_flag("-q,--quiet", command.quiet, "no progress bar");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int code = app.exit(error);
    // Help and version end with kExitSame; any parse error ends with kExitTrouble.
    exitCode = code == 0 ? kExitSame : kExitTrouble;
    return std::nullopt;
  }

  std::string bad;
  bool holes = false;
  // ParseLayerList sees the list without the holes item, so whatever it refuses in `bad` is a
  // layer name. The holes go back at the end of job.layers afterwards.
  if (!ParseLayerList(WithoutHoles(layers, holes), command.job.layers, bad)) {
    exitCode =
        Fail("--layers: '" + bad + "' is neither holes nor a layer that a window box selects");
    return std::nullopt;
  }
  if (holes) command.job.layers.emplace_back(kHolesPassName);
  // Refused only when --layers had text that yielded neither a layer nor the holes; with no text,
  // the empty list stays.
  if (!layers.empty() && command.job.layers.empty()) {
    exitCode = Fail(std::string("--layers: ") + kMessageNoLayer);
    return std::nullopt;
  }
  // || stops at the first true test, so ReadDecimal runs only on a plain decimal. The negated
  // range test also refuses a value that compares false both ways.
  if (!IsPlainDecimal(scale) || !(ReadDecimal(scale) > 0 && ReadDecimal(scale) <= kMaxScale)) {
    exitCode = Fail("--scale: '" + scale + "' is no scale above 0 and at most 10");
    return std::nullopt;
  }
  drawing.options.scale = ReadDecimal(scale);
  // Only --json takes "-"; the drawing must go to a file.
  if (drawing.outputPath == kStandardOutputArgument) {
    exitCode = Fail("--output: the drawing goes to a file, not to standard output");
    return std::nullopt;
  }
  // ChosenFormat gets the raw output path, so with --format absent (empty) a name ending in .svg
  // or .html can set the format.
  drawing.format = ChosenFormat(format, drawing.outputPath);
  if (const auto refused =
          RefusedOutputOptions(drawing.format, drawing.compress, fontOption->count() > 0,
                               drawing.fontFile, drawing.embedFonts)) {
    exitCode = Fail(*refused);
    return std::nullopt;
  }
  // The per-layer default is the PDF's: an HTML page is always one.
  if (drawing.format == OutputFormat::Html && app.count("--pages") > 0 && pages == "per-layer") {
    exitCode = Fail(HtmlPerLayerError().what());
    return std::nullopt;
  }
  // The HTML case has been handled, and IsMember leaves only "single" or "per-layer" here.
  drawing.options.pages = pages == "single" ? Pages::Single : Pages::PerLayer;
  drawing.colourBlind = palette == "colour-blind";
  // --summary-only turns the drawing off.
  drawing.enabled = !command.summaryOnly;
  // The change list is built for --list and also whenever a JSON path was given.
  command.job.listChanges = command.list || !command.jsonPath.empty();
  command.job.oldDesign = command.oldName;
  command.job.newDesign = command.newName;
  command.job.alignment = align == "outline" ? DiffAlignment::Outline : DiffAlignment::None;
  // kExitSame here marks a command ready to run.
  exitCode = kExitSame;
  return command;
}

}  // namespace laytint::diffcli
