#include "pdf/pdf_document.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/design_path.h"
#include "app/plot_job.h"
#include "plot/title_block.h"
#include "support/pdf_golden.h"
#include "support/scratch_dir.h"
#include "util/errors.h"
#include "util/messages.h"

namespace laytint {
namespace {

using Lines = std::vector<std::string>;
using testing::Caption;
using testing::GoldenPdf;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::TitleLines;
using testing::WriteBytes;

constexpr const char* kDesignWithoutData = "HEADER\r\n#DATA\r\n#RATS\r\n";

Lines Join(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Drawing on the page of a save.
using Body = std::function<void(Canvas&)>;

// A design folder with "board.ORV" in it; saves of it either through the plot job (no body)
// or through a PDF document drawn by a body of its own, as the job draws one.
class SavePdfTest : public ::testing::Test {
 protected:
  SavePdfTest() {
    WriteBytes(DesignPath(), kDesignWithoutData);
    design_.path = SplitDesignPath(DesignPath());
  }

  std::string DesignPath() const { return folder_.Path("board.ORV"); }
  std::string OutputPath() const { return folder_.Path("board_FILE.PDF"); }

  PlotJob Job() const {
    PlotJob job;
    job.design = DesignPath();
    job.loaded = &design_;
    job.options = options_;
    job.outputPath = outputPath_;
    job.seed = 1;
    job.progress = progress_;
    job.drawInOrder = drawInOrder_;
    return job;
  }

  // The job's PDF with `body` in place of the passes: page, document, body, title, finish.
  PlotOutcome Save(const Body& body) {
    if (!body) return RunPlotJob(Job());
    PlotOutcome outcome;
    outcome.outputPath =
        outputPath_.empty() ? laytint::OutputPath(design_.path, options_.nameSuffix) : outputPath_;
    const PageSetup page = SetUpPage(design_.extents, options_.scale);
    DiskSaveFiles files(design_.path.designFolder, outcome.outputPath);
    PdfDocument document(files, page, CanvasStyle{options_.scale, options_.mirror, options_.Solid()});
    body(document.Page());
    if (options_.titleBlock) {
      WriteTitleBlock(document.Page(), options_.nameSuffix, options_.mirror, options_.scale,
                      page.paperLabel);
    }
    outcome.messages = document.Finish({});
    outcome.written = true;
    return outcome;
  }

  ScratchDir folder_;
  DesignInUse design_;
  PlotOptions options_;
  std::string outputPath_;
  ProgressFn progress_;
  bool drawInOrder_ = false;
};

// The golden documents: content lines and figures worked out by hand.
//   object 1 at 12: "%PDF-1.2" and the empty line, 10 + 2 bytes; objects 2..9 follow the
//   template's line lengths; a MediaBox text one byte shorter (" 842  595" -> "2756 484")
//   moves objects 7, 8 and 9 back by one. startxref = header + /Length + 19 ("endstream",
//   "endobj" with their CR LF).

TEST_F(SavePdfTest, DefaultSaveOfADesignWithoutData) {
  // What a save right after start-up writes: OUTLB (nothing on it), the hole colour of the
  // solid hole pass, the title block. A4 landscape, offsets 122.8 and 70.3.
  const PlotOutcome outcome = Save({});
  EXPECT_TRUE(outcome.written);
  EXPECT_EQ(outcome.outputPath, OutputPath());
  EXPECT_EQ(outcome.messages, Lines{});
  const GoldenPdf golden{" 842  595",
                         Join({testing::Prologue(),
                               {"0.5 0.5 0.5 RG"},
                               TitleLines(Caption("FILE", "TOP VIEW", "100", "A4 \x89\xA1"))}),
                         201,
                         {12, 131, 208, 371, 672, 1095, 1210, 1287, 1372},
                         1630};
  EXPECT_EQ(ReadBytes(OutputPath()), testing::GoldenBytes(golden));
  EXPECT_EQ(folder_.Names(), (Lines{"board.ORV", "board_FILE.PDF"}));
  testing::ExpectReadersAccept(OutputPath());
}

TEST_F(SavePdfTest, MirroredSave) {
  options_.mirror = true;
  const PlotOutcome outcome = Save([](Canvas& canvas) {
    canvas.DrawLine(0, 100000, 100000, 400000, 200000);
    canvas.RestateColour(PaletteColour(2));
    canvas.FillRectangle(1000000, 800000, 2000, 1000);
  });
  ASSERT_TRUE(outcome.written);
  // Page offset X is 122.79999999999998: 122.8 + 28.4 is cut to 151.19 and mirrored at 842
  // to 690.8; the rectangle's left side lands right of its right side.
  const GoldenPdf golden{" 842  595",
                         Join({testing::Prologue(),
                               {"0.142 w", "690.8 98.7 m", "605.6 127.1 l", "S", "1 0 0 RG", "q",
                                "1 0 0 rg", "438.04 296.08 m", "432.36 296.08 l", "432.36 298.92 l",
                                "438.04 298.92 l", "f", "Q", "1 0 0 RG"},
                               TitleLines(Caption("FILE", "BOTTOM VIEW", "100", "A4 \x89\xA1"))}),
                         336,
                         {12, 131, 208, 371, 672, 1095, 1210, 1287, 1372},
                         1765};
  EXPECT_EQ(ReadBytes(OutputPath()), testing::GoldenBytes(golden));
  testing::ExpectReadersAccept(OutputPath());
}

TEST_F(SavePdfTest, OversizePageOfClassSix) {
  // 900 mm × 100 mm: W = 2556, H = 284 points, a page of 2756 × 484 with offsets 100, 100.
  design_.extents = DesignExtents{0, 9000000, 0, 1000000};
  const PlotOutcome outcome = Save([](Canvas& canvas) {
    canvas.DrawCircle(0, 4500000, 500000, 100000);
  });
  ASSERT_TRUE(outcome.written);
  const GoldenPdf golden{
      "2756 484",
      Join({testing::Prologue(),
            {"0.142 w", "1406.4 242 m", "1406.4 257.62 1393.62 270.39 1378 270.39 c", "S",
             "1378 270.39 m", "1362.38 270.39 1349.6 257.62 1349.6 242 c", "S", "1349.6 242 m",
             "1349.6 226.38 1362.38 213.6 1378 213.6 c", "S", "1378 213.6 m",
             "1393.62 213.6 1406.4 226.38 1406.4 242 c", "S"},
            TitleLines(Caption("FILE", "TOP VIEW", "100",
                               std::string("A0") + testing::kIjou + " " + testing::kYoko))}),
      438,
      {12, 131, 208, 371, 672, 1095, 1209, 1286, 1371},
      1866};
  EXPECT_EQ(ReadBytes(OutputPath()), testing::GoldenBytes(golden));
  testing::ExpectReadersAccept(OutputPath());
}

// The cross-reference table of `pdf` as a reader would follow it: every entry points at its
// object, startxref at "xref", and /Length spans the stream data.
void ExpectConsistentStructure(const std::string& pdf) {
  const std::size_t startxref = pdf.rfind("startxref\r\n");
  ASSERT_NE(startxref, std::string::npos);
  const std::size_t xref = std::stoull(pdf.substr(startxref + 11));
  ASSERT_EQ(pdf.compare(xref, 6, "xref\r\n"), 0);
  const Lines table = testing::SplitCrLf(pdf.substr(xref, 12 * 20));
  ASSERT_GE(table.size(), 12u);
  EXPECT_EQ(table[1], "0 10");
  for (int k = 1; k <= 9; ++k) {
    const std::string& entry = table[static_cast<std::size_t>(2 + k)];
    ASSERT_EQ(entry.size(), 18u) << entry;
    EXPECT_EQ(entry.substr(10), " 00000 n");
    const std::size_t offset = std::stoull(entry.substr(0, 10));
    EXPECT_EQ(pdf.compare(offset, 7, std::to_string(k) + " 0 obj"), 0) << "object " << k;
  }
  const std::size_t lengthAt = pdf.find("/Length ");
  const std::size_t data = pdf.find("stream\r\n", lengthAt) + 8;
  EXPECT_EQ(std::stoull(pdf.substr(lengthAt + 8)), pdf.find("endstream\r\n", data) - data);
}

TEST_F(SavePdfTest, SuffixHoldingObjectMarkersOrParenthesesLeavesTheTableIntact) {
  for (const char* suffix : {"1 0 obj", "x)\r\n3 0 obj (", "表\\"}) {
    options_.nameSuffix = suffix;
    const PlotOutcome outcome = Save({});
    ASSERT_TRUE(outcome.written) << suffix;
    EXPECT_EQ(outcome.messages, Lines{}) << suffix;
    const std::string pdf = ReadBytes(outcome.outputPath);
    ExpectConsistentStructure(pdf);
    testing::ExpectReadersAccept(outcome.outputPath);
    std::filesystem::remove(outcome.outputPath);
  }
}

TEST_F(SavePdfTest, LongContentKeepsLengthAndOffsetsExact) {
  options_.titleBlock = false;
  const PlotOutcome outcome = Save([](Canvas& canvas) {
    for (int i = 0; i < 30000; ++i) {
      if (i % 3 == 0) canvas.RestateColour(PaletteColour(4));
      canvas.DrawLine(i % 7 * 1000, i * 10, 0, i * 10, 100000);
    }
  });
  const std::string pdf = ReadBytes(outcome.outputPath);
  ExpectConsistentStructure(pdf);
  EXPECT_EQ(pdf.find("BT\r\n"), std::string::npos);  // no title block
  testing::ExpectReadersAccept(outcome.outputPath);
}

TEST_F(SavePdfTest, NoLayerTickedWritesNothingAndSaysSo) {
  options_.layers.clear();
  const PlotOutcome outcome = Save({});
  EXPECT_FALSE(outcome.written);
  EXPECT_EQ(outcome.messages, Lines{kMessageNoLayer});
  EXPECT_EQ(folder_.Names(), Lines{"board.ORV"});
}

TEST_F(SavePdfTest, WorkFileLiesBesideTheDesignWhileTheSaveDraws) {
  options_.layers = {"BOT1", "TOP3"};
  options_.nameSuffix = "REV2";
  int checked = 0;
  progress_ = [&](std::uint64_t, std::uint64_t) {
    if (checked++ > 0) return;
    // Work file A and a segment file for each pass (two layers and the holes).
    const Lines names = folder_.Names();
    ASSERT_EQ(names.size(), 5u);
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
      EXPECT_TRUE(IsUniqueFileName(names[i], kWorkFileStem)) << names[i];
    }
    EXPECT_EQ(names.back(), "board.ORV");
  };
  Save({});
  EXPECT_GT(checked, 0);
  EXPECT_EQ(folder_.Names(), (Lines{"board.ORV", "board_REV2.PDF"}));
}

TEST_F(SavePdfTest, SavingAgainReplacesTheOutputAndANewSuffixWritesBesideIt) {
  WriteBytes(OutputPath(), "an older drawing");
  Save({});
  const std::string first = ReadBytes(OutputPath());
  EXPECT_TRUE(first.starts_with("%PDF-1.2\r\n"));
  options_.nameSuffix = "B";
  Save({});
  EXPECT_EQ(ReadBytes(OutputPath()), first);
  EXPECT_EQ(folder_.Names(), (Lines{"board.ORV", "board_B.PDF", "board_FILE.PDF"}));
}

// Work files are named "WORKPDFABC_A-" and six random letters; a save removes those that a
// killed save left (unlocked, a second old) and leaves the files of running saves and every
// other name alone.
TEST_F(SavePdfTest, DeadWorkFilesGoLiveOnesAndOtherNamesStay) {
  const auto age = [&](const std::string& name) {
    std::filesystem::last_write_time(
        folder_.Path(name),
        std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5));
  };
  for (const char* name : {"WORKPDFABC_A-dead01", "WORKPDFABC_A-dead01_3", "WORKPDFABC_P-dead02",
                           "WORKPDFABC_A1", "WORKPDFABC_A-toolong1", "WORKPDFABC_A-new001"}) {
    WriteBytes(folder_.Path(name), "left behind");
    if (std::string(name) != "WORKPDFABC_A-new001") age(name);
  }
  int error = 0;
  // A running save's file: locked for as long as it is open.
  const std::unique_ptr<OwnedFile> live =
      OwnedFile::Create(folder_.Path("WORKPDFABC_A-live01"), "live", error);
  ASSERT_TRUE(live) << error;
  live->Keep();
  age("WORKPDFABC_A-live01");
  Save({});
  EXPECT_EQ(folder_.Names(), (Lines{"WORKPDFABC_A-live01", "WORKPDFABC_A-new001",
                                    "WORKPDFABC_A-toolong1", "WORKPDFABC_A1", "board.ORV",
                                    "board_FILE.PDF"}));
}

// --- Failures: a clear error naming the file, no work file or partial output left, and an
// --- earlier output as it was.

class SavePdfFailureTest : public SavePdfTest {
 protected:
  SavePdfFailureTest() { WriteBytes(OutputPath(), "the drawing of yesterday"); }

  // Runs the save, expecting it to fail with `message`, and checks what is left.
  void ExpectFailure(const Body& body, const std::string& message) {
    try {
      Save(body);
      ADD_FAILURE() << "the save did not fail";
    } catch (const LaytintError& error) {
      EXPECT_EQ(std::string(error.what()), message);
    }
    ExpectNothingLeftAndOutputIntact();
  }

  void ExpectNothingLeftAndOutputIntact() {
    Lines expected = {"board_FILE.PDF"};
    if (std::filesystem::exists(DesignPath())) expected.insert(expected.begin(), "board.ORV");
    EXPECT_EQ(folder_.Names(), expected);
    EXPECT_EQ(ReadBytes(OutputPath()), "the drawing of yesterday");
  }
};

TEST_F(SavePdfFailureTest, OutputFolderMissing) {
  outputPath_ = folder_.Path("gone/board.PDF");
  ExpectFailure({}, "cannot create '" + outputPath_ + "': No such file or directory");
}

TEST_F(SavePdfFailureTest, OutputIsAFolder) {
  outputPath_ = folder_.Path("sub");
  std::filesystem::create_directory(outputPath_);
  try {
    Save({});
    ADD_FAILURE() << "wrote over a folder";
  } catch (const LaytintError& error) {
    EXPECT_EQ(error.Kind(), ErrorKind::Refused);
    EXPECT_EQ(std::string(error.what()), "the output '" + outputPath_ +
                                             "' is a folder, not a regular file: it is left as "
                                             "it is; nothing written");
  }
  EXPECT_EQ(folder_.Names(), (Lines{"board.ORV", "board_FILE.PDF", "sub"}));
  EXPECT_TRUE(std::filesystem::is_empty(outputPath_));
}

TEST_F(SavePdfFailureTest, DesignRemovedBeforeTheSave) {
  std::filesystem::remove(DesignPath());
  ExpectFailure({},
                "cannot open '" + DesignPath() + "': No such file or directory");
}

// Passes drawn in order read the design once each, all through the file the save opened: a
// name removed meanwhile takes nothing from them, and the save draws the file it opened.
TEST_F(SavePdfTest, DesignRemovedBetweenTwoPassesIsReadWhole) {
  drawInOrder_ = true;
  options_.layers = {"TOP1", "BOT1"};
  Save({});
  const std::string untouched = ReadBytes(OutputPath());
  progress_ = [&](std::uint64_t, std::uint64_t) { std::filesystem::remove(DesignPath()); };
  Save({});
  EXPECT_EQ(ReadBytes(OutputPath()), untouched);
}

// The same file written between two passes: what the passes read may mix two versions, and
// nothing is written.
TEST_F(SavePdfFailureTest, DesignWrittenBetweenTwoPasses) {
  drawInOrder_ = true;
  options_.layers = {"TOP1", "BOT1"};
  const std::string design = ReadBytes(DesignPath());
  bool written = false;
  progress_ = [&](std::uint64_t, std::uint64_t) {
    if (written) return;
    written = true;
    std::string other = design;
    other[other.size() - 3] = other[other.size() - 3] == '0' ? '1' : '0';
    std::FILE* file = std::fopen(DesignPath().c_str(), "r+b");
    std::fwrite(other.data(), 1, other.size(), file);
    std::fclose(file);
  };
  ExpectFailure({}, "'" + DesignPath() + "' changed while it was read (its size was " +
                        std::to_string(design.size()) + " bytes); nothing written");
}

// Runs the save in a child process after `prepare` (which limits it); returns the child's error
// message, or "written".
std::string SaveInChild(const std::function<void()>& save, const std::function<void()>& prepare) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    prepare();
    std::string message = "written";
    try {
      save();
    } catch (const LaytintError& error) {
      message = error.what();
    }
    (void)!::write(pipeFds[1], message.data(), message.size());
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string message;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
    message.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return message;
}

// Root writes into any folder: a child that is to meet a folder's permissions becomes the
// unprivileged user "nobody" first (when run as root), so the case runs the same everywhere.
void BecomeUnprivileged() {
  if (::geteuid() != 0) return;
  constexpr gid_t kNobody = 65534;
  if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(3);
}

// A design on read-only media: the work files go beside the output; when the output is to go
// beside the design too, the save fails before anything is drawn.
TEST_F(SavePdfFailureTest, DesignFolderNotWritable) {
  testing::ScratchDir elsewhere;
  namespace fs = std::filesystem;
  fs::permissions(elsewhere.Path(), fs::perms::all);
  // Readable by all, writable by none: a folder of read-only media.
  fs::permissions(folder_.Folder(), fs::perms::owner_read | fs::perms::owner_exec |
                                        fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
  bool bodyRan = false;
  EXPECT_EQ(SaveInChild([&] { Save([&](Canvas&) { bodyRan = true; }); }, BecomeUnprivileged),
            "cannot create a work file in '" + folder_.Folder() + "': Permission denied");
  EXPECT_FALSE(bodyRan);
  ExpectNothingLeftAndOutputIntact();

  outputPath_ = elsewhere.Path() + "/board.PDF";
  EXPECT_EQ(SaveInChild([&] { Save({}); }, BecomeUnprivileged), "written");
  fs::permissions(folder_.Folder(), fs::perms::owner_write, fs::perm_options::add);
  outputPath_.clear();
  ExpectNothingLeftAndOutputIntact();
  const std::string output = elsewhere.Path() + "/board.PDF";
  EXPECT_TRUE(ReadBytes(output).starts_with("%PDF-1.2\r\n"));
  EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere.Path()), fs::directory_iterator()), 1);
}

// A write that fails part way: the save runs in a child process whose files may not grow
// beyond `limit` bytes (writes past it fail with EFBIG). Returns the child's error message.
std::string SaveWithFileSizeLimit(const std::function<void()>& save, rlim_t limit) {
  return SaveInChild(save, [limit] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit rl{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &rl);
  });
}

TEST_F(SavePdfFailureTest, WorkFileCannotGrow) {
  const Body body = [](Canvas& canvas) {
    for (int i = 0; i < 20000; ++i) canvas.DrawLine(0, i, i, i, i);
  };
  const std::string message = SaveWithFileSizeLimit([&] { Save(body); }, 64 * 1024);
  const std::string prefix = "cannot write '" + folder_.Folder();
  const std::string suffix = "': File too large";
  ASSERT_TRUE(message.starts_with(prefix) && message.ends_with(suffix)) << message;
  EXPECT_TRUE(IsUniqueFileName(
      message.substr(prefix.size(), message.size() - prefix.size() - suffix.size()), kWorkFileStem))
      << message;
  ExpectNothingLeftAndOutputIntact();
}

TEST_F(SavePdfFailureTest, OutputCannotGrow) {
  // A limit that the content stays under and the whole document does not.
  const Body body = [](Canvas& canvas) {
    for (int i = 0; i < 2000; ++i) canvas.DrawLine(0, i, i, i, i);
  };
  outputPath_ = folder_.Path("measure.PDF");
  Save(body);
  const std::string measured = ReadBytes(outputPath_);
  std::filesystem::remove(outputPath_);
  const rlim_t length = std::stoull(measured.substr(measured.find("/Length ") + 8));
  ASSERT_LT(length + 100, measured.size());
  outputPath_.clear();

  const std::string message = SaveWithFileSizeLimit([&] { Save(body); }, length + 100);
  EXPECT_EQ(message, "cannot write '" + OutputPath() + "': File too large");
  ExpectNothingLeftAndOutputIntact();
}

}  // namespace
}  // namespace laytint
