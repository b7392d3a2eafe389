#include "pdf/content_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "util/errors.h"
#include "util/owned_file.h"

namespace laytint {
namespace {

TEST(ContentStream, EndsEveryLineWithCrLfAndCountsTheBytes) {
  MemoryFile file("A");
  ContentStream stream(file);
  stream.WriteLine("1 J");
  stream.WriteLine("");
  stream.WriteLine("1 2 m\r\n3 4 l");  // one write holding two lines
  stream.WriteRaw("raw");
  EXPECT_EQ(stream.BytesWritten(), 5u + 2u + 14u + 3u);
  stream.Close();
  EXPECT_EQ(file.Bytes(), "1 J\r\n\r\n1 2 m\r\n3 4 l\r\nraw");
}

TEST(ContentStream, KeepsOrderAndCountAcrossManyBufferFills) {
  // Lines shorter and longer than the buffer, and lines written in place into room reserved
  // for far more, up to the whole buffer, so that every path of the writer is taken.
  MemoryFile file("A");
  std::string expected;
  {
    ContentStream stream(file);
    const std::string huge(300 * 1024, 'h');
    for (int i = 0; i < 40000; ++i) {
      std::string line = std::to_string(i) + " 0 m";
      if (i % 10000 == 5) line = huge;
      if (i % 3 == 0 && line.size() < 100) {
        const std::size_t room = i % 9000 == 0 ? ContentStream::kBufferSize : 4000;
        char* out = stream.ReserveLines(room);
        line.copy(out, line.size());
        out[line.size()] = '\r';
        out[line.size() + 1] = '\n';
        stream.CommitLines(out + line.size() + 2);
      } else {
        stream.WriteLine(line);
      }
      expected += line + "\r\n";
    }
    stream.WriteRaw(huge);
    expected += huge;
    EXPECT_EQ(stream.BytesWritten(), expected.size());
    stream.Close();
  }
  EXPECT_EQ(file.Bytes(), expected);
}

// A sink that fails like a full disk after `room` bytes.
class FullSink final : public ByteSink {
 public:
  explicit FullSink(std::size_t room) : room_(room) {}
  void Write(std::string_view bytes) override {
    if (bytes.size() > room_) throw CannotWriteError("/full/disk", ENOSPC);
    room_ -= bytes.size();
  }

 private:
  std::size_t room_;
};

TEST(ContentStream, ReportsAFullDiskByNameOnCloseAndWhileWriting) {
  {
    FullSink sink(0);
    ContentStream stream(sink);
    stream.WriteLine("0 0 m");
    try {
      stream.Close();
      FAIL() << "a full disk went unnoticed";
    } catch (const LaytintError& error) {
      EXPECT_EQ(std::string(error.what()), "cannot write '/full/disk': No space left on device");
      EXPECT_EQ(error.SystemError(), ENOSPC);
      EXPECT_EQ(error.Path(), "/full/disk");
    }
  }
  FullSink sink(100000);
  ContentStream stream(sink);
  const std::string line(1000, 'x');
  EXPECT_THROW(
      {
        for (int i = 0; i < 1000; ++i) stream.WriteLine(line);
      },
      LaytintError);
}

}  // namespace
}  // namespace laytint
