#include "pdf/content_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf/pdf_test_support.h"
#include "util/errors.h"

namespace laytint {
namespace {

using testing::ReadBytes;
using testing::TempFolder;

TEST(ContentStream, EndsEveryLineWithCrLfAndCountsTheBytes) {
  TempFolder folder;
  const std::string path = folder.Path("A");
  ContentStream stream(path);
  stream.WriteLine("1 J");
  stream.WriteLine("");
  stream.WriteLine("1 2 m\r\n3 4 l");  // one write holding two lines
  stream.WriteRaw("raw");
  EXPECT_EQ(stream.BytesWritten(), 5u + 2u + 14u + 3u);
  stream.Close();
  EXPECT_EQ(ReadBytes(path), "1 J\r\n\r\n1 2 m\r\n3 4 l\r\nraw");
}

TEST(ContentStream, KeepsOrderAndCountAcrossManyBufferFills) {
  // Lines shorter and longer than the buffer, so that every path of the writer is taken.
  TempFolder folder;
  const std::string path = folder.Path("A");
  std::string expected;
  {
    ContentStream stream(path);
    const std::string huge(300 * 1024, 'h');
    for (int i = 0; i < 40000; ++i) {
      std::string line = std::to_string(i) + " 0 m";
      if (i % 10000 == 5) line = huge;
      stream.WriteLine(line);
      expected += line + "\r\n";
    }
    stream.WriteRaw(huge);
    expected += huge;
    EXPECT_EQ(stream.BytesWritten(), expected.size());
    stream.Close();
  }
  EXPECT_EQ(ReadBytes(path), expected);
}

TEST(ContentStream, RefusesAFileThatExistsUnlessAskedToOverwrite) {
  TempFolder folder;
  const std::string path = folder.Path("WORKPDFABC_A1");
  testing::WriteBytes(path, "someone else's");
  try {
    ContentStream stream(path);
    FAIL() << "created over an existing file";
  } catch (const LaytintError& error) {
    EXPECT_EQ(std::string(error.what()), "cannot create '" + path + "': File exists");
  }
  EXPECT_EQ(ReadBytes(path), "someone else's");

  ContentStream stream(path, true);
  stream.WriteLine("new");
  stream.Close();
  EXPECT_EQ(ReadBytes(path), "new\r\n");
}

TEST(ContentStream, NamesTheFileWhenTheFolderIsMissing) {
  TempFolder folder;
  const std::string path = folder.Path("missing/A");
  try {
    ContentStream stream(path);
    FAIL() << "created a file in a missing folder";
  } catch (const LaytintError& error) {
    EXPECT_EQ(std::string(error.what()), "cannot create '" + path + "': No such file or directory");
  }
}

TEST(ContentStream, ReportsAFullDiskByName) {
  // /dev/full takes the open and fails every write with ENOSPC.
  ContentStream stream("/dev/full", true);
  stream.WriteLine("0 0 m");
  try {
    stream.Close();
    FAIL() << "a full disk went unnoticed";
  } catch (const LaytintError& error) {
    EXPECT_EQ(std::string(error.what()), "cannot write '/dev/full': No space left on device");
  }
}

TEST(ContentStream, ReportsAFullDiskWhileWritingALargeStream) {
  ContentStream stream("/dev/full", true);
  const std::string line(1000, 'x');
  EXPECT_THROW(
      {
        for (int i = 0; i < 1000; ++i) stream.WriteLine(line);
      },
      LaytintError);
}

}  // namespace
}  // namespace laytint
